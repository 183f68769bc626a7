#pragma once

// What every fuzz target shares: the check that turns a broken property into a crash, a cursor
// over the fuzzer's bytes, and pieces cut by lengths the fuzzer chose.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

// Fail reports a broken property and aborts, so that libFuzzer keeps the input as a crash and a
// corpus replay fails.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

// Bytes hands out the fuzzer's input front to back; past the end it gives zeros.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Take is the next byte, or 0 when none is left.
  std::uint8_t Take() { return used_ < size_ ? data_[used_++] : 0; }

  // Rest is everything not taken yet.
  const std::uint8_t* Rest() const { return data_ + used_; }
  std::size_t RestSize() const { return size_ - used_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// ForEachPiece calls take(at, n) for the pieces that cut count bytes by lengths, used in turn
// again and again. Lengths that are all zero would never reach the end: the whole is then one
// piece.
template <class Take>
void ForEachPiece(const std::vector<std::size_t>& lengths, std::size_t count, Take take) {
  const bool cut =
      std::any_of(lengths.begin(), lengths.end(), [](std::size_t n) { return n != 0; });
  for (std::size_t at = 0, i = 0; at < count; ++i) {
    const std::size_t n = cut ? std::min(lengths[i % lengths.size()], count - at) : count - at;
    take(at, n);
    at += n;
  }
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition, __FILE__, __LINE__))
