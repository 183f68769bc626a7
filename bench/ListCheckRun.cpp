// Checks every file the checksum list LIST names, as the window's "check the N files it names"
// does, and prints the seconds it took and the report's sum:
//
//   list_check_run LIST
//
// "seconds: 1.234" then "matched: 100 of 100".

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "window/work/ListCheck.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: list_check_run LIST\n");
    return 2;
  }
  const std::string name = argv[1];
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
  const auto start = std::chrono::steady_clock::now();
  const zelvar::window::ListChecked checked = zelvar::window::CheckListed(text.str(), folder, {});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::size_t matched = 0;
  for (const zelvar::window::ListedFile& file : checked.files)
    matched += file.state == zelvar::window::ListedFile::State::Matches ? 1 : 0;
  std::printf("seconds: %.4f\nmatched: %zu of %zu\n", took.count(), matched, checked.files.size());
  return matched == checked.files.size() ? 0 : 1;
}
