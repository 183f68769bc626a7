#include "window/Command.h"

#include <algorithm>

#include "io/InputFile.h"

namespace zelvar::window {

namespace {

// Collector keeps the start of a result as it streams, and counts its bytes and those of its text.
class Collector : public ops::Sink {
 public:
  Collector(ops::Operation operation, std::size_t headLimit)
      : text_(operation, nullptr), headLimit_(headLimit) {}

  std::error_code Write(const char* data, std::size_t n) override {
    text_.Write(data, n);
    head_.append(data, std::min(n, headLimit_ - head_.size()));
    size_ += n;
    return {};
  }

  Finished Take(ops::Outcome outcome) {
    if (!outcome.ok()) return {std::move(outcome), {}, 0, 0};
    return {std::move(outcome), std::move(head_), size_, text_.Length()};
  }

 private:
  ops::ResultText text_;
  std::size_t headLimit_;
  std::string head_;
  std::uint64_t size_ = 0;
};

}  // namespace

std::optional<ops::Source> ChooseSource(bool fileChecked, const std::string& fileName,
                                        const std::string& text) {
  if (fileChecked && io::IsReadableFile(fileName)) return ops::Source::File(fileName);
  if (text.empty()) return std::nullopt;
  return ops::Source::Text(text);
}

Finished RunCommand(const Command& command, const Runner& run, std::size_t headLimit,
                    const ops::Progress& progress) {
  Collector collector(command.operation, headLimit);
  ops::Outcome outcome = run(command.operation, command.source, collector, progress);
  // A runner of the tests' may fail a run itself, without naming what failed.
  if (outcome.status == ops::Outcome::Status::Failed && outcome.subject.empty())
    outcome.subject = command.source.FailureSubject();
  return collector.Take(std::move(outcome));
}

}  // namespace zelvar::window
