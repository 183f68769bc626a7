// The batch option scan over any argument words (the input split at each line feed): it ends,
// it is deterministic, what it keeps comes from the words, and words after two empty ones
// change nothing, since a word past the last one reads as empty.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "cli/Cli.h"

namespace {

struct Outcome {
  zelvar::cli::Request request;
  int helps = 0;
};

Outcome ScanCounting(const std::vector<std::string>& words) {
  Outcome outcome;
  outcome.request = zelvar::cli::Scan(words, [&] { ++outcome.helps; });
  return outcome;
}

bool Same(const Outcome& a, const Outcome& b) {
  return a.request.operation == b.request.operation && a.request.input == b.request.input &&
         a.request.inputIsFile == b.request.inputIsFile &&
         a.request.outputName == b.request.outputName && a.helps == b.helps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) words.clear();

  const Outcome outcome = ScanCounting(words);
  FUZZ_CHECK(Same(ScanCounting(words), outcome));

  auto count = [&](const zelvar::cli::Option& option) {
    return std::count_if(words.begin(), words.end(),
                         [&](const std::string& w) { return option.Is(w); });
  };
  auto isWord = [&](const std::string& w) {
    return w.empty() || std::find(words.begin(), words.end(), w) != words.end();
  };
  const zelvar::cli::Request& r = outcome.request;
  FUZZ_CHECK(isWord(r.input));
  FUZZ_CHECK(isWord(r.outputName));
  FUZZ_CHECK(outcome.helps <= count(zelvar::cli::kHelp));
  for (const zelvar::ops::OperationTraits& row : zelvar::ops::kOperations) {
    FUZZ_CHECK(r.operation != row.operation || count(zelvar::cli::Option::Of(row)) != 0);
  }
  FUZZ_CHECK(!r.inputIsFile || count(zelvar::cli::kFile) != 0);

  std::vector<std::string> longer = words;
  for (const char* extra : {"", "", "-h", "-m", "-i", "-f", "x", "-o", "-f", "y"}) {
    longer.push_back(extra);
  }
  FUZZ_CHECK(Same(ScanCounting(longer), outcome));
  return 0;
}
