// Encoding any bytes: EncodedSize is the size written, the text has the program's one form
// (lines of 76 characters joined by CR LF, none after the last), it is OpenSSL's encoding once
// the line breaks are gone, and decoding it gives back exactly the bytes and their count.

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "base64/Base64.h"

namespace {

namespace base64 = zelvar::base64;

// CheckLineForm checks the line layout of the text of length bytes and returns the text
// without its line breaks.
std::string CheckLineForm(const std::string& text, std::size_t length) {
  std::string joined;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    if (end == std::string::npos) {
      FUZZ_CHECK(line.size() <= 76 && line.size() % 4 == 0);
      FUZZ_CHECK(line.empty() == (length == 0));
      joined += line;
      return joined;
    }
    FUZZ_CHECK(line.size() == 76);
    joined += line;
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t expected = base64::EncodedSize(size);
  constexpr std::size_t kSlack = 16;
  std::unique_ptr<char[]> out(new char[expected + kSlack]);
  std::memset(out.get(), 0x5A, expected + kSlack);
  FUZZ_CHECK(base64::EncodeTo(data, size, out.get()) == expected);
  for (std::size_t i = expected; i < expected + kSlack; ++i) FUZZ_CHECK(out[i] == 0x5A);
  const std::string text(out.get(), expected);
  FUZZ_CHECK(base64::Encode(std::string_view(reinterpret_cast<const char*>(data), size)) == text);

  const std::string joined = CheckLineForm(text, size);
  std::string openssl(4 * ((size + 2) / 3) + 1, '\0');
  openssl.resize(static_cast<std::size_t>(EVP_EncodeBlock(
      reinterpret_cast<unsigned char*>(openssl.data()), data, static_cast<int>(size))));
  FUZZ_CHECK(joined == openssl);

  const base64::Decoded back = base64::Decode(text);
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back.bytes().size() == size);
  FUZZ_CHECK(size == 0 || std::memcmp(back.bytes().data(), data, size) == 0);
  return 0;
}
