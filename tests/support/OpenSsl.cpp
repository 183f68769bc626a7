/*
 * Computes Base64 text and hexadecimal digests with OpenSSL's EVP functions.
 */
#include "support/OpenSsl.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace testing_support {

std::string OpenSslMime(const std::string& bytes) {
  // Four characters for each group of three bytes begun, plus one for the NUL that EVP_EncodeBlock
  // writes: 4 bytes need 8 + 1.
  std::string flat(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  // The count returned leaves out the NUL, so this cuts it off.
  flat.resize(static_cast<std::size_t>(n));
  std::string lines;
  for (std::size_t at = 0; at < flat.size(); at += 76) {
    // The break goes before each line but the first, so none follows the last.
    if (at != 0) lines += "\r\n";
    lines += flat.substr(at, 76);
  }
  return lines;
}

std::string OpenSslDigestHex(const std::string& algorithm, const std::string& bytes) {
  const EVP_MD* md = EVP_get_digestbyname(algorithm.c_str());
  if (md == nullptr) std::abort();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, md, nullptr) != 1) std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // High half first: the byte 0x9F gives "9f".
  for (unsigned int i = 0; i < size; ++i) hex += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return hex;
}

}  // namespace testing_support
