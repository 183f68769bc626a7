// The choice of kernel itself, on stand-in kernels: what a ZELVAR_KERNEL value asks for, the race,
// and the process-wide cache. These run with ZELVAR_KERNEL empty, so nothing is forced here;
// ForceTest runs processes that force.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "kernel/Choice.h"

namespace {

namespace kernel = zelvar::kernel;

struct Fake {
  const char* name;
};

// Bit n stands for the kernel of rank n. In the cases below, 0b0011 allows scalar and x86_64 only,
// so avx2, of rank 2, is refused.
constexpr unsigned kEveryRank = 0b1111;

TEST(ReadRequest, ForcesANameTheCpuRunsAndIgnoresAnyOtherValueWithOneLine) {
  const char* const kUnknown =
      "is not one of scalar, x86_64, avx2, avx512; choosing by measurement";
  // A rank of -1 means that nothing is forced, whether the value was absent, empty or ignored with
  // a warning.
  const struct {
    const char* value;
    unsigned cpuRanks;
    int rank;
    std::string warning;
  } cases[] = {
      {nullptr, kEveryRank, -1, ""},
      {"", kEveryRank, -1, ""},
      {"scalar", kEveryRank, 0, ""},
      {"x86_64", kEveryRank, 1, ""},
      {"avx2", kEveryRank, 2, ""},
      {"avx512", kEveryRank, 3, ""},
      {"avx2", 0b0011, -1,
       "ZELVAR_KERNEL=avx2 needs instructions this CPU lacks; choosing by measurement"},
      {"avx512", 0b0111, -1,
       "ZELVAR_KERNEL=avx512 needs instructions this CPU lacks; choosing by measurement"},
      {"xyz", kEveryRank, -1, std::string("ZELVAR_KERNEL=xyz ") + kUnknown},
      {"AVX2", kEveryRank, -1, std::string("ZELVAR_KERNEL=AVX2 ") + kUnknown},
      {"avx2 ", kEveryRank, -1, std::string("ZELVAR_KERNEL=avx2  ") + kUnknown},
      {"x86-64", kEveryRank, -1, std::string("ZELVAR_KERNEL=x86-64 ") + kUnknown},
      // A control byte in the value must not break the warning into two lines.
      {"avx2\nscalar\t", kEveryRank, -1,
       std::string("ZELVAR_KERNEL=avx2\\x0ascalar\\x09 ") + kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.value ? c.value : "unset") << " on " << c.cpuRanks);
    const kernel::Request request = kernel::ReadRequest(c.value, c.cpuRanks);
    EXPECT_EQ(request.rank, c.rank);
    EXPECT_EQ(request.warning, c.warning);
  }
}

TEST(Candidates, AreEveryKernelButTheReferenceOrTheReferenceAlone) {
  const std::vector<Fake> three = {{.name = "scalar"}, {.name = "avx2"}, {.name = "avx512"}};
  // Comparing addresses shows that the result points into the given list and not at copies.
  EXPECT_EQ(kernel::Candidates(three), (std::vector<const Fake*>{&three[1], &three[2]}));
  const std::vector<Fake> one = {{.name = "scalar"}};
  EXPECT_EQ(kernel::Candidates(one), (std::vector<const Fake*>{&one[0]}));
}

TEST(Fastest, PicksTheQuickestWorkWhereverItStands) {
  const std::vector<Fake> fakes = {{.name = "a"}, {.name = "b"}, {.name = "c"}};
  const std::vector<const Fake*> candidates = {&fakes[0], &fakes[1], &fakes[2]};
  // Each position takes its turn as the quick one, so a result that merely followed the order of
  // the list would fail.
  for (const Fake& quick : fakes) {
    SCOPED_TRACE(quick.name);
    const Fake& fastest = kernel::Fastest(candidates, [&](const Fake& fake) {
      if (&fake != &quick) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(&fastest, &quick);
  }
}

// The stand-in unit: three kernels, a race that counts its runs and takes long enough for
// threads that ask at once to meet inside it, and the last kernel for short inputs.
const std::vector<Fake>& FakeKernels() {
  // The static list is built once, even when threads ask together, and its elements keep their
  // addresses, on which the comparisons in these tests rest.
  static const std::vector<Fake> kernels = {
      {.name = "scalar"}, {.name = "x86_64"}, {.name = "avx512"}};
  return kernels;
}
// Atomic because a race may run on any of the threads that ask.
std::atomic<int> races{0};
const Fake& FakeRace() {
  races.fetch_add(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return FakeKernels()[1];
}
const Fake& FakeInitial() {
  return FakeKernels()[2];
}

class ChoiceTest : public testing::Test {
 protected:
  // The counter is global and outlives a test, while googletest builds a new fixture, and so a
  // fresh choice, for each one.
  void SetUp() override { races = 0; }
  kernel::Choice<Fake> choice{FakeKernels, FakeRace, FakeInitial};
};

TEST_F(ChoiceTest, ShortInputsTakeTheInitialKernelUntilALongOneRacesOnce) {
  EXPECT_EQ(&choice.Active(0), &FakeInitial());
  // One below kChooseAfter is the longest input that starts no race; kChooseAfter itself does.
  EXPECT_EQ(&choice.Active(kernel::kChooseAfter - 1), &FakeInitial());
  EXPECT_EQ(races, 0);
  EXPECT_EQ(&choice.Active(kernel::kChooseAfter), &FakeKernels()[1]);
  // Once the race is decided, even an empty input gets its winner, kernel 1, and no longer the
  // initial kernel 2.
  EXPECT_EQ(&choice.Active(0), &FakeKernels()[1]);
  EXPECT_EQ(&choice.Choose(), &FakeKernels()[1]);
  EXPECT_EQ(races, 1);
}

TEST_F(ChoiceTest, UseComesBeforeAnyRaceAndReplacesAChoiceMade) {
  choice.Use(FakeKernels()[0]);
  EXPECT_EQ(&choice.Choose(), &FakeKernels()[0]);
  EXPECT_EQ(&choice.Active(0), &FakeKernels()[0]);
  EXPECT_EQ(races, 0);
  // A second Use replaces the first, and a long input afterwards still starts no race.
  choice.Use(FakeKernels()[2]);
  EXPECT_EQ(&choice.Active(kernel::kChooseAfter), &FakeKernels()[2]);
  EXPECT_EQ(races, 0);
}

TEST_F(ChoiceTest, ThreadsThatAskAtOnceShareOneRace) {
  constexpr int kThreads = 8;
  // The latch holds every thread until all eight have arrived, so that their calls overlap within
  // the 20 ms the race takes.
  std::latch start(kThreads);
  std::vector<const Fake*> given(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Odd threads enter through Choose and even ones through Active, so both ways in must share
      // the one race. Each thread writes only its own element, which needs no lock.
      given[t] = t % 2 ? &choice.Choose() : &choice.Active(kernel::kChooseAfter);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(races, 1);
  EXPECT_EQ(given, std::vector<const Fake*>(kThreads, &FakeKernels()[1]));
}

}  // namespace
