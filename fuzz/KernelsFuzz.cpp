// Every Base64 and MD5 kernel this CPU supports gives the scalar kernel's bytes on the same
// input: encoded lines, decoded groups of text with CR and LF anywhere, line-break counts,
// stripped white space, and compressed blocks.
//
// Input: one byte whose low five bits place the data at that offset from an aligned start (the
// kernels must not care), then the data, used as bytes and as text alike. Random bytes are
// mostly outside the alphabet, so the text is also tried in a second form that is mostly
// alphabet, with line breaks and spaces wherever the data puts them.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "base64/Base64.h"
#include "base64/Kernel.h"
#include "md5/Kernel.h"

namespace {

namespace base64 = zelvar::base64;
namespace md5 = zelvar::md5;

constexpr std::size_t kSlack = 64;
constexpr unsigned char kCanary = 0xA5;

// Placed is a copy of some bytes at a chosen offset in a heap block that ends right after them,
// so that a kernel reading past the end is caught by AddressSanitizer.
class Placed {
 public:
  Placed(const std::uint8_t* bytes, std::size_t n, std::size_t offset)
      : block_(new std::uint8_t[offset + n]), data_(block_.get() + offset), size_(n) {
    if (n != 0) std::memcpy(data_, bytes, n);
  }
  std::uint8_t* bytes() const { return data_; }
  char* text() const { return reinterpret_cast<char*>(data_); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  std::uint8_t* data_;
  std::size_t size_;
};

// Canaried is an output of n bytes followed by canary bytes that must survive.
class Canaried {
 public:
  explicit Canaried(std::size_t n) : block_(new unsigned char[n + kSlack]), size_(n) {
    std::memset(block_.get(), kCanary, n + kSlack);
  }
  unsigned char* get() const { return block_.get(); }
  std::string Checked() const {
    for (std::size_t i = size_; i < size_ + kSlack; ++i) FUZZ_CHECK(block_[i] == kCanary);
    return std::string(reinterpret_cast<const char*>(block_.get()), size_);
  }

 private:
  std::unique_ptr<unsigned char[]> block_;
  std::size_t size_;
};

struct Base64Results {
  std::string encoded;
  std::string decoded;
  std::size_t decodeRead;  // characters consumed by decodeGroups
  std::size_t lineBreaks;
  std::size_t spaces, spaceBreaks;  // countSpace's two counts
  std::string stripped;
};

Base64Results RunBase64(const base64::Kernel& kernel, const std::uint8_t* data, std::size_t size,
                        std::size_t offset, std::size_t groups) {
  Base64Results r;
  const Placed input(data, size, offset);

  const std::size_t lines = size / base64::kLineBytes;
  Canaried encoded(lines * 78);
  kernel.encodeLines(input.bytes(), lines, reinterpret_cast<char*>(encoded.get()));
  r.encoded = encoded.Checked();

  Canaried decoded(groups * 3);
  const char* stop = kernel.decodeGroups(input.text(), input.text() + size, groups, decoded.get());
  FUZZ_CHECK(stop >= input.text() && stop <= input.text() + size);
  r.decodeRead = static_cast<std::size_t>(stop - input.text());
  r.decoded = decoded.Checked();

  r.lineBreaks = kernel.countLineBreaks(input.text(), size);
  r.spaces = kernel.countSpace(input.text(), size, &r.spaceBreaks);

  const Placed strip(data, size, offset);
  const std::size_t kept = kernel.stripSpace(strip.text(), size);
  FUZZ_CHECK(kept <= size);
  r.stripped.assign(strip.text(), kept);
  return r;
}

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// AlphabetText maps each byte to an alphabet character, but 0xF0 to 0xF7 to white space and
// 0xF8 to 0xFF to CR or LF.
std::string AlphabetText(const std::uint8_t* data, std::size_t size) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static const char kSpace[] = " \t\v\f \t\v\f";
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    text[i] = b >= 0xF8 ? "\r\n"[b & 1] : b >= 0xF0 ? kSpace[b & 7] : kAlphabet[b & 63];
  }
  return text;
}

// CompareBase64Kernels runs every kernel on data and checks it against the scalar kernel.
void CompareBase64Kernels(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < size; ++i) characters += !IsLineBreak(text[i]);
  const std::size_t groups = characters / 4;

  const Base64Results want = RunBase64(base64::ScalarKernel(), data, size, offset, groups);
  FUZZ_CHECK(want.lineBreaks == size - characters);
  FUZZ_CHECK(want.spaceBreaks == want.lineBreaks && want.spaces >= want.lineBreaks);
  for (const base64::Kernel& kernel : base64::Kernels::Supported()) {
    const Base64Results got = RunBase64(kernel, data, size, offset, groups);
    FUZZ_CHECK(got.encoded == want.encoded);
    FUZZ_CHECK(got.decoded == want.decoded);
    // Where the next character would be read: anywhere from just past the last group's fourth
    // character up to the next character that is not a line break.
    FUZZ_CHECK(got.decodeRead >= want.decodeRead);
    for (std::size_t i = want.decodeRead; i < got.decodeRead; ++i) FUZZ_CHECK(IsLineBreak(text[i]));
    FUZZ_CHECK(got.lineBreaks == want.lineBreaks);
    FUZZ_CHECK(got.spaces == want.spaces && got.spaceBreaks == want.spaceBreaks);
    FUZZ_CHECK(got.stripped == want.stripped);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes bytes(data, size);
  const std::size_t offset = bytes.Take() % 32;
  data = bytes.Rest();
  size = bytes.RestSize();
  CompareBase64Kernels(data, size, offset);
  const std::string text = AlphabetText(data, size);
  CompareBase64Kernels(reinterpret_cast<const std::uint8_t*>(text.data()), size, offset);

  const Placed blocks(data, size, offset);
  std::uint32_t reference[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  md5::BlocksScalar(reference, blocks.bytes(), size / 64);
  for (const md5::Kernel& kernel : md5::Kernels::Supported()) {
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    kernel.blocks(state, blocks.bytes(), size / 64);
    FUZZ_CHECK(std::memcmp(state, reference, sizeof state) == 0);
  }
  return 0;
}
