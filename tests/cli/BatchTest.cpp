// The batch mode, run as the real executable in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base64/Base64.h"
#include "md5/Md5.h"
#include "support/Support.h"

namespace {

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
const std::string kRefused = kDecodeRefusal + "\n";
const std::string kFileRefused = kFileDecodeRefusal + "\n";

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// SparseFile makes name a file of size zero bytes that takes no room on disk.
void SparseFile(const std::string& name, std::uint64_t size) {
  ASSERT_EQ(::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)), 0);
  ASSERT_EQ(::truncate(name.c_str(), static_cast<off_t>(size)), 0);
}

// HoldsOnly tells whether the file name holds exactly bytes, without reading a large file whole.
bool HoldsOnly(const std::string& name, const std::string& bytes) {
  std::error_code error;
  return std::filesystem::file_size(name, error) == bytes.size() && !error &&
         ReadFile(name) == bytes;
}

struct BatchCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> files = {};  // made in the folder before the run
  std::string out;                                // standard output, exactly
  std::map<std::string, std::string> after = {};  // files expected afterwards, exactly
  std::vector<std::string> absent = {};           // files that must not exist afterwards
  int status = 0;
  std::string err = "";  // standard error, exactly
};

const BatchCase kCases[] = {
    {.what = "help alone", .args = {"-h"}, .out = kHelp + kNone + "\n"},
    {.what = "help twice, then an operation",
     .args = {"-h", "-m", "--help", "-i", "abc"},
     .out = kHelp + kHelp + kMd5OfAbc + "\n"},
    {.what = "a file name alone",
     .args = {"file.txt"},
     .files = {{"file.txt", "abc"}},
     .out = kNone + "\n"},
    {.what = "no operation with a file output creates it empty",
     .args = {"-i", "abc", "-o", "-f", "out"},
     .out = kNone,
     .after = {{"out", ""}}},
    {.what = "encode a text", .args = {"-e", "-i", "abc"}, .out = "YWJj\n"},
    {.what = "long options", .args = {"--base64-encode", "--input", "abc"}, .out = "YWJj\n"},
    {.what = "digest a text", .args = {"-m", "-i", "abc"}, .out = kMd5OfAbc + "\n"},
    {.what = "output to a file has no line end",
     .args = {"-i", "abc", "-e", "-o", "-f", "out.txt"},
     .out = "",
     .after = {{"out.txt", "YWJj"}}},
    {.what = "-o without -f means standard output",
     .args = {"-o", "out.txt", "-e", "-i", "abc"},
     .out = "YWJj\n",
     .absent = {"out.txt"}},
    {.what = "-o -f as the last words", .args = {"-e", "-i", "abc", "-o", "-f"}, .out = "YWJj\n"},
    {.what = "-i as the last word ends the scan", .args = {"-e", "-i"}, .out = "\n"},
    {.what = "-o as the last word ends the scan", .args = {"-m", "-o"}, .out = kMd5OfEmpty + "\n"},
    {.what = "a text with spaces is one word",
     .args = {"-e", "-i", "hello world"},
     .out = "aGVsbG8gd29ybGQ=\n"},
    {.what = "the last operation wins", .args = {"-e", "-d", "-i", "YWJj"}, .out = "abc\n"},
    {.what = "digest without input", .args = {"-m"}, .out = kMd5OfEmpty + "\n"},
    {.what = "encode without input", .args = {"-e"}, .out = "\n"},
    {.what = "decode without input", .args = {"-d"}, .out = "\n"},
    {.what = "-i then -e: the text is -e and the operation encode",
     .args = {"-i", "-e"},
     .out = "LWU=\n"},
    {.what = "-i -o -f NAME: the text is -o and the output NAME",
     .args = {"-i", "-o", "-f", "out", "-e"},
     .out = "",
     .after = {{"out", "LW8="}}},
    {.what = "-o then -e: standard output, encode",
     .args = {"-o", "-e", "-i", "abc"},
     .out = "YWJj\n"},
    {.what = "-o -i TEXT: the -i is no option and TEXT is ignored",
     .args = {"-o", "-i", "abc", "-m"},
     .out = kMd5OfEmpty + "\n"},
    {.what = "-f elsewhere is ignored",
     .args = {"-f", "-m", "-i", "abc", "-f"},
     .out = kMd5OfAbc + "\n"},
    {.what = "-n changes nothing",
     .args = {"-n", "-m", "--no-window", "-i", "abc"},
     .out = kMd5OfAbc + "\n"},
    {.what = "an empty word ends the scan", .args = {"-e", "", "-i", "abc"}, .out = "\n"},
    {.what = "words are compared exactly",
     .args = {"-E", "-mi", "--md5", "-m", "-i", "abc"},
     .out = kMd5OfAbc + "\n"},
    {.what = "decode a text with a line break",
     .args = {"-d", "-i", "YWJj\r\nZA=="},
     .out = "abcd\n"},
    {.what = "decode a wrapped file with spaces and tabs",
     .args = {"-d", "-i", "-f", "in.b64"},
     .files = {{"in.b64", " YW\tJj\r\n\r\n  ZA==\n\n"}},
     .out = "abcd\n"},
    {.what = "decoded zero bytes cut standard output", .args = {"-d", "-i", "YQBi"}, .out = "a\n"},
    {.what = "decoded zero bytes reach a file whole",
     .args = {"-d", "-i", "YQBi", "-o", "-f", "out"},
     .out = "",
     .after = {{"out", std::string("a\0b", 3)}}},
    {.what = "a decoded file starting with a zero byte",
     .args = {"-d", "-i", "-f", "z.b64"},
     .files = {{"z.b64", "AGFi"}},
     .out = "\n"},
    {.what = "encode a file",
     .args = {"-e", "-i", "-f", "in"},
     .files = {{"in", std::string("\r\n\x1a\0", 4)}},
     .out = "DQoaAA==\n"},
    {.what = "digest a file to a file",
     .args = {"-m", "-i", "-f", "in", "-o", "-f", "out"},
     .files = {{"in", "abc"}},
     .out = "",
     .after = {{"out", kMd5OfAbc}}},
    {.what = "digest an empty file",
     .args = {"-m", "-i", "-f", "in"},
     .files = {{"in", ""}},
     .out = kMd5OfEmpty + "\n"},
    {.what = "an output file is replaced",
     .args = {"-e", "-i", "a", "-o", "-f", "out"},
     .files = {{"out", "a much longer old content"}},
     .out = "",
     .after = {{"out", "YQ=="}}},

    // Failures: one line on standard error, status 1, nothing written.
    {.what = "a missing input file",
     .args = {"-m", "-i", "-f", "missing", "-o", "-f", "out"},
     .files = {{"out", "keep"}},
     .out = "",
     .after = {{"out", "keep"}},
     .status = 1,
     .err = "zelvar: missing: No such file or directory\n"},
    {.what = "a folder as input",
     .args = {"-e", "-i", "-f", "."},
     .out = "",
     .status = 1,
     .err = "zelvar: .: Is a directory\n"},
    {.what = "the empty name after -i -f",
     .args = {"-d", "-i", "-f", "", "-o", "-f", "out"},
     .out = "",
     .absent = {"out"},
     .status = 1,
     .err = "zelvar: '': No such file or directory\n"},
    // An empty name after "-o -f" (an unset variable) is a name, as it is to ">"; the words after
    // it are still read.
    {.what = "the empty name after -o -f",
     .args = {"-e", "-i", "abc", "-o", "-f", ""},
     .out = "",
     .status = 1,
     .err = "zelvar: '': No such file or directory\n"},
    {.what = "the empty name after -o -f, an operation after it",
     .args = {"-i", "abc", "-o", "-f", "", "-m"},
     .out = "",
     .status = 1,
     .err = "zelvar: '': No such file or directory\n"},
    {.what = "help is written before a failure",
     .args = {"-h", "-m", "-i", "-f", "missing"},
     .out = kHelp,
     .status = 1,
     .err = "zelvar: missing: No such file or directory\n"},
    {.what = "a refused text",
     .args = {"-d", "-i", "YWJjZ"},
     .out = "",
     .status = 1,
     .err = "zelvar: input: " + kRefused},
    // "-" is a name like any other, not standard input (which is /dev/stdin).
    {.what = "'-' names an input file",
     .args = {"-m", "-i", "-f", "-"},
     .files = {{"-", "abc"}},
     .out = kMd5OfAbc + "\n"},
    {.what = "'-' names an output file",
     .args = {"-e", "-i", "abc", "-o", "-f", "-"},
     .out = "",
     .after = {{"-", "YWJj"}}},
    {.what = "a refused file leaves the output alone",
     .args = {"-d", "-i", "-f", "bad", "-o", "-f", "out"},
     .files = {{"bad", "YWJj Z\r\n"}},
     .out = "",
     .absent = {"out"},
     .status = 1,
     .err = "zelvar: bad: " + kFileRefused},
    {.what = "an output in a missing folder",
     .args = {"-e", "-i", "abc", "-o", "-f", "nodir/out"},
     .out = "",
     .status = 1,
     .err = "zelvar: nodir/out: No such file or directory\n"},
    {.what = "a folder as output",
     .args = {"-e", "-i", "abc", "-o", "-f", "."},
     .out = "",
     .status = 1,
     .err = "zelvar: .: Is a directory\n"},
    {.what = "a full device as output",
     .args = {"-m", "-i", "abc", "-o", "-f", "/dev/full"},
     .out = "",
     .status = 1,
     .err = "zelvar: /dev/full: No space left on device\n"},
};

TEST(Batch, Cases) {
  for (const BatchCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    auto result = RunProgram(kExe, c.args, RunOptions{.cwd = dir.path()});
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
      {RunOptions{.cwd = dir.path(), .stdoutPath = "/dev/full"}, "No space left on device"},
      {RunOptions{.cwd = dir.path(), .closeStdout = true}, "Bad file descriptor"},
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
  std::string what;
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
                             RunOptions{.cwd = dir.path()});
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
       "printf 'YWJj\\r\\n ZA==\\n' | \"$ZELVAR\" -d -i -f /dev/stdin -o -f out && cat out", "abcd",
       0, ""},
      {"encode", "printf abc | \"$ZELVAR\" -e -i -f /dev/stdin", "YWJj\n", 0, ""},
      {"digest", "printf abc | \"$ZELVAR\" -m -i -f /dev/stdin", kMd5OfAbc + "\n", 0, ""},
      {"digest of a process substitution", "\"$ZELVAR\" -m -i -f <(printf abc)", kMd5OfAbc + "\n",
       0, ""},
      {"a refused text writes nothing", "printf 'YWJjZ' | \"$ZELVAR\" -d -i -f /dev/stdin", "", 1,
       "zelvar: /dev/stdin: " + kFileRefused},
      {"a refused text leaves the output file alone",
       "printf old > out; printf 'YWJjZ' | \"$ZELVAR\" -d -i -f /dev/stdin -o -f out; cat out",
       "old", 0, "zelvar: /dev/stdin: " + kFileRefused},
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
       "YWJj" + kMd5OfAbc, 0, ""},
      {"a pipe", "\"$ZELVAR\" -e -i abc -o -f /dev/stdout | cat", "YWJj", 0, ""},
      {"a refused decode adds nothing",
       "printf old > log; \"$ZELVAR\" -d -i YWJjZ -o -f /dev/stdout >> log; cat log", "old", 0,
       "zelvar: input: " + kRefused},
      // A descriptor that is not open is no file, as the kernel (and so the shell) says.
      {"a closed descriptor", "\"$ZELVAR\" -e -i abc -o -f /dev/fd/7", "", 1,
       "zelvar: /dev/fd/7: No such file or directory\n"},
      {"a closed descriptor, spelled otherwise", "\"$ZELVAR\" -e -i abc -o -f //dev/fd/7", "", 1,
       "zelvar: //dev/fd/7: No such file or directory\n"},
      {"a removed file behind a descriptor",
       "exec 7> v; rm v; \"$ZELVAR\" -e -i abc -o -f //dev/fd/7; ls -A; cat /proc/$$/fd/7", "YWJj",
       0, ""},
  });
}

// Whatever the spelling of standard output's name, the result goes through the descriptor, in
// order with the rest of its stream.
TEST(Batch, SpellingsOfStandardOutput) {
  std::vector<ShellCase> cases;
  for (const char* name :
       {"//dev/stdout", "/dev/./stdout", "/dev/../dev/stdout", "so", "/proc/thread-self/fd/1",
        "/proc/self/../self/fd/1", "/dev/fd/../fd/1"}) {
    cases.push_back(
        {name,
         std::string("ln -s /dev/stdout so; { echo header; \"$ZELVAR\" -e -i abc -o -f ") + name +
             "; echo trailer; } > log; cat log",
         "header\nYWJjtrailer\n", 0, ""});
  }
  RunShellCases(cases);
}

// A standard stream that is closed is reported as closed, whatever name it goes by; it is never
// taken for the file that happens to fill its place.
TEST(Batch, ClosedStandardStreams) {
  RunShellCases({
      {"/dev/stdout", "\"$ZELVAR\" -e -i abc -o -f /dev/stdout >&-", "", 1,
       "zelvar: /dev/stdout: Bad file descriptor\n"},
      {"//dev/stdout", "\"$ZELVAR\" -e -i abc -o -f //dev/stdout >&-", "", 1,
       "zelvar: //dev/stdout: Bad file descriptor\n"},
      {"/proc/self/fd/1", "\"$ZELVAR\" -e -i abc -o -f /proc/self/fd/1 >&-", "", 1,
       "zelvar: /proc/self/fd/1: Bad file descriptor\n"},
      {"/dev/stdin", "\"$ZELVAR\" -m -i -f /dev/stdin <&-", "", 1,
       "zelvar: /dev/stdin: Bad file descriptor\n"},
      {"help to a closed standard output, the result to a file",
       "\"$ZELVAR\" -h -e -i abc -o -f out >&-", "", 1,
       "zelvar: standard output: Bad file descriptor\n"},
      {"a named output needs no standard output", "\"$ZELVAR\" -e -i abc -o -f /dev/null >&-", "",
       0, ""},
  });
}

// A decode refused at its end writes nothing to a pipe, a FIFO or a device, however much of the
// text came before the fault: 300000 bytes' worth of good groups, then two characters too many.
TEST(Batch, RefusedDecodeWritesNothingAnywhere) {
  const std::string bad = "yes QUJD | head -n 100000 > bad.b64; printf QU >> bad.b64; ";
  const std::string refused = "zelvar: bad.b64: " + kFileRefused;
  RunShellCases({
      {"a pipe by name", bad + "\"$ZELVAR\" -d -i -f bad.b64 -o -f /dev/stdout | wc -c", "0\n", 0,
       refused},
      {"standard output", bad + "\"$ZELVAR\" -d -i -f bad.b64 | wc -c", "0\n", 0, refused},
      // The shell opens the FIFO itself afterwards, so that the reader ends whether zelvar opened
      // it or not.
      {"a FIFO",
       bad + "mkfifo f; cat f > got & \"$ZELVAR\" -d -i -f bad.b64 -o -f f; echo $?; "
             "exec 3<> f; exec 3>&-; wait; wc -c < got",
       "1\n0\n", 0, refused},
      {"a device", bad + "\"$ZELVAR\" -d -i -f bad.b64 -o -f /dev/full", "", 1, refused},
  });
}

// A size limit is a write error with its message, not a silent death; a signal mid-write leaves
// the target and its folder as they were.
TEST(Batch, LimitsAndSignalsLeaveTheOutputAlone) {
  std::vector<ShellCase> cases = {
      {.what = "a file-size limit",
       .command = "head -c 100000 /dev/zero > big; printf keep > out; ulimit -f 10; "
                  "\"$ZELVAR\" -e -i -f big -o -f out; echo \" $?\"; cat out; ls",
       .out = " 1\nkeepbig\nout\n",
       .status = 0,
       .err = "zelvar: out: File too large\n"},
  };
  for (const char* signal : {"INT", "TERM", "HUP", "QUIT"}) {
    cases.push_back({signal,
                     std::string("ulimit -c 0; set -m; printf keep > out; (while :; do printf "
                                 "abcdefgh; sleep 0.01; done) | \"$ZELVAR\" -e -i -f /dev/stdin "
                                 "-o -f out & sleep 0.3; kill -") +
                         signal + " $!; wait $! 2>/dev/null; cat out; ls -A",
                     "keepout\n", 0, ""});
    cases.push_back({std::string(signal) + ", to a new name",
                     std::string("ulimit -c 0; set -m; (while :; do printf abcdefgh; sleep 0.01; "
                                 "done) | \"$ZELVAR\" -e -i -f /dev/stdin -o -f new & sleep 0.3; "
                                 "kill -") +
                         signal + " $!; wait $! 2>/dev/null; ls -A",
                     "", 0, ""});
  }
  RunShellCases(cases);
}

// A run that fails leaves a new name as it found it: absent, with nothing beside it.
TEST(Batch, FailedRunLeavesNoNewName) {
  RunShellCases({
      {"a refused decode",
       "yes QUJD | head -n 100000 > bad.b64; printf QU >> bad.b64; "
       "\"$ZELVAR\" -d -i -f bad.b64 -o -f new; echo $?; ls -A",
       "1\nbad.b64\n", 0, "zelvar: bad.b64: " + kFileRefused},
      {"a missing input", "\"$ZELVAR\" -m -i -f missing -o -f new; echo $?; ls -A", "1\n", 0,
       "zelvar: missing: No such file or directory\n"},
      {"a file-size limit",
       "head -c 300000 /dev/zero > in; (ulimit -f 100; \"$ZELVAR\" -e -i -f in -o -f new); "
       "echo $?; ls -A",
       "1\nin\n", 0, "zelvar: new: File too large\n"},
  });
}

// A file-size limit is an error with its message on every way out, never a death by SIGXFSZ.
TEST(Batch, FileSizeLimitOnEveryPath) {
  const std::string in = "head -c 3000000 /dev/zero > in; ";
  RunShellCases({
      {"standard output", in + "(ulimit -f 100; \"$ZELVAR\" -e -i -f in > o); echo $?", "1\n", 0,
       "zelvar: standard output: File too large\n"},
      {"standard output by name",
       in + "(ulimit -f 100; \"$ZELVAR\" -e -i -f in -o -f /dev/stdout > o); echo $?", "1\n", 0,
       "zelvar: /dev/stdout: File too large\n"},
      // A decode from a pipe is held back until the text is accepted, past a few MiB in a file,
      // and in memory where the limit stops every file.
      {"a decode held back for a pipe",
       "yes QUJD | head -n 2000000 > big.b64; cat big.b64 | (ulimit -f 100; \"$ZELVAR\" -d -i -f "
       "/dev/stdin | wc -c)",
       "6000001\n", 0, ""},
  });
}

// A result held back where no temporary folder can be had is still written.
TEST(Batch, HeldBackResultsWithoutATemporaryFolder) {
  // 6 MiB of zero bytes, and their Base64 text made by base64(1) in the MIME line form.
  const std::string zeros =
      "head -c 6291456 /dev/zero > in; "
      "base64 -w 76 in | sed 's/$/\\r/' | head -c -2 > expected; ";
  // 6000000 bytes "ABCABC...", and their Base64 text.
  const std::string abc =
      "yes QUJD | head -n 2000000 > big.b64; yes ABC | head -n 2000000 | tr -d '\\n' > abc; ";
  RunShellCases({
      {"encode to standard output by name, a file",
       zeros + "TMPDIR=/nonexistent \"$ZELVAR\" -e -i -f in -o -f /dev/stdout > f; echo $?; "
               "cmp f expected && echo same",
       "0\nsame\n", 0, ""},
      {"decode to standard output, a pipe",
       abc + "TMPDIR=/nonexistent \"$ZELVAR\" -d -i -f big.b64 | cat > f; echo $?; "
             "echo >> abc; cmp f abc && echo same",
       "0\nsame\n", 0, ""},
      {"decode to standard output by name, a pipe",
       abc + "TMPDIR=/nonexistent \"$ZELVAR\" -d -i -f big.b64 -o -f /dev/stdout | cat > f; "
             "echo $?; cmp f abc && echo same",
       "0\nsame\n", 0, ""},
  });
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
  auto result =
      RunProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                      ForAnyUser(kExe), "-e", "-i", "abc", "-o", "-f", file});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(file), "YWJj");
}

// NoCoreDumps keeps programs started meanwhile from leaving core files in their folders.
class NoCoreDumps {
 public:
  NoCoreDumps() {
    ::getrlimit(RLIMIT_CORE, &old_);
    rlimit none = {0, old_.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreDumps() { ::setrlimit(RLIMIT_CORE, &old_); }

 private:
  rlimit old_{};
};

// A signal that comes while the result is copied into a target that keeps its identity (a
// hard-linked one) leaves the target whole: its old content or all of the new one, never a mix,
// and nothing beside it.
TEST(Batch, SignalDuringTheCopyLeavesTheTargetWhole) {
  constexpr std::uint64_t kSize = std::uint64_t{57} << 22;  // 228 MiB in, 312 MiB out
  const std::string old = "old content";
  NoCoreDumps noCores;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir dir;
    SparseFile(dir.Path("in"), kSize);
    const std::string out = dir.Write("out", old);
    ASSERT_EQ(::link(out.c_str(), dir.Path("other").c_str()), 0);
    RunOptions options{.cwd = dir.path()};
    options.timeoutSeconds = 60;
    auto run = StartProgram(kExe, {"-e", "-i", "-f", "in", "-o", "-f", "out"}, options);
    // The copy is under way once the target's first bytes change.
    bool sent = false;
    while (!sent && IsRunning(run.pid())) {
      char first[16] = {};
      int fd = ::open(out.c_str(), O_RDONLY);
      ssize_t n = fd < 0 ? -1 : ::pread(fd, first, old.size(), 0);
      if (fd >= 0) ::close(fd);
      if (n >= 0 && std::string(first, static_cast<std::size_t>(n)) != old) {
        sent = ::kill(run.pid(), signal) == 0;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    run.Finish();
    EXPECT_TRUE(sent) << "the run ended before its copy was seen";
    EXPECT_TRUE(HoldsOnly(out, old) || IsBase64OfZeros(out, kSize))
        << "the target holds a mix of " << std::filesystem::file_size(out) << " bytes";
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"in", "other", "out"}));
  }
}

// Metadata is the owner, group, mode and every extended attribute of a file.
struct Metadata {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  std::map<std::string, std::string> attributes;
  bool operator==(const Metadata&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Metadata& m) {
  out << m.uid << ":" << m.gid << " " << std::oct << m.mode << std::dec;
  for (const auto& [name, value] : m.attributes) out << " " << name << "(" << value.size() << ")";
  return out;
}

Metadata MetadataOf(const std::string& name) {
  Metadata m;
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  m.uid = st.st_uid;
  m.gid = st.st_gid;
  m.mode = st.st_mode & 07777;
  char names[4096];
  ssize_t size = ::listxattr(name.c_str(), names, sizeof names);
  for (const char* n = names; size > 0 && n < names + size; n += std::strlen(n) + 1) {
    char value[4096];
    ssize_t length = ::getxattr(name.c_str(), n, value, sizeof value);
    if (length >= 0) m.attributes[n] = std::string(value, static_cast<std::size_t>(length));
  }
  return m;
}

// AccessAcl is an access ACL in the kernel's form: the owner, the user nobody and the mask may
// read and write, the group and others read.
std::string AccessAcl() {
  std::string acl;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  for (auto [tag, perm, id] :
       {std::tuple{0x01u, 6u, ~0u}, std::tuple{0x02u, 6u, 65534u}, std::tuple{0x04u, 4u, ~0u},
        std::tuple{0x10u, 6u, ~0u}, std::tuple{0x20u, 4u, ~0u}}) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return acl;
}

// A replaced file keeps the owner, group, mode, ACL and user attributes it has when the run
// ends: a change made while the run goes on is not undone. With an ACL and without one, as
// setting an ACL sets the mode too.
TEST(Batch, ReplacedFileKeepsTheMetadataItHasAtTheEnd) {
  constexpr std::uint64_t kSize = std::uint64_t{57} << 22;
  const std::string acl = AccessAcl();
  for (bool withAcl : {false, true}) {
    SCOPED_TRACE(withAcl ? "with an ACL" : "without an ACL");
    TempDir dir;
    SparseFile(dir.Path("in"), kSize);
    const std::string out = dir.Write("out", "old");
    ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
    if (::setxattr(out.c_str(), "user.origin", "zelvar", 6, 0) != 0) {
      GTEST_SKIP() << "no user attributes on this file system";
    }
    if (withAcl &&
        ::setxattr(out.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
      continue;  // no ACLs on this file system
    }
    RunOptions options{.cwd = dir.path()};
    options.timeoutSeconds = 60;
    auto run = StartProgram(kExe, {"-e", "-i", "-f", "in", "-o", "-f", "out"}, options);
    WaitForFileIn(run.pid(), dir.path(), dir.Path("in"), 5);
    ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
    ASSERT_EQ(::setxattr(out.c_str(), "user.late", "1", 1, 0), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    }
    const Metadata changed = MetadataOf(out);
    ASSERT_TRUE(IsRunning(run.pid())) << "the run ended before the changes were made";
    const RunResult result = run.Finish();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(IsBase64OfZeros(out, kSize));
    const Metadata after = MetadataOf(out);
    EXPECT_EQ(after, changed);
    EXPECT_EQ(after.mode, 0600u) << std::oct << after.mode;
    EXPECT_EQ(after.attributes.count("user.origin") ? after.attributes.at("user.origin") : "",
              "zelvar");
    EXPECT_EQ(after.attributes.count("user.late") ? after.attributes.at("user.late") : "", "1");
    EXPECT_EQ(after.attributes.count("system.posix_acl_access"), withAcl ? 1u : 0u);
    if (::geteuid() == 0) {
      EXPECT_EQ(after.uid, 65534u);
    }
  }
}

// Writing a file drops its file capabilities, and its set-user-ID and set-group-ID bits unless
// the writer may keep them (root may), as the shell's ">" does.
TEST(Batch, PrivilegesOfAWrittenFileGoAsWithTheShell) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  const bool setcap = ::access("/usr/sbin/setcap", X_OK) == 0;
  struct Row {
    bool asRoot;
    bool capabilities;
    mode_t mode;  // the mode afterwards; the capabilities are always gone
  };
  for (const Row& row : {Row{.asRoot = true, .capabilities = false, .mode = 06755},
                         Row{.asRoot = true, .capabilities = true, .mode = 06755},
                         Row{.asRoot = false, .capabilities = false, .mode = 0755},
                         Row{.asRoot = false, .capabilities = true, .mode = 0755}}) {
    SCOPED_TRACE(std::string(row.asRoot ? "root" : "nobody") +
                 (row.capabilities ? ", with capabilities" : ""));
    if (row.capabilities && !setcap) continue;
    for (bool shell : {false, true}) {
      SCOPED_TRACE(shell ? "the shell" : "zelvar");
      TempDir dir;
      ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
      // The file is nobody's, in nobody's folder.
      const std::string folder = dir.Path("f");
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
      const std::string out = dir.Write("f/out", "old");
      ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chmod(out.c_str(), 06755), 0);
      if (row.capabilities) {
        ASSERT_EQ(RunProgram("/usr/sbin/setcap", {"cap_net_raw+ep", out}).status, 0);
      }
      const std::string result = dir.Write("result", "YWJj");
      ASSERT_EQ(::chmod(result.c_str(), 0644), 0);
      RunOptions options{.cwd = dir.path()};
      options.timeoutSeconds = 20;
      if (!row.asRoot) options.uid = options.gid = 65534;
      const RunResult run =
          shell ? RunProgram("/bin/bash", {"-c", "cat result > f/out"}, options)
                : RunProgram(ForAnyUser(kExe), {"-e", "-i", "abc", "-o", "-f", "f/out"}, options);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadFile(out), "YWJj");
      const Metadata after = MetadataOf(out);
      EXPECT_EQ(after.mode, row.mode) << std::oct << after.mode;
      EXPECT_EQ(after.attributes.count("security.capability"), 0u);
      EXPECT_EQ(after.uid, 65534u);
    }
  }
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
  EXPECT_EQ(trace.find(ZELVAR_WINDOW_MODULE), std::string::npos);
  EXPECT_EQ(trace.find("libQt"), std::string::npos);
}

}  // namespace
