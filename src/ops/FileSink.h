#pragma once

// A result written straight into the file of a name, as the batch mode's "-o -f" and the window's
// "save" write it.

#include <memory>
#include <string>

#include "io/OutputFile.h"
#include "ops/Ops.h"

namespace zelvar::ops {

// FileSink writes a result to the file of a name, opened at the first byte (or at Commit), so that
// a failure of the source is told first and touches nothing.
class FileSink : public Sink {
 public:
  FileSink(std::string name, io::OutputFile::Reach reach) : name_(std::move(name)), reach_(reach) {}

  io::Failure Write(const char* data, std::size_t n) override;
  // HoldsUntilAccepted opens the file, to learn whether it is one that a decode reaches only
  // once it is accepted.
  bool HoldsUntilAccepted() override;
  void Accepted() override;
  // Commit puts the whole result in the file's place.
  io::Failure Commit();

 private:
  io::Failure Opened();

  std::string name_;
  io::OutputFile::Reach reach_;
  std::unique_ptr<io::OutputFile> file_;
};

// CommitResult is outcome once sink has put the result in place, or the failure to.
Outcome CommitResult(Outcome outcome, FileSink& sink);

}  // namespace zelvar::ops
