// make_file NAME SIZE SEED writes SIZE bytes of varied data to NAME, fast enough for files of
// several GiB: a counter-mode generator (xorshift-multiply of seed and position) filling 1 MiB
// blocks, so the same arguments always give the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Mix is a splitmix64 finaliser: every output bit depends on every input bit.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_file NAME SIZE SEED\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::uint64_t left = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t seed = Mix(std::strtoull(argv[3], nullptr, 10));
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::uint64_t> block(kBlock / 8);
  for (std::uint64_t counter = 0; left != 0;) {
    for (std::uint64_t& word : block) word = Mix(seed ^ counter++);
    const std::size_t n = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
    if (std::fwrite(block.data(), 1, n, out) != n) {
      std::perror(argv[1]);
      return 1;
    }
    left -= n;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
