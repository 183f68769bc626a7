#include "Base64.h"

#include <cstring>

#include "../io/InputFile.h"
#include "Base64Kernel.h"
#include "Base64Table.h"

namespace {

// EncodeTail encodes the last line, 1 to 57 bytes, padding its last group with "=".
char* EncodeTail(const std::uint8_t* in, std::size_t length, char* out) {
  for (; length >= 3; length -= 3, in += 3) {
    std::uint32_t v = (in[0] << 16) | (in[1] << 8) | in[2];
    *out++ = Base64Alphabet[v >> 18];
    *out++ = Base64Alphabet[(v >> 12) & 63];
    *out++ = Base64Alphabet[(v >> 6) & 63];
    *out++ = Base64Alphabet[v & 63];
  }
  if (length != 0) {
    std::uint32_t v = (in[0] << 16) | (length == 2 ? in[1] << 8 : 0);
    *out++ = Base64Alphabet[v >> 18];
    *out++ = Base64Alphabet[(v >> 12) & 63];
    *out++ = length == 2 ? Base64Alphabet[(v >> 6) & 63] : '=';
    *out++ = '=';
  }
  return out;
}

// FullLines is the number of lines followed by CR LF: every full line but a last one.
std::size_t FullLines(std::size_t length) {
  std::size_t groups = length / 3 + (length % 3 != 0);
  return groups == 0 ? 0 : (groups - 1) / 19;
}

}  // namespace

std::size_t Base64Encode(const void* input, std::size_t length, char* output) {
  std::size_t groups = length / 3 + (length % 3 != 0);
  std::size_t lines = FullLines(length);
  std::size_t size = 4 * groups + 2 * lines + 1;
  if (input == nullptr || output == nullptr) return size;
  const auto* in = static_cast<const std::uint8_t*>(input);
  base64::ActiveKernel().encodeLines(in, lines, output);
  std::size_t done = lines * base64::kLineBytes;
  char* end = EncodeTail(in + done, length - done, output + lines * (Base64LineLength + 2));
  *end = '\0';
  return size;
}

std::string Base64EncodeText(const std::string& text) {
  std::size_t size = Base64Encode(nullptr, text.size(), nullptr);
  std::string encoded(size - 1, '\0');
  // The terminator lands on the string's own terminating zero, which holds the same value.
  Base64Encode(text.data(), text.size(), encoded.data());
  return encoded;
}

std::string Base64EncodeFile(const std::string& fileName, bool /*binary*/, std::error_code* error) {
  std::error_code failure;
  std::string data = zelvar::io::ReadWholeFile(fileName, failure);
  if (error) *error = failure;
  if (failure) return {};
  return Base64EncodeText(data);
}

namespace {

// DecodeLastGroup writes the bytes of a text's last group: the first always, the second unless
// its third character is "=", the third unless its fourth character is "=".
std::size_t DecodeLastGroup(const unsigned char c[4], std::uint8_t* out) {
  std::uint32_t v = (Base64DecodeTable[c[0]] & 63) << 18 | (Base64DecodeTable[c[1]] & 63) << 12 |
                    (Base64DecodeTable[c[2]] & 63) << 6 | (Base64DecodeTable[c[3]] & 63);
  std::size_t n = 0;
  out[n++] = static_cast<std::uint8_t>(v >> 16);
  if (c[2] != '=') out[n++] = static_cast<std::uint8_t>(v >> 8);
  if (c[3] != '=') out[n++] = static_cast<std::uint8_t>(v);
  return n;
}

// TakeCharacters copies up to want characters that are not CR or LF from [p, end) to out and
// returns where it stopped.
const char* TakeCharacters(const char* p, const char* end, char* out, std::size_t& have,
                           std::size_t want) {
  for (; have < want && p < end; ++p) {
    if (!base64::IsLineBreak(static_cast<unsigned char>(*p))) out[have++] = *p;
  }
  return p;
}

}  // namespace

std::size_t Base64Decode(const char* text, std::size_t count, void* output) {
  if (text == nullptr || output == nullptr) return count / 4 * 3 + count % 4 * 3 / 4;
  std::size_t length = Base64CharacterCount(text, count);
  if (length == 0 || length % 4 != 0) return 0;
  std::size_t groups = length / 4;
  auto* out = static_cast<std::uint8_t*>(output);
  const char* end = text + count;
  const char* p = base64::ActiveKernel().decodeGroups(text, end, groups - 1, out);
  char last[4];
  std::size_t have = 0;
  TakeCharacters(p, end, last, have, 4);
  return 3 * (groups - 1) +
         DecodeLastGroup(reinterpret_cast<const unsigned char*>(last), out + 3 * (groups - 1));
}

std::size_t Base64CharacterCount(const char* text, std::size_t count) {
  return count - base64::ActiveKernel().countLineBreaks(text, count);
}

std::size_t Base64PieceDecoder::Feed(const char* piece, std::size_t n, void* output) {
  auto* out = static_cast<std::uint8_t*>(output);
  std::uint8_t* const start = out;
  const char* p = piece;
  const char* end = piece + n;
  while (left_ != 0 && p < end) {
    if (carried_ != 0 || left_ == 4) {
      // A group cut by the previous piece, or the text's last group: gather it whole.
      p = TakeCharacters(p, end, carry_, carried_, 4);
      if (carried_ < 4) break;
      const auto* c = reinterpret_cast<const unsigned char*>(carry_);
      if (left_ == 4) {
        out += DecodeLastGroup(c, out);
      } else {
        out += 3;
        base64::ScalarKernel().decodeGroups(carry_, carry_ + 4, 1, out - 3);
      }
      carried_ = 0;
      left_ -= 4;
      continue;
    }
    // Whole groups that are not the last: as many as this piece holds.
    std::size_t groups = std::min(Base64CharacterCount(p, end - p) / 4, left_ / 4 - 1);
    if (groups == 0) {
      p = TakeCharacters(p, end, carry_, carried_, 4);
      if (carried_ == 4) continue;
      break;
    }
    p = base64::ActiveKernel().decodeGroups(p, end, groups, out);
    out += 3 * groups;
    left_ -= 4 * groups;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t Base64StripSpace(char* data, std::size_t n) {
  return base64::ActiveKernel().stripSpace(data, n);
}
