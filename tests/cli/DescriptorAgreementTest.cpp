// Output names that lead to descriptors, resource limits, and how names are told in messages.
//
// Each row of the tables is set up twice, identically, in two fresh folders, as the same user:
// zelvar runs on one setup and its twin on the other (the shell's "cat R > NAME", or "cat R >&N"
// where zelvar writes through descriptor N, or "base64 -d"), and the two must agree on what they
// print, what the files hold afterwards and the reason of a failure, and both must agree with the
// outcome written in the row. R holds YWJj, the result of "zelvar -e -i abc".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/Descriptors.h"
#include "ops/Ops.h"
#include "support/Support.h"

namespace {

const std::string kExe = ZELVAR_EXE;

// Row is a setup, zelvar's command and its twin's, run by bash with Z naming zelvar; out is what
// both print (their checks included), reason the reason both give for a failure ("" for none).
struct Row {
  const char* what;
  std::string setup;
  std::string zelvar;
  std::string twin;
  std::string out;
  std::string reason;
};

struct Seen {
  std::string out;
  std::string reason;
};

// ReasonOf is the reason of the one line a failure wrote to standard error ("zelvar: NAME:
// REASON", "bash: line 2: NAME: REASON"), "" when nothing was written, or all of it when it is
// not one line.
std::string ReasonOf(const std::string& err) {
  if (err.empty()) return "";
  if (err.find('\n') != err.size() - 1) return "not one line: " + err;
  const std::size_t at = err.rfind(": ");
  return at == std::string::npos ? err : err.substr(at + 2, err.size() - at - 3);
}

Seen Play(const std::string& setup, const std::string& command, const std::string& env = "") {
  TempDir dir;
  std::vector<std::string> args{"Z=" + kExe};
  if (!env.empty()) args.push_back(env);
  args.insert(args.end(), {"bash", "-c", "printf YWJj > R\n" + setup + "\n" + command});
  RunOptions options{.cwd = dir.path()};
  options.timeoutSeconds = 60;
  const RunResult run = RunProgram("/usr/bin/env", args, options);
  return {run.out, ReasonOf(run.err)};
}

void PlayTable(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Seen zelvar = Play(row.setup, row.zelvar);
    const Seen twin = Play(row.setup, row.twin);
    EXPECT_EQ(twin.out, row.out) << "the twin does not do what the row says";
    EXPECT_EQ(twin.reason, row.reason) << "the twin does not do what the row says";
    EXPECT_EQ(zelvar.out, twin.out);
    EXPECT_EQ(zelvar.reason, twin.reason);
  }
}

const std::string kSixteen = "printf 0123456789ABCDEF > F";

// A plain name is opened as ">" opens it, even when a descriptor the run inherited is open on the
// same file; only a name that goes through a descriptor link is written through the descriptor.
TEST(DescriptorAgreement, PlainNamesAndDescriptorLinks) {
  PlayTable({
      {"a plain name, the file open read-write on 9", kSixteen,
       "(exec 9<>F; \"$Z\" -e -i abc -o -f F); cat F", "(exec 9<>F; cat R > F); cat F", "YWJj", ""},
      {"a plain name, the file open to append on 9", kSixteen,
       "(exec 9>>F; \"$Z\" -e -i abc -o -f F); cat F", "(exec 9>>F; cat R > F); cat F", "YWJj", ""},
      {"a plain name, the file standard error", kSixteen, "(\"$Z\" -e -i abc -o -f F) 2>>F; cat F",
       "(cat R > F) 2>>F; cat F", "YWJj", ""},
      {"a plain name beside a link to the file", kSixteen + "; ln -s F L",
       "(exec 9<>L; \"$Z\" -e -i abc -o -f F); cat F", "(exec 9<>L; cat R > F); cat F", "YWJj", ""},
      // Through the descriptor, at its offset, as the shell's >&9 writes.
      {"/dev/fd/9, open read-write", kSixteen,
       "(exec 9<>F; \"$Z\" -e -i abc -o -f /dev/fd/9); cat F", "(exec 9<>F; cat R >&9); cat F",
       "YWJj456789ABCDEF", ""},
      {"/proc/self/fd/9, open to append", kSixteen,
       "(exec 9>>F; \"$Z\" -e -i abc -o -f /proc/self/fd/9); cat F",
       "(exec 9>>F; cat R >&9); cat F", "0123456789ABCDEFYWJj", ""},
      {"a link to /dev/fd/9", kSixteen + "; ln -s /dev/fd/9 L",
       "(exec 9<>F; \"$Z\" -e -i abc -o -f L); cat F", "(exec 9<>F; cat R >&9); cat F",
       "YWJj456789ABCDEF", ""},
      {"//dev/stderr, appending to the file", kSixteen,
       "(\"$Z\" -e -i abc -o -f //dev/stderr) 2>>F; cat F", "(cat R >&2) 2>>F; cat F",
       "0123456789ABCDEFYWJj", ""},
      // What the kernel does not lead to an open descriptor, the shell reopens or refuses.
      {"/dev/fd/10, open read-only", kSixteen,
       "(exec 10<F; \"$Z\" -e -i abc -o -f /dev/fd/10); cat F",
       "(exec 10<F; cat R > /dev/fd/10); cat F", "YWJj", ""},
      {"/dev/fd/3, not open", "", "\"$Z\" -e -i abc -o -f /dev/fd/3; ls", "cat R > /dev/fd/3; ls",
       "R\n", "No such file or directory"},
      {"/proc/self/fd/3, not open", "", "\"$Z\" -e -i abc -o -f /proc/self/fd/3; ls",
       "cat R > /proc/self/fd/3; ls", "R\n", "No such file or directory"},
      {"/dev/fd/01", "", "\"$Z\" -e -i abc -o -f /dev/fd/01; ls", "cat R > /dev/fd/01; ls", "R\n",
       "No such file or directory"},
      // The input is open on 3 in zelvar alone: its name is no way to it.
      {"/dev/fd/3 while zelvar reads its input there", kSixteen,
       "\"$Z\" -e -i -f F -o -f /dev/fd/3; cat F", "cat R > /dev/fd/3; cat F", "0123456789ABCDEF",
       "No such file or directory"},
      {"a name of 4294 characters",
       "d=$(printf 'd%.0s' {1..199}); (for i in {1..21}; do mkdir $d; cd $d; done); "
       "N=.$(printf \"/$d%.0s\" {1..21})/out",
       "\"$Z\" -e -i abc -o -f $N; find . -name out | wc -l",
       "cat R > $N; find . -name out | wc -l", "0\n", "File name too long"},
      {"a name of 4095 characters",
       "d=$(printf 'd%.0s' {1..199}); (for i in {1..20}; do mkdir $d; cd $d; done); "
       "N=.$(printf \"/$d%.0s\" {1..20})/$(printf 'o%.0s' {1..93}); echo ${#N} > n",
       "\"$Z\" -e -i abc -o -f $N; cat n $N", "cat R > $N; cat n $N", "4095\nYWJj", ""},
      // Standard output and standard error the same file: the help asked first comes first.
      {"help, then the result through standard error", "",
       "\"$Z\" -h -e -i abc -o -f /dev/stderr > log 2>&1; head -c 19 log; tail -c 4 log",
       "{ echo commandline options; cat R >&2; } > log 2>&1; head -c 19 log; tail -c 4 log",
       "commandline optionsYWJj", ""},
  });
}

// A decode whose input is a regular file is checked whole before its first byte, so it needs
// no holding back and works under a file-size limit as "base64 -d" does; a held-back decode (a
// pipe as input) moves from a file that meets the limit to memory.
TEST(DescriptorAgreement, DecodeUnderAFileSizeLimit) {
  // 7999998 bytes "ABCABC...", as 2666666 lines "QUJD".
  const std::string big = "yes QUJD | head -n 2666666 > big.b64";
  PlayTable({
      {"to standard output", big, "(ulimit -f 1024; \"$Z\" -d -i -f big.b64 | wc -c)",
       "(ulimit -f 1024; { base64 -d big.b64; echo; } | wc -c)", "7999999\n", ""},
      {"to /dev/stdout", big, "(ulimit -f 1024; \"$Z\" -d -i -f big.b64 -o -f /dev/stdout | wc -c)",
       "(ulimit -f 1024; base64 -d big.b64 | wc -c)", "7999998\n", ""},
      {"to a FIFO", big + "; mkfifo f",
       "wc -c < f > n & (ulimit -f 1024; \"$Z\" -d -i -f big.b64 -o -f f); wait; cat n",
       "wc -c < f > n & (ulimit -f 1024; base64 -d big.b64 > f); wait; cat n", "7999998\n", ""},
      {"from a pipe, held back", big,
       "cat big.b64 | (ulimit -f 1024; \"$Z\" -d -i -f /dev/stdin -o -f /dev/stdout | wc -c)",
       "cat big.b64 | (ulimit -f 1024; base64 -d | wc -c)", "7999998\n", ""},
  });
}

// Under small address-space limits the work goes on as the standard tools' does: one lane where
// a second thread or its buffers cannot be had.
TEST(DescriptorAgreement, SmallAddressSpace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit here";
#endif
  const std::string big = "yes QUJD | head -n 2666666 > big.b64";
  const std::string zeros = "head -c 3000000 /dev/zero > in";
  PlayTable({
      {"decode 8 MB to a pipe in 20000 KiB", big,
       "(ulimit -v 20000; \"$Z\" -d -i -f big.b64 -o -f /dev/stdout | wc -c)",
       "(ulimit -v 20000; base64 -d big.b64 | wc -c)", "7999998\n", ""},
      {"decode 8 MB to standard output in 20000 KiB", big,
       "(ulimit -v 20000; \"$Z\" -d -i -f big.b64 | wc -c)",
       "(ulimit -v 20000; { base64 -d big.b64; echo; } | wc -c)", "7999999\n", ""},
      {"encode 3 MB to a file in 12000 KiB", zeros,
       "(ulimit -v 12000; \"$Z\" -e -i -f in -o -f v.b64); md5sum < v.b64",
       "(ulimit -v 12000; base64 -w 76 in | sed 's/$/\\r/' | head -c -2 > v.b64); md5sum < v.b64",
       "4372410705a8de8879a0920c55eeb4cb  -\n", ""},
      {"digest 3 MB in 12000 KiB", zeros, "(ulimit -v 12000; \"$Z\" -m -i -f in)",
       "(ulimit -v 12000; md5sum < in | cut -c 1-32)", "c9fc2d3dd83ab67a129ac10b09c9ebbb\n", ""},
  });
}

// Where the kernel cannot tell a descriptor link (before Linux 5.6), the spelling of the name
// does: these are the names that are written through a descriptor there.
TEST(DescriptorAgreement, SpellingsThatTellADescriptorWithoutTheKernel) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/4";
  const std::pair<std::string, bool> cases[] = {
      {"/dev/stdout", true},
      {"//dev//stderr", true},
      {"/dev/stdin", true},
      {"/dev/fd/3", true},
      {"/proc/self/fd/12", true},
      {"/proc/thread-self/fd/1", true},
      {own, true},
      {"/proc/1/fd/1", ::getpid() == 1},
      {"/dev/fd/01", false},
      {"/dev/fd/", false},
      {"/dev/fd/1x", false},
      {"dev/stdout", false},
      {"/dev/stdout/", false},
      {"/dev/./stdout", false},
      {"/dev/stdoutx", false},
      {"/proc/self/fd/-1", false},
  };
  for (const auto& [name, spells] : cases) {
    EXPECT_EQ(zelvar::io::SpellsDescriptor(name), spells) << name;
  }
}

// StartWithSocket runs bash on command with standard output one end of a socket pair, and gives
// what came through the other end.
RunResult StartWithSocket(const std::string& command) {
  TempDir dir;
  int ends[2], err[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no socket pair";
    return {};
  }
  const std::string script = "printf YWJj > R; " + command;
  const std::string z = "Z=" + kExe;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(ends[1], 1);
    ::dup2(err[1], 2);
    ::execl("/usr/bin/env", "env", z.c_str(), "bash", "-c", script.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  ::close(err[1]);
  RunResult result;
  char piece[4096];
  for (ssize_t n; (n = ::read(ends[0], piece, sizeof piece)) > 0;) result.out.append(piece, n);
  for (ssize_t n; (n = ::read(err[0], piece, sizeof piece)) > 0;) result.err.append(piece, n);
  ::close(ends[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Standard output a socket (as a service's log is): every name of it is written through
// descriptor 1, as the shell's >&1 writes; the kernel opens no socket by name.
TEST(DescriptorAgreement, StandardOutputASocket) {
  const RunResult twin = StartWithSocket("cat R >&1");
  ASSERT_EQ(twin.out, "YWJj");
  const RunResult opened = StartWithSocket("cat R > //dev/stdout");
  EXPECT_EQ(ReasonOf(opened.err), "No such device or address") << "the kernel opens sockets now";
  for (const char* name : {"/dev/stdout", "//dev/stdout", "/proc/self/fd/1", "/dev/fd/1", "L"}) {
    SCOPED_TRACE(name);
    const RunResult run = StartWithSocket(std::string("ln -s /proc/self/fd/1 L; \"$Z\" -h -e -i "
                                                      "abc -o -f ") +
                                          name);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    ASSERT_GE(run.out.size(), 4u);
    EXPECT_EQ(run.out.substr(run.out.size() - 4), twin.out);
    EXPECT_EQ(run.out.rfind("commandline options", 0), 0u) << "the help first";
  }
}

// Names in messages are quoted as coreutils quotes them (cat, md5sum): bare where nothing needs
// quoting, else between single quotes, what is not printable as $'\n' or $'\ooo'.
TEST(DescriptorAgreement, NamesAreQuotedAsCoreutilsQuotesThem) {
  std::vector<std::string> names = {"a\nb",      "a b",
                                    "it's",      "it's a",
                                    "it's$x",    "it's\n",
                                    "\nit's\n",  "'\n",
                                    "\n'",       "a\n'b\n",
                                    "tab\tx",    "\x7f",
                                    "a:b",       "x~",
                                    "~x",        "#x",
                                    "x#",        "{",
                                    "a{b}",      "it's #",
                                    "\xc3\xa9",  "\xe9t\xc3\xa9",
                                    "-x",        "a\\b",
                                    "\x01\x02z", "\x1b[31mred"};
  // Every printable ASCII character, first and within a name, told as an input's name.
  const std::size_t named = names.size();
  for (char c = 0x21; c < 0x7f; ++c) {
    if (c == '/') continue;
    names.push_back(std::string(1, c) + "x");
    names.push_back(std::string("x") + c + "x");
  }
  const std::vector<std::pair<std::string, std::string>> literal = {
      {"a\nb", "'a'$'\\n''b'"},
      {"a b", "'a b'"},
      {"it's", "\"it's\""},
      {"plain", "plain"},
      {"\x7f", "''$'\\177'"},
      {"\n'", "''$'\\n'\\'''"},
      // coreutils' own turn: a name with a single quote that ends escaped.
      {"it's\n", "'''it'\\''s'$'\\n'"}};
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
    SCOPED_TRACE(locale);
    TempDir dir;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      SCOPED_TRACE(name);
      RunOptions options{.cwd = dir.path()};
      const RunResult cat = RunProgram("/usr/bin/env", {locale, "cat", "--", name}, options);
      ASSERT_EQ(cat.err.rfind("cat: ", 0), 0u) << cat.err;
      const std::string quoted = cat.err.substr(5, cat.err.rfind(": ") - 5);
      const RunResult input =
          RunProgram("/usr/bin/env", {locale, kExe, "-m", "-i", "-f", name}, options);
      EXPECT_EQ(input.err, "zelvar: " + quoted + ": No such file or directory\n");
      if (i >= named) continue;
      // The output's name, in a folder that is not there.
      const RunResult output = RunProgram(
          "/usr/bin/env", {locale, kExe, "-e", "-i", "abc", "-o", "-f", name + "/x"}, options);
      const RunResult catOutput =
          RunProgram("/usr/bin/env", {locale, "cat", "--", name + "/x"}, options);
      EXPECT_EQ(output.err, "zelvar: " + catOutput.err.substr(5));
    }
    for (const auto& [name, quoted] : literal) {
      const RunResult input =
          RunProgram("/usr/bin/env", {locale, kExe, "-m", "-i", "-f", name}, {dir.path()});
      EXPECT_EQ(input.err, "zelvar: " + quoted + ": No such file or directory\n");
    }
  }
}

// The window's boxes word a failure as the batch mode does (io::FailureText), quoting the name
// alike.
TEST(DescriptorAgreement, OutcomeMessagesQuoteNames) {
  TempDir dir;
  const std::string name = dir.Path("no\ndir/x");
  const zelvar::ops::Outcome saved = zelvar::ops::Save("abc", name);
  const RunResult cat = RunProgram("/usr/bin/env", {"LC_ALL=C", "cat", "--", name});
  ASSERT_EQ(cat.err.rfind("cat: ", 0), 0u);
  EXPECT_EQ(zelvar::io::FailureText(saved.failure) + "\n", cat.err.substr(5));
  const zelvar::ops::Outcome read = zelvar::ops::RunToFile(
      zelvar::ops::Operation::Encode, zelvar::ops::Source::File(name), dir.Path("out"));
  EXPECT_EQ(zelvar::io::FailureText(read.failure) + "\n", cat.err.substr(5));
  EXPECT_EQ(zelvar::io::QuotedName("a\tb"), "'a'$'\\t''b'");
}

}  // namespace
