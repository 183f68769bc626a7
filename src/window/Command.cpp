#include "window/Command.h"

#include <algorithm>
#include <cstring>

#include "io/InputFile.h"

namespace zelvar::window {

namespace {

// Collector holds a result as it streams and keeps the start of its text on the side. Decoded
// bytes are a text only up to their first zero byte, as a text ends there.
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
      head_.append(data, std::min(text, headLimit_ - head_.size()));
    }
    return held_->Write(data, n);
  }

  Finished Take(ops::Outcome outcome) {
    if (!outcome.ok()) return {std::move(outcome), nullptr, {}, 0};
    return {std::move(outcome), std::move(held_), std::move(head_), textSize_};
  }

 private:
  bool endsAtZero_;
  std::size_t headLimit_;
  std::shared_ptr<ops::Held> held_ = std::make_shared<ops::Held>();
  std::string head_;
  std::uint64_t textSize_ = 0;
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
  return collector.Take(run(command.operation, command.source, collector, progress));
}

std::string FailureText(const ops::Source& source, const ops::Outcome& outcome) {
  if (outcome.where == ops::Outcome::Where::Sink) return outcome.reason;
  if (source.kind == ops::Source::Kind::Text) return "the text is " + outcome.reason;
  return source.value + ": " + outcome.reason;
}

}  // namespace zelvar::window
