#pragma once

// BLAKE3, the hash of 32 bytes that no library of the system computes: its compression function,
// its chunks of 1 KiB and the binary tree of their chaining values, as the BLAKE3 paper gives
// them. The tree lets two cores share one file: whole subtrees of a long piece are hashed on a
// helper thread while the caller hashes the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar::verify {

class Blake3Hash {
 public:
  // Blake3Hash starts a hash; shared tells that pieces of kShareFrom bytes or more may be shared
  // with a helper thread, started at the first such piece (or never, when no thread can be had).
  explicit Blake3Hash(bool shared = true);
  ~Blake3Hash();
  Blake3Hash(const Blake3Hash&) = delete;
  Blake3Hash& operator=(const Blake3Hash&) = delete;

  // kShareFrom is the size of a piece from which the helper takes a share of it: below it, the
  // hand-over costs more than it saves (a batch of 128 KiB takes about 20 microseconds in
  // AVX-512, as long as a sleep and a wake, or a spin shared with another thread, on a virtual
  // machine). The window's reads come in pieces of 256 KiB and are hashed alone.
  static constexpr std::size_t kShareFrom = 2 * 1024 * 1024;

  void Update(const unsigned char* data, std::size_t n);
  // Final is the hash of every byte fed (the hash may not be fed after).
  std::array<unsigned char, 32> Final();

 private:
  using Words = std::array<std::uint32_t, 8>;
  // Subtree is a complete subtree of the chunks fed, 2^k chunks that start at a chunk number that
  // 2^k divides, and the chaining value that hashing it gives.
  struct Subtree {
    const unsigned char* data;
    std::uint64_t chunks, counter;
    Words cv;
  };
  class Helper;

  // Push adds the chaining value of a subtree that starts at chunk counter, first merging the
  // subtrees before it that no later one can join (the binary digits of counter say which stay).
  void Push(const Words& cv, std::uint64_t counter);
  // Merge merges the subtrees that no subtree starting at chunk counter can join.
  void Merge(std::uint64_t counter);
  // HashSubtrees hashes whole subtrees of data, with the chunk under way empty, and gives how
  // many bytes it took: all of them, or all but the last chunk or less, which the chunk under way
  // takes (the last chunk of all is hashed as the root, or a root's child, at Final).
  std::size_t HashSubtrees(const unsigned char* data, std::size_t n);
  // Absorb feeds bytes of the chunk under way, at most those that complete it.
  std::size_t Absorb(const unsigned char* data, std::size_t n);
  void EndChunk();

  // The chunk under way: its chaining value so far, its block not yet compressed, how many
  // blocks it has compressed, and its number.
  Words cv_;
  std::array<unsigned char, 64> block_{};
  std::size_t blockSize_ = 0, blocks_ = 0;
  std::uint64_t counter_ = 0;
  std::vector<Words> stack_;  // the chaining values of the subtrees not merged yet
  std::vector<Subtree> subtrees_;
  bool shared_;
  std::unique_ptr<Helper> helper_;
};

}  // namespace zelvar::verify
