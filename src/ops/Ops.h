#pragma once

// The operations both front ends share: encode, decode or digest a source (a text or a file)
// into a sink, streaming in one pass, with progress and cancel; and save a result to a file.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelvar::ops {

enum class Operation { Encode, Decode, Digest };

// Source is what an operation works on: the bytes of a text, or the file of a name.
struct Source {
  enum class Kind { Text, File };
  Kind kind = Kind::Text;
  std::string value;  // the text's bytes, or the file's name

  static Source Text(std::string bytes) { return {Kind::Text, std::move(bytes)}; }
  static Source File(std::string name) { return {Kind::File, std::move(name)}; }
};

// Sink takes a result's bytes in order. Its calls come one at a time, each ordered after the one
// before, but not all from the thread that runs the operation: a large file's pieces are written
// by whichever of two threads prepared them.
class Sink {
 public:
  virtual ~Sink() = default;
  // Write takes n more bytes; an error stops the operation.
  virtual std::error_code Write(const char* data, std::size_t n) = 0;
};

// StringSink keeps the bytes in a string.
class StringSink : public Sink {
 public:
  std::error_code Write(const char* data, std::size_t n) override {
    bytes.append(data, n);
    return {};
  }
  std::string bytes;
};

// Progress is how an operation reports how far it is and learns that it should stop. report,
// when set, is called now and then with the source bytes done and their total (0 when unknown,
// as for a pipe), only ever from the thread that called Run or Save, whatever threads the
// operation starts. cancel, when set, is polled between pieces, from any of them.
struct Progress {
  std::function<void(std::uint64_t done, std::uint64_t total)> report;
  const std::atomic<bool>* cancel = nullptr;

  // Cancelled tells whether the operation has been asked to stop.
  bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
};

// Outcome tells how an operation ended. A failure names what failed and why: the source file,
// the source text (name empty), or the sink; the bytes a failed or cancelled operation wrote are
// not a result, and the caller discards them.
struct Outcome {
  enum class Status { Done, Failed, Cancelled };
  enum class Where { Source, Sink };
  Status status = Status::Done;
  Where where = Where::Source;
  std::string reason;  // the error's text, or base64::kRefusal

  bool ok() const { return status == Status::Done; }
  static Outcome Failed(Where where, std::string reason) {
    return {Status::Failed, where, std::move(reason)};
  }
  static Outcome Failed(Where where, const std::error_code& error) {
    return Failed(where, error.message());
  }
  static Outcome Cancelled() { return {Status::Cancelled, Where::Source, {}}; }
};

// Run carries out operation on source into sink. A file is read in large blocks in one pass and
// may be a regular file, a pipe or a device. Encode writes the Base64 text, Digest the 32-digit
// digest text, Decode the decoded bytes (a file's white space dropped, a text's CR and LF).
Outcome Run(Operation operation, const Source& source, Sink& sink, const Progress& progress = {});

// Save writes bytes to the file name as the batch mode writes its output file: the file takes
// its new content whole or keeps its old one. A failure's Where is Sink.
Outcome Save(std::string_view bytes, const std::string& name, const Progress& progress = {});

}  // namespace zelvar::ops
