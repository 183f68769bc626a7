#pragma once

// What the folder's parts share: the algorithms by digest size, and the reading of a text.

#include <cstddef>
#include <set>
#include <string_view>
#include <vector>

#include "verify/DigestCheck.h"

namespace zelvar::verify {

// Candidates is the algorithms whose digests have size bytes, the commonest first.
std::vector<Algorithm> Candidates(std::size_t size);

// Named is the algorithms a word names: "SHA-256", "sha256sum", "SHA2-256", "SHA3" (each SHA-3),
// "b2sum" or "BLAKE2b" (BLAKE2b-512), in any case; empty for any other word.
std::set<Algorithm> Named(std::string_view word);

// Scan is what a text holds: its digests, and the first line that gives a digest of an
// algorithm not checked here (0: none).
struct Scan {
  std::vector<PublishedDigest> digests;
  std::size_t foreign = 0;
};
Scan ScanText(std::string_view text);

}  // namespace zelvar::verify
