#include <pthread.h>

#include <memory>
#include <new>

#include "cli/Cli.h"
#include "io/Descriptors.h"
#include "io/SpillBuffer.h"
#include "io/Writer.h"
#include "ops/Ops.h"
#include "report/Report.h"

namespace zelvar::cli {

namespace {

// TextOutput writes a result's text to standard output, then a line end. Held, it keeps the text
// back until Commit, so that a decode that is refused at its end writes nothing, unless it is
// told before that the text is accepted.
class TextOutput : public ops::Sink {
 public:
  TextOutput(bool open, bool held) : open_(open), held_(held) {}
  bool HoldsUntilAccepted() override { return held_ && hold_.Size() == 0; }
  void Accepted() override { held_ = false; }

  io::Failure Write(const char* data, std::size_t n) override {
    if (!open_) return Failed(std::make_error_code(std::errc::bad_file_descriptor));
    if (!held_) return Failed(io::StandardOutput().Write(data, n));
    return Failed(hold_.Append(data, n));
  }

  // Commit writes what was held back and the line end.
  io::Failure Commit() {
    if (!open_) return Failed(std::make_error_code(std::errc::bad_file_descriptor));
    io::Writer& out = io::StandardOutput();
    std::error_code error =
        hold_.Replay([&](const char* data, std::size_t n) { return out.Write(data, n); });
    if (!error) error = out.Write("\n", 1);
    if (!error) error = out.Flush();
    return Failed(error);
  }

  // Failed is error told of standard output; nothing when there is no error.
  static io::Failure Failed(const std::error_code& error) {
    return error ? io::Failure(io::Subject::Label("standard output"), error) : io::Failure();
  }

 private:
  bool open_, held_;
  io::SpillBuffer hold_;
};

// Fail tells of failure in the one line and gives the exit status.
int Fail(const io::Failure& failure) {
  report::Line(io::FailureText(failure));
  return 1;
}

// Finish gives the exit status of the run that ended with outcome, telling of its failure.
int Finish(const ops::Outcome& outcome) {
  return outcome.ok() ? 0 : Fail(outcome.failure);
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

// InputSubject is what a failure of the request's input is told of, as SourceOf(request) tells
// it, without a copy of a text.
io::Subject InputSubject(const Request& request) {
  return request.inputIsFile ? io::Subject::Name(request.input) : io::Subject::Label("input");
}

ops::Source SourceOf(const Request& request) {
  return request.inputIsFile ? ops::Source::File(request.input) : ops::Source::Text(request.input);
}

// Perform carries out a scanned request and returns the exit status.
int Perform(const Request& request, bool stdoutOpen) {
  if (!request.operation) {
    // The line says that no operation was chosen, in place of a result: an output file is made
    // empty, standard output gets the line and its line end.
    io::StandardOutput().Write(kNoOperation.data(), kNoOperation.size());
    if (request.outputIsFile) return Finish(ops::Save({}, request.outputName));
    TextOutput output(stdoutOpen, false);
    if (io::Failure failure = output.Commit()) return Fail(failure);
    return 0;
  }
  const ops::Operation operation = *request.operation;
  const ops::Source source = SourceOf(request);
  if (request.outputIsFile) return Finish(ops::RunToFile(operation, source, request.outputName));
  // A result that may be refused at its end reaches standard output only once it is accepted.
  TextOutput output(stdoutOpen, ops::Describe(operation).heldUntilWhole);
  ops::ResultText text(operation, &output);
  if (const ops::Outcome outcome = ops::Run(operation, source, text); !outcome.ok())
    return Finish(outcome);
  if (io::Failure failure = output.Commit()) return Fail(failure);
  return 0;
}

}  // namespace

int RunBatch(const std::vector<std::string>& words) {
  io::GuardProcess();
  SmallThreadStacks();
  const bool stdoutOpen = !io::IsClosedStream(1);
  io::Writer& console = io::StandardOutput();
  const Request request = Scan(words, [&] { console.Write(kHelpText.data(), kHelpText.size()); });
  int status;
  // The one place where what a library throws ends the batch run: told of the input, as the work
  // on it failed outside any part that could say so.
  try {
    status = Perform(request, stdoutOpen);
  } catch (const std::bad_alloc&) {
    status = Fail({InputSubject(request), std::make_error_code(std::errc::not_enough_memory)});
  } catch (const std::exception& error) {
    status = Fail({InputSubject(request), error.what()});
  }
  // Help texts written before a failure still go out.
  if (io::Failure failure = TextOutput::Failed(console.Flush()); failure && status == 0)
    status = Fail(failure);
  return status;
}

}  // namespace zelvar::cli
