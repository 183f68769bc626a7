// The batch mode under injected faults: a read of the input that fails, a write of the output
// that fails, a closed standard output. Every run must end with status 1
// and one line on standard error, and leave an output file exactly as it was, with no temporary
// file beside it (on standard output, the status is what tells a partial result). The faults
// come from strace's syscall tampering.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base64/Base64.h"
#include "support/Support.h"

namespace {

const std::string kExe = ZELVAR_EXE;
const std::string kStrace = "/usr/bin/strace";

struct FaultCase {
  const char* what;
  std::vector<std::string> args;  // run in a folder holding "in", "in.b64" and "out"
  std::string call;               // the system call that fails; empty: no strace
  std::string error;              // the errno it fails with
  int nth;                        // it fails the nth time it is made on...
  std::string hit;                // ...a file whose traced name holds this text
  std::string err;                // standard error, exactly
  std::string only;               // when set, only the calls on this file are counted
};

const std::vector<std::string> kEncode = {"-e", "-i", "-f", "in"};
const std::vector<std::string> kDecode = {"-d", "-i", "-f", "in.b64"};
const std::vector<std::string> kDigest = {"-m", "-i", "-f", "in"};
const std::vector<std::string> kToFile = {"-o", "-f", "out"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// How the trace names the files: the input, the unnamed file the output is made in beside "out",
// standard output.
const std::string kIn = "/in>";
const std::string kInB64 = "/in.b64>";
const std::string kTemp = ">(deleted)";
const std::string kStdout = "(1<";

const std::string kReadFailed = "zelvar: in: Input/output error\n";
const std::string kReadB64Failed = "zelvar: in.b64: Input/output error\n";
// A full disk where the result is made beside "out" is not a failure (the result is held back
// elsewhere and copied in, as ">" would fit it); an error of the disk is.
const std::string kOutFailed = "zelvar: out: Input/output error\n";
const std::string kStdoutFull = "zelvar: standard output: No space left on device\n";
const std::string kStdoutClosed = "zelvar: standard output: Bad file descriptor\n";

// Reads of the input are matched on the file, whichever call makes them (a read, or a pread at
// a piece's offset): strace counts each call apart, so the fault goes to the call that the
// clean run made at that moment.
const std::string kRead = "read,pread64";

// The input is 1 MiB, so each operation reads and writes it in several pieces: a fault at the
// second read or a later write comes after part of the output has gone out. The decoder reads
// its input once, in six pieces; its fifth read comes after most of the output is written.
const FaultCase kCases[] = {
    {.what = "encode, a read fails",
     .args = kEncode + kToFile,
     .call = kRead,
     .error = "EIO",
     .nth = 2,
     .hit = kIn,
     .err = kReadFailed,
     .only = "in"},
    {.what = "encode to standard output, a read fails",
     .args = kEncode,
     .call = kRead,
     .error = "EIO",
     .nth = 2,
     .hit = kIn,
     .err = kReadFailed,
     .only = "in"},
    {.what = "decode, an early read fails",
     .args = kDecode + kToFile,
     .call = kRead,
     .error = "EIO",
     .nth = 2,
     .hit = kInB64,
     .err = kReadB64Failed,
     .only = "in.b64"},
    {.what = "decode, a late read fails",
     .args = kDecode + kToFile,
     .call = kRead,
     .error = "EIO",
     .nth = 5,
     .hit = kInB64,
     .err = kReadB64Failed,
     .only = "in.b64"},
    {.what = "decode to standard output, a late read fails",
     .args = kDecode,
     .call = kRead,
     .error = "EIO",
     .nth = 5,
     .hit = kInB64,
     .err = kReadB64Failed,
     .only = "in.b64"},
    {.what = "digest, a read fails",
     .args = kDigest + kToFile,
     .call = kRead,
     .error = "EIO",
     .nth = 2,
     .hit = kIn,
     .err = kReadFailed,
     .only = "in"},
    {.what = "digest to standard output, a read fails",
     .args = kDigest,
     .call = kRead,
     .error = "EIO",
     .nth = 2,
     .hit = kIn,
     .err = kReadFailed,
     .only = "in"},

    {.what = "encode, the first write fails",
     .args = kEncode + kToFile,
     .call = "write",
     .error = "EIO",
     .nth = 1,
     .hit = kTemp,
     .err = kOutFailed,
     .only = ""},
    {.what = "encode, a later write fails",
     .args = kEncode + kToFile,
     .call = "write",
     .error = "EIO",
     .nth = 3,
     .hit = kTemp,
     .err = kOutFailed,
     .only = ""},
    {.what = "encode to standard output, a later write fails",
     .args = kEncode,
     .call = "write",
     .error = "ENOSPC",
     .nth = 2,
     .hit = kStdout,
     .err = kStdoutFull,
     .only = ""},
    {.what = "decode, the first write fails",
     .args = kDecode + kToFile,
     .call = "write",
     .error = "EIO",
     .nth = 1,
     .hit = kTemp,
     .err = kOutFailed,
     .only = ""},
    {.what = "decode, a later write fails",
     .args = kDecode + kToFile,
     .call = "write",
     .error = "EIO",
     .nth = 3,
     .hit = kTemp,
     .err = kOutFailed,
     .only = ""},
    {.what = "digest, the write fails",
     .args = kDigest + kToFile,
     .call = "write",
     .error = "EIO",
     .nth = 1,
     .hit = kTemp,
     .err = kOutFailed,
     .only = ""},
    {.what = "digest to standard output, the write fails",
     .args = kDigest,
     .call = "write",
     .error = "ENOSPC",
     .nth = 1,
     .hit = kStdout,
     .err = kStdoutFull,
     .only = ""},

    {.what = "encode to a closed standard output",
     .args = kEncode,
     .call = "",
     .error = "",
     .nth = 0,
     .hit = "",
     .err = kStdoutClosed,
     .only = ""},
    {.what = "decode to a closed standard output",
     .args = kDecode,
     .call = "",
     .error = "",
     .nth = 0,
     .hit = "",
     .err = kStdoutClosed,
     .only = ""},
    {.what = "digest to a closed standard output",
     .args = kDigest,
     .call = "",
     .error = "",
     .nth = 0,
     .hit = "",
     .err = kStdoutClosed,
     .only = ""},
};

// Names splits a set of calls as strace takes it ("read,pread64").
std::vector<std::string> Names(const std::string& calls) {
  std::vector<std::string> names;
  std::istringstream words(calls);
  for (std::string name; std::getline(words, name, ',');) names.push_back(name);
  return names;
}

// CallOf is the name of the call that line shows, one of names, or empty.
std::string CallOf(const std::string& line, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (line.find(" " + name + "(") != std::string::npos ||
        line.find("<... " + name + " resumed>") != std::string::npos) {
      return name;
    }
  }
  return {};
}

// Lines is the trace's lines that show a call of the set calls, one per call: where two
// threads' calls overlap, strace cuts one in two ("<unfinished ...>", then "<... call
// resumed>"), and the halves are joined again.
std::vector<std::string> Lines(const std::string& trace, const std::string& calls) {
  const std::vector<std::string> names = Names(calls);
  const std::string unfinished = " <unfinished ...>";
  std::vector<std::string> found;
  std::map<std::string, std::string> begun;  // by thread, the first half of a cut call
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string thread = line.substr(0, line.find(' ') + 1);
    const std::string call = CallOf(line, names);
    if (call.empty()) continue;
    const std::string resumed = "<... " + call + " resumed>";
    if (line.ends_with(unfinished)) {
      begun[thread] = line.substr(0, line.size() - unfinished.size());
    } else if (const std::size_t at = line.find(resumed); at != std::string::npos) {
      found.push_back(begun[thread] + line.substr(at + resumed.size()));
    } else {
      found.push_back(line);
    }
  }
  return found;
}

// Injection is which call to tamper with, and when: strace's number for it.
struct Injection {
  std::string call;
  std::size_t when = 0;
};

// When finds the case's call in trace and numbers it among the calls of its name made by its
// thread, which the trace's first word names; nothing when the trace has no such call. strace
// counts each thread's calls of each name apart and tampers with that call of every thread, so
// the first of them to come fails the run: with two threads writing or reading one file in
// turns, one a piece earlier or later than the one meant. Where the calls on other files are
// traced too (the unnamed file a result is made in), a sanitizer's runtime's own calls count as
// well, so the run checks where the fault landed.
std::optional<Injection> When(const std::string& trace, const FaultCase& c) {
  const std::vector<std::string> calls = Lines(trace, c.call);
  const std::vector<std::string> names = Names(c.call);
  std::size_t at = 0;
  for (int seen = 0; at < calls.size(); ++at) {
    if (calls[at].find(c.hit) != std::string::npos && ++seen == c.nth) break;
  }
  if (at == calls.size()) return std::nullopt;
  const std::string thread = calls[at].substr(0, calls[at].find(' ') + 1);
  Injection injection{.call = CallOf(calls[at], names)};
  for (std::size_t i = 0; i <= at; ++i) {
    injection.when += calls[i].rfind(thread, 0) == 0 && CallOf(calls[i], names) == injection.call;
  }
  return injection;
}

// Strace runs the executable in folder under strace, tracing the case's call, with the names
// of the files shown, into trace. Standard output, for a case that hits it, is the file stdoutFile,
// so that only the calls on it are traced and counted, as for a case that names its only file.
RunResult Strace(const std::string& folder, const std::string& trace, const std::string& stdoutFile,
                 const FaultCase& c, const std::vector<std::string>& inject) {
  // LeakSanitizer cannot work under ptrace, so a sanitizer build's executable must not try.
  std::vector<std::string> strace = {
      "-f", "-y", "-o", trace, "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=" + c.call};
  const bool onStdout = c.hit == kStdout;
  if (onStdout) strace = strace + std::vector<std::string>{"-P", stdoutFile};
  if (!c.only.empty()) strace = strace + std::vector<std::string>{"-P", folder + "/" + c.only};
  return RunProgram(kStrace, strace + inject + std::vector<std::string>{kExe} + c.args,
                    RunOptions{.cwd = folder, .stdoutPath = onStdout ? stdoutFile : ""});
}

TEST(Fault, EveryFailureIsReportedAndLeavesNoResult) {
  if (RunProgram(kStrace, {"-o", "/dev/null", "/bin/true"}).status != 0) {
    GTEST_SKIP() << "strace cannot trace processes here";
  }
  // No zero byte, so that decoding to standard output (which stops at one) reads to the end.
  std::string bytes = RandomBytes(1 << 20, 5);
  std::replace(bytes.begin(), bytes.end(), '\0', 'z');
  const std::string encoded = zelvar::base64::Encode(bytes);

  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir, traceDir;
    dir.Write("in", bytes);
    dir.Write("in.b64", encoded);
    dir.Write("out", "keep");

    RunResult result;
    if (c.call.empty()) {
      result = RunProgram(kExe, c.args, RunOptions{.cwd = dir.path(), .closeStdout = true});
    } else {
      // A run without the fault finds which of the calls is the one meant: the loader and a
      // sanitizer's runtime make calls of their own, on other files. A sanitizer's calls can
      // come in another order from run to run when two threads work (the first to meet a type
      // checks it), so when the fault hits another call, both runs are made again.
      const std::string stdoutFile = traceDir.Path("stdout");
      std::string injected;
      for (int attempt = 0; attempt < 4 && injected.find(c.hit) == std::string::npos; ++attempt) {
        const std::string clean = traceDir.Path("clean");
        ASSERT_EQ(Strace(dir.path(), clean, stdoutFile, c, {}).status, 0);
        const std::optional<Injection> when = When(ReadFile(clean), c);
        ASSERT_TRUE(when) << "no such call";
        dir.Write("out", "keep");
        const std::string faulty = traceDir.Path("faulty");
        const std::string inject =
            when->call + ":error=" + c.error + ":when=" + std::to_string(when->when);
        result = Strace(dir.path(), faulty, stdoutFile, c, {"-e", "inject=" + inject});
        for (const std::string& line : Lines(ReadFile(faulty), c.call)) {
          if (line.find("(INJECTED)") != std::string::npos) injected = line;
        }
      }
      EXPECT_NE(injected.find(c.hit), std::string::npos) << "the fault hit another call:\n"
                                                         << injected;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ReadFile(dir.Path("out")), "keep");
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"in", "in.b64", "out"}));
  }
}

// When the result cannot take the file's place by a rename (a bind mount, say), it is copied
// into the file instead: the run still succeeds and leaves nothing beside it.
TEST(Fault, AFailedRenameFallsBackToACopy) {
  if (RunProgram(kStrace, {"-o", "/dev/null", "/bin/true"}).status != 0) {
    GTEST_SKIP() << "strace cannot trace processes here";
  }
  TempDir dir;
  dir.Write("out", "a much longer old content");
  auto result = RunProgram(
      kStrace,
      {"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
       "trace=renameat,renameat2,rename", "-e", "inject=renameat,renameat2,rename:error=EBUSY",
       kExe, "-e", "-i", "abc", "-o", "-f", "out"},
      RunOptions{.cwd = dir.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("out")), "YWJj");
  EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"out"});
}

// A file of two links is written in place once the result is known to fit; a write that fails
// after that, which no check could foresee, is told with a word that the file may be partly
// written.
TEST(Fault, AWriteThatFailsDuringACopySaysTheFileMayBePartlyWritten) {
  if (RunProgram(kStrace, {"-o", "/dev/null", "/bin/true"}).status != 0) {
    GTEST_SKIP() << "strace cannot trace processes here";
  }
  TempDir dir;
  dir.Write("in", RandomBytes(1 << 20, 5));
  dir.Write("out", "keep");
  ASSERT_EQ(::link(dir.Path("out").c_str(), dir.Path("other").c_str()), 0);
  auto result = RunProgram(
      kStrace,
      {"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=pwrite64", "-e",
       "inject=pwrite64:error=EIO:when=1", kExe, "-e", "-i", "-f", "in", "-o", "-f", "out"},
      RunOptions{.cwd = dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zelvar: out: Input/output error; the file may be partly written\n");
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"in", "other", "out"}));
}

}  // namespace
