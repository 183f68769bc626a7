/*
 * Puts off opening the named file until a call needs it, then passes the work to that one
 * io::OutputFile. Opened fills file_ on first need. CommitResult comes last and turns a commit
 * error into a sink failure.
 */
#include "ops/FileSink.h"

namespace zelvar::ops {

std::error_code FileSink::Write(const char* data, std::size_t n) {
  if (std::error_code error = Opened()) return error;
  return file_->Write(data, n);
}

Subject FileSink::Name() const {
  return Subject::Name(name_);
}

bool FileSink::HoldsUntilAccepted() {
  // A file that cannot be opened is told of at the first write.
  return reach_ == io::OutputFile::Reach::WhenWhole && !Opened() && file_->HoldsUntilAccepted();
}

void FileSink::Accepted() {
  if (file_) file_->Accepted();
}

bool FileSink::PartlyWritten() const {
  return file_ && file_->PartlyWritten();
}

std::error_code FileSink::Commit() {
  if (std::error_code error = Opened()) return error;
  return file_->Commit();
}

std::error_code FileSink::Opened() {
  return file_ ? std::error_code() : io::OutputFile::Open(name_, reach_, file_);
}

Outcome CommitResult(Outcome outcome, FileSink& sink) {
  // A failed or cancelled outcome returns before Commit, so its bytes are not put in place.
  if (!outcome.ok()) return outcome;
  if (std::error_code error = sink.Commit()) {
    outcome =
        Outcome::Failed(Outcome::Where::Sink, sink.PartlyWritten() ? PartlyWritten(error) : error);
    outcome.subject = sink.Name();
  }
  return outcome;
}

}  // namespace zelvar::ops
