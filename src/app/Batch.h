#pragma once

// The batch mode's command line: the option scan and the help text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

enum class Operation { None, Encode, Decode, Digest };

struct Request {
  Operation operation = Operation::None;
  std::string input;  // the input text, or the input file's name
  bool inputIsFile = false;
  std::string outputName;  // empty: standard output
};

// Scan reads the argument words in passes, each pass testing one current word against help,
// input, output and the operations in that order, until it meets an empty word; a word past
// the last one is empty. onHelp runs each time "-h" or "--help" is met.
Request Scan(const std::vector<std::string>& words, const std::function<void()>& onHelp);

// kHelpText: the 26 lines that "-h" writes.
extern const std::string_view kHelpText;

// kNoOperation: the line written when no operation was chosen.
extern const std::string_view kNoOperation;

}  // namespace batch
