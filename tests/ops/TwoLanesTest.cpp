// The two lanes' hand-off: with many small pieces, so that the lanes pass the turn thousands of
// times, often while the other lane is still reading or already asleep, every piece is finished
// once, in the file's order, by the lane that read it, and a failing finish stops both lanes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ops/Relay.h"
#include "ops/TwoLanes.h"
#include "support/Support.h"

namespace {

using zelvar::ops::Outcome;

TEST(TwoLanes, EveryPieceIsFinishedOnceInOrderByItsLane) {
  TempDir dir;
  struct Case {
    std::size_t piece, size;
    int failAt;  // the finish that fails, counted from 1; 0: none
  };
  const Case cases[] = {
      {.piece = 1, .size = 20000, .failAt = 0},     // the turn passed at every byte
      {.piece = 7, .size = 7 * 3001, .failAt = 0},  // the file ends with a piece read empty
      {.piece = 7, .size = 7 * 3001 + 3, .failAt = 0},
      {.piece = 64, .size = 64 * 4000 + 1, .failAt = 0},
      {.piece = 7, .size = 7 * 3001, .failAt = 1},  // the first finish, lane 0's, fails
      {.piece = 7, .size = 7 * 3001, .failAt = 2},  // lane 1's first
      {.piece = 7, .size = 7 * 3001, .failAt = 2345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "piece " << c.piece << ", size " << c.size << ", fail at " << c.failAt);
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
    auto finish = [&](int lane) -> zelvar::io::Failure {
      if (++finishes == c.failAt)
        return {zelvar::io::Subject::Label("out"),
                std::make_error_code(std::errc::no_space_on_device)};
      finished += prepared[lane];
      return {};
    };
    const std::optional<Outcome> outcome =
        zelvar::ops::InTwoLanes(file, c.piece, {}, prepare, finish);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(wrongLane, 0u);
    if (c.failAt == 0) {
      EXPECT_TRUE(outcome->ok());
      EXPECT_TRUE(finished == bytes);
    } else {
      EXPECT_EQ(zelvar::io::FailureText(outcome->failure), "out: No space left on device");
      EXPECT_EQ(finishes, c.failAt);
      EXPECT_TRUE(finished == bytes.substr(0, (c.failAt - 1) * c.piece));
    }
  }
}

// A relay over the lanes: each piece gets the running sum of the pieces before it, taken at once
// where it comes in time and in the piece's turn where it does not. Some pieces are slow to leave
// their sum (a lane that lost its core), so that the other lane's patience runs out; whichever way
// a piece got its value, it is the sum of the pieces before it.
TEST(Relay, EveryPieceGetsWhatThePieceBeforeLeftInTimeOrInItsTurn) {
  TempDir dir;
  constexpr std::size_t kPiece = 16, kPieces = 600;
  const std::string bytes = RandomBytes(kPiece * kPieces, 17);
  zelvar::io::InputFile file;
  ASSERT_FALSE(file.Open(dir.Write("in", bytes)));
  zelvar::ops::Relay<std::uint64_t> relay(0);
  zelvar::ops::Patience patience[2];
  struct LanePiece {
    std::uint64_t index = 0, sum = 0, before = 0;
    bool taken = false;
  } lanes[2];
  std::vector<std::uint64_t> got;
  std::size_t taken = 0, inTurn = 0, changed = 0;
  auto prepare = [&](int lane, std::span<char> piece, std::uint64_t at, bool) {
    LanePiece& p = lanes[lane];
    p = LanePiece{.index = at / kPiece};
    for (char c : piece) p.sum += static_cast<unsigned char>(c);
    if (p.index % 7 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (std::optional<std::uint64_t> before = relay.Take(p.index, patience[lane])) {
      p.before = *before;
      p.taken = true;
      relay.Leave(p.index, p.before + p.sum);
    }
  };
  auto finish = [&](int lane) {
    LanePiece& p = lanes[lane];
    if (!p.taken) {
      // What the relay gives stays as it was once this piece leaves its own value, which lets
      // the other lane leave the next piece's in the slot it came from.
      const std::uint64_t& before = relay.InTurn(p.index);
      p.before = before;
      relay.Leave(p.index, p.before + p.sum);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (before != p.before) ++changed;
    }
    ++(p.taken ? taken : inTurn);
    got.push_back(p.before);
    return zelvar::io::Failure();
  };
  const std::optional<Outcome> outcome = zelvar::ops::InTwoLanes(file, kPiece, {}, prepare, finish);
  ASSERT_TRUE(outcome.has_value() && outcome->ok());
  std::vector<std::uint64_t> expected;
  std::uint64_t sum = 0;
  for (std::size_t at = 0; at <= bytes.size(); at += kPiece) {
    expected.push_back(sum);
    for (std::size_t i = at; i < std::min(at + kPiece, bytes.size()); ++i)
      sum += static_cast<unsigned char>(bytes[i]);
  }
  EXPECT_EQ(got, expected);
  EXPECT_GT(taken, 0u);
  EXPECT_GT(inTurn, 0u);
  EXPECT_EQ(changed, 0u);
}

}  // namespace
