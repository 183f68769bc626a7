#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base64/Base64.h"
#include "base64/Kernel.h"
#include "kernel/Cpu.h"
#include "support/Support.h"

namespace zelvar::base64 {

// PrintTo names a kernel in test messages.
inline void PrintTo(const Kernel& kernel, std::ostream* os) {
  *os << kernel.name;
}

}  // namespace zelvar::base64

namespace {

namespace base64 = zelvar::base64;
namespace kernel = zelvar::kernel;
using base64::Kernel;
using base64::ScalarKernel;

// PageEnd holds n bytes that end exactly where an inaccessible page begins, so reading or
// writing one byte past them crashes the test. Their start moves with n, so a run of sizes
// also runs through every alignment.
class PageEnd {
 public:
  explicit PageEnd(std::size_t n) : n_(n) {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (n + page - 1) / page * page + page;
    void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    map_ = static_cast<char*>(map);
    mprotect(map_ + size_ - page, page, PROT_NONE);
    data_ = map_ + size_ - page - n;
  }
  // PageEnd holds a copy of bytes.
  explicit PageEnd(const std::string& bytes) : PageEnd(bytes.size()) {
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~PageEnd() { munmap(map_, size_); }
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;

  char* data() { return data_; }
  const char* end() const { return data_ + n_; }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(data_); }
  std::string str() const { return std::string(data_, n_); }

 private:
  std::size_t n_, size_;
  char* map_;
  char* data_;
};

// Encoded is the scalar kernel's text for the whole lines in bytes.
std::string Encoded(const std::string& bytes) {
  std::string text(bytes.size() / base64::kLineBytes * (base64::kLineLength + 2), '\0');
  ScalarKernel().encodeLines(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             bytes.size() / base64::kLineBytes, text.data());
  return text;
}

// Alphabet is n random alphabet characters.
std::string Alphabet(std::size_t n, std::uint32_t seed) {
  std::string text = RandomBytes(n, seed);
  for (char& c : text) c = base64::kAlphabet[static_cast<unsigned char>(c) & 63];
  return text;
}

// Sprinkled is bytes drawn from pool, with random bytes mixed in.
std::string Sprinkled(std::size_t n, const std::string& pool, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text(n, '\0');
  for (char& c : text) {
    std::uint32_t r = random();
    c = r % 4 == 0 ? static_cast<char>(r >> 8) : pool[(r >> 8) % pool.size()];
  }
  return text;
}

// Same compares byte strings; a failure names the first difference, not megabytes of text.
testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                     << ", first difference at byte " << at;
}

class KernelTest : public testing::TestWithParam<Kernel> {
 protected:
  // ExpectDecodeAgrees decodes groups groups of text with both kernels, each from a text that
  // ends at a page end into an output of exactly groups * 3 bytes that ends at one too, and
  // expects the same bytes and the same place to read on.
  void ExpectDecodeAgrees(const std::string& text, std::size_t groups) {
    SCOPED_TRACE(testing::Message() << text.size() << " characters, " << groups << " groups");
    PageEnd in(text), expected(3 * groups), actual(3 * groups);
    const char* scalarNext =
        ScalarKernel().decodeGroups(in.data(), in.end(), groups, expected.bytes());
    const char* next = GetParam().decodeGroups(in.data(), in.end(), groups, actual.bytes());
    EXPECT_EQ(next - in.data(), scalarNext - in.data());
    EXPECT_TRUE(Same(actual.str(), expected.str()));
  }

  // ExpectDecodeAllAgrees decodes every group of text.
  void ExpectDecodeAllAgrees(const std::string& text) {
    std::size_t breaks = ScalarKernel().countLineBreaks(text.data(), text.size());
    ASSERT_EQ((text.size() - breaks) % 4, 0u);
    ExpectDecodeAgrees(text, (text.size() - breaks) / 4);
  }
};

TEST(KernelList, ScalarFirstThenEveryKernelThisCpuRuns) {
  std::vector<std::string> expected{"scalar"};
  if (kernel::HasAvx2Base64()) expected.push_back("avx2");
  if (kernel::HasAvx512Base64()) expected.push_back("avx512");
  std::vector<std::string> names;
  for (const Kernel& kernel : base64::Kernels::Supported()) names.push_back(kernel.name);
  EXPECT_EQ(names, expected);
}

// IsPartOf tells whether each function of kernel is the same function of one of kernels.
bool IsPartOf(const Kernel& kernel, const std::vector<const Kernel*>& kernels) {
  const auto has = [&](auto field) {
    return std::any_of(kernels.begin(), kernels.end(),
                       [&](const Kernel* k) { return k->*field == kernel.*field; });
  };
  return has(&Kernel::encodeLines) && has(&Kernel::decodeGroups) && has(&Kernel::countLineBreaks) &&
         has(&Kernel::countSpace) && has(&Kernel::stripSpace);
}

// The race may pick any vector kernel for each direction, so the test asks only that it picks
// among them; whichever kernel is in use, texts long enough to ask for the choice encode and
// decode alike, whole and streamed.
TEST(KernelChoice, PicksVectorKernelsAndEveryKernelGivesTheSameBytes) {
  std::vector<const Kernel*> candidates;
  for (const Kernel& kernel : base64::Kernels::Supported()) candidates.push_back(&kernel);
  if (candidates.size() > 1) candidates.erase(candidates.begin());
  EXPECT_TRUE(IsPartOf(base64::Kernels::Race(), candidates));
  const Kernel& chosen = base64::Kernels::Choose();
  EXPECT_TRUE(IsPartOf(chosen, candidates)) << chosen.name;
  EXPECT_EQ(&base64::Kernels::Choose(), &chosen);
  EXPECT_EQ(&base64::Kernels::Active(), &chosen);

  const std::string bytes = RandomBytes(base64::Kernels::kChooseAfter + 1001, 13);
  const std::string text = base64::Encode(bytes);
  std::string spaced = text;
  for (std::size_t at = 0; at < spaced.size(); at += 1009) spaced[at] = ' ';
  const auto run = [&] {
    std::string streamed(base64::Encoder::MaxOutput(bytes.size()) + 6, '\0');
    base64::Encoder encoder;
    std::size_t n = encoder.Feed(bytes.data(), bytes.size() / 2, streamed.data());
    n += encoder.Feed(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2,
                      streamed.data() + n);
    streamed.resize(n + encoder.Finish(streamed.data() + n));
    std::string piece = spaced;
    const std::string stripped(base64::Piece(piece, base64::LeftOut::WhiteSpace).text());
    return std::vector<std::string>{base64::Encode(bytes), streamed, base64::Decode(text).bytes(),
                                    stripped};
  };
  const std::vector<std::string> expected = run();
  EXPECT_TRUE(expected[0] == expected[1] && expected[2] == bytes);
  for (const Kernel& kernel : base64::Kernels::Supported()) {
    SCOPED_TRACE(kernel.name);
    base64::Kernels::Use(kernel);
    EXPECT_EQ(&base64::Kernels::Active(base64::Kernels::kChooseAfter), &kernel);
    EXPECT_TRUE(run() == expected);
  }
  base64::Kernels::Use(chosen);
}

TEST_P(KernelTest, EncodeLinesMatchesScalar) {
  std::vector<std::size_t> counts;
  for (std::size_t lines = 0; lines <= 40; ++lines) counts.push_back(lines);
  counts.push_back(5000);
  for (std::size_t lines : counts) {
    SCOPED_TRACE(testing::Message() << lines << " lines");
    PageEnd in(RandomBytes(lines * base64::kLineBytes, static_cast<std::uint32_t>(lines)));
    PageEnd out(lines * (base64::kLineLength + 2));
    GetParam().encodeLines(in.bytes(), lines, out.data());
    EXPECT_TRUE(Same(out.str(), Encoded(in.str())));
  }
}

TEST_P(KernelTest, DecodesOurLinesWhateverGroupItStopsAt) {
  for (std::size_t lines : {1, 2, 3, 7, 40}) {
    std::string text = Encoded(RandomBytes(lines * base64::kLineBytes, 7));
    // Every count of groups ending in or next to a line, and the text without its last CR LF.
    for (std::size_t groups = 0; groups <= 19 * lines; ++groups) ExpectDecodeAgrees(text, groups);
    ExpectDecodeAllAgrees(text.substr(0, text.size() - 2));
  }
  ExpectDecodeAllAgrees(Encoded(RandomBytes(3000 * base64::kLineBytes, 8)));
}

// One line off the shape in text that is otherwise ours, on each line of the first few, so a
// kernel that checks lines in pairs meets the odd one in either place.
TEST_P(KernelTest, DecodesOurLinesWithOneLineOff) {
  const std::string text = Encoded(RandomBytes(12 * base64::kLineBytes, 4));
  const std::pair<const char*, std::string (*)(std::string)> defects[] = {
      {"LF alone", [](std::string line) { return line.erase(76, 1); }},
      {"no break", [](std::string line) { return line.erase(76, 2); }},
      {"two CR LF", [](std::string line) { return line.append("\r\n"); }},
      {"a break inside",
       [](std::string line) {
         line.insert(line.begin() + 40, '\n');
         return line;
       }},
      {"breaks in place of a group",
       [](std::string line) { return line.replace(40, 4, "\r\n\r\n"); }},
      {"a break at its start",
       [](std::string line) {
         line.insert(line.begin(), '\r');
         return line;
       }},
      {"a group short", [](std::string line) { return line.erase(0, 4); }},
  };
  for (const auto& [what, change] : defects) {
    for (std::size_t odd = 0; odd < 6; ++odd) {
      SCOPED_TRACE(testing::Message() << what << " on line " << odd);
      std::string changed = text.substr(0, 78 * odd) + change(text.substr(78 * odd, 78)) +
                            text.substr(78 * (odd + 1));
      ExpectDecodeAllAgrees(changed);
    }
  }
}

TEST_P(KernelTest, DecodesUnwrappedText) {
  for (std::size_t groups = 0; groups <= 100; ++groups) {
    ExpectDecodeAllAgrees(Alphabet(4 * groups, static_cast<std::uint32_t>(groups)));
  }
  ExpectDecodeAllAgrees(Alphabet(4 * 50000, 1));
}

// Line shapes from other encoders, and some no encoder writes.
TEST_P(KernelTest, DecodesOtherLineShapes) {
  const std::pair<std::size_t, const char*> shapes[] = {
      {76, "\n"},       {64, "\n"},   {64, "\r\n"}, {72, "\r\n"}, {77, "\r\n"}, {75, "\r\n"},
      {76, "\r\n\r\n"}, {76, "\n\r"}, {1, "\n"},    {4, "\r\n"},  {63, "\r"},   {130, "\r\n"}};
  for (const auto& [length, brk] : shapes) {
    SCOPED_TRACE(testing::Message()
                 << length << " per line, break " << testing::PrintToString(std::string(brk)));
    std::string flat = Alphabet(4 * 1000, 3), text;
    for (std::size_t at = 0; at < flat.size(); at += length) {
      if (at != 0) text += brk;
      text += flat.substr(at, length);
    }
    ExpectDecodeAllAgrees(text);
    ExpectDecodeAllAgrees(brk + text + brk);
  }
}

TEST_P(KernelTest, DecodesBreaksAnywhere) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    std::size_t characters = 4 * (random() % 400);
    for (std::size_t i = 0; i < characters; ++i) {
      std::uint32_t r = random();
      // Mostly short runs of breaks, now and then one long enough to fill a whole block.
      std::size_t run = r % 16 != 0 ? 0 : r % 256 == 0 ? 40 + r % 120 : 1 + r % 3;
      for (; run != 0; --run) text += random() % 2 ? '\r' : '\n';
      text += base64::kAlphabet[(r >> 16) & 63];
    }
    ExpectDecodeAllAgrees(text);
  }
}

// Every byte value, CR and LF included, in many orders.
TEST_P(KernelTest, DecodesEveryByteValue) {
  std::mt19937 random(5);
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (int round = 0; round < 50; ++round) {
    std::string text;
    for (int copies = 0; copies < 2 + round % 6; copies += 2) {
      std::shuffle(all.begin(), all.end(), random);
      text += all;
      std::shuffle(all.begin(), all.end(), random);
      text += all;
    }
    ExpectDecodeAllAgrees(text);
  }
}

TEST_P(KernelTest, CountLineBreaksMatchesScalar) {
  // Breaks, and the bytes that differ from them only in the top bit or one low bit.
  const std::string pool = "\r\n\x8d\x8a\x0c\x0b\x0e\x09 A";
  for (std::size_t n = 0; n < 300; ++n) {
    SCOPED_TRACE(n);
    PageEnd text(Sprinkled(n, pool, static_cast<std::uint32_t>(n)));
    EXPECT_EQ(GetParam().countLineBreaks(text.data(), n),
              ScalarKernel().countLineBreaks(text.data(), n));
  }
  PageEnd text(Sprinkled(1 << 20, pool, 1));
  EXPECT_EQ(GetParam().countLineBreaks(text.data(), 1 << 20),
            ScalarKernel().countLineBreaks(text.data(), 1 << 20));
}

// ScanSizes are the lengths a scan over bytes is tried on: every tail a vector can leave, and
// one long text.
std::vector<std::size_t> ScanSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n < 300; ++n) sizes.push_back(n);
  sizes.push_back(1 << 20);
  return sizes;
}

TEST_P(KernelTest, CountSpaceMatchesScalar) {
  // Every space, and the bytes next to them or that differ from them in the top bit.
  const std::string pool = "\t\n\v\f\r \x08\x0e\x1f!\x89\x8a\x8d\xa0YW";
  for (std::size_t n : ScanSizes()) {
    SCOPED_TRACE(n);
    PageEnd text(Sprinkled(n, pool, static_cast<std::uint32_t>(n + 2)));
    std::size_t breaks = 0, expectedBreaks = 0;
    EXPECT_EQ(GetParam().countSpace(text.data(), n, &breaks),
              ScalarKernel().countSpace(text.data(), n, &expectedBreaks));
    EXPECT_EQ(breaks, expectedBreaks);
  }
}

TEST_P(KernelTest, StripSpaceMatchesScalar) {
  // Every space, and the bytes next to them.
  const std::string pool = "\t\n\v\f\r \x08\x0e\x1f!\x89\xa0YW";
  for (std::size_t n : ScanSizes()) {
    SCOPED_TRACE(n);
    std::string original = Sprinkled(n, pool, static_cast<std::uint32_t>(n + 1));
    std::string expected = original;
    expected.resize(ScalarKernel().stripSpace(expected.data(), n));
    PageEnd data(original);
    std::size_t kept = GetParam().stripSpace(data.data(), n);
    EXPECT_TRUE(Same(std::string(data.data(), kept), expected));
  }
  // Text with no space at all stays as it is.
  std::string flat = Alphabet(1000, 2);
  PageEnd data(flat);
  EXPECT_EQ(GetParam().stripSpace(data.data(), flat.size()), flat.size());
  EXPECT_EQ(data.str(), flat);
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, testing::ValuesIn(base64::Kernels::Supported()),
                         [](const testing::TestParamInfo<Kernel>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
