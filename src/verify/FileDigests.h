#pragma once

// The digests other than MD5 that a verify needs, computed from the same pieces that "calc" reads
// for MD5: the SHA families, SM3 and SHAKE with OpenSSL (which uses the CPU's SHA instructions),
// CRC32, MD4, ED2K, RIPEMD-160, Tiger, Whirlpool and the GOST hashes with librhash, the XXH family
// with libxxhash, and BLAKE3 and BLAKE2b-256 here.

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "verify/DigestCheck.h"

namespace zelvar::verify {

// FileDigests computes the digests of algorithms, MD5 left out (the digest operation makes it),
// of bytes fed in pieces from one thread at a time.
class FileDigests {
 public:
  explicit FileDigests(const std::set<Algorithm>& algorithms);
  ~FileDigests();
  FileDigests(const FileDigests&) = delete;
  FileDigests& operator=(const FileDigests&) = delete;

  // Empty tells that there is nothing to compute.
  bool Empty() const { return digesters_.empty(); }
  void Update(const char* data, std::size_t n);
  // Final is the digests of every byte fed, as lower-case hexadecimal digits.
  ComputedDigests Final();

  // Digester computes one algorithm; Final gives no digits when the digest cannot be made.
  class Digester {
   public:
    virtual ~Digester() = default;
    virtual void Update(const char* data, std::size_t n) = 0;
    virtual std::string Final() = 0;
  };

 private:
  std::vector<std::pair<Algorithm, std::unique_ptr<Digester>>> digesters_;
};

}  // namespace zelvar::verify
