#pragma once

// What OpenSSL makes of bytes: the references ours are checked against.

#include <string>

namespace testing_support {

// OpenSslMime is OpenSSL's Base64 of bytes, cut into lines of 76 characters with CR LF between
// them (none after the last).
std::string OpenSslMime(const std::string& bytes);

// OpenSslDigestHex is OpenSSL's digest of bytes by the algorithm named (as EVP_get_digestbyname
// names it: "MD5", "SHA256", ...), in lower-case hexadecimal digits.
std::string OpenSslDigestHex(const std::string& algorithm, const std::string& bytes);

// OpenSslMd5Hex is OpenSslDigestHex("MD5", bytes).
inline std::string OpenSslMd5Hex(const std::string& bytes) {
  return OpenSslDigestHex("MD5", bytes);
}

}  // namespace testing_support
