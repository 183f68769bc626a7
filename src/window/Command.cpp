#include "window/Command.h"

#include <sys/stat.h>

namespace zelvar::window {

bool IsFile(const std::string& name) {
  struct stat st;
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<ops::Source> ChooseSource(bool fileChecked, const std::string& fileName,
                                        const std::string& text) {
  if (fileChecked && IsFile(fileName)) return ops::Source::File(fileName);
  if (text.empty()) return std::nullopt;
  return ops::Source::Text(text);
}

Finished RunCommand(const Command& command, const ops::Progress& progress) {
  ops::StringSink sink;
  Finished finished{ops::Run(command.operation, command.source, sink, progress), {}};
  if (finished.outcome.ok()) finished.bytes = std::move(sink.bytes);
  return finished;
}

std::string FailureText(const ops::Source& source, const ops::Outcome& outcome) {
  if (outcome.where == ops::Outcome::Where::Sink) return outcome.reason;
  if (source.kind == ops::Source::Kind::Text) return "the text is " + outcome.reason;
  return source.value + ": " + outcome.reason;
}

std::string ShownOfDecoded(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace zelvar::window
