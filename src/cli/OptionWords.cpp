// zelvar_option_words prints the batch mode's option words, a short and a long word to a line, in
// the order of the help text (cli::kOptions): the build makes the shell's completion and the scan
// fuzzer's dictionary from them, and the tests check the man page against them. It is a tool of
// the build, not installed.

#include <cstdio>

#include "cli/Cli.h"

int main() {
  for (const zelvar::cli::Option& option : zelvar::cli::kOptions) {
    std::printf("%.*s %.*s\n", static_cast<int>(option.shortWord.size()), option.shortWord.data(),
                static_cast<int>(option.longWord.size()), option.longWord.data());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
