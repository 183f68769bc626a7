// A kept result: in memory while small, in a memory file past its limit, the same bytes either
// way, and saved whole.

#include <gtest/gtest.h>

#include <vector>

#include "ops/KeptResult.h"
#include "support/TempDir.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

TEST(KeptResult, KeepsEveryByteInMemoryOrPastItsLimitInAFile) {
  // The writes are measured against a limit of 8 bytes in total, not per write: 4 + 4 stays in
  // memory, and the ninth byte moves the result to a file.
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    bool inFile;
  } cases[] = {
      {"nothing", {}, false},
      {"under the limit", {"abc", std::string("\0d", 2)}, false},
      {"up to the limit", {"0123", "4567"}, false},
      {"one byte past it", {"0123", "4567", "8"}, true},
      {"one large piece", {std::string(100000, 'x') + "end"}, true},
      {"pieces of all sizes", {"a", std::string(7, '\0'), std::string(70000, 'b'), "c"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zelvar::ops::KeptResult kept(8);
    std::string all;
    for (const std::string& piece : c.writes) {
      // Write returns an error code, which tests false on success.
      ASSERT_FALSE(kept.Write(piece.data(), piece.size()));
      all += piece;
    }
    EXPECT_EQ(kept.Size(), all.size());
    EXPECT_EQ(kept.InFile(), c.inFile);
    std::error_code error;
    // Comparing inside EXPECT_TRUE keeps a failure from printing up to 100003 bytes.
    EXPECT_TRUE(kept.View(error) == all);
    EXPECT_FALSE(error);

    TempDir dir;
    // The target already holds more than the short results, so a save that did not cut the old
    // content off would leave its tail behind.
    dir.Write("out", "an older and longer content than some results");
    EXPECT_TRUE(zelvar::ops::Save(kept, dir.Path("out")).ok());
    EXPECT_TRUE(ReadFile(dir.Path("out")) == all);
  }
}

TEST(KeptResult, SaveFailureNamesTheReason) {
  zelvar::ops::KeptResult kept(4);
  ASSERT_FALSE(kept.Write("0123456789", 10));
  // On Linux /dev/full can be opened, but writing to it fails for want of space, so the failure
  // belongs to the sink and not to the kept bytes.
  const zelvar::ops::Outcome outcome = zelvar::ops::Save(kept, "/dev/full");
  EXPECT_EQ(outcome.status, zelvar::ops::Outcome::Status::Failed);
  EXPECT_EQ(outcome.where, zelvar::ops::Outcome::Where::Sink);
  EXPECT_EQ(outcome.reason, "No space left on device");
}

}  // namespace
