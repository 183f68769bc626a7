// The algorithms: those checked here by the length of their digests, and the words that name
// every algorithm publishers use, checked here or not, and the words that say a run of digits is
// no digest of a file.

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "verify/Scan.h"

namespace zelvar::verify {

namespace {

using enum Algorithm;

struct AlgorithmFacts {
  Algorithm algorithm;
  std::string_view name;  // in a sentence
  std::size_t size;       // bytes of a digest
  bool weak;              // no cryptographic hash: it finds damage, not tampering
  bool byLength;          // a digest of its length may be its, unnamed
  int strength;           // a judgement names the strongest digest it rests on
};

// kAlgorithms holds every algorithm in the enum's order; among those read by length of one size,
// the commonest comes first. Those checked only where a text names them are computed only then:
// a digest of 64 digits under no name is SHA-256 far more often than BLAKE3 or GOST. Strength
// ranks MD5 (0) to SHA3-512 (110) in the enum's order and puts the others among them by the
// security their digest gives.
constexpr AlgorithmFacts kAlgorithms[] = {
    {Md5, "MD5", 16, false, true, 0},
    {Sha1, "SHA-1", 20, false, true, 10},
    {Sha224, "SHA-224", 28, false, true, 20},
    {Sha3_224, "SHA3-224", 28, false, true, 30},
    {Sha256, "SHA-256", 32, false, true, 40},
    {Sha3_256, "SHA3-256", 32, false, true, 50},
    {Blake2s256, "BLAKE2s-256", 32, false, true, 60},
    {Sha384, "SHA-384", 48, false, true, 70},
    {Sha3_384, "SHA3-384", 48, false, true, 80},
    {Sha512, "SHA-512", 64, false, true, 90},
    {Blake2b512, "BLAKE2b-512", 64, false, true, 100},
    {Sha3_512, "SHA3-512", 64, false, true, 110},
    {Crc32, "CRC32", 4, true, false, -40},
    {Crc32c, "CRC32C", 4, true, false, -40},
    {Md4, "MD4", 16, false, false, -10},
    {Ed2k, "ED2K", 16, false, false, -10},
    {Ripemd160, "RIPEMD-160", 20, false, false, 15},
    {Tiger, "Tiger", 24, false, false, 18},
    {Whirlpool, "Whirlpool", 64, false, false, 95},
    {Gost94, "GOST R 34.11-94", 32, false, false, 41},
    {Gost94CryptoPro, "GOST R 34.11-94 CryptoPro", 32, false, false, 41},
    {Streebog256, "Streebog-256", 32, false, false, 43},
    {Streebog512, "Streebog-512", 64, false, false, 96},
    {Sm3, "SM3", 32, false, false, 42},
    {Sha512_224, "SHA-512/224", 28, false, false, 25},
    {Sha512_256, "SHA-512/256", 32, false, false, 44},
    {Shake128, "SHAKE128", 16, false, false, 5},
    {Shake256, "SHAKE256", 32, false, false, 46},
    {Xxh32, "XXH32", 4, true, false, -40},
    {Xxh64, "XXH64", 8, true, false, -30},
    {Xxh3, "XXH3", 8, true, false, -30},
    {Xxh128, "XXH128", 16, true, false, -20},
    {Blake3, "BLAKE3", 32, false, false, 47},
    {Blake2b256, "BLAKE2b-256", 32, false, false, 45},
};

static_assert(std::size(kAlgorithms) == static_cast<std::size_t>(Algorithm::Blake2b256) + 1);

// NameEntry is a word that names one algorithm, as Spelled writes it: the algorithm when it is
// checked here, else none, and the algorithm's name in a sentence. An algorithm that comes to be
// checked has its enum value put in place of the nullopt of its words.
struct NameEntry {
  std::string_view word;
  std::optional<Algorithm> checked;
  std::string_view name;
};

constexpr std::optional<Algorithm> kNotChecked = std::nullopt;

const NameEntry kNames[] = {
    {"md5", Md5, "MD5"},
    {"sha1", Sha1, "SHA-1"},
    {"sha224", Sha224, "SHA-224"},
    {"sha2224", Sha224, "SHA-224"},
    {"sha256", Sha256, "SHA-256"},
    {"sha2256", Sha256, "SHA-256"},
    {"sha384", Sha384, "SHA-384"},
    {"sha2384", Sha384, "SHA-384"},
    {"sha512", Sha512, "SHA-512"},
    {"sha2512", Sha512, "SHA-512"},
    {"sha3224", Sha3_224, "SHA3-224"},
    {"sha3256", Sha3_256, "SHA3-256"},
    {"sha3384", Sha3_384, "SHA3-384"},
    {"sha3512", Sha3_512, "SHA3-512"},
    {"b2", Blake2b512, "BLAKE2b-512"},
    {"b2", Blake2b256, "BLAKE2b-256"},
    {"blake2b", Blake2b512, "BLAKE2b-512"},
    {"blake2b", Blake2b256, "BLAKE2b-256"},
    {"blake2b512", Blake2b512, "BLAKE2b-512"},
    {"blake2s", Blake2s256, "BLAKE2s-256"},
    {"blake2s256", Blake2s256, "BLAKE2s-256"},
    {"blake3", Blake3, "BLAKE3"},
    {"b3", Blake3, "BLAKE3"},
    {"xxh128", Xxh128, "XXH128"},
    {"xxh3128", Xxh128, "XXH128"},
    {"xxh3128bits", Xxh128, "XXH128"},
    {"xxh3", Xxh3, "XXH3"},
    {"xxh364", Xxh3, "XXH3"},
    {"xxh364bits", Xxh3, "XXH3"},
    {"xxh64", Xxh64, "XXH64"},
    {"xxh32", Xxh32, "XXH32"},
    {"xxhash32", Xxh32, "XXH32"},
    {"xxh", Xxh32, "XXH32"},
    {"xxh", Xxh64, "XXH64"},
    {"xxh", Xxh128, "XXH128"},
    {"xxhash", Xxh32, "XXH32"},
    {"xxhash", Xxh64, "XXH64"},
    {"xxhash", Xxh128, "XXH128"},
    {"xxhash64", Xxh64, "XXH64"},
    {"xxhash128", Xxh128, "XXH128"},
    {"crc32", Crc32, "CRC32"},
    {"crc", kNotChecked, "CRC32"},
    {"sfv", Crc32, "CRC32"},
    {"crc32c", Crc32c, "CRC32C"},
    {"crc64", kNotChecked, "CRC64"},
    {"adler32", kNotChecked, "Adler-32"},
    {"ripemd160", Ripemd160, "RIPEMD-160"},
    {"ripemd", Ripemd160, "RIPEMD-160"},
    {"rmd160", Ripemd160, "RIPEMD-160"},
    {"rmd", Ripemd160, "RIPEMD-160"},
    {"whirlpool", Whirlpool, "Whirlpool"},
    {"wrpl", Whirlpool, "Whirlpool"},
    {"gost", Gost94, "GOST R 34.11-94"},
    {"gost94", Gost94, "GOST R 34.11-94"},
    {"gostr341194", Gost94, "GOST R 34.11-94"},
    {"gost94cryptopro", Gost94CryptoPro, "GOST R 34.11-94 CryptoPro"},
    {"gost12256", Streebog256, "Streebog-256"},
    {"gost2012256", Streebog256, "Streebog-256"},
    {"gost12512", Streebog512, "Streebog-512"},
    {"gost2012512", Streebog512, "Streebog-512"},
    {"gost2012", Streebog256, "Streebog-256"},
    {"gost2012", Streebog512, "Streebog-512"},
    {"gost12", Streebog256, "Streebog-256"},
    {"gost12", Streebog512, "Streebog-512"},
    {"streebog", Streebog256, "Streebog-256"},
    {"streebog", Streebog512, "Streebog-512"},
    {"streebog256", Streebog256, "Streebog-256"},
    {"streebog512", Streebog512, "Streebog-512"},
    {"md4", Md4, "MD4"},
    {"md2", kNotChecked, "MD2"},
    {"ed2k", Ed2k, "ED2K"},
    {"edonkey", Ed2k, "ED2K"},
    {"aich", kNotChecked, "AICH"},
    {"sm3", Sm3, "SM3"},
    {"sha512/256", Sha512_256, "SHA-512/256"},
    {"sha2512/256", Sha512_256, "SHA-512/256"},
    {"sha512256", Sha512_256, "SHA-512/256"},
    {"sha512t256", Sha512_256, "SHA-512/256"},
    {"sha512/224", Sha512_224, "SHA-512/224"},
    {"sha2512/224", Sha512_224, "SHA-512/224"},
    {"sha512224", Sha512_224, "SHA-512/224"},
    {"shake128", Shake128, "SHAKE128"},
    {"shake256", Shake256, "SHAKE256"},
    {"keccak", kNotChecked, "Keccak-256"},
    {"keccak256", kNotChecked, "Keccak-256"},
    {"keccak512", kNotChecked, "Keccak-512"},
    {"blake2b256", Blake2b256, "BLAKE2b-256"},
    {"blake2b384", kNotChecked, "BLAKE2b-384"},
    {"blake2b160", kNotChecked, "BLAKE2b-160"},
    {"blake2s128", kNotChecked, "BLAKE2s-128"},
    {"blake2s224", kNotChecked, "BLAKE2s-224"},
    {"blake2bp", kNotChecked, "BLAKE2bp"},
    {"blake2sp", kNotChecked, "BLAKE2sp"},
    {"tth", kNotChecked, "TTH"},
    {"tiger", Tiger, "Tiger"},
    {"tiger192", Tiger, "Tiger"},
    {"tiger2", kNotChecked, "Tiger2"},
    {"has160", kNotChecked, "HAS-160"},
    {"edonr256", kNotChecked, "EDON-R 256"},
    {"edonr512", kNotChecked, "EDON-R 512"},
    {"snefru", kNotChecked, "Snefru"},
    {"snefru128", kNotChecked, "Snefru-128"},
    {"snefru256", kNotChecked, "Snefru-256"},
    {"k12", kNotChecked, "KangarooTwelve"},
    {"kangarootwelve", kNotChecked, "KangarooTwelve"},
    {"murmur3", kNotChecked, "MurmurHash3"},
    {"fnv1a", kNotChecked, "FNV-1a"},
    {"highwayhash", kNotChecked, "HighwayHash"},
    {"cityhash", kNotChecked, "CityHash"},
};

// kFamilies are the words that name every algorithm of a family that is checked here.
const std::pair<std::string_view, std::set<Algorithm>> kFamilies[] = {
    {"sha2", {Sha224, Sha256, Sha384, Sha512}},
    {"sha3", {Sha3_224, Sha3_256, Sha3_384, Sha3_512}},
    {"blake2", {Blake2b512, Blake2s256}},
};

// kIds are the words beside a run of digits that say it is no digest of a file, as Spelled
// writes them. A strong one says so wherever it stands among the words before the digits
// ("certificate SHA-256 digest:", "<pieces type=\"sha-1\">"); a weak one only right before them.
struct IdEntry {
  std::string_view word;
  Aside aside;
  bool strong;
};
const IdEntry kIds[] = {
    {"commit", Aside::Commit, true},
    {"commits", Aside::Commit, true},
    {"commitid", Aside::Commit, true},
    {"commitsha", Aside::Commit, true},
    {"headsha", Aside::Commit, true},
    {"gitcommit", Aside::Commit, true},
    {"revision", Aside::Commit, false},
    {"rev", Aside::Commit, false},
    {"changeset", Aside::Commit, true},
    {"tree", Aside::Commit, false},
    {"blob", Aside::Commit, false},
    {"object", Aside::Commit, false},
    {"objects", Aside::Commit, false},
    {"parent", Aside::Commit, false},
    {"merge", Aside::Commit, false},
    {"reference", Aside::Commit, false},
    {"fingerprint", Aside::Fingerprint, true},
    {"fingerprints", Aside::Fingerprint, true},
    {"fpr", Aside::Fingerprint, true},
    {"keyid", Aside::Fingerprint, true},
    {"certificate", Aside::Fingerprint, true},
    {"cert", Aside::Fingerprint, true},
    {"key", Aside::Fingerprint, false},
    {"pub", Aside::Fingerprint, false},
    {"sub", Aside::Fingerprint, false},
    {"sec", Aside::Fingerprint, false},
    {"ssb", Aside::Fingerprint, false},
    {"btih", Aside::InfoHash, true},
    {"infohash", Aside::InfoHash, true},
    {"info", Aside::InfoHash, false},
    {"magnet", Aside::InfoHash, false},
    {"torrent", Aside::InfoHash, false},
    {"etag", Aside::ETag, true},
    {"uuid", Aside::Id, true},
    {"guid", Aside::Id, true},
    {"id", Aside::Id, false},
    {"nodeid", Aside::Id, true},
    {"requestid", Aside::Id, true},
    {"buildid", Aside::Id, true},
    {"session", Aside::Id, false},
    {"token", Aside::Id, false},
    {"nonce", Aside::Id, false},
    {"nar", Aside::Id, true},
    {"narhash", Aside::Id, true},
    {"h1", Aside::Id, false},
    {"pieces", Aside::Id, true},
    {"piece", Aside::Id, true},
    {"chunk", Aside::Id, true},
    {"chunks", Aside::Id, true},
};

}  // namespace

std::string Spelled(std::string_view word) {
  std::string plain;
  for (char c : word) {
    if (c != '-' && c != '_' && c != ' ')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::size_t size = plain.size();
  if (size > 4 && plain.ends_with("sums")) {
    size -= 4;
  } else if (size > 3 && plain.ends_with("sum")) {
    size -= 3;
  }
  return plain.substr(0, size);
}

std::vector<Algorithm> Candidates(std::size_t size) {
  std::vector<Algorithm> candidates;
  for (const AlgorithmFacts& facts : kAlgorithms) {
    if (facts.byLength && facts.size == size) candidates.push_back(facts.algorithm);
  }
  return candidates;
}

Naming NameOf(std::string_view word) {
  const std::string spelled = Spelled(word);
  // "SHA256Hash", "md5hash": a "hash" after a name is no part of it.
  const std::string_view plain(spelled);
  if (plain.size() > 4 && plain.ends_with("hash")) {
    if (Naming named = NameOf(plain.substr(0, plain.size() - 4)); named.Names()) return named;
  }
  // A word may name several algorithms ("xxh": XXH32, XXH64 or XXH128 by the digest's length).
  Naming named;
  for (const NameEntry& entry : kNames) {
    if (entry.word != spelled) continue;
    if (entry.checked) {
      named.checked.insert(*entry.checked);
    } else {
      named.notChecked = entry.name;
    }
  }
  if (!named.checked.empty()) named.notChecked = {};
  if (named.Names()) return named;
  for (const auto& [name, algorithms] : kFamilies) {
    if (name == spelled) return {algorithms, {}};
  }
  return {};
}

std::set<Algorithm> Named(std::string_view word) {
  return NameOf(word).checked;
}

std::optional<Aside> IdWord(std::string_view word, bool* strong) {
  const std::string spelled = Spelled(word);
  for (const IdEntry& entry : kIds) {
    if (entry.word != spelled) continue;
    if (strong != nullptr) *strong = entry.strong;
    return entry.aside;
  }
  return std::nullopt;
}

std::string_view AlgorithmName(Algorithm algorithm) {
  return kAlgorithms[static_cast<std::size_t>(algorithm)].name;
}

std::size_t DigestSize(Algorithm algorithm) {
  return kAlgorithms[static_cast<std::size_t>(algorithm)].size;
}

bool Weak(Algorithm algorithm) {
  return kAlgorithms[static_cast<std::size_t>(algorithm)].weak;
}

bool ByLength(Algorithm algorithm) {
  return kAlgorithms[static_cast<std::size_t>(algorithm)].byLength;
}

bool Stronger(Algorithm a, Algorithm b) {
  return kAlgorithms[static_cast<std::size_t>(a)].strength >
         kAlgorithms[static_cast<std::size_t>(b)].strength;
}

}  // namespace zelvar::verify
