// A result is kept as its recipe, not as its bytes: "save" makes it again from the source, and a
// source file that has changed since, or is gone, is told of in a box and nothing is written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/Support.h"
#include "window/WindowFixture.h"

namespace {

class RecipeWindow : public ScriptedWindow {
 protected:
  void SetUp() override {
    ScriptedWindow::SetUp();
    // Past what is kept whole, so that only the recipe is kept.
    in = dir.Write("in", RandomBytes(std::size_t{2} << 20, 7));
    auto batch = RunProgram(ZELVAR_EXE, {"-e", "-i", "-f", in});
    ASSERT_EQ(batch.status, 0);
    encoded = batch.out.substr(0, batch.out.size() - 1);
  }
  TempDir dir;
  std::string in, encoded;
};

TEST_F(RecipeWindow, SaveMakesTheResultAgainFromAnUnchangedFileOnly) {
  const std::string changed =
      "has changed since the result was made: nothing was saved, and the "
      "result is kept";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string box;  // "" when the save writes the result
  };
  const Case cases[] = {
      {.what = "unchanged", .change = [] {}, .box = ""},
      {.what = "rewritten with other bytes of the same size",
       .change = [&] { dir.Write("in", RandomBytes(std::size_t{2} << 20, 8)); },
       .box = in + ": " + changed},
      {.what = "touched",
       .change = [&] { ::utimensat(AT_FDCWD, in.c_str(), nullptr, 0); },
       .box = in + ": " + changed},
      // The same size, the same inode, and the modification time set back as it was.
      {.what = "written in place, its time set back",
       .change =
           [&] {
             const std::string script =
                 "touch -r in times && printf X | dd of=in bs=1 seek=1000 "
                 "conv=notrunc status=none && touch -r times in";
             auto run = RunProgram("/bin/sh", {"-c", script}, {.cwd = dir.path()});
             ASSERT_EQ(run.status, 0) << run.err;
           },
       .box = in + ": " + changed},
      {.what = "removed",
       .change = [&] { std::filesystem::remove(in); },
       .box = in + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("in", RandomBytes(std::size_t{2} << 20, 7));
    SetFile(true, in);
    Press("encode");
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(Result().unsaved);
    ASSERT_FALSE(Result().whole);
    c.change();
    script->boxes.clear();
    const std::string out = dir.Path("out.b64");
    std::filesystem::remove(out);
    script->answers.push_back(QString::fromStdString(out));
    Press("save");
    ASSERT_TRUE(AwaitIdle());
    if (c.box.empty()) {
      EXPECT_TRUE(script->boxes.empty());
      EXPECT_TRUE(ReadFile(out) == encoded);
      EXPECT_FALSE(Result().unsaved) << "a save drops the result";
    } else {
      ASSERT_EQ(script->boxes.size(), 1u);
      EXPECT_EQ(script->boxes[0].text, c.box);
      EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written";
      EXPECT_TRUE(Result().unsaved) << "the result is kept";
    }
  }
}

// A command and a save on a large file hold no more memory than a small one's: the window keeps
// the start it shows and the recipe, and the save streams.
TEST_F(RecipeWindow, MemoryStaysSmallWhateverTheFileSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own memory would be measured";
#endif
  const std::string large = dir.Path("large");
  std::ofstream(large).close();
  ASSERT_EQ(::truncate(large.c_str(), std::int64_t{1} << 30), 0);
  if (!ResetPeak()) GTEST_SKIP() << "the peak memory cannot be reset here";
  SetFile(true, large);
  Press("encode");
  ASSERT_TRUE(AwaitIdle());
  ASSERT_FALSE(Result().whole);
  script->answers.push_back(QStringLiteral("/dev/null"));
  Press("save");
  ASSERT_TRUE(AwaitIdle());
  EXPECT_TRUE(script->boxes.empty());
  EXPECT_LT(PeakKiB(), 160 * 1024) << "the window held " << PeakKiB() / 1024 << " MiB at its peak";
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    EXPECT_EQ(target.find("memfd:"), std::string::npos) << "a memory file is held: " << target;
  }
}

}  // namespace
