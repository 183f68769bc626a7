// MD5 fed in fuzzer-chosen pieces equals the one-shot digest and OpenSSL's.
//
// Input: one byte n (0 to 7), n piece lengths of one byte each (used in turn, again and again),
// then the message.

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Md5.h"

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

  const std::string oneShot = Md5OfText(std::string(reinterpret_cast<const char*>(message), count));
  FUZZ_CHECK(std::memcmp(Md5Ctx.Digest, openssl, 16) == 0);

  Md5Init();
  const bool cut = std::any_of(lengths.begin(), lengths.end(), [](std::size_t n) { return n != 0; });
  for (std::size_t at = 0, i = 0; at < count; ++i) {
    const std::size_t n = cut ? std::min(lengths[i % lengths.size()], count - at) : count - at;
    Md5Update(message + at, n);
    at += n;
  }
  const std::uint64_t bits = static_cast<std::uint64_t>(count) * 8;
  FUZZ_CHECK(Md5Ctx.BitCount[0] == static_cast<std::uint32_t>(bits));
  FUZZ_CHECK(Md5Ctx.BitCount[1] == static_cast<std::uint32_t>(bits >> 32));
  Md5Final();
  FUZZ_CHECK(std::memcmp(Md5Ctx.Digest, openssl, 16) == 0);
  FUZZ_CHECK(Md5DigestText() == oneShot);
  return 0;
}
