#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  int status = -1;  // exit status, or 128 + signal number
};

struct RunOptions {
  std::string cwd = "";         // folder to run in; empty: the current one
  std::string stdoutPath = "";  // when set, standard output goes to this file (say /dev/full)
  bool closeStdout = false;     // start with standard output closed
};

// RunProgram starts program with args (without the program name) and waits for it, capturing its
// standard output and standard error.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

}  // namespace testing_support
