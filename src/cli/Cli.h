#pragma once

// The batch mode: the option scan over the argument words, the help text, and the run.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/Ops.h"

namespace zelvar::cli {

// Request is what the argument words ask for. Without an operation chosen, the run says so
// and writes no result.
struct Request {
  std::optional<ops::Operation> operation;
  std::string input;  // the input text, or the input file's name
  bool inputIsFile = false;
  std::string outputName;
  // Whether "-o -f" was followed by a name, an empty one among them (an unset variable in a
  // script), which is opened as the shell's ">" opens it; without one the output is standard
  // output.
  bool outputIsFile = false;
};

// Scan reads the argument words in passes, each pass testing one current word against help,
// input, output and the operations in that order, until it meets an empty word; a word past
// the last one is empty. onHelp runs each time "-h" or "--help" is met.
Request Scan(const std::vector<std::string>& words, const std::function<void()>& onHelp);

// kHelpText: the 26 lines that "-h" writes.
extern const std::string_view kHelpText;

// kNoOperation: the line written when no operation was chosen.
extern const std::string_view kNoOperation;

// RunBatch carries out the batch mode for the argument words (without the program's name) and
// returns the exit status: 0, or 1 after one line on standard error saying what failed.
int RunBatch(const std::vector<std::string>& words);

}  // namespace zelvar::cli
