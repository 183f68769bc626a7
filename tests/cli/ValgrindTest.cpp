// The batch mode's runs under valgrind's memcheck: successes and failures alike must show no
// invalid access, no use of uninitialised memory and no lost block. The process ends by
// returning from main, so blocks still reachable from statics are expected and allowed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base64/Base64.h"
#include "support/Support.h"

namespace {

const std::string kExe = ZELVAR_EXE;
const std::string kValgrind = "/usr/bin/valgrind";
constexpr int kValgrindFound = 99;

struct ValgrindCase {
  std::vector<std::string> args;  // run in a folder holding "in" and "in.b64"
  int status = 0;
  bool closeStdout = false;
};

const ValgrindCase kCases[] = {
    {.args = {"-e", "-i", "abc"}},
    {.args = {"-d", "-i", "YWJj\r\nZA=="}},
    {.args = {"-m", "-i", "abc"}},
    {.args = {"-h", "-e", "-i", "abc", "-o", "-f", "out"}},
    {.args = {"in"}},
    {.args = {"-e", "-i", "-f", "in"}},
    {.args = {"-e", "-i", "-f", "in", "-o", "-f", "out"}},
    {.args = {"-d", "-i", "-f", "in.b64"}},
    {.args = {"-d", "-i", "-f", "in.b64", "-o", "-f", "out"}},
    {.args = {"-m", "-i", "-f", "in"}},
    {.args = {"-m", "-i", "-f", "in", "-o", "-f", "out"}},
    {.args = {"-m", "-i", "-f", "missing"}, .status = 1},
    {.args = {"-d", "-i", "YWJjZ"}, .status = 1},
    {.args = {"-d", "-i", "-f", "in", "-o", "-f", "out"}, .status = 1},
    {.args = {"-e", "-i", "abc", "-o", "-f", "nodir/out"}, .status = 1},
    {.args = {"-m", "-i", "-f", "in", "-o", "-f", "/dev/full"}, .status = 1},
    {.args = {"-e", "-i", "-f", "in"}, .status = 1, .closeStdout = true},
};

TEST(Valgrind, BatchRunsAreClean) {
  TempDir dir;
  // Big enough to pass through the streaming loops several times.
  const std::string bytes = RandomBytes(600 * 1024 + 7, 11);
  dir.Write("in", bytes);
  dir.Write("in.b64", zelvar::base64::Encode(bytes));
  for (const ValgrindCase& c : kCases) {
    std::string shown;
    for (const std::string& arg : c.args) shown.append(" ").append(arg, 0, 16);
    SCOPED_TRACE(shown);
    std::vector<std::string> args = {"-q",
                                     "--error-exitcode=" + std::to_string(kValgrindFound),
                                     "--leak-check=full",
                                     "--show-leak-kinds=definite,indirect,possible",
                                     "--errors-for-leak-kinds=definite,indirect,possible",
                                     kExe};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result =
        RunProgram(kValgrind, args, RunOptions{.cwd = dir.path(), .closeStdout = c.closeStdout});
    EXPECT_EQ(result.status, c.status) << result.err;
    // With -q, valgrind writes nothing of its own unless it found something.
    EXPECT_EQ(result.err.find("=="), std::string::npos) << result.err;
  }
}

}  // namespace
