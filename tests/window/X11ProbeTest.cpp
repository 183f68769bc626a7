// The window under a real X server: Xvfb, started by the test on a display of its own, where the
// probe drives the real window (see WaylandProbe.cpp) and says what it saw; here, that "calc" on
// a file with a checksum list beside it judges the file against the list.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "Probing.h"
#include "support/Support.h"

namespace {

TEST(X11Probe, JudgesAFileAgainstTheListBesideIt) {
  const std::string server = "/usr/bin/Xvfb";
  if (::access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  // A display number of its own: one another test's server holds (its lock file names that
  // server) is passed over, and the next is tried.
  std::optional<Running> x;
  std::string name, failed;
  for (int attempt = 0; attempt < 20 && name.empty(); ++attempt) {
    const std::string number = std::to_string(300 + (::getpid() + attempt * 13) % 600);
    if (::access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0) continue;
    RunOptions serverOptions;
    serverOptions.timeoutSeconds = 110;
    x.emplace(StartProgram(server, {":" + number, "-nolisten", "tcp", "-screen", "0", "800x600x24"},
                           serverOptions));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Answers("/tmp/.X11-unix/X" + number) && IsRunning(x->pid()) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (IsRunning(x->pid()) && ServesDisplay(x->pid(), number)) {
      name = ":" + number;
    } else {
      ::kill(x->pid(), SIGTERM);
      failed = x->Finish().err.substr(0, 2000);
      x.reset();
    }
  }
  if (name.empty()) GTEST_SKIP() << "Xvfb did not start: " << failed;
  ::setenv("DISPLAY", name.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  options.timeoutSeconds = 90;
  const RunResult run = RunProgram(ZELVAR_WAYLAND_PROBE, {}, options);
  ::kill(x->pid(), SIGTERM);
  x->Finish();
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("platform: xcb\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("beside: \u2713 SHA-256 matches SHA256SUMS line 1 (beside the file)\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
