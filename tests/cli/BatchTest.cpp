// The batch mode, run as the real executable in a temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "base64/Base64.h"
#include "md5/Md5.h"
#include "support/Run.h"
#include "support/TempDir.h"

namespace {

using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::TempDir;

const std::string kExe = ZELVAR_EXE;
const std::string kHelp =
    "commandline options\n"
    "-h, --help\n"
    "\tshows this usage\n"
    "\n"
    "-i, --input [-f [filename]] | [ \"..string...\" ]\n"
    "\tinput\n"
    "\n"
    "-o, --output [-f [filename]]\n"
    "\toutput.\n"
    "\twithout arguments(-f ..), outputs to stdout(cout).\n"
    "\n"
    "-f, --file [filename]\n"
    "\tfile to input/output\n"
    "\n"
    "-e, --base64-encode\n"
    "\tencode input to output with BASE64\n"
    "\n"
    "-d, --base64-decode\n"
    "\tdecode input to output with BASE64\n"
    "\n"
    "-m, --md5-hash\n"
    "\tcaliculates MD5.\n"
    "\n"
    "-n, --no-window\n"
    "\tshows no window\n"
    "\n";
const std::string kNone = "invalid caliculation. usage: -h\n";
const std::string kRefused =
    "not valid Base64 (its length without line breaks is not a multiple of 4)\n";

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

struct BatchCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;       // made in the folder before the run
  std::string out;                                // standard output, exactly
  std::map<std::string, std::string> after = {};  // files expected afterwards, exactly
  std::vector<std::string> absent = {};           // files that must not exist afterwards
  int status = 0;
  std::string err = "";  // standard error, exactly
};

const std::string kAbcDigest = "900150983cd24fb0d6963f7d28e17f72";
const std::string kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

const BatchCase kCases[] = {
    {"help alone", {"-h"}, {}, kHelp + kNone + "\n"},
    {"help twice, then an operation",
     {"-h", "-m", "--help", "-i", "abc"},
     {},
     kHelp + kHelp + kAbcDigest + "\n"},
    {"a file name alone", {"file.txt"}, {{"file.txt", "abc"}}, kNone + "\n"},
    {"no operation with a file output creates it empty",
     {"-i", "abc", "-o", "-f", "out"},
     {},
     kNone,
     {{"out", ""}}},
    {"encode a text", {"-e", "-i", "abc"}, {}, "YWJj\n"},
    {"long options", {"--base64-encode", "--input", "abc"}, {}, "YWJj\n"},
    {"digest a text", {"-m", "-i", "abc"}, {}, kAbcDigest + "\n"},
    {"output to a file has no line end",
     {"-i", "abc", "-e", "-o", "-f", "out.txt"},
     {},
     "",
     {{"out.txt", "YWJj"}}},
    {"-o without -f means standard output",
     {"-o", "out.txt", "-e", "-i", "abc"},
     {},
     "YWJj\n",
     {},
     {"out.txt"}},
    {"-o -f as the last words", {"-e", "-i", "abc", "-o", "-f"}, {}, "YWJj\n"},
    {"-i as the last word ends the scan", {"-e", "-i"}, {}, "\n"},
    {"-o as the last word ends the scan", {"-m", "-o"}, {}, kEmptyDigest + "\n"},
    {"a text with spaces is one word", {"-e", "-i", "hello world"}, {}, "aGVsbG8gd29ybGQ=\n"},
    {"the last operation wins", {"-e", "-d", "-i", "YWJj"}, {}, "abc\n"},
    {"digest without input", {"-m"}, {}, kEmptyDigest + "\n"},
    {"encode without input", {"-e"}, {}, "\n"},
    {"decode without input", {"-d"}, {}, "\n"},
    {"-i then -e: the text is -e and the operation encode", {"-i", "-e"}, {}, "LWU=\n"},
    {"-i -o -f NAME: the text is -o and the output NAME",
     {"-i", "-o", "-f", "out", "-e"},
     {},
     "",
     {{"out", "LW8="}}},
    {"-o then -e: standard output, encode", {"-o", "-e", "-i", "abc"}, {}, "YWJj\n"},
    {"-o -i TEXT: the -i is no option and TEXT is ignored",
     {"-o", "-i", "abc", "-m"},
     {},
     kEmptyDigest + "\n"},
    {"-f elsewhere is ignored", {"-f", "-m", "-i", "abc", "-f"}, {}, kAbcDigest + "\n"},
    {"-n changes nothing", {"-n", "-m", "--no-window", "-i", "abc"}, {}, kAbcDigest + "\n"},
    {"an empty word ends the scan", {"-e", "", "-i", "abc"}, {}, "\n"},
    {"words are compared exactly",
     {"-E", "-mi", "--md5", "-m", "-i", "abc"},
     {},
     kAbcDigest + "\n"},
    {"decode a text with a line break", {"-d", "-i", "YWJj\r\nZA=="}, {}, "abcd\n"},
    {"decode a wrapped file with spaces and tabs",
     {"-d", "-i", "-f", "in.b64"},
     {{"in.b64", " YW\tJj\r\n\r\n  ZA==\n\n"}},
     "abcd\n"},
    {"decoded zero bytes cut standard output", {"-d", "-i", "YQBi"}, {}, "a\n"},
    {"decoded zero bytes reach a file whole",
     {"-d", "-i", "YQBi", "-o", "-f", "out"},
     {},
     "",
     {{"out", std::string("a\0b", 3)}}},
    {"a decoded file starting with a zero byte",
     {"-d", "-i", "-f", "z.b64"},
     {{"z.b64", "AGFi"}},
     "\n"},
    {"encode a file",
     {"-e", "-i", "-f", "in"},
     {{"in", std::string("\r\n\x1a\0", 4)}},
     "DQoaAA==\n"},
    {"digest a file to a file",
     {"-m", "-i", "-f", "in", "-o", "-f", "out"},
     {{"in", "abc"}},
     "",
     {{"out", kAbcDigest}}},
    {"digest an empty file", {"-m", "-i", "-f", "in"}, {{"in", ""}}, kEmptyDigest + "\n"},
    {"an output file is replaced",
     {"-e", "-i", "a", "-o", "-f", "out"},
     {{"out", "a much longer old content"}},
     "",
     {{"out", "YQ=="}}},

    // Failures: one line on standard error, status 1, nothing written.
    {"a missing input file",
     {"-m", "-i", "-f", "missing", "-o", "-f", "out"},
     {{"out", "keep"}},
     "",
     {{"out", "keep"}},
     {},
     1,
     "zelvar: missing: No such file or directory\n"},
    {"a folder as input",
     {"-e", "-i", "-f", "."},
     {},
     "",
     {},
     {},
     1,
     "zelvar: .: Is a directory\n"},
    {"the empty name after -i -f",
     {"-d", "-i", "-f", "", "-o", "-f", "out"},
     {},
     "",
     {},
     {"out"},
     1,
     "zelvar: (empty file name): No such file or directory\n"},
    {"help is written before a failure",
     {"-h", "-m", "-i", "-f", "missing"},
     {},
     kHelp,
     {},
     {},
     1,
     "zelvar: missing: No such file or directory\n"},
    {"a refused text", {"-d", "-i", "YWJjZ"}, {}, "", {}, {}, 1, "zelvar: input: " + kRefused},
    {"a refused file leaves the output alone",
     {"-d", "-i", "-f", "bad", "-o", "-f", "out"},
     {{"bad", "YWJj Z\r\n"}},
     "",
     {},
     {"out"},
     1,
     "zelvar: bad: " + kRefused},
    {"an output in a missing folder",
     {"-e", "-i", "abc", "-o", "-f", "nodir/out"},
     {},
     "",
     {},
     {},
     1,
     "zelvar: nodir/out: No such file or directory\n"},
    {"a folder as output",
     {"-e", "-i", "abc", "-o", "-f", "."},
     {},
     "",
     {},
     {},
     1,
     "zelvar: .: Is a directory\n"},
    {"a full device as output",
     {"-m", "-i", "abc", "-o", "-f", "/dev/full"},
     {},
     "",
     {},
     {},
     1,
     "zelvar: /dev/full: No space left on device\n"},
};

TEST(Batch, Cases) {
  for (const BatchCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    auto result = RunProgram(kExe, c.args, RunOptions{dir.path()});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    for (const auto& [name, bytes] : c.after) EXPECT_EQ(ReadFile(dir.Path(name)), bytes) << name;
    for (const auto& name : c.absent) EXPECT_FALSE(Exists(dir.Path(name))) << name;
  }
}

TEST(Batch, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  const std::pair<RunOptions, std::string> cases[] = {
      {RunOptions{dir.path(), "/dev/full"}, "No space left on device"},
      {RunOptions{dir.path(), "", true}, "Bad file descriptor"},
  };
  for (const auto& [options, reason] : cases) {
    SCOPED_TRACE(reason);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"-e", "-i", "abc"}, {"-h"}, {"-m", "-i", "-f", "in"}}) {
      dir.Write("in", "abc");
      auto result = RunProgram(kExe, args, options);
      EXPECT_EQ(result.status, 1) << args[0];
      EXPECT_EQ(result.err, "zelvar: standard output: " + reason + "\n") << args[0];
    }
  }
}

// Files that stream through several pieces, and pieces that end anywhere in a group.
TEST(Batch, LargeFilesRoundTripAndAgreeWithTheUnits) {
  TempDir dir;
  for (std::size_t n :
       {std::size_t{57} * 4096, std::size_t{57} * 4096 * 2 + 100, std::size_t{1} << 20}) {
    SCOPED_TRACE(n);
    std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    bytes[n / 2] = '\0';
    dir.Write("in", bytes);
    auto encoded = RunProgram(kExe, {"-e", "-i", "-f", "in", "-o", "-f", "in.b64"}, {dir.path()});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(ReadFile(dir.Path("in.b64")), zelvar::base64::Encode(bytes));
    auto printed = RunProgram(kExe, {"-e", "-i", "-f", "in"}, {dir.path()});
    EXPECT_EQ(printed.out, zelvar::base64::Encode(bytes) + "\n");
    auto decoded = RunProgram(kExe, {"-d", "-i", "-f", "in.b64", "-o", "-f", "back"}, {dir.path()});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_TRUE(ReadFile(dir.Path("back")) == bytes);
    auto shown = RunProgram(kExe, {"-d", "-i", "-f", "in.b64"}, {dir.path()});
    EXPECT_EQ(shown.out, bytes.substr(0, bytes.find('\0')) + "\n");
    auto digest = RunProgram(kExe, {"-m", "-i", "-f", "in"}, {dir.path()});
    EXPECT_EQ(digest.out, zelvar::md5::OfText(bytes) + "\n");
  }
}

// ShellCase is a command line run by bash in a fresh folder, with ZELVAR naming the executable.
struct ShellCase {
  const char* what;
  std::string command;
  std::string out;
  int status;
  std::string err;
};

void RunShellCases(const std::vector<ShellCase>& cases) {
  for (const ShellCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto result = RunProgram("/usr/bin/env", {"ZELVAR=" + kExe, "bash", "-c", c.command},
                             RunOptions{dir.path()});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// Inputs that are pipes: every operation reads them once, as they come.
TEST(Batch, PipesAsInput) {
  RunShellCases({
      {"decode", "printf 'YWJj' | \"$ZELVAR\" -d -i -f /dev/stdin", "abc\n", 0, ""},
      {"decode a wrapped text to a file",
       "printf 'YWJj\\r\\n ZA==\\n' | \"$ZELVAR\" -d -i -f /dev/stdin -o -f out && cat out",
       "abcd", 0, ""},
      {"encode", "printf abc | \"$ZELVAR\" -e -i -f /dev/stdin", "YWJj\n", 0, ""},
      {"digest", "printf abc | \"$ZELVAR\" -m -i -f /dev/stdin", kAbcDigest + "\n", 0, ""},
      {"digest of a process substitution", "\"$ZELVAR\" -m -i -f <(printf abc)",
       kAbcDigest + "\n", 0, ""},
      {"a refused text writes nothing", "printf 'YWJjZ' | \"$ZELVAR\" -d -i -f /dev/stdin", "", 1,
       "zelvar: /dev/stdin: " + kRefused},
      {"a refused text leaves the output file alone",
       "printf old > out; printf 'YWJjZ' | \"$ZELVAR\" -d -i -f /dev/stdin -o -f out; cat out",
       "old", 0, "zelvar: /dev/stdin: " + kRefused},
  });
}

// The names of open descriptors are written through them, in order with the rest of their
// stream: never reopened, cut or replaced.
TEST(Batch, OutputToOpenDescriptors) {
  RunShellCases({
      {"inside a group redirection",
       "{ echo header; \"$ZELVAR\" -e -i abc -o -f /dev/stdout; echo footer; } > log; cat log",
       "header\nYWJjfooter\n", 0, ""},
      {"appended to a file",
       "printf 'old\\n' > log; \"$ZELVAR\" -e -i abc -o -f /dev/stdout >> log; cat log",
       "old\nYWJj", 0, ""},
      {"after the help text", "\"$ZELVAR\" -h -e -i abc -o -f /dev/stdout > log; cat log",
       kHelp + "YWJj", 0, ""},
      {"standard error", "\"$ZELVAR\" -e -i abc -o -f /dev/stderr 2> log; cat log", "YWJj", 0, ""},
      {"/dev/fd/N and /proc/self/fd/N",
       "exec 3> log; \"$ZELVAR\" -e -i abc -o -f /dev/fd/3; \"$ZELVAR\" -m -i abc -o -f "
       "/proc/self/fd/3; cat log",
       "YWJj" + kAbcDigest, 0, ""},
      {"a pipe", "\"$ZELVAR\" -e -i abc -o -f /dev/stdout | cat", "YWJj", 0, ""},
      {"a refused decode adds nothing",
       "printf old > log; \"$ZELVAR\" -d -i YWJjZ -o -f /dev/stdout >> log; cat log", "old", 0,
       "zelvar: input: " + kRefused},
      {"a closed descriptor", "\"$ZELVAR\" -e -i abc -o -f /dev/fd/7", "", 1,
       "zelvar: /dev/fd/7: Bad file descriptor\n"},
  });
}

// A size limit is a write error with its message, not a silent death; a signal mid-write leaves
// the target and its folder as they were.
TEST(Batch, LimitsAndSignalsLeaveTheOutputAlone) {
  std::vector<ShellCase> cases = {
      {"a file-size limit",
       "head -c 100000 /dev/zero > big; printf keep > out; ulimit -f 10; "
       "\"$ZELVAR\" -e -i -f big -o -f out; echo \" $?\"; cat out; ls",
       " 1\nkeepbig\nout\n", 0, "zelvar: out: File too large\n"},
  };
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    cases.push_back({signal,
                     std::string("set -m; printf keep > out; (while :; do printf abcdefgh; sleep "
                                 "0.01; done) | \"$ZELVAR\" -e -i -f /dev/stdin -o -f out & "
                                 "sleep 0.3; kill -") +
                         signal + " $!; wait $! 2>/dev/null; cat out; ls -A",
                     "keepout\n", 0, ""});
  }
  RunShellCases(cases);
}

// A file the user may write, in a folder where no temporary file can be made, is written in
// place, as the shell's ">" would.
TEST(Batch, WritableFileInAFolderThatIsNot) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root, to run as another user";
  }
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir.Path("locked");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string file = dir.Write("locked/out", "a longer old content");
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  auto result = RunProgram("/usr/bin/setpriv",
                           {"--reuid=65534", "--regid=65534", "--clear-groups", kExe, "-e", "-i",
                            "abc", "-o", "-f", file});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(file), "YWJj");
}

TEST(Batch, NeverLoadsTheWindowModule) {
  TempDir dir;
  // LeakSanitizer cannot work under ptrace, so a sanitizer build's executable must not try.
  auto result = RunProgram("/usr/bin/strace",
                           {"-f", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=openat,open",
                            "-o", dir.Path("trace"), kExe, "-e", "-i", "abc"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "YWJj\n");
  std::string trace = ReadFile(dir.Path("trace"));
  EXPECT_NE(trace.find("openat"), std::string::npos);
  EXPECT_EQ(trace.find("zelvar-qt"), std::string::npos);
  EXPECT_EQ(trace.find("libQt"), std::string::npos);
}

}  // namespace
