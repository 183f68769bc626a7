#include <algorithm>
#include <utility>

#include "base64/Base64.h"
#include "base64/Characters.h"
#include "base64/Kernel.h"

namespace zelvar::base64 {

namespace {

// DecodeLastGroup writes the bytes of a text's last group: the first always, the second unless
// its third character is "=", the third unless its fourth character is "=".
std::size_t DecodeLastGroup(const char c[4], std::uint8_t* out) {
  std::uint8_t bytes[3];
  GatherGroup(c, bytes);
  std::size_t n = 0;
  out[n++] = bytes[0];
  if (c[2] != '=') out[n++] = bytes[1];
  if (c[3] != '=') out[n++] = bytes[2];
  return n;
}

// TakeCharacters copies characters that are not CR or LF from [p, end) to out until out holds
// 4, and returns where it stopped.
const char* TakeCharacters(const char* p, const char* end, char* out, std::size_t& have) {
  for (; have < 4 && p < end; ++p) {
    if (!IsLineBreak(static_cast<unsigned char>(*p))) out[have++] = *p;
  }
  return p;
}

// SkipLineBreaks is the first character at or after p that is not CR or LF, or end.
const char* SkipLineBreaks(const char* p, const char* end) {
  while (p < end && IsLineBreak(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// kChunk is the most characters counted and then decoded at once: a piece is taken in chunks
// that stay in the first-level cache between the two passes.
constexpr std::size_t kChunk = 16 << 10;

// kUncounted stands for a chunk's count of characters that FeedChunk counts itself.
constexpr std::size_t kUncounted = ~std::size_t{0};

// FeedChunk is Decoder::Feed over n bytes with kernel, with the decoder's held characters in
// carry and their count in carried; characters is how many of the n bytes are not CR or LF, or
// kUncounted.
std::size_t FeedChunk(const Kernel& kernel, const char* chunk, std::size_t n,
                      std::size_t characters, char* carry, std::size_t& carried,
                      std::uint8_t* out) {
  const char* p = chunk;
  const char* const end = chunk + n;
  std::uint8_t* const start = out;
  // A group begun earlier is completed; a whole one is held until a character after it shows
  // that it is not the text's last.
  if (carried != 0) {
    const std::size_t had = carried;
    p = SkipLineBreaks(TakeCharacters(p, end, carry, carried), end);
    if (characters != kUncounted) characters -= carried - had;
    if (p == end) return 0;
    GatherGroup(carry, out);
    out += 3;
    carried = 0;
  }
  if (characters == kUncounted) {
    const std::size_t rest = static_cast<std::size_t>(end - p);
    characters = rest - kernel.countLineBreaks(p, rest);
  }
  std::size_t groups = characters / 4;
  if (characters % 4 == 0 && groups != 0) --groups;
  p = kernel.decodeGroups(p, end, groups, out);
  out += 3 * groups;
  TakeCharacters(p, end, carry, carried);
  return static_cast<std::size_t>(out - start);
}

}  // namespace

std::uint64_t DecodedSizeBound(std::uint64_t n) {
  return n / 4 * 3 + n % 4 * 3 / 4;
}

Decoded Decode(std::string_view text) {
  const Kernel& kernel = Kernels::Active(text.size());
  const std::size_t characters = text.size() - kernel.countLineBreaks(text.data(), text.size());
  if (characters % 4 != 0) return Decoded::Refused();
  if (characters == 0) return Decoded::Bytes({});
  const std::size_t groups = characters / 4;
  std::string bytes(3 * groups, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
  const char* end = text.data() + text.size();
  const char* p = kernel.decodeGroups(text.data(), end, groups - 1, out);
  char last[4];
  std::size_t have = 0;
  TakeCharacters(p, end, last, have);
  bytes.resize(3 * (groups - 1) + DecodeLastGroup(last, out + 3 * (groups - 1)));
  return Decoded::Bytes(std::move(bytes));
}

Decoder::Decoder(const Held& held, std::uint64_t before) : carried_(held.n), fed_(before) {
  std::copy_n(held.characters, held.n, carry_);
}

Decoder::Held Decoder::held() const {
  Held held;
  held.n = carried_;
  std::copy_n(carry_, carried_, held.characters);
  return held;
}

std::size_t Decoder::MaxOutput(std::size_t n) {
  return (n + 3) / 4 * 3;
}

std::size_t Decoder::Feed(const Piece& piece, std::uint8_t* out) {
  static_assert(Piece::kUncounted == kUncounted);
  fed_ += piece.n_;
  const Kernel& kernel = Kernels::Active(fed_);
  if (piece.characters_ != kUncounted)
    return FeedChunk(kernel, piece.data_, piece.n_, piece.characters_, carry_, carried_, out);
  std::uint8_t* const start = out;
  for (std::size_t at = 0; at < piece.n_; at += kChunk) {
    out += FeedChunk(kernel, piece.data_ + at, std::min(kChunk, piece.n_ - at), kUncounted, carry_,
                     carried_, out);
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t Decoder::Finish(std::uint8_t* out, bool& ok) {
  const std::size_t held = carried_;
  carried_ = 0;
  fed_ = 0;
  ok = held == 0 || held == 4;
  return held == 4 ? DecodeLastGroup(carry_, out) : 0;
}

Piece::Piece(std::span<char> bytes, LeftOut leftOut) : data_(bytes.data()), n_(bytes.size()) {
  if (leftOut == LeftOut::LineBreaks) return;
  // The decoder skips CR and LF itself; a piece that holds other white space loses all of it.
  const Kernel& kernel = Kernels::Active(n_);
  std::size_t breaks = 0;
  if (kernel.countSpace(bytes.data(), n_, &breaks) != breaks) {
    n_ = kernel.stripSpace(bytes.data(), n_);
    characters_ = n_;
  } else {
    characters_ = n_ - breaks;
  }
}

Decoder::Held Piece::HeldAfter(const Decoder::Held& before) const {
  const std::size_t characters =
      characters_ != kUncounted ? characters_ : n_ - Kernels::Active(n_).countLineBreaks(data_, n_);
  // The characters not yet decoded are the ones held and the piece's. A decoder decodes every
  // whole group among them but a last one, which it holds while no character follows it.
  const std::size_t pending = before.n + characters;
  Decoder::Held after;
  after.n = pending == 0 ? 0 : pending % 4 != 0 ? pending % 4 : 4;
  // They are the last of the piece's characters, after the last of the ones held before.
  std::size_t from = after.n;
  for (const char* p = data_ + n_; from != 0 && p != data_;) {
    --p;
    if (!IsLineBreak(static_cast<unsigned char>(*p))) after.characters[--from] = *p;
  }
  std::copy_n(before.characters + before.n - from, from, after.characters);
  return after;
}

std::size_t Characters(std::string_view text, LeftOut leftOut) {
  const Kernel& kernel = Kernels::Active(text.size());
  if (leftOut == LeftOut::LineBreaks)
    return text.size() - kernel.countLineBreaks(text.data(), text.size());
  std::size_t breaks = 0;
  return text.size() - kernel.countSpace(text.data(), text.size(), &breaks);
}

}  // namespace zelvar::base64
