#include <array>
#include <cstddef>

#include "cli/Cli.h"

namespace zelvar::cli {

namespace {

// WriteHelp writes the help text of kOptions at out, when out is not null, and gives its length:
// a heading line, then for each option a line of its words and what it takes, its help lines,
// each after a tab, and an empty line.
constexpr std::size_t WriteHelp(char* out) {
  std::size_t length = 0;
  auto put = [&](std::string_view text) {
    for (const char c : text) {
      if (out != nullptr) out[length] = c;
      ++length;
    }
  };
  put("commandline options\n");
  for (const Option& option : kOptions) {
    put(option.shortWord);
    put(", ");
    put(option.longWord);
    put(option.takes);
    put("\n\t");
    for (const char c : option.help)
      put(c == '\n' ? std::string_view("\n\t") : std::string_view(&c, 1));
    put("\n\n");
  }
  return length;
}

// The help text is made once, by the compiler.
constexpr std::array<char, WriteHelp(nullptr)> kHelpBytes = [] {
  std::array<char, WriteHelp(nullptr)> bytes{};
  WriteHelp(bytes.data());
  return bytes;
}();

}  // namespace

const std::string_view kHelpText(kHelpBytes.data(), kHelpBytes.size());

// Without an output file, Commit adds a second line end, so an empty line follows.
const std::string_view kNoOperation = "invalid caliculation. usage: -h\n";

}  // namespace zelvar::cli
