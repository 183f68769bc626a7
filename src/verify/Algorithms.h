#pragma once

// The algorithms checked only where a text names them: their names, sizes, words and strength,
// apart from those the length of a digest alone may stand for (Reading.cpp).

#include <cstddef>
#include <set>
#include <string_view>

#include "verify/DigestCheck.h"

namespace zelvar::verify {

// NamedAlgorithm is what is known of an algorithm checked only where a text names it.
struct NamedAlgorithm {
  Algorithm algorithm;
  std::string_view name;  // in a sentence, as publishers write it
  std::size_t size;       // bytes of a digest
  bool weak;              // no cryptographic hash: it finds damage, not tampering
};

// OnlyNamed is the facts of algorithm when it is checked only where a text names it; null for
// the algorithms a digest's length may stand for.
const NamedAlgorithm* OnlyNamed(Algorithm algorithm);

// NamedOnlyBy is the algorithms checked only where named that spelled names: a word in lower
// case without hyphens, underscores and a "sum" or "sums" after it ("crc32", "b3", "xxh128",
// "sha512/256", "gost12256"; "b2" and "blake2b" name BLAKE2b-256 beside BLAKE2b-512); empty for
// any other.
std::set<Algorithm> NamedOnlyBy(std::string_view spelled);

// Stronger tells whether a match of a is worth more than one of b, so that a judgement names the
// strongest digest it rests on: a CRC32 below MD5, BLAKE3 beside SHA-256.
bool Stronger(Algorithm a, Algorithm b);

}  // namespace zelvar::verify
