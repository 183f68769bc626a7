#pragma once

// The batch mode: the option scan over the argument words, the help text, and the run.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/Ops.h"

namespace zelvar::cli {

// Option is a pair of option words as the help text lists it: the short and the long word, what
// follows them on their line (what the option takes), and its lines under them, separated by
// '\n'.
struct Option {
  std::string_view shortWord, longWord, takes, help;

  // Is tells whether word is one of the option's two words, exactly.
  constexpr bool Is(std::string_view word) const { return word == shortWord || word == longWord; }
  // Of is the option that chooses the operation of row.
  static constexpr Option Of(const ops::OperationTraits& row) {
    return {row.shortWord, row.longWord, "", row.help};
  }
};

// The batch mode's own options, those that are not operations (the operations' words stand in
// their rows, ops::kOperations). kFile has a meaning only right after kInput or kOutput, and
// kNoWindow none: the help lists it, and the scan, like any other word, ignores it.
inline constexpr Option kHelp{"-h", "--help", "", "shows this usage"};
inline constexpr Option kInput{"-i", "--input", " [-f [filename]] | [ \"..string...\" ]", "input"};
inline constexpr Option kOutput{"-o", "--output", " [-f [filename]]",
                                "output.\nwithout arguments(-f ..), outputs to stdout(cout)."};
inline constexpr Option kFile{"-f", "--file", " [filename]", "file to input/output"};
inline constexpr Option kNoWindow{"-n", "--no-window", "", "shows no window"};

// InHelpOrder is every option of the batch mode as the help lists them: before, the operations'
// rows in their order, then after.
template <std::size_t Before, std::size_t Operations, std::size_t After>
consteval std::array<Option, Before + Operations + After> InHelpOrder(
    const Option (&before)[Before], const ops::OperationTraits (&operations)[Operations],
    const Option (&after)[After]) {
  std::array<Option, Before + Operations + After> all{};
  std::size_t at = 0;
  for (const Option& option : before) all[at++] = option;
  for (const ops::OperationTraits& row : operations) all[at++] = Option::Of(row);
  for (const Option& option : after) all[at++] = option;
  return all;
}

// kOptions is every option, in the order of the help text: the help, the input, the output and
// the file, the operations, and the one that changes nothing.
inline constexpr auto kOptions =
    InHelpOrder({kHelp, kInput, kOutput, kFile}, ops::kOperations, {kNoWindow});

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

// kHelpText is what "-h" writes: a heading line, then each option of kOptions as the help lists it.
extern const std::string_view kHelpText;

// kNoOperation: the line written when no operation was chosen.
extern const std::string_view kNoOperation;

// RunBatch carries out the batch mode for the argument words (without the program's name) and
// returns the exit status: 0, or 1 after one line on standard error saying what failed.
int RunBatch(const std::vector<std::string>& words);

}  // namespace zelvar::cli
