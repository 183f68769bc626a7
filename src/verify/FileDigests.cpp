/*
 * Computes several digests of one stream of bytes in a single reading, handing each piece to one
 * digester per algorithm. Make picks the library behind an algorithm, and small adapters give
 * libcrypto, librhash, libxxhash and the two local BLAKE hashes the same Update and Final. A
 * FileDigests serves one pass: it is built from a set of algorithms, fed the pieces in file order,
 * then asked once for the results, after which the next pass needs a new one. Constructors throw
 * std::bad_alloc when a library gives no usable state, while a failure at the end shows as an
 * empty string and leaves that algorithm out of the result.
 */
#include "verify/FileDigests.h"

#include <openssl/evp.h>
#include <rhash.h>
#include <xxhash.h>

#include <mutex>
#include <new>
#include <string>

#include "md5/Md5.h"
#include "verify/Blake2b.h"
#include "verify/Blake3.h"

namespace zelvar::verify {

namespace {

using enum Algorithm;

// The size is passed explicitly because a digest may hold zero bytes, which would end a C string
// early. Each byte becomes two digits, so SHA-1's 20 bytes give 40.
std::string Hex(const void* bytes, std::size_t size) {
  return md5::Hex(std::string_view(static_cast<const char*>(bytes), size));
}

// Null means that libcrypto is not used for the algorithm, and Make then goes on to the next
// library. An algorithm listed here is never looked up in RhashId.
const EVP_MD* Method(Algorithm algorithm) {
  switch (algorithm) {
    case Sha1:
      return EVP_sha1();
    case Sha224:
      return EVP_sha224();
    case Sha3_224:
      return EVP_sha3_224();
    case Sha256:
      return EVP_sha256();
    case Sha3_256:
      return EVP_sha3_256();
    case Blake2s256:
      return EVP_blake2s256();
    case Sha384:
      return EVP_sha384();
    case Sha3_384:
      return EVP_sha3_384();
    case Sha512:
      return EVP_sha512();
    case Blake2b512:
      return EVP_blake2b512();
    case Sha3_512:
      return EVP_sha3_512();
    case Sm3:
      return EVP_sm3();
    case Sha512_224:
      return EVP_sha512_224();
    case Sha512_256:
      return EVP_sha512_256();
    case Shake128:
      return EVP_shake128();
    case Shake256:
      return EVP_shake256();
    default:
      return nullptr;
  }
}

// RhashId is librhash's name for the algorithms taken from it; 0 for the others.
unsigned RhashId(Algorithm algorithm) {
  switch (algorithm) {
    case Crc32:
      return RHASH_CRC32;
    case Crc32c:
      return RHASH_CRC32C;
    case Md4:
      return RHASH_MD4;
    case Ed2k:
      return RHASH_ED2K;
    case Ripemd160:
      return RHASH_RIPEMD160;
    case Tiger:
      return RHASH_TIGER;
    case Whirlpool:
      return RHASH_WHIRLPOOL;
    case Gost94:
      return RHASH_GOST94;
    case Gost94CryptoPro:
      return RHASH_GOST94_CRYPTOPRO;
    case Streebog256:
      return RHASH_GOST12_256;
    case Streebog512:
      return RHASH_GOST12_512;
    default:
      return 0;
  }
}

// Evp computes a digest of libcrypto's; an extendable output (SHAKE) is taken at the algorithm's
// digest size.
class Evp final : public FileDigests::Digester {
 public:
  Evp(Algorithm algorithm, const EVP_MD* method)
      : context_(EVP_MD_CTX_new()), size_(DigestSize(algorithm)) {
    // The destructor does not run for an object whose constructor throws, so the context is freed
    // here. EVP_MD_CTX_free accepts null, which covers both ways of failing.
    if (context_ == nullptr || EVP_DigestInit_ex(context_, method, nullptr) != 1) {
      EVP_MD_CTX_free(context_);
      throw std::bad_alloc();
    }
    xof_ = (EVP_MD_get_flags(method) & EVP_MD_FLAG_XOF) != 0;
  }
  ~Evp() override { EVP_MD_CTX_free(context_); }
  Evp(const Evp&) = delete;
  Evp& operator=(const Evp&) = delete;

  void Update(const char* data, std::size_t n) override { EVP_DigestUpdate(context_, data, n); }
  std::string Final() override {
    // EVP_MAX_MD_SIZE bounds the fixed-length digests; for an extendable output, size_ is what
    // gets written, so DigestSize must stay within the same bound.
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An extendable output has no length of its own and EVP_DigestFinal_ex has no parameter for
    // one, so the wanted size goes in through EVP_DigestFinalXOF. For the other methods libcrypto
    // reports the size itself and size_ is not read.
    if (xof_) {
      if (EVP_DigestFinalXOF(context_, value, size_) != 1) return {};
      size = static_cast<unsigned int>(size_);
    } else if (EVP_DigestFinal_ex(context_, value, &size) != 1) {
      return {};
    }
    return Hex(value, size);
  }

 private:
  EVP_MD_CTX* context_;
  std::size_t size_;
  bool xof_ = false;
};

// Rhash computes a digest of librhash's, as rhash prints it.
class Rhash final : public FileDigests::Digester {
 public:
  explicit Rhash(unsigned id) : id_(id) {
    // librhash must be initialized before its first rhash_init. The flag is shared by all Rhash
    // objects, so the call runs once per process even when digesters are built on several threads
    // at once.
    static std::once_flag initialized;
    std::call_once(initialized, rhash_library_init);
    context_ = rhash_init(id);
    if (context_ == nullptr) throw std::bad_alloc();
  }
  ~Rhash() override { rhash_free(context_); }
  Rhash(const Rhash&) = delete;
  Rhash& operator=(const Rhash&) = delete;

  void Update(const char* data, std::size_t n) override { rhash_update(context_, data, n); }
  std::string Final() override {
    unsigned char value[64];
    const int size = rhash_get_digest_size(id_);
    // The size is checked before rhash_final writes, since that call is not told how large the
    // buffer is. CRC32, for one, fills 4 of the 64 bytes and gives 8 digits.
    if (size <= 0 || static_cast<std::size_t>(size) > sizeof value ||
        rhash_final(context_, value) != 0)
      return {};
    return Hex(value, static_cast<std::size_t>(size));
  }

 private:
  unsigned id_;
  rhash context_;
};

// Xxh computes one of the XXH family, in the byte order xxhsum prints (its canonical form).
class Xxh final : public FileDigests::Digester {
 public:
  explicit Xxh(Algorithm algorithm) : algorithm_(algorithm) {
    // Only the state for the chosen algorithm is allocated and the other two pointers stay null.
    // XXH3's 64-bit and 128-bit forms share a state type, so reset, update and digest must all be
    // of the same width. The seed is 0 for XXH32 and XXH64; another seed would give other digests.
    bool made = false;
    if (algorithm == Xxh32) {
      made = (x32_ = XXH32_createState()) != nullptr && XXH32_reset(x32_, 0) == XXH_OK;
    } else if (algorithm == Xxh64) {
      made = (x64_ = XXH64_createState()) != nullptr && XXH64_reset(x64_, 0) == XXH_OK;
    } else {
      made = (x3_ = XXH3_createState()) != nullptr &&
             (algorithm == Xxh3 ? XXH3_64bits_reset(x3_) : XXH3_128bits_reset(x3_)) == XXH_OK;
    }
    if (!made) {
      Free();
      throw std::bad_alloc();
    }
  }
  ~Xxh() override { Free(); }
  Xxh(const Xxh&) = delete;
  Xxh& operator=(const Xxh&) = delete;

  void Update(const char* data, std::size_t n) override {
    switch (algorithm_) {
      case Xxh32:
        XXH32_update(x32_, data, n);
        break;
      case Xxh64:
        XXH64_update(x64_, data, n);
        break;
      case Xxh3:
        XXH3_64bits_update(x3_, data, n);
        break;
      default:
        XXH3_128bits_update(x3_, data, n);
        break;
    }
  }
  std::string Final() override {
    switch (algorithm_) {
      case Xxh32: {
        // The canonical form is big-endian on every CPU: the hash 0x01020304 gives "01020304",
        // where the integer's own bytes on a little-endian machine would read "04030201".
        XXH32_canonical_t value;
        XXH32_canonicalFromHash(&value, XXH32_digest(x32_));
        return Hex(value.digest, sizeof value.digest);
      }
      case Xxh64:
      case Xxh3: {
        XXH64_canonical_t value;
        XXH64_canonicalFromHash(&value,
                                algorithm_ == Xxh64 ? XXH64_digest(x64_) : XXH3_64bits_digest(x3_));
        return Hex(value.digest, sizeof value.digest);
      }
      // Reached for Xxh128 alone, as Make passes this class no algorithm outside the four XXH
      // ones.
      default: {
        XXH128_canonical_t value;
        XXH128_canonicalFromHash(&value, XXH3_128bits_digest(x3_));
        return Hex(value.digest, sizeof value.digest);
      }
    }
  }

 private:
  // Serves the destructor and the failed constructor alike; the freeState functions accept null,
  // so the states that were not made need no test.
  void Free() {
    XXH32_freeState(x32_);
    XXH64_freeState(x64_);
    XXH3_freeState(x3_);
  }

  Algorithm algorithm_;
  XXH32_state_t* x32_ = nullptr;
  XXH64_state_t* x64_ = nullptr;
  XXH3_state_t* x3_ = nullptr;
};

// Blake3Digest is BLAKE3, whose tree this computes itself, on two cores for long pieces.
class Blake3Digest final : public FileDigests::Digester {
 public:
  void Update(const char* data, std::size_t n) override {
    hash_.Update(reinterpret_cast<const unsigned char*>(data), n);
  }
  std::string Final() override {
    const auto value = hash_.Final();
    return Hex(value.data(), value.size());
  }

 private:
  Blake3Hash hash_;
};

// Blake2bDigest is BLAKE2b of a length that libcrypto does not give.
class Blake2bDigest final : public FileDigests::Digester {
 public:
  // The length is fixed before any byte is hashed because BLAKE2b mixes it into its starting
  // state: a 256-bit digest is not the first half of the 512-bit one.
  explicit Blake2bDigest(Algorithm algorithm) : hash_(DigestSize(algorithm)) {}
  void Update(const char* data, std::size_t n) override {
    hash_.Update(reinterpret_cast<const unsigned char*>(data), n);
  }
  std::string Final() override {
    const std::string value = hash_.Final();
    return Hex(value.data(), value.size());
  }

 private:
  Blake2b hash_;
};

// Make is what computes algorithm; null for MD5, which the digest operation makes.
std::unique_ptr<FileDigests::Digester> Make(Algorithm algorithm) {
  // The two tables are tried first, and their null and 0 mean "not mine". An algorithm found
  // neither there nor in the switch below gets no digester, so a new one needs an entry in one of
  // the three places.
  if (const EVP_MD* method = Method(algorithm)) return std::make_unique<Evp>(algorithm, method);
  if (const unsigned id = RhashId(algorithm)) return std::make_unique<Rhash>(id);
  switch (algorithm) {
    case Xxh32:
    case Xxh64:
    case Xxh3:
    case Xxh128:
      return std::make_unique<Xxh>(algorithm);
    case Blake3:
      return std::make_unique<Blake3Digest>();
    case Blake2b256:
      return std::make_unique<Blake2bDigest>(algorithm);
    default:
      return nullptr;
  }
}

}  // namespace

FileDigests::FileDigests(const std::set<Algorithm>& algorithms) {
  for (Algorithm algorithm : algorithms) {
    // Algorithms without a digester are skipped, not kept as null, so Update and Final can call
    // through every entry. A set holding only MD5 leaves the list empty, which is what Empty
    // reports.
    if (auto digester = Make(algorithm)) digesters_.emplace_back(algorithm, std::move(digester));
  }
}

FileDigests::~FileDigests() = default;

void FileDigests::Update(const char* data, std::size_t n) {
  for (auto& [algorithm, digester] : digesters_) digester->Update(data, n);
}

// Call it once, after the last Update: a finished libcrypto context takes no more bytes until it
// is initialized again. An algorithm that failed is absent from the map instead of mapped to an
// empty string, and FileCheck::PassEnded relies on that absence to stop asking for further passes.
ComputedDigests FileDigests::Final() {
  ComputedDigests digests;
  for (auto& [algorithm, digester] : digesters_) {
    if (std::string hex = digester->Final(); !hex.empty()) digests[algorithm] = std::move(hex);
  }
  return digests;
}

}  // namespace zelvar::verify
