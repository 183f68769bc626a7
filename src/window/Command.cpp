#include "window/Command.h"

#include <algorithm>
#include <cstring>

#include "io/InputFile.h"

namespace zelvar::window {

namespace {

// Collector keeps the start of a result as it streams, and counts it. Decoded bytes are a text
// only up to their first zero byte, as a text ends there.
class Collector : public ops::Sink {
 public:
  Collector(bool endsAtZero, std::size_t headLimit)
      : endsAtZero_(endsAtZero), headLimit_(headLimit) {}

  std::error_code Write(const char* data, std::size_t n) override {
    if (!textEnded_) {
      std::size_t text = n;
      if (const void* zero = endsAtZero_ ? std::memchr(data, 0, n) : nullptr) {
        text = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
        textEnded_ = true;
      }
      textSize_ += text;
    }
    head_.append(data, std::min(n, headLimit_ - head_.size()));
    size_ += n;
    return {};
  }

  Finished Take(ops::Outcome outcome) {
    if (!outcome.ok()) return {std::move(outcome), {}, 0, 0};
    return {std::move(outcome), std::move(head_), size_, textSize_};
  }

 private:
  bool endsAtZero_;
  std::size_t headLimit_;
  std::string head_;
  std::uint64_t size_ = 0, textSize_ = 0;
  bool textEnded_ = false;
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
  Collector collector(command.operation == ops::Operation::Decode, headLimit);
  ops::Outcome outcome = run(command.operation, command.source, collector, progress);
  // A runner of the tests' may fail a run itself, without naming what failed.
  if (outcome.status == ops::Outcome::Status::Failed && outcome.subject.empty())
    outcome.subject = command.source.Subject();
  return collector.Take(std::move(outcome));
}

}  // namespace zelvar::window
