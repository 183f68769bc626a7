// The process entry: any argument starts the batch mode; none shows the window. Started as
// zelvar-window (a link to this executable that a desktop's "Open With" runs), it shows the
// window whatever the arguments, each a file to choose as a dropped one is.

#include <string>
#include <string_view>
#include <vector>

#include "WindowModule.h"
#include "cli/Cli.h"

namespace {

// StartedAsWindow tells whether program, the name the process was started by, is zelvar-window
// in whatever folder.
bool StartedAsWindow(const char* program) {
  if (program == nullptr) return false;
  const std::string_view name(program);
  const std::size_t slash = name.rfind('/');
  return name.substr(slash == std::string_view::npos ? 0 : slash + 1) == "zelvar-window";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !StartedAsWindow(argv[0]))
    return zelvar::cli::RunBatch(std::vector<std::string>(argv + 1, argv + argc));
  return zelvar::RunWindowModule(argc, argv);
}
