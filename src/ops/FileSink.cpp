#include "ops/FileSink.h"

namespace zelvar::ops {

std::error_code FileSink::Write(const char* data, std::size_t n) {
  if (std::error_code error = Opened()) return error;
  return file_->Write(data, n);
}

std::string FileSink::Name() const {
  return QuotedName(name_);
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

// Committed is outcome once sink has put the result in place, or the failure to.
Outcome Committed(Outcome outcome, FileSink& sink) {
  if (!outcome.ok()) return outcome;
  if (std::error_code error = sink.Commit()) {
    outcome = Outcome::Failed(Outcome::Where::Sink, error);
    outcome.subject = sink.Name();
    if (sink.PartlyWritten()) outcome.reason += "; the file may be partly written";
  }
  return outcome;
}

}  // namespace zelvar::ops
