// The two lanes' hand-off: with many small pieces, so that the lanes pass the turn thousands of
// times, often while the other lane is still reading or already asleep, every piece is finished
// once, in the file's order, by the lane that read it, and a failing finish stops both lanes.

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "ops/TwoLanes.h"
#include "support/TempDir.h"

namespace {

using testing_support::RandomBytes;
using testing_support::TempDir;
using zelvar::ops::Outcome;

TEST(TwoLanes, EveryPieceIsFinishedOnceInOrderByItsLane) {
  TempDir dir;
  struct Case {
    std::size_t piece, size;
    int failAt;  // the finish that fails, counted from 1; 0: none
  };
  const Case cases[] = {
      {1, 20000, 0},      // the turn passed at every byte
      {7, 7 * 3001, 0},   // the file ends with a piece read empty
      {7, 7 * 3001 + 3, 0},
      {64, 64 * 4000 + 1, 0},
      {7, 7 * 3001, 1},   // the first finish, lane 0's, fails
      {7, 7 * 3001, 2},   // lane 1's first
      {7, 7 * 3001, 2345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "piece " << c.piece << ", size " << c.size << ", fail at "
                                    << c.failAt);
    const std::string bytes = RandomBytes(c.size, static_cast<std::uint32_t>(c.size));
    zelvar::io::InputFile file;
    ASSERT_FALSE(file.Open(dir.Write("in", bytes)));
    std::string prepared[2], finished;
    std::size_t wrongLane = 0;
    int finishes = 0;
    auto prepare = [&](int lane, std::span<char> piece, std::uint64_t at, bool) {
      if (at / c.piece % 2 != static_cast<std::uint64_t>(lane)) ++wrongLane;
      prepared[lane].assign(piece.data(), piece.size());
    };
    auto finish = [&](int lane) {
      if (++finishes == c.failAt) return std::make_error_code(std::errc::no_space_on_device);
      finished += prepared[lane];
      return std::error_code();
    };
    const std::optional<Outcome> outcome =
        zelvar::ops::InTwoLanes(file, c.piece, {}, prepare, finish);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(wrongLane, 0u);
    if (c.failAt == 0) {
      EXPECT_TRUE(outcome->ok());
      EXPECT_TRUE(finished == bytes);
    } else {
      EXPECT_EQ(outcome->where, Outcome::Where::Sink);
      EXPECT_EQ(outcome->error.message(), "No space left on device");
      EXPECT_EQ(finishes, c.failAt);
      EXPECT_TRUE(finished == bytes.substr(0, (c.failAt - 1) * c.piece));
    }
  }
}

}  // namespace
