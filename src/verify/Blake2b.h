#pragma once

// BLAKE2b of a chosen length, as RFC 7693 gives it: libcrypto's BLAKE2b here gives 64 bytes
// alone, and publishers give 32 too ("BLAKE2b-256", b2sum -l 256, the "blake2b_256" of PyPI).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvar::verify {

class Blake2b {
 public:
  // Blake2b starts an unkeyed hash of size bytes, 1 to 64.
  explicit Blake2b(std::size_t size);

  void Update(const unsigned char* data, std::size_t n);
  // Final is the hash of every byte fed, size bytes (the hash may not be fed after).
  std::string Final();

 private:
  // Compress folds the block into the state; last tells the final block.
  void Compress(bool last);

  std::array<std::uint64_t, 8> h_;
  std::array<unsigned char, 128> block_{};
  std::size_t blockSize_ = 0;
  std::uint64_t counted_ = 0;  // bytes compressed, the block's among them once it is
  std::size_t size_;
};

}  // namespace zelvar::verify
