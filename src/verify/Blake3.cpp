#include "verify/Blake3.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>

#include "verify/Blake3Kernel.h"

namespace zelvar::verify {

namespace {

using namespace blake3;

// ScalarSteps are G's steps on the words of one input.
struct ScalarSteps {
  static void Add(std::uint32_t& a, std::uint32_t b) { a += b; }
  template <int N>
  static void XorRotr(std::uint32_t& a, std::uint32_t b) {
    a = std::rotr(a ^ b, N);
  }
};

// Compress is the compression function: chaining value cv, one block's words m, the chunk counter,
// the block's length in bytes and the flags, into the sixteen words of its output; the first
// eight are the next chaining value.
std::array<std::uint32_t, 16> Compress(const Words& cv, const std::uint32_t* m,
                                       std::uint64_t counter, std::uint32_t size,
                                       std::uint32_t flags) {
  std::uint32_t v[16] = {cv[0],
                         cv[1],
                         cv[2],
                         cv[3],
                         cv[4],
                         cv[5],
                         cv[6],
                         cv[7],
                         kIv[0],
                         kIv[1],
                         kIv[2],
                         kIv[3],
                         static_cast<std::uint32_t>(counter),
                         static_cast<std::uint32_t>(counter >> 32),
                         size,
                         flags};
  Rounds<ScalarSteps>(v, m);
  std::array<std::uint32_t, 16> out;
  for (std::size_t i = 0; i < 8; ++i) {
    out[i] = v[i] ^ v[i + 8];
    out[i + 8] = v[i + 8] ^ cv[i];
  }
  return out;
}

// Load is the sixteen little-endian words of a block.
void Load(const unsigned char* block, std::uint32_t* m) {
  for (std::size_t i = 0; i < 16; ++i) {
    const unsigned char* p = block + 4 * i;
    m[i] = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }
}

Words Head(const std::array<std::uint32_t, 16>& out) {
  Words cv;
  std::memcpy(cv.data(), out.data(), sizeof cv);
  return cv;
}

// Parent is the output of the parent node of two chaining values, with flags besides kParent.
std::array<std::uint32_t, 16> Parent(const Words& left, const Words& right, std::uint32_t flags) {
  std::uint32_t m[16];
  std::memcpy(m, left.data(), sizeof left);
  std::memcpy(m + 8, right.data(), sizeof right);
  return Compress(kIv, m, 0, kBlock, kParent | flags);
}

// ChunkValue is the chaining value of a whole chunk that is not the root.
Words ChunkValue(const unsigned char* chunk, std::uint64_t counter) {
  Words cv = kIv;
  std::uint32_t m[16];
  for (std::size_t b = 0; b < kBlocksPerChunk; ++b) {
    Load(chunk + b * kBlock, m);
    const std::uint32_t flags =
        (b == 0 ? kChunkStart : 0) | (b + 1 == kBlocksPerChunk ? kChunkEnd : 0);
    cv = Head(Compress(cv, m, counter, kBlock, flags));
  }
  return cv;
}

// ChunkValues gives out the chaining values of count whole chunks from data, which start at
// chunk counter: as many at once as the CPU's vectors hold, the rest one by one.
void ChunkValues(const unsigned char* data, std::size_t count, std::uint64_t counter, Words* out) {
  std::size_t i = 0;
  if (const Blake3Kernel* vectors = Blake3Vectors()) {
    for (; i + vectors->lanes <= count; i += vectors->lanes) {
      vectors->many(data + i * kChunk, kChunk, kBlocksPerChunk, counter + i, true, 0, kChunkStart,
                    kChunkEnd, out[i].data());
    }
  }
  for (; i < count; ++i) out[i] = ChunkValue(data + i * kChunk, counter + i);
}

// ParentValues gives out[i] the chaining value of the parent of in[2i] and in[2i+1], for count
// parents; out may be in, as each parent is made after its children are read.
void ParentValues(const Words* in, std::size_t count, Words* out) {
  std::size_t i = 0;
  if (const Blake3Kernel* vectors = Blake3Vectors()) {
    for (; i + vectors->lanes <= count; i += vectors->lanes) {
      vectors->many(reinterpret_cast<const unsigned char*>(in + 2 * i), 2 * sizeof(Words), 1, 0,
                    false, kParent, 0, 0, out[i].data());
    }
  }
  for (; i < count; ++i) out[i] = Head(Parent(in[2 * i], in[2 * i + 1], 0));
}

// kLevelChunks is how many chunks a subtree is hashed by levels from: its chunks first, then each
// level of parents, every level in vectors.
constexpr std::uint64_t kLevelChunks = 256;

// SubtreeValue is the chaining value of the complete subtree of chunks (a power of two) that
// starts at chunk counter, which is not the root.
Words SubtreeValue(const unsigned char* data, std::uint64_t chunks, std::uint64_t counter) {
  if (chunks <= kLevelChunks) {
    std::array<Words, kLevelChunks> values;
    ChunkValues(data, chunks, counter, values.data());
    for (std::uint64_t n = chunks; n > 1; n /= 2) ParentValues(values.data(), n / 2, values.data());
    return values[0];
  }
  const std::uint64_t half = chunks / 2;
  return Head(Parent(SubtreeValue(data, half, counter),
                     SubtreeValue(data + half * kChunk, half, counter + half), 0));
}

}  // namespace

// Helper hashes subtrees on a thread of its own, one batch at a time, while the caller hashes
// others. Each side spins a while before it sleeps: a batch takes tens of microseconds, and a
// sleep and a wake cost about as much on a virtual machine.
class Blake3Hash::Helper {
 public:
  Helper() : thread_([this] { Run(); }) {}
  ~Helper() {
    state_.store(kStop, std::memory_order_release);
    state_.notify_one();
    thread_.join();
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // Start hands over the subtrees from begin to end, whose values the caller reads only after
  // Wait.
  void Start(Subtree* begin, Subtree* end) {
    begin_ = begin;
    end_ = end;
    state_.store(kBatch, std::memory_order_release);
    state_.notify_one();
  }
  void Wait() {
    Await([](int state) { return state == kDone; });
    state_.store(kIdle, std::memory_order_relaxed);
  }

 private:
  // The states: no batch; a batch handed over; the batch hashed; the thread to end.
  static constexpr int kIdle = 0, kBatch = 1, kDone = 2, kStop = 3;
  static constexpr int kSpins = 4096;

  // Await spins, then sleeps, until the state is one that ready takes; it gives that state.
  template <class Ready>
  int Await(Ready ready) {
    for (int spin = 0;; ++spin) {
      const int state = state_.load(std::memory_order_acquire);
      if (ready(state)) return state;
      if (spin < kSpins) {
        __builtin_ia32_pause();
      } else {
        state_.wait(state, std::memory_order_acquire);
      }
    }
  }

  void Run() {
    while (Await([](int state) { return state == kBatch || state == kStop; }) == kBatch) {
      for (Subtree* at = begin_; at != end_; ++at)
        at->cv = SubtreeValue(at->data, at->chunks, at->counter);
      state_.store(kDone, std::memory_order_release);
      state_.notify_one();
    }
  }

  std::atomic<int> state_{kIdle};
  Subtree* begin_ = nullptr;  // the batch, written before the state says that it is there
  Subtree* end_ = nullptr;
  std::thread thread_;  // last: it starts once the members it uses are made
};

Blake3Hash::Blake3Hash(bool shared) : cv_(kIv), shared_(shared) {}

Blake3Hash::~Blake3Hash() = default;

void Blake3Hash::Update(const unsigned char* data, std::size_t n) {
  while (n > 0) {
    if (blocks_ + 1 == kBlocksPerChunk && blockSize_ == kBlock) EndChunk();
    std::size_t took = 0;
    if (blocks_ == 0 && blockSize_ == 0 && n > kChunk) took = HashSubtrees(data, n);
    took += Absorb(data + took, n - took);
    data += took;
    n -= took;
  }
}

std::size_t Blake3Hash::Absorb(const unsigned char* data, std::size_t n) {
  std::size_t took = 0;
  while (took < n) {
    if (blockSize_ == kBlock) {
      // A full block is compressed once a byte after it comes; the chunk's last waits for its end.
      if (blocks_ + 1 == kBlocksPerChunk) break;
      std::uint32_t m[16];
      Load(block_.data(), m);
      cv_ = Head(Compress(cv_, m, counter_, kBlock, blocks_ == 0 ? kChunkStart : 0));
      ++blocks_;
      blockSize_ = 0;
    }
    const std::size_t part = std::min(kBlock - blockSize_, n - took);
    std::memcpy(block_.data() + blockSize_, data + took, part);
    blockSize_ += part;
    took += part;
  }
  return took;
}

void Blake3Hash::EndChunk() {
  std::uint32_t m[16];
  Load(block_.data(), m);
  const std::uint32_t flags = (blocks_ == 0 ? kChunkStart : 0) | kChunkEnd;
  Push(Head(Compress(cv_, m, counter_, kBlock, flags)), counter_);
  ++counter_;
  cv_ = kIv;
  blocks_ = 0;
  blockSize_ = 0;
}

void Blake3Hash::Push(const Words& cv, std::uint64_t counter) {
  Merge(counter);
  stack_.push_back(cv);
}

void Blake3Hash::Merge(std::uint64_t counter) {
  while (stack_.size() > static_cast<std::size_t>(std::popcount(counter))) {
    const Words right = stack_.back();
    stack_.pop_back();
    stack_.back() = Head(Parent(stack_.back(), right, 0));
  }
}

std::size_t Blake3Hash::HashSubtrees(const unsigned char* data, std::size_t n) {
  // The largest subtrees that fit, each starting where its size allows, and each taken as its
  // two halves: the last may then end with the bytes, as its halves' parent can still be made the
  // root. A lone chunk is taken only when a byte follows it: its value could not be the root's.
  // A read's piece of 2^k chunks after as many is one subtree, a half for each thread.
  subtrees_.clear();
  std::size_t took = 0;
  std::uint64_t at = counter_;
  while (n - took >= kChunk) {
    std::uint64_t chunks = 1;
    while (chunks * 2 * kChunk <= n - took && at % (chunks * 2) == 0) chunks *= 2;
    if (chunks == 1) {
      if (n - took == kChunk) break;
      subtrees_.push_back({data + took, 1, at, {}});
    } else {
      const std::uint64_t half = chunks / 2;
      subtrees_.push_back({data + took, half, at, {}});
      subtrees_.push_back({data + took + half * kChunk, half, at + half, {}});
    }
    took += chunks * kChunk;
    at += chunks;
  }
  // The helper takes the first subtrees, up to half the chunks; the caller hashes the others.
  Subtree* const begin = subtrees_.data();
  Subtree* const end = begin + subtrees_.size();
  Subtree* split = begin;
  if (shared_ && took >= kShareFrom && !helper_) {
    try {
      helper_ = std::make_unique<Helper>();
    } catch (const std::system_error&) {
      shared_ = false;
    }
  }
  if (shared_ && took >= kShareFrom) {
    for (std::uint64_t half = 0; split != end && 2 * (half + split->chunks) <= at - counter_;
         ++split) {
      half += split->chunks;
    }
    if (split == begin) ++split;
    helper_->Start(begin, split);
  }
  for (Subtree* s = split; s != end; ++s) s->cv = SubtreeValue(s->data, s->chunks, s->counter);
  if (split != begin) helper_->Wait();
  for (const Subtree& s : subtrees_) Push(s.cv, s.counter);
  counter_ = at;
  return took;
}

std::array<unsigned char, 32> Blake3Hash::Final() {
  // The chunk under way is the last node: the root itself when it is the only chunk, else the
  // right child of the nodes up to the root. When the bytes ended with a subtree, the chunk under
  // way is empty and the subtree's right half is that child.
  std::array<std::uint32_t, 16> root;
  std::size_t below = stack_.size();
  Words right;
  if (blocks_ == 0 && blockSize_ == 0 && below >= 2) {
    right = stack_[--below];
  } else {
    std::fill(block_.begin() + static_cast<std::ptrdiff_t>(blockSize_), block_.end(), 0);
    std::uint32_t m[16];
    Load(block_.data(), m);
    const std::uint32_t flags = (blocks_ == 0 ? kChunkStart : 0) | kChunkEnd;
    const auto size = static_cast<std::uint32_t>(blockSize_);
    if (below == 0) {
      root = Compress(cv_, m, counter_, size, flags | kRoot);
    } else {
      Merge(counter_);
      below = stack_.size();
      right = Head(Compress(cv_, m, counter_, size, flags));
    }
  }
  if (below > 0) {
    while (below > 1) right = Head(Parent(stack_[--below], right, 0));
    root = Parent(stack_[0], right, kRoot);
  }
  std::array<unsigned char, 32> hash;
  for (std::size_t i = 0; i < 8; ++i) {
    for (std::size_t k = 0; k < 4; ++k)
      hash[4 * i + k] = static_cast<unsigned char>(root[i] >> (8 * k));
  }
  return hash;
}

}  // namespace zelvar::verify
