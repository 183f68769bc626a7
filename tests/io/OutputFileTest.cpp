// Output files: the new content whole or the old one, the target's mode and links kept.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "io/OutputFile.h"
#include "support/TempDir.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using zelvar::io::OutputFile;

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::error_code WriteWhole(const std::string& name, const std::string& bytes) {
  std::error_code error;
  auto file = OutputFile::Open(name, error);
  if (error) return error;
  if ((error = file->Write(bytes.data(), bytes.size()))) return error;
  return file->Commit();
}

TEST(OutputFile, ReplacesKeepingTheModeAndLeavesNothingBeside) {
  TempDir dir;
  const std::string name = dir.Write("out", "a much longer old content");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  EXPECT_FALSE(WriteWhole(name, "new"));
  EXPECT_EQ(ReadFile(name), "new");
  struct stat st;
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"out"});
}

TEST(OutputFile, AnAbandonedFileLeavesTheOldContent) {
  TempDir dir;
  const std::string name = dir.Write("out", "keep");
  {
    std::error_code error;
    auto file = OutputFile::Open(name, error);
    ASSERT_FALSE(error);
    ASSERT_FALSE(file->Write("partial", 7));
  }
  EXPECT_EQ(ReadFile(name), "keep");
  EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"out"});
}

TEST(OutputFile, WritesThroughASymbolicLink) {
  TempDir dir;
  const std::string target = dir.Write("target", "old");
  ASSERT_EQ(::symlink("target", dir.Path("link").c_str()), 0);
  EXPECT_FALSE(WriteWhole(dir.Path("link"), "new"));
  EXPECT_EQ(ReadFile(target), "new");
  struct stat st;
  ASSERT_EQ(::lstat(dir.Path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(OutputFile, NewFilesDevicesAndFailures) {
  TempDir dir;
  EXPECT_FALSE(WriteWhole(dir.Path("new"), "abc"));
  EXPECT_EQ(ReadFile(dir.Path("new")), "abc");
  EXPECT_FALSE(WriteWhole("/dev/null", "abc"));
  EXPECT_EQ(WriteWhole("/dev/full", "abc"), std::errc::no_space_on_device);
  EXPECT_EQ(WriteWhole(dir.path(), "abc"), std::errc::is_a_directory);
  EXPECT_EQ(WriteWhole(dir.Path("missing/out"), "abc"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(WriteWhole(std::string("a\0b", 3), "abc"), std::errc::invalid_argument);
}

}  // namespace
