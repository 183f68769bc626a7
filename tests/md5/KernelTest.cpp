#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kernel/Cpu.h"
#include "md5/Kernel.h"
#include "md5/Md5.h"
#include "support/Support.h"

namespace zelvar::md5 {

// PrintTo names a kernel in test output.
void PrintTo(const Kernel& kernel, std::ostream* out) {
  *out << kernel.name;
}

}  // namespace zelvar::md5

namespace {

namespace md5 = zelvar::md5;
using State = std::array<std::uint32_t, 4>;

constexpr State kInitial = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Compress runs blocks of the bytes at data through fn from state and returns the new state.
State Compress(md5::BlocksFn fn, State state, const unsigned char* data, std::size_t blocks) {
  fn(state.data(), data, blocks);
  return state;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Every kernel but the reference, each checked against the reference.
std::vector<md5::Kernel> TunedKernels() {
  const auto& all = md5::Kernels::Supported();
  return {all.begin() + 1, all.end()};
}

TEST(Md5KernelList, ReferenceFirstThenEveryKernelThisCpuRuns) {
  std::vector<std::string> expected{"scalar", "x86_64"};
  if (zelvar::kernel::HasAvx512Md5()) expected.push_back("avx512");
  std::vector<std::string> names;
  for (const md5::Kernel& kernel : md5::Kernels::Supported()) names.push_back(kernel.name);
  EXPECT_EQ(names, expected);
}

class Md5Kernel : public testing::TestWithParam<md5::Kernel> {};

TEST_P(Md5Kernel, AgreesWithTheReferenceOnRandomBlocksAlignedOrNot) {
  std::mt19937 states(7);
  for (std::size_t blocks = 0; blocks <= 40; ++blocks) {
    // The kernels read the caller's bytes in place, so the blocks also start off word alignment;
    // each input is exactly as long as the blocks, so a sanitizer build catches any read beyond.
    for (std::size_t offset : {0u, 1u, 3u}) {
      SCOPED_TRACE(testing::Message() << blocks << " blocks at offset " << offset);
      const std::string input =
          RandomBytes(offset + 64 * blocks, static_cast<std::uint32_t>(blocks));
      State start;
      for (auto& word : start) word = static_cast<std::uint32_t>(states());
      const unsigned char* data = Bytes(input) + offset;
      ASSERT_EQ(Compress(GetParam().blocks, start, data, blocks),
                Compress(md5::BlocksScalar, start, data, blocks));
    }
  }
}

TEST_P(Md5Kernel, AgreesWithTheReferenceOnExtremeWords) {
  // Words and chaining values of all zeros and all ones drive every carry of the sums.
  std::string alternating;
  for (int i = 0; i < 16; ++i) alternating += std::string(4, i % 2 ? '\xff' : '\0');
  const std::pair<std::string, std::string> inputs[] = {
      {"zeros", std::string(128, '\0')},
      {"ones", std::string(128, '\xff')},
      {"alternating words", alternating + alternating},
  };
  const State starts[] = {kInitial, {0, 0, 0, 0}, {~0u, ~0u, ~0u, ~0u}};
  for (const auto& [name, input] : inputs) {
    for (const State& start : starts) {
      SCOPED_TRACE(testing::Message() << name << " from " << std::hex << start[0]);
      EXPECT_EQ(Compress(GetParam().blocks, start, Bytes(input), 2),
                Compress(md5::BlocksScalar, start, Bytes(input), 2));
    }
  }
}

TEST_P(Md5Kernel, ManyMegabytesInOneCallOrSplitGiveTheReferenceState) {
  const std::size_t blocks = (4 << 20) / 64 + 3;
  const std::string input = RandomBytes(64 * blocks, 99);
  const State expected = Compress(md5::BlocksScalar, kInitial, Bytes(input), blocks);
  EXPECT_EQ(Compress(GetParam().blocks, kInitial, Bytes(input), blocks), expected);
  // The state lives in registers during a call, so a split must hand it over exactly.
  for (std::size_t first : {std::size_t{1}, blocks / 2, blocks - 1}) {
    SCOPED_TRACE(testing::Message() << "split after " << first << " blocks");
    State state = Compress(GetParam().blocks, kInitial, Bytes(input), first);
    state = Compress(GetParam().blocks, state, Bytes(input) + 64 * first, blocks - first);
    EXPECT_EQ(state, expected);
  }
}

// The race may pick any tuned kernel, so the test asks only that it picks one; whichever kernel is
// in use, a digest long enough to ask for the choice is the same.
TEST(Md5Choice, PicksATunedKernelAndEveryKernelGivesTheSameDigest) {
  const auto& all = md5::Kernels::Supported();
  const auto tuned = [&](const md5::Kernel& kernel) {
    for (std::size_t k = 1; k < all.size(); ++k) {
      if (&all[k] == &kernel) return true;
    }
    return false;
  };
  EXPECT_TRUE(tuned(md5::Kernels::Race()));
  const md5::Kernel& chosen = md5::Kernels::Choose();
  EXPECT_TRUE(tuned(chosen)) << chosen.name;
  EXPECT_EQ(&md5::Kernels::Choose(), &chosen);
  EXPECT_EQ(&md5::Kernels::Active(), &chosen);

  const std::string input = RandomBytes(md5::Kernels::kChooseAfter + 100003, 12);
  auto digest = [&] {
    md5::Digest digest;
    for (std::size_t at = 0; at < input.size(); at += 65537) {
      digest.Update(input.data() + at, std::min<std::size_t>(65537, input.size() - at));
    }
    return digest.Final();
  };
  const md5::Value expected = digest();
  for (const md5::Kernel& kernel : all) {
    SCOPED_TRACE(kernel.name);
    md5::Kernels::Use(kernel);
    EXPECT_EQ(&md5::Kernels::Active(md5::Kernels::kChooseAfter), &kernel);
    EXPECT_EQ(digest(), expected);
  }
  md5::Kernels::Use(chosen);
}

INSTANTIATE_TEST_SUITE_P(Tuned, Md5Kernel, testing::ValuesIn(TunedKernels()),
                         [](const testing::TestParamInfo<md5::Kernel>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
