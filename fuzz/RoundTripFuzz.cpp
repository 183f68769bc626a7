// Encoding any bytes: the size query is the size written, the text has the program's one form
// (lines of 76 characters joined by CR LF, none after the last), it is OpenSSL's encoding once
// the line breaks are gone, and decoding it gives back exactly the bytes and their count.

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Base64.h"
#include "FuzzCheck.h"

namespace {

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
  const std::size_t query = Base64Encode(nullptr, size, nullptr);
  constexpr std::size_t kSlack = 16;
  std::unique_ptr<char[]> out(new char[query + kSlack]);
  std::memset(out.get(), 0x5A, query + kSlack);
  // An empty input may come with a null pointer, which would make the call a size query.
  const std::uint8_t* input = data != nullptr ? data : reinterpret_cast<const std::uint8_t*>("");
  FUZZ_CHECK(Base64Encode(input, size, out.get()) == query);
  FUZZ_CHECK(out[query - 1] == '\0');
  for (std::size_t i = query; i < query + kSlack; ++i) FUZZ_CHECK(out[i] == 0x5A);
  const std::string text(out.get(), query - 1);
  FUZZ_CHECK(Base64EncodeText(std::string(reinterpret_cast<const char*>(data), size)) == text);

  const std::string joined = CheckLineForm(text, size);
  std::string openssl(4 * ((size + 2) / 3) + 1, '\0');
  openssl.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(openssl.data()), data, static_cast<int>(size))));
  FUZZ_CHECK(joined == openssl);

  const std::size_t room = Base64Decode(nullptr, text.size(), nullptr);
  FUZZ_CHECK(room >= size);
  std::unique_ptr<unsigned char[]> back(new unsigned char[room + kSlack]);
  std::memset(back.get(), 0xA5, room + kSlack);
  FUZZ_CHECK(Base64Decode(text.data(), text.size(), back.get()) == size);
  FUZZ_CHECK(size == 0 || std::memcmp(back.get(), data, size) == 0);
  for (std::size_t i = size; i < room + kSlack; ++i) FUZZ_CHECK(back[i] == 0xA5);
  return 0;
}
