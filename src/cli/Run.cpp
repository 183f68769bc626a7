#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "cli/Cli.h"
#include "io/Descriptors.h"
#include "io/SpillBuffer.h"
#include "io/Writer.h"
#include "ops/Ops.h"

namespace zelvar::cli {

namespace {

// TextOutput writes the result to standard output as text: the bytes up to the first zero
// byte, then a line end. Held, it keeps them back until Commit, so that a decode that is
// refused at its end writes nothing, unless it is told before that the text is accepted.
class TextOutput : public ops::Sink {
 public:
  TextOutput(bool open, bool held) : open_(open), held_(held) {}
  std::string Name() const override { return "standard output"; }
  bool HoldsUntilAccepted() override { return held_ && hold_.Size() == 0; }
  void Accepted() override { held_ = false; }

  std::error_code Write(const char* data, std::size_t n) override {
    if (!open_) return std::make_error_code(std::errc::bad_file_descriptor);
    if (stopped_) return {};
    if (const void* zero = std::memchr(data, 0, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
      stopped_ = true;
    }
    if (!held_) return io::StandardOutput().Write(data, n);
    return hold_.Append(data, n);
  }

  // Commit writes what was held back and the line end.
  std::error_code Commit() {
    if (!open_) return std::make_error_code(std::errc::bad_file_descriptor);
    io::Writer& out = io::StandardOutput();
    std::error_code error =
        hold_.Replay([&](const char* data, std::size_t n) { return out.Write(data, n); });
    if (!error) error = out.Write("\n", 1);
    if (!error) error = out.Flush();
    return error;
  }

 private:
  bool open_, held_, stopped_ = false;
  io::SpillBuffer hold_;
};

// Fail tells of a failure of subject, a file's name already quoted or what the run calls a
// stream or a text, and gives the exit status.
int Fail(const std::string& subject, const std::string& reason) {
  std::fprintf(stderr, "zelvar: %s: %s\n", subject.c_str(), reason.c_str());
  return 1;
}

// SmallThreadStacks makes the threads the run starts take 256 KiB of address space for their
// stacks, not the stack limit's 8 MiB, so that a run under a small address-space limit
// (ulimit -v) still gets its second thread; their work needs a few KiB.
void SmallThreadStacks() {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  if (::pthread_attr_setstacksize(&attributes, std::size_t{256} << 10) == 0)
    ::pthread_setattr_default_np(&attributes);
  ::pthread_attr_destroy(&attributes);
}

// Subject is what a failure of the request's work as a whole is told of: its input.
std::string Subject(const Request& request) {
  return request.inputIsFile ? ops::QuotedName(request.input) : "input";
}

ops::Operation ToOperation(Operation operation) {
  switch (operation) {
    case Operation::Encode:
      return ops::Operation::Encode;
    case Operation::Decode:
      return ops::Operation::Decode;
    default:
      return ops::Operation::Digest;
  }
}

// RunRequest carries out a scanned request and returns the exit status.
int RunRequest(const Request& request, bool stdoutOpen) {
  ops::Outcome outcome;
  const ops::Source source =
      request.inputIsFile ? ops::Source::File(request.input) : ops::Source::Text(request.input);
  const ops::Operation operation = ToOperation(request.operation);
  if (request.operation == Operation::None) {
    io::StandardOutput().Write(kNoOperation.data(), kNoOperation.size());
  }
  if (!request.outputName.empty()) {
    // Without an operation, the output file is made empty.
    outcome = request.operation == Operation::None
                  ? ops::Save({}, request.outputName)
                  : ops::RunToFile(operation, source, request.outputName);
    return outcome.ok() ? 0 : Fail(outcome.subject, outcome.reason);
  }
  // A decode may be refused at its end: until then, nothing of it reaches standard output.
  TextOutput output(stdoutOpen, request.operation == Operation::Decode);
  if (request.operation != Operation::None) outcome = ops::Run(operation, source, output);
  if (!outcome.ok()) return Fail(outcome.subject, outcome.reason);
  if (std::error_code error = output.Commit()) return Fail(output.Name(), error.message());
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& words) {
  io::GuardProcess();
  SmallThreadStacks();
  const bool stdoutOpen = !io::IsClosedStream(1);
  io::Writer& console = io::StandardOutput();
  const Request request = Scan(words, [&] { console.Write(kHelpText.data(), kHelpText.size()); });
  int status;
  try {
    status = RunRequest(request, stdoutOpen);
  } catch (const std::bad_alloc&) {
    // The work on the input failed for want of memory outside any part that could say so.
    status = Fail(Subject(request), std::make_error_code(std::errc::not_enough_memory).message());
  } catch (const std::exception& error) {
    status = Fail(Subject(request), error.what());
  }
  // Help texts written before a failure still go out.
  if (std::error_code error = console.Flush(); error && status == 0) {
    status = Fail("standard output", error.message());
  }
  return status;
}

}  // namespace zelvar::cli
