#include "cli/Cli.h"

namespace zelvar::cli {

Request Scan(const std::vector<std::string>& words, const std::function<void()>& onHelp) {
  Request request;
  std::size_t next = 0;
  auto read = [&]() -> std::string { return next < words.size() ? words[next++] : (++next, ""); };

  std::string word;
  do {
    word = read();
    if (kHelp.Is(word)) onHelp();
    if (kInput.Is(word)) {
      word = read();
      if (word.empty()) break;
      request.inputIsFile = kFile.Is(word);
      // After -f the file's name follows, and the current word stays "-f"; any other word is
      // the text itself, and is still tested as an option below.
      request.input = request.inputIsFile ? read() : word;
    }
    if (kOutput.Is(word)) {
      word = read();
      if (word.empty()) break;
      // A word that is there, empty or not, is the name; one past the last is no name.
      request.outputIsFile = kFile.Is(word) && next < words.size();
      request.outputName = kFile.Is(word) ? read() : std::string();
    }
    for (const ops::OperationTraits& row : ops::kOperations) {
      if (Option::Of(row).Is(word)) request.operation = row.operation;
    }
  } while (!word.empty());
  return request;
}

}  // namespace zelvar::cli
