/*
 * Computes several digests in one pass: the constructor starts an OpenSSL context per algorithm,
 * Update feeds each piece to all of them, and Final returns the results as hexadecimal keyed by
 * algorithm. Final finishes the contexts and nothing restarts them, so an object serves one
 * stream: pieces in order, then Final once.
 */
#include "verify/FileDigests.h"

#include <openssl/evp.h>

#include <new>

#include "md5/Md5.h"

namespace zelvar::verify {

namespace {

const EVP_MD* Method(Algorithm algorithm) {
  switch (algorithm) {
    case Algorithm::Md5:
      break;
    case Algorithm::Sha1:
      return EVP_sha1();
    case Algorithm::Sha224:
      return EVP_sha224();
    case Algorithm::Sha3_224:
      return EVP_sha3_224();
    case Algorithm::Sha256:
      return EVP_sha256();
    case Algorithm::Sha3_256:
      return EVP_sha3_256();
    case Algorithm::Blake2s256:
      return EVP_blake2s256();
    case Algorithm::Sha384:
      return EVP_sha384();
    case Algorithm::Sha3_384:
      return EVP_sha3_384();
    case Algorithm::Sha512:
      return EVP_sha512();
    case Algorithm::Blake2b512:
      return EVP_blake2b512();
    case Algorithm::Sha3_512:
      return EVP_sha3_512();
  }
  return nullptr;
}

}  // namespace

struct FileDigests::Context {
  explicit Context(Algorithm of) : algorithm(of), context(EVP_MD_CTX_new()) {}
  ~Context() { EVP_MD_CTX_free(context); }
  // A copy would free the same EVP_MD_CTX twice.
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  Algorithm algorithm;
  EVP_MD_CTX* context;
};

FileDigests::FileDigests(const std::set<Algorithm>& algorithms) {
  for (Algorithm algorithm : algorithms) {
    const EVP_MD* method = Method(algorithm);
    // Md5 has no method here, so a set holding Md5 alone leaves contexts_ empty and Empty() true.
    if (method == nullptr) continue;
    auto context = std::make_unique<Context>(algorithm);
    // The unique_ptr already owns the context, so the throw below frees it.
    if (context->context == nullptr || EVP_DigestInit_ex(context->context, method, nullptr) != 1)
      throw std::bad_alloc();
    contexts_.push_back(std::move(context));
  }
}

// Defined here because unique_ptr needs the complete Context to delete it.
FileDigests::~FileDigests() = default;

void FileDigests::Update(const char* data, std::size_t n) {
  for (auto& context : contexts_) EVP_DigestUpdate(context->context, data, n);
}

ComputedDigests FileDigests::Final() {
  ComputedDigests digests;
  for (auto& context : contexts_) {
    // Room for the longest digest; size tells how much is filled, so Sha256 gives 32 bytes and 64
    // digits.
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A digest that fails to finish has no entry in the result.
    if (EVP_DigestFinal_ex(context->context, value, &size) != 1) continue;
    digests[context->algorithm] = md5::Hex(std::string_view(reinterpret_cast<char*>(value), size));
  }
  return digests;
}

}  // namespace zelvar::verify
