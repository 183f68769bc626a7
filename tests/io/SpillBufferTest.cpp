// Held-back bytes come out exactly as they went in, whether they stayed in memory or spilled.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "io/Descriptors.h"
#include "io/SpillBuffer.h"
#include "support/Support.h"

namespace {

// Buffers are filled in pieces and replayed through a callback, and Replayed joins the pieces
// again so that they can be compared with the input. The tests cover limits below and above the
// input's size, a callback that fails, and a process barred from writing large files.
std::string Replayed(const zelvar::io::SpillBuffer& buffer) {
  std::string out;
  EXPECT_FALSE(buffer.Replay([&](const char* data, std::size_t n) {
    out.append(data, n);
    return std::error_code();
  }));
  return out;
}

TEST(SpillBuffer, GivesBackWhatWasAppendedInMemoryAndSpilled) {
  const std::string bytes = RandomBytes(3 << 20, 3);
  // With 3 MiB of input, limits of 0 and 1000 force a spill, and 4 MiB holds everything in memory.
  for (std::size_t limit : {std::size_t{0}, std::size_t{1000}, std::size_t{4} << 20}) {
    SCOPED_TRACE(limit);
    zelvar::io::SpillBuffer buffer(limit);
    // The piece size doesn't divide the input: 31 full pieces leave a last one of 45635 bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 100003) {
      ASSERT_FALSE(
          buffer.Append(bytes.data() + at, std::min<std::size_t>(100003, bytes.size() - at)));
    }
    EXPECT_EQ(buffer.Spilled(), limit < bytes.size());
    EXPECT_EQ(buffer.Size(), bytes.size());
    EXPECT_TRUE(Replayed(buffer) == bytes);
  }
  zelvar::io::SpillBuffer empty;
  EXPECT_EQ(Replayed(empty), "");
}

TEST(SpillBuffer, ReplayStopsAtTheFirstError) {
  zelvar::io::SpillBuffer buffer(0);
  ASSERT_FALSE(buffer.Append(std::string(3 << 20, 'x').data(), 3 << 20));
  int calls = 0;
  auto error = buffer.Replay([&](const char*, std::size_t) {
    ++calls;
    return std::make_error_code(std::errc::no_space_on_device);
  });
  EXPECT_EQ(error, std::errc::no_space_on_device);
  EXPECT_EQ(calls, 1);
}

// A file-size limit stops every file the bytes could spill to, memory files too; memory itself
// then holds them, as it would for a full disk.
TEST(SpillBuffer, HoldsInMemoryWhereTheFileSizeLimitStopsEveryFile) {
  // Writing past the limit raises SIGXFSZ, which by default ends the process.
  zelvar::io::IgnoreFileSizeSignal();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privilege.
  small.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string bytes = RandomBytes(3 << 20, 5);
  zelvar::io::SpillBuffer buffer(1000);
  std::error_code error;
  // An error ends the loop instead of asserting inside it, so that the old limit is back before
  // any assertion can leave the test.
  for (std::size_t at = 0; at < bytes.size() && !error; at += 65536)
    error = buffer.Append(bytes.data() + at, std::min<std::size_t>(65536, bytes.size() - at));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_FALSE(error) << error.message();
  EXPECT_FALSE(buffer.Spilled());
  EXPECT_EQ(buffer.Size(), bytes.size());
  EXPECT_TRUE(Replayed(buffer) == bytes);
}

}  // namespace
