// The shared operations, headless: text and file sources agree, files stream through many
// pieces, failures say where they happened, progress and cancel work, pipes are read once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base64/Base64.h"
#include "io/Error.h"
#include "ops/Ops.h"
#include "support/StringSink.h"
#include "support/Support.h"

namespace {

using testing_support::StringSink;
using zelvar::io::FailureText;
using zelvar::ops::Operation;
using zelvar::ops::Outcome;
using zelvar::ops::Source;

struct Result {
  Outcome outcome;
  std::string bytes;
};

Result RunOn(Operation operation, const Source& source,
             const zelvar::ops::Progress& progress = {}) {
  StringSink sink;
  Outcome outcome = zelvar::ops::Run(operation, source, sink, progress);
  return {outcome, sink.bytes};
}

TEST(Ops, SmallCases) {
  TempDir dir;
  struct Case {
    const char* what;
    Operation operation;
    Source source;
    std::string bytes;   // the result when it succeeds
    std::string reason;  // the failure's reason, when it fails
  };
  dir.Write("abc", "abc");
  dir.Write("spaced.b64", " YW\tJj\r\n\v\f ZA==\n");
  dir.Write("empty", "");
  dir.Write("refused.b64", "YWJj Z\r\n");
  dir.Write("zero.b64", "YQBi");
  const Case cases[] = {
      {.what = "encode a text",
       .operation = Operation::Encode,
       .source = Source::Text("abc"),
       .bytes = "YWJj",
       .reason = ""},
      {.what = "encode a file",
       .operation = Operation::Encode,
       .source = Source::File(dir.Path("abc")),
       .bytes = "YWJj",
       .reason = ""},
      {.what = "encode nothing",
       .operation = Operation::Encode,
       .source = Source::Text(""),
       .bytes = "",
       .reason = ""},
      {.what = "digest a text",
       .operation = Operation::Digest,
       .source = Source::Text("abc"),
       .bytes = kMd5OfAbc,
       .reason = ""},
      {.what = "digest an empty file",
       .operation = Operation::Digest,
       .source = Source::File(dir.Path("empty")),
       .bytes = kMd5OfEmpty,
       .reason = ""},
      {.what = "decode a text drops CR and LF only",
       .operation = Operation::Decode,
       .source = Source::Text("YWJj\r\nZA=="),
       .bytes = "abcd",
       .reason = ""},
      {.what = "a text's space is a character",
       .operation = Operation::Decode,
       .source = Source::Text("YWJj ZA=="),
       .bytes = "",
       .reason = kDecodeRefusal},
      {.what = "decode a file drops all white space",
       .operation = Operation::Decode,
       .source = Source::File(dir.Path("spaced.b64")),
       .bytes = "abcd",
       .reason = ""},
      {.what = "decode keeps zero bytes",
       .operation = Operation::Decode,
       .source = Source::File(dir.Path("zero.b64")),
       .bytes = std::string("a\0b", 3),
       .reason = ""},
      {.what = "decode an empty file",
       .operation = Operation::Decode,
       .source = Source::File(dir.Path("empty")),
       .bytes = "",
       .reason = ""},
      {.what = "a refused file",
       .operation = Operation::Decode,
       .source = Source::File(dir.Path("refused.b64")),
       .bytes = "",
       .reason = kFileDecodeRefusal},
      {.what = "a missing file",
       .operation = Operation::Digest,
       .source = Source::File(dir.Path("missing")),
       .bytes = "",
       .reason = "No such file or directory"},
      {.what = "a folder",
       .operation = Operation::Encode,
       .source = Source::File(dir.path()),
       .bytes = "",
       .reason = "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result result = RunOn(c.operation, c.source);
    if (c.reason.empty()) {
      EXPECT_TRUE(result.outcome.ok()) << FailureText(result.outcome.failure);
      EXPECT_EQ(result.bytes, c.bytes);
    } else {
      // A failure of the source is told of the file's name or the text's label.
      const std::string subject = c.source.kind == Source::Kind::File ? c.source.value : "input";
      EXPECT_EQ(result.outcome.status, Outcome::Status::Failed);
      EXPECT_EQ(FailureText(result.outcome.failure), subject + ": " + c.reason);
    }
  }
}

// Sizes around the pieces files stream in, so that groups, lines and white space fall across
// piece boundaries, and a file that ends exactly at a piece's end. Where there are two cores, a
// file of more than two pieces is encoded and decoded on two threads, and its digest read ahead
// on a second; the largest asks for the kernels to be raced in the middle of its run.
TEST(Ops, LargeFilesAgreeWithOpenSsl) {
  TempDir dir;
  for (std::size_t n :
       {std::size_t{57} * 4096, std::size_t{57} * 4096 + 1, std::size_t{57} * 4096 * 3,
        std::size_t{262144} * 3 + 2, std::size_t{3} << 20, (std::size_t{5} << 20) + 1}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::string encoded = OpenSslMime(bytes);
    dir.Write("in", bytes);
    dir.Write("in.b64", encoded);
    EXPECT_TRUE(RunOn(Operation::Encode, Source::File(dir.Path("in"))).bytes == encoded);
    EXPECT_TRUE(RunOn(Operation::Encode, Source::Text(bytes)).bytes == encoded);
    EXPECT_EQ(RunOn(Operation::Digest, Source::File(dir.Path("in"))).bytes, OpenSslMd5Hex(bytes));
    EXPECT_TRUE(RunOn(Operation::Decode, Source::File(dir.Path("in.b64"))).bytes == bytes);
    EXPECT_TRUE(RunOn(Operation::Decode, Source::Text(encoded)).bytes == bytes);
  }
}

// Texts of more than two pieces in every shape a file's text may take, so that where pieces are
// decoded on two threads, groups, pads, white space and the text's end fall across the pieces'
// boundaries (262144 bytes). A file decodes as its text with all white space taken out.
TEST(Ops, LargeTextsOfEveryShapeDecodeAsTheirWordsJoined) {
  constexpr std::size_t kPiece = 262144;
  const std::string crlf = OpenSslMime(RandomBytes(800000, 21));
  // Many pieces, so that the two lanes pass each other often.
  const std::string many = OpenSslMime(RandomBytes(10 << 20, 22));
  std::string flat = crlf;
  std::erase_if(flat, [](char c) { return c == '\r' || c == '\n'; });
  std::string lf64;
  for (std::size_t at = 0; at < flat.size(); at += 64) lf64 += flat.substr(at, 64) + "\n";
  // Spaces and tabs in the second piece only, the other pieces holding line breaks alone.
  std::string spaced = crlf;
  for (std::size_t at = kPiece; at < 2 * kPiece; ++at) {
    if (spaced[at] == '\r') spaced[at] = at % 2 ? ' ' : '\t';
  }
  // Ends whose last group is cut by a piece's end, with pads or with "=" third only, which keeps
  // the third byte: head ends two bytes before the third piece's end, on a group's end.
  const std::string head = "\n\n" + flat.substr(0, 3 * kPiece - 4);
  const struct {
    const char* what;
    std::string text;
    bool refused = false;
  } cases[] = {
      {"CR LF lines", crlf},
      {"many pieces", many},
      {"LF lines of 64", lf64},
      {"no breaks", flat},
      {"spaces in one piece", spaced},
      {"a piece of white space alone", flat.substr(0, 2 * kPiece + 8) + std::string(kPiece, ' ') +
                                           "\r\n" + flat.substr(2 * kPiece + 8, 40000)},
      {"a last piece of breaks alone",
       flat.substr(0, 3 * kPiece - 4) + std::string(kPiece + 4, '\n')},
      {"ends at a piece's end", flat.substr(0, 3 * kPiece)},
      {"pads after a piece's end", head + "QQ==" + "\r\n"},
      {"a pad cut from its group", head + "QQ=" + std::string(kPiece, '\n') + "=" + "\r\n"},
      {"'=' third only", head + "QQ=Q\r\n"},
      {"one character too many", flat.substr(0, 3 * kPiece + 4) + "\r\nQ", true},
      {"one character after a piece of breaks",
       flat.substr(0, 3 * kPiece) + std::string(kPiece, '\n') + "Q", true},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.text.size(), 3 * kPiece);
    std::string words = c.text;
    std::erase_if(words, [](char ch) { return ch == ' ' || (ch >= 9 && ch <= 13); });
    const zelvar::base64::Decoded whole = zelvar::base64::Decode(words);
    ASSERT_EQ(whole.ok(), !c.refused);
    dir.Write("in.b64", c.text);
    const Result result = RunOn(Operation::Decode, Source::File(dir.Path("in.b64")));
    if (c.refused) {
      EXPECT_EQ(FailureText(result.outcome.failure),
                dir.Path("in.b64") + ": " + kFileDecodeRefusal);
    } else {
      EXPECT_TRUE(result.outcome.ok()) << FailureText(result.outcome.failure);
      EXPECT_TRUE(result.bytes == whole.bytes());
    }
  }
}

// A pipe, of no known size, in small writes: read once to its end, by the encoder between its
// pieces and ahead of the digest on a second thread. Its text decodes in one lane as a file's
// does, as its words joined: spaces and tabs in one piece only.
TEST(Ops, AFifoIsReadOnce) {
  const std::string bytes = RandomBytes(1 << 20, 9);
  const std::string text = OpenSslMime(bytes);
  std::string spaced = text;
  for (std::size_t at = 262144; at < 2 * 262144; ++at) {
    if (spaced[at] == '\r') spaced[at] = at % 2 ? ' ' : '\t';
  }
  const struct {
    Operation operation;
    const std::string& input;
    std::string expected;
  } cases[] = {
      {.operation = Operation::Encode, .input = bytes, .expected = text},
      {.operation = Operation::Digest, .input = bytes, .expected = OpenSslMd5Hex(bytes)},
      {.operation = Operation::Decode, .input = spaced, .expected = bytes},
  };
  for (const auto& row : cases) {
    TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string& input = row.input;
    std::thread writer([&] {
      int fd = ::open(fifo.c_str(), O_WRONLY);
      for (std::size_t at = 0; at < input.size();) {
        ssize_t put =
            ::write(fd, input.data() + at, std::min<std::size_t>(4093, input.size() - at));
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
      }
      ::close(fd);
    });
    Result result = RunOn(row.operation, Source::File(fifo));
    writer.join();
    EXPECT_TRUE(result.outcome.ok());
    EXPECT_TRUE(result.bytes == row.expected);
  }
}

// Progress rises to the source's size, reported from the thread that runs the operation alone,
// even where a second thread reads ahead or works on every other piece.
TEST(Ops, ProgressCountsTheSourceAndCancelStops) {
  TempDir dir;
  const std::string bytes = RandomBytes(3 << 20, 4);
  dir.Write("in", bytes);
  dir.Write("in.b64", OpenSslMime(bytes));
  for (auto [operation, name] : {std::pair{Operation::Encode, "in"},
                                 {Operation::Decode, "in.b64"},
                                 {Operation::Digest, "in"}}) {
    SCOPED_TRACE(name);
    const std::uint64_t size = ReadFile(dir.Path(name)).size();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    bool elsewhere = false;
    zelvar::ops::Progress progress;
    progress.report = [&, caller = std::this_thread::get_id()](std::uint64_t done,
                                                               std::uint64_t total) {
      elsewhere |= std::this_thread::get_id() != caller;
      reports.emplace_back(done, total);
    };
    ASSERT_TRUE(RunOn(operation, Source::File(dir.Path(name)), progress).outcome.ok());
    EXPECT_FALSE(elsewhere);
    ASSERT_GT(reports.size(), 2u);
    for (std::size_t i = 1; i < reports.size(); ++i)
      EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_EQ(reports.back(), std::make_pair(size, size));
  }

  // Cancelled after the first piece: the operation stops there.
  std::atomic<bool> cancel{false};
  zelvar::ops::Progress stopping;
  stopping.cancel = &cancel;
  int pieces = 0;
  stopping.report = [&](std::uint64_t, std::uint64_t) {
    ++pieces;
    cancel = true;
  };
  // A file's reader may be pieces ahead, or waiting for a free buffer, when the work stops.
  for (const Source& source : {Source::Text(bytes), Source::File(dir.Path("in"))}) {
    for (Operation operation : {Operation::Encode, Operation::Decode, Operation::Digest}) {
      pieces = 0;
      cancel = false;
      Result result = RunOn(operation, source, stopping);
      EXPECT_EQ(result.outcome.status, Outcome::Status::Cancelled);
      EXPECT_EQ(pieces, 1);
    }
  }
}

// BrokenSink takes writes until its nth, which fails, told of "the broken sink", or throws, and
// counts the writes it sees.
class BrokenSink : public zelvar::ops::Sink {
 public:
  BrokenSink(int nth, bool throws) : nth_(nth), throws_(throws) {}
  zelvar::io::Failure Write(const char*, std::size_t) override {
    if (++writes != nth_) return {};
    if (throws_) throw std::runtime_error("sink broke");
    return {zelvar::io::Subject::Label("the broken sink"),
            std::make_error_code(std::errc::no_space_on_device)};
  }
  int writes = 0;

 private:
  int nth_;
  bool throws_;
};

// A file of many pieces, failing at its first, second or a later write, whichever thread makes
// it: the run stops there, nothing is written after, and a throw reaches the caller.
TEST(Ops, ASinkFailingMidFileStopsTheRun) {
  TempDir dir;
  const std::string bytes = RandomBytes(3 << 20, 6);
  dir.Write("in", bytes);
  dir.Write("in.b64", OpenSslMime(bytes));
  for (Operation operation : {Operation::Encode, Operation::Decode}) {
    const Source source = Source::File(dir.Path(operation == Operation::Encode ? "in" : "in.b64"));
    for (int nth : {1, 2, 5}) {
      for (bool throws : {false, true}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(operation) << ", write " << nth
                                        << (throws ? " throws" : " fails"));
        BrokenSink sink(nth, throws);
        if (throws) {
          EXPECT_THROW(zelvar::ops::Run(operation, source, sink), std::runtime_error);
        } else {
          Outcome outcome = zelvar::ops::Run(operation, source, sink);
          EXPECT_EQ(FailureText(outcome.failure), "the broken sink: No space left on device");
        }
        EXPECT_EQ(sink.writes, nth);
      }
    }
  }
}

TEST(Ops, SinkAndSaveFailuresSayWhere) {
  BrokenSink sink(1, false);
  Outcome outcome = zelvar::ops::Run(Operation::Encode, Source::Text("abc"), sink);
  EXPECT_EQ(outcome.status, Outcome::Status::Failed);
  EXPECT_EQ(FailureText(outcome.failure), "the broken sink: No space left on device");

  TempDir dir;
  const std::string bytes("a\0b\r\n", 5);
  EXPECT_TRUE(zelvar::ops::Save(bytes, dir.Path("saved")).ok());
  EXPECT_EQ(ReadFile(dir.Path("saved")), bytes);
  EXPECT_EQ(FailureText(zelvar::ops::Save(bytes, "/dev/full").failure),
            "/dev/full: No space left on device");
  EXPECT_EQ(FailureText(zelvar::ops::Save(bytes, dir.Path("missing/saved")).failure),
            dir.Path("missing/saved") + ": No such file or directory");
}

}  // namespace

namespace {

// A digest hands every byte it reads to the progress's tap, once and in order, whichever way the
// source is read: a text, a small file, a large one read ahead on a second thread; and a file in
// a state other than the one asked for is refused unread.
TEST(Ops, ADigestsTapSeesEveryByteOnceInOrder) {
  TempDir dir;
  const std::string large = RandomBytes((std::size_t{5} << 20) + 7, 21);
  const std::string small = "a small file";
  dir.Write("large", large);
  dir.Write("small", small);
  struct Case {
    const char* what;
    Source source;
    const std::string& bytes;
  };
  const std::string text = "a text";
  for (const Case& c :
       {Case{.what = "a text", .source = Source::Text(text), .bytes = text},
        Case{.what = "a small file", .source = Source::File(dir.Path("small")), .bytes = small},
        Case{.what = "a large file", .source = Source::File(dir.Path("large")), .bytes = large}}) {
    SCOPED_TRACE(c.what);
    std::string seen;
    zelvar::ops::Progress progress;
    progress.tap = [&](const char* data, std::size_t n) { seen.append(data, n); };
    StringSink sink;
    const Outcome outcome = zelvar::ops::Run(Operation::Digest, c.source, sink, progress);
    ASSERT_TRUE(outcome.ok()) << FailureText(outcome.failure);
    EXPECT_TRUE(seen == c.bytes);
    EXPECT_EQ(sink.bytes, OpenSslMd5Hex(c.bytes));
  }
  // The state a file was read in, and a refusal once it has changed.
  StringSink first;
  const Outcome read = zelvar::ops::Run(Operation::Digest, Source::File(dir.Path("small")), first);
  ASSERT_TRUE(read.identity.has_value());
  dir.Write("small", "another text");
  StringSink second;
  const Outcome refused =
      zelvar::ops::Run(Operation::Digest, Source::File(dir.Path("small"), read.identity), second);
  EXPECT_EQ(FailureText(refused.failure),
            dir.Path("small") + ": has changed since the result was made");
  EXPECT_EQ(second.bytes, "");
}

// What a digest's reader hands to progress.read may throw, on whichever thread reads: the throw
// reaches the caller, and a want of memory is a failure of the source, as any other.
TEST(Ops, AReadTapThatThrowsReachesTheCaller) {
  TempDir dir;
  dir.Write("in", RandomBytes(std::size_t{3} << 20, 8));
  const Source source = Source::File(dir.Path("in"));
  for (int nth : {1, 6}) {
    SCOPED_TRACE(nth);
    zelvar::ops::Progress progress;
    int reads = 0;
    progress.tap = [&](const char*, std::size_t) {
      if (++reads == nth) throw std::runtime_error("tap broke");
    };
    StringSink sink;
    EXPECT_THROW(zelvar::ops::Run(Operation::Digest, source, sink, progress), std::runtime_error);
    reads = 0;
    progress.tap = [&](const char*, std::size_t) {
      if (++reads == nth) throw std::bad_alloc();
    };
    const Outcome outcome = zelvar::ops::Run(Operation::Digest, source, sink, progress);
    EXPECT_EQ(FailureText(outcome.failure), dir.Path("in") + ": Cannot allocate memory");
    EXPECT_EQ(sink.bytes, "");
  }
}

// A result's text: a decode's bytes up to the first zero byte, over however many writes, every
// byte of the others; passed on to a sink, or only counted.
TEST(ResultText, EndsADecodesTextAtItsFirstZeroByte) {
  const struct {
    Operation operation;
    std::vector<std::string> writes;
    std::string text;
  } cases[] = {
      {Operation::Decode, {"abc"}, "abc"},
      {Operation::Decode, {std::string("ab\0c", 4)}, "ab"},
      {Operation::Decode, {"ab", std::string("\0", 1), "cd"}, "ab"},
      {Operation::Decode, {std::string("\0ab", 3), "cd"}, ""},
      {Operation::Decode, {"ab", "", std::string("c\0", 2), "d"}, "abc"},
      {Operation::Encode, {"YW", "Jj"}, "YWJj"},
      {Operation::Digest, {std::string("a\0b", 3)}, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.operation) << ", " << c.text);
    StringSink next;
    zelvar::ops::ResultText passed(c.operation, &next);
    zelvar::ops::ResultText counted(c.operation, nullptr);
    for (const std::string& w : c.writes) {
      EXPECT_FALSE(passed.Write(w.data(), w.size()));
      EXPECT_FALSE(counted.Write(w.data(), w.size()));
    }
    EXPECT_EQ(next.bytes, c.text);
    EXPECT_EQ(passed.Length(), c.text.size());
    EXPECT_EQ(counted.Length(), c.text.size());
  }
}

// Every failure is told as "SUBJECT: reason": a file's name quoted as coreutils quotes it, on one
// line; a label as it is; the reasons no errno value names in their own words, each still
// comparing equal to the errno value it carries; a reason that is a text as it is.
TEST(Failures, AreToldAsSubjectColonReason) {
  using zelvar::io::Subject;
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  const struct {
    Subject subject;
    std::error_code error;
    std::string told;
  } cases[] = {
      {Subject::Name("in.b64"), missing, "in.b64: No such file or directory"},
      {Subject::Name("a b"), missing, "'a b': No such file or directory"},
      {Subject::Name("a\nb"), missing, "'a'$'\\n''b': No such file or directory"},
      {Subject::Name(""), missing, "'': No such file or directory"},
      {Subject::Label("standard output"), full, "standard output: No space left on device"},
      {Subject::Label("input"), zelvar::ops::Refused(false),
       "input: not valid Base64 (its length without line breaks is not a multiple of 4)"},
      {Subject::Name("sp.b64"), zelvar::ops::Refused(true),
       "sp.b64: not valid Base64 (its length without white space is not a multiple of 4)"},
      {Subject::Name("x"), zelvar::ops::Changed(), "x: has changed since the result was made"},
      {Subject::Name("out"), zelvar::io::PartlyWritten(full),
       "out: No space left on device; the file may be partly written"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureText({c.subject, c.error}), c.told);
  }
  EXPECT_EQ(FailureText({Subject::Name("a b"), std::string("what a library threw")}),
            "'a b': what a library threw");
  EXPECT_EQ(zelvar::io::PartlyWritten(full), std::errc::no_space_on_device);
  EXPECT_NE(zelvar::ops::Refused(false), zelvar::ops::Changed());
}

}  // namespace
