#pragma once

// The operations both front ends share: encode, decode or digest a source (a text or a file)
// into a sink, streaming in one pass, with progress and cancel; and save a result to a file.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "io/Failure.h"
#include "io/InputFile.h"

namespace zelvar::ops {

enum class Operation { Encode, Decode, Digest };

// Refused is the decoder's refusal of a text, told by the rule that was applied: a file's text
// (file true) leaves out all white space, base64::kFileRefusal; any other text leaves out its
// line breaks, base64::kRefusal.
std::error_code Refused(bool file);
// Changed is a file source's refusal when the file is no longer in the state the source asked
// for: "has changed since the result was made".
std::error_code Changed();

// Source is what an operation works on: the bytes of a text, or the file of a name.
struct Source {
  enum class Kind { Text, File };
  Kind kind = Kind::Text;
  std::string value;  // the text's bytes, or the file's name
  // label is what a failure calls a text ("input" in the batch mode); identity, when set, is the
  // state the file must still be in, or the operation fails without reading it.
  std::string label = "input";
  std::optional<io::FileIdentity> identity = std::nullopt;

  static Source Text(std::string bytes, std::string label = "input") {
    return {Kind::Text, std::move(bytes), std::move(label)};
  }
  static Source File(std::string name, std::optional<io::FileIdentity> identity = std::nullopt) {
    return {Kind::File, std::move(name), "input", identity};
  }
  // FailureSubject is what a failure of this source is told of: the file's name or the text's
  // label.
  io::Subject FailureSubject() const {
    return kind == Kind::File ? io::Subject::Name(value) : io::Subject::Label(label);
  }
};

// Sink takes a result's bytes in order. Its calls come one at a time, each ordered after the one
// before, but not all from the thread that runs the operation: a large file's pieces are written
// by whichever of two threads prepared them.
class Sink {
 public:
  virtual ~Sink() = default;
  // Write takes n more bytes; a failure, told of what the sink writes to, stops the operation.
  virtual io::Failure Write(const char* data, std::size_t n) = 0;
  // HoldsUntilAccepted tells whether the sink would keep the bytes of a decode back until the
  // decoder has accepted the whole text; Accepted tells it, before the first byte, that the text
  // is known to be accepted, so that it writes the bytes as they come.
  virtual bool HoldsUntilAccepted() { return false; }
  virtual void Accepted() {}
};

// ResultText passes on to next the text of an operation's result: for an operation whose text
// ends at its first zero byte (a decode's bytes), the bytes before it, the rest dropped; for any
// other, every byte. next may be null, when only the text's length is wanted.
class ResultText : public Sink {
 public:
  ResultText(Operation operation, Sink* next);
  io::Failure Write(const char* data, std::size_t n) override;
  bool HoldsUntilAccepted() override;
  void Accepted() override;
  // Length is the bytes of text passed on so far.
  std::uint64_t Length() const { return length_; }

 private:
  Sink* next_;
  bool endsAtZero_;
  bool ended_ = false;
  std::uint64_t length_ = 0;
};

// Progress is how an operation reports how far it is and learns that it should stop. report,
// when set, is called now and then with the source bytes done and their total (0 when unknown,
// as for a pipe), only ever from the thread that called Run or Save, whatever threads the
// operation starts. cancel, when set, is polled between pieces, from any of them.
struct Progress {
  std::function<void(std::uint64_t done, std::uint64_t total)> report;
  const std::atomic<bool>* cancel = nullptr;
  // tap, when set, is given every byte a digest reads from its source, once, in order and in
  // pieces, as they are read. It is called on the thread that reads ahead, when there is one, so
  // that other digests of the same bytes run on the second core and need no second read.
  std::function<void(const char* data, std::size_t n)> tap;

  // Cancelled tells whether the operation has been asked to stop.
  bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
};

// Outcome tells how an operation ended. A failure is told of what failed: the source file's
// name or the source text's label, or what the sink writes to, filled in where it is known; the
// bytes a failed or cancelled operation wrote are not a result, and the caller discards them. A
// done operation on a file sets identity to the state of the file it read.
struct Outcome {
  enum class Status { Done, Failed, Cancelled };
  Status status = Status::Done;
  io::Failure failure;  // why it failed: an errno value, Refused(file), Changed(), ...
  std::optional<io::FileIdentity> identity = std::nullopt;

  bool ok() const { return status == Status::Done; }
  static Outcome Failed(io::Failure failure) {
    Outcome outcome;
    outcome.status = Status::Failed;
    outcome.failure = std::move(failure);
    return outcome;
  }
  static Outcome Cancelled() {
    Outcome outcome;
    outcome.status = Status::Cancelled;
    return outcome;
  }
};

// OperationTraits is what the program knows of an operation, in one place: what runs it, what
// its result asks of where it goes, and how the batch mode names it.
struct OperationTraits {
  Operation operation;
  // shortWord, longWord: the batch mode's two words that choose it ("-e", "--base64-encode").
  std::string_view shortWord, longWord;
  // help: what the help text says of it under its words, its lines separated by '\n'.
  std::string_view help;
  // heldUntilWhole: the result may yet be refused at its end (a decode), so a place that cannot
  // take bytes back gets it only once it is whole and accepted.
  bool heldUntilWhole;
  // textEndsAtZero: shown as text, the result ends at its first zero byte (decoded bytes).
  bool textEndsAtZero;
  // run carries the operation out, as Run does, but for naming what failed.
  Outcome (*run)(const Source& source, Sink& sink, const Progress& progress);
};

// The run functions of the table's rows; the front ends call Run, which names what failed.
namespace rows {
Outcome Encode(const Source& source, Sink& sink, const Progress& progress);
Outcome Decode(const Source& source, Sink& sink, const Progress& progress);
Outcome Digest(const Source& source, Sink& sink, const Progress& progress);
}  // namespace rows

// kOperations is the table of operations, a row for each value of Operation at the place of its
// value (Ops.cpp checks that when it is built). Both front ends take what they know of an
// operation from here, and the batch mode's option scan and help text, the shell's completion and
// the scan fuzzer's dictionary are made from its words (cli::kOptions). A decode's text may be
// refused at its end, and its bytes are a text only up to their first zero byte; Base64 text and
// digest text hold no zero byte.
inline constexpr OperationTraits kOperations[] = {
    {.operation = Operation::Encode,
     .shortWord = "-e",
     .longWord = "--base64-encode",
     .help = "encode input to output with BASE64",
     .heldUntilWhole = false,
     .textEndsAtZero = false,
     .run = rows::Encode},
    {.operation = Operation::Decode,
     .shortWord = "-d",
     .longWord = "--base64-decode",
     .help = "decode input to output with BASE64",
     .heldUntilWhole = true,
     .textEndsAtZero = true,
     .run = rows::Decode},
    {.operation = Operation::Digest,
     .shortWord = "-m",
     .longWord = "--md5-hash",
     .help = "caliculates MD5.",
     .heldUntilWhole = false,
     .textEndsAtZero = false,
     .run = rows::Digest},
};

// Describe is operation's row in the table of operations.
constexpr const OperationTraits& Describe(Operation operation) {
  return kOperations[static_cast<std::size_t>(operation)];
}

// Run carries out operation on source into sink. A file is read in large blocks in one pass and
// may be a regular file, a pipe or a device. Encode writes the Base64 text, Digest the 32-digit
// digest text, Decode the decoded bytes (a file's white space dropped, a text's CR and LF).
Outcome Run(Operation operation, const Source& source, Sink& sink, const Progress& progress = {});

// RunToFile carries out operation on source into the file name, as the shell's ">" would write
// it (see io::OutputFile): the file is opened once, when the result's first bytes are ready, and
// takes the result whole once it is made; a failure or a cancel leaves it as it was. A decode,
// which may be refused at its end, reaches a pipe or device only once it is accepted: a regular
// file's text is checked whole before the first byte, others are held back. A failure to write
// is told of the file's name.
Outcome RunToFile(Operation operation, const Source& source, const std::string& name,
                  const Progress& progress = {});

// Save writes bytes to the file name as RunToFile writes a result.
Outcome Save(std::string_view bytes, const std::string& name, const Progress& progress = {});

}  // namespace zelvar::ops
