// The process entry: any argument starts the batch mode; none shows the window.

#include <string>
#include <vector>

#include "WindowModule.h"
#include "cli/Cli.h"

int main(int argc, char** argv) {
  if (argc > 1) return zelvar::cli::RunBatch(std::vector<std::string>(argv + 1, argv + argc));
  return zelvar::RunWindowModule(argc, argv);
}
