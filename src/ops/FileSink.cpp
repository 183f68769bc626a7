/*
 * Passes a result to a file opened on first need: Write, HoldsUntilAccepted and Commit go through
 * Opened, which does nothing once file_ is set.
 */
#include "ops/FileSink.h"

namespace zelvar::ops {

io::Failure FileSink::Write(const char* data, std::size_t n) {
  if (io::Failure failure = Opened()) return failure;
  return file_->Write(data, n);
}

bool FileSink::HoldsUntilAccepted() {
  // A file that cannot be opened is told of at the first write.
  return reach_ == io::OutputFile::Reach::WhenWhole && !Opened() && file_->HoldsUntilAccepted();
}

void FileSink::Accepted() {
  if (file_) file_->Accepted();
}

// A result of no bytes may reach here with the file still unopened.
io::Failure FileSink::Commit() {
  if (io::Failure failure = Opened()) return failure;
  return file_->Commit();
}

io::Failure FileSink::Opened() {
  return file_ ? io::Failure() : io::OutputFile::Open(name_, reach_, file_);
}

// A failed or cancelled outcome returns before Commit, which could otherwise open the file.
Outcome CommitResult(Outcome outcome, FileSink& sink) {
  if (!outcome.ok()) return outcome;
  if (io::Failure failure = sink.Commit()) outcome = Outcome::Failed(std::move(failure));
  return outcome;
}

}  // namespace zelvar::ops
