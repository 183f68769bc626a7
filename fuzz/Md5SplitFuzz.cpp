// MD5 fed in fuzzer-chosen pieces equals the one-shot digest and OpenSSL's.
//
// Input: one byte n (0 to 7), n piece lengths of one byte each (used in turn, again and again),
// then the message.

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "md5/Md5.h"

namespace md5 = zelvar::md5;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes bytes(data, size);
  std::vector<std::size_t> lengths(bytes.Take() % 8);
  for (std::size_t& length : lengths) length = bytes.Take();
  const std::uint8_t* message = bytes.Rest();
  const std::size_t count = bytes.RestSize();

  unsigned char openssl[EVP_MAX_MD_SIZE];
  unsigned int opensslSize = 0;
  FUZZ_CHECK(EVP_Digest(message, count, openssl, &opensslSize, EVP_md5(), nullptr) == 1);
  FUZZ_CHECK(opensslSize == 16);

  const std::string oneShot =
      md5::OfText(std::string_view(reinterpret_cast<const char*>(message), count));

  md5::Digest digest;
  fuzz::ForEachPiece(lengths, count,
                     [&](std::size_t at, std::size_t n) { digest.Update(message + at, n); });
  const md5::Value value = digest.Final();
  FUZZ_CHECK(std::memcmp(value.data(), openssl, 16) == 0);
  FUZZ_CHECK(md5::Hex(value) == oneShot);
  return 0;
}
