#pragma once

// The digests other than MD5 that a verify needs, computed with OpenSSL (which uses the CPU's SHA
// instructions) from the same pieces that "calc" reads for MD5.

#include <cstddef>
#include <memory>
#include <set>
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
  bool Empty() const { return contexts_.empty(); }
  void Update(const char* data, std::size_t n);
  // Final is the digests of every byte fed, as lower-case hexadecimal digits.
  ComputedDigests Final();

 private:
  struct Context;
  std::vector<std::unique_ptr<Context>> contexts_;
};

}  // namespace zelvar::verify
