#include <algorithm>
#include <cstring>

#include "base64/Base64.h"
#include "base64/Kernel.h"

namespace zelvar::base64 {

namespace {

constexpr std::size_t kLineGroups = kLineLength / 4;

// EncodeGroups encodes groups whole groups of three bytes, with no line break among them.
char* EncodeGroups(const std::uint8_t* in, std::size_t groups, char* out) {
  for (; groups != 0; --groups, in += 3) {
    const std::uint32_t v = in[0] << 16 | in[1] << 8 | in[2];
    *out++ = kAlphabet[v >> 18];
    *out++ = kAlphabet[v >> 12 & 63];
    *out++ = kAlphabet[v >> 6 & 63];
    *out++ = kAlphabet[v & 63];
  }
  return out;
}

// EncodeLast encodes a text's last one or two bytes as a group padded with "=".
char* EncodeLast(const std::uint8_t* in, std::size_t n, char* out) {
  const std::uint32_t v = in[0] << 16 | (n == 2 ? in[1] << 8 : 0);
  *out++ = kAlphabet[v >> 18];
  *out++ = kAlphabet[v >> 12 & 63];
  *out++ = n == 2 ? kAlphabet[v >> 6 & 63] : '=';
  *out++ = '=';
  return out;
}

// BreakBefore writes the CR LF that goes before a group when written groups precede it and end
// a line.
char* BreakBefore(std::uint64_t written, char* out) {
  if (written != 0 && written % kLineGroups == 0) {
    *out++ = '\r';
    *out++ = '\n';
  }
  return out;
}

// EncodeContinued encodes groups whole groups that follow written groups already encoded, with
// CR LF before each one that starts a line but the first; whole lines with a group after them
// go through the kernel.
char* EncodeContinued(const std::uint8_t* in, std::size_t groups, std::uint64_t& written,
                      char* out) {
  const std::size_t used = written % kLineGroups;
  if (used != 0) {
    const std::size_t take = std::min(groups, kLineGroups - used);
    out = EncodeGroups(in, take, out);
    in += 3 * take;
    groups -= take;
    written += take;
  }
  if (groups == 0) return out;
  out = BreakBefore(written, out);
  const std::size_t lines = (groups - 1) / kLineGroups;
  Kernels::Active(3 * (written + groups)).encodeLines(in, lines, out);
  out += lines * (kLineLength + 2);
  in += lines * kLineBytes;
  groups -= lines * kLineGroups;
  written += lines * kLineGroups + groups;
  return EncodeGroups(in, groups, out);
}

}  // namespace

std::uint64_t EncodedSize(std::uint64_t n) {
  const std::uint64_t groups = n / 3 + (n % 3 != 0);
  return 4 * groups + (groups == 0 ? 0 : 2 * ((groups - 1) / kLineGroups));
}

std::size_t EncodeTo(const void* in, std::size_t n, char* out) {
  Encoder encoder;
  const std::size_t written = encoder.Feed(in, n, out);
  return written + encoder.Finish(out + written);
}

std::string Encode(std::string_view bytes) {
  std::string text(EncodedSize(bytes.size()), '\0');
  EncodeTo(bytes.data(), bytes.size(), text.data());
  return text;
}

std::size_t Encoder::MaxOutput(std::size_t n) {
  const std::size_t groups = (n + 2) / 3;
  return 4 * groups + 2 * (groups / kLineGroups + 1);
}

std::size_t Encoder::Feed(const void* in, std::size_t n, char* out) {
  const auto* p = static_cast<const std::uint8_t*>(in);
  char* const start = out;
  if (carried_ + n < 3) {
    if (n != 0) std::memcpy(carry_ + carried_, p, n);
    carried_ += n;
    return 0;
  }
  if (carried_ != 0) {
    std::uint8_t group[3];
    std::memcpy(group, carry_, carried_);
    std::memcpy(group + carried_, p, 3 - carried_);
    p += 3 - carried_;
    n -= 3 - carried_;
    carried_ = 0;
    out = EncodeContinued(group, 1, groups_, out);
  }
  out = EncodeContinued(p, n / 3, groups_, out);
  carried_ = n % 3;
  std::memcpy(carry_, p + n - carried_, carried_);
  return static_cast<std::size_t>(out - start);
}

std::size_t Encoder::Finish(char* out) {
  char* end = out;
  if (carried_ != 0) end = EncodeLast(carry_, carried_, BreakBefore(groups_, out));
  carried_ = 0;
  groups_ = 0;
  return static_cast<std::size_t>(end - out);
}

}  // namespace zelvar::base64
