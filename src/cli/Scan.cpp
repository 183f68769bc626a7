#include "cli/Cli.h"

namespace zelvar::cli {

namespace {

bool Is(const std::string& word, const char* shortForm, const char* longForm) {
  return word == shortForm || word == longForm;
}

}  // namespace

Request Scan(const std::vector<std::string>& words, const std::function<void()>& onHelp) {
  Request request;
  std::size_t next = 0;
  auto read = [&]() -> std::string { return next < words.size() ? words[next++] : (++next, ""); };

  std::string word;
  do {
    word = read();
    if (Is(word, "-h", "--help")) onHelp();
    if (Is(word, "-i", "--input")) {
      word = read();
      if (word.empty()) break;
      request.inputIsFile = Is(word, "-f", "--file");
      // After -f the file's name follows, and the current word stays "-f"; any other word is
      // the text itself, and is still tested as an option below.
      request.input = request.inputIsFile ? read() : word;
    }
    if (Is(word, "-o", "--output")) {
      word = read();
      if (word.empty()) break;
      // A word that is there, empty or not, is the name; one past the last is no name.
      request.outputIsFile = Is(word, "-f", "--file") && next < words.size();
      request.outputName = Is(word, "-f", "--file") ? read() : std::string();
    }
    if (Is(word, "-e", "--base64-encode")) request.operation = ops::Operation::Encode;
    if (Is(word, "-d", "--base64-decode")) request.operation = ops::Operation::Decode;
    if (Is(word, "-m", "--md5-hash")) request.operation = ops::Operation::Digest;
  } while (!word.empty());
  return request;
}

}  // namespace zelvar::cli
