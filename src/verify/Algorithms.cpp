// The algorithms a text must name to be checked: a digest of 64 digits under no name is read as
// SHA-256 (or SHA3-256, BLAKE2s-256), never as BLAKE3 or GOST, which publishers rarely give alone.

#include "verify/Algorithms.h"

#include <algorithm>
#include <utility>

namespace zelvar::verify {

namespace {

using enum Algorithm;

// kNamed holds every algorithm after SHA3-512, in the enum's order.
constexpr NamedAlgorithm kNamed[] = {
    {Crc32, "CRC32", 4, true},
    {Crc32c, "CRC32C", 4, true},
    {Md4, "MD4", 16, false},
    {Ed2k, "ED2K", 16, false},
    {Ripemd160, "RIPEMD-160", 20, false},
    {Tiger, "Tiger", 24, false},
    {Whirlpool, "Whirlpool", 64, false},
    {Gost94, "GOST R 34.11-94", 32, false},
    {Gost94CryptoPro, "GOST R 34.11-94 CryptoPro", 32, false},
    {Streebog256, "Streebog-256", 32, false},
    {Streebog512, "Streebog-512", 64, false},
    {Sm3, "SM3", 32, false},
    {Sha512_224, "SHA-512/224", 28, false},
    {Sha512_256, "SHA-512/256", 32, false},
    {Shake128, "SHAKE128", 16, false},
    {Shake256, "SHAKE256", 32, false},
    {Xxh32, "XXH32", 4, true},
    {Xxh64, "XXH64", 8, true},
    {Xxh3, "XXH3", 8, true},
    {Xxh128, "XXH128", 16, true},
    {Blake3, "BLAKE3", 32, false},
    {Blake2b256, "BLAKE2b-256", 32, false},
};

// kWords are the words that name them, spelled as NamedOnlyBy takes them: the tags of rhash,
// xxhsum and openssl dgst, the tools' names without "sum" ("b3sum", "gostsum", "xxhsum": XXH64
// by default, the others by their lengths) and the names in announcements. "crc" alone is not
// here: cksum's CRC is another one.
const std::pair<std::string_view, std::set<Algorithm>> kWords[] = {
    {"crc32", {Crc32}},
    {"sfv", {Crc32}},
    {"crc32c", {Crc32c}},
    {"md4", {Md4}},
    {"ed2k", {Ed2k}},
    {"ripemd160", {Ripemd160}},
    {"rmd160", {Ripemd160}},
    {"tiger", {Tiger}},
    {"tiger192", {Tiger}},
    {"whirlpool", {Whirlpool}},
    {"gost", {Gost94}},
    {"gost94", {Gost94}},
    {"gostr341194", {Gost94}},
    {"gost94cryptopro", {Gost94CryptoPro}},
    {"streebog", {Streebog256, Streebog512}},
    {"streebog256", {Streebog256}},
    {"streebog512", {Streebog512}},
    {"gost12", {Streebog256, Streebog512}},
    {"gost12256", {Streebog256}},
    {"gost12512", {Streebog512}},
    {"gost2012256", {Streebog256}},
    {"gost2012512", {Streebog512}},
    {"sm3", {Sm3}},
    {"sha512/224", {Sha512_224}},
    {"sha2512/224", {Sha512_224}},
    {"sha512/256", {Sha512_256}},
    {"sha2512/256", {Sha512_256}},
    {"shake128", {Shake128}},
    {"shake256", {Shake256}},
    {"xxh", {Xxh32, Xxh64, Xxh128}},
    {"xxhash", {Xxh32, Xxh64, Xxh128}},
    {"xxh32", {Xxh32}},
    {"xxhash32", {Xxh32}},
    {"xxh64", {Xxh64}},
    {"xxhash64", {Xxh64}},
    {"xxh3", {Xxh3}},
    {"xxh364", {Xxh3}},
    {"xxh364bits", {Xxh3}},
    {"xxh128", {Xxh128}},
    {"xxh3128", {Xxh128}},
    {"xxh3128bits", {Xxh128}},
    {"blake3", {Blake3}},
    {"b3", {Blake3}},
    {"blake2b256", {Blake2b256}},
    {"blake2b", {Blake2b256}},
    {"b2", {Blake2b256}},
};

// Strength ranks algorithms for Stronger: those read by length in the enum's order, from MD5 (0)
// to SHA3-512 (110); the others among them by the security their digest gives.
int Strength(Algorithm algorithm) {
  switch (algorithm) {
    case Crc32:
    case Crc32c:
    case Xxh32:
      return -40;
    case Xxh64:
    case Xxh3:
      return -30;
    case Xxh128:
      return -20;
    case Md4:
    case Ed2k:
      return -10;
    case Shake128:
      return 5;
    case Ripemd160:
      return 15;
    case Tiger:
      return 18;
    case Sha512_224:
      return 25;
    case Gost94:
    case Gost94CryptoPro:
      return 41;
    case Sm3:
      return 42;
    case Streebog256:
      return 43;
    case Sha512_256:
      return 44;
    case Blake2b256:
      return 45;
    case Shake256:
      return 46;
    case Blake3:
      return 47;
    case Whirlpool:
      return 95;
    case Streebog512:
      return 96;
    default:
      return static_cast<int>(algorithm) * 10;
  }
}

}  // namespace

const NamedAlgorithm* OnlyNamed(Algorithm algorithm) {
  const auto at = std::ranges::find(kNamed, algorithm, &NamedAlgorithm::algorithm);
  return at == std::end(kNamed) ? nullptr : at;
}

std::set<Algorithm> NamedOnlyBy(std::string_view spelled) {
  for (const auto& [word, algorithms] : kWords) {
    if (word == spelled) return algorithms;
  }
  return {};
}

bool Stronger(Algorithm a, Algorithm b) {
  return Strength(a) > Strength(b);
}

bool Weak(Algorithm algorithm) {
  const NamedAlgorithm* named = OnlyNamed(algorithm);
  return named != nullptr && named->weak;
}

}  // namespace zelvar::verify
