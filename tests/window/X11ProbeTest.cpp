// The window under a real X server: Xvfb, started by the test on a display of its own, where the
// probe drives the real window (see WaylandProbe.cpp) and says what it saw; here, that "calc" on
// a file with a checksum list beside it judges the file against the list.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "support/Support.h"

namespace {

TEST(X11Probe, JudgesAFileAgainstTheListBesideIt) {
  const std::string server = "/usr/bin/Xvfb";
  if (::access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  // A display number of this process's own, and the socket that says the server is up.
  const int display = 300 + static_cast<int>(::getpid() % 600);
  const std::string number = std::to_string(display);
  std::string name = ":", socket = "/tmp/.X11-unix/X";
  name += number;
  socket += number;
  RunOptions serverOptions;
  serverOptions.timeoutSeconds = 110;
  Running x =
      StartProgram(server, {name, "-nolisten", "tcp", "-screen", "0", "800x600x24"}, serverOptions);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (::access(socket.c_str(), F_OK) != 0) {
    if (!IsRunning(x.pid()) || std::chrono::steady_clock::now() > until) {
      const RunResult ended = x.Finish();
      GTEST_SKIP() << "Xvfb did not start: " << ended.err.substr(0, 2000);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::setenv("DISPLAY", name.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  options.timeoutSeconds = 90;
  const RunResult run = RunProgram(ZELVAR_WAYLAND_PROBE, {}, options);
  ::kill(x.pid(), SIGTERM);
  x.Finish();
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("platform: xcb\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("beside: \u2713 SHA-256 matches SHA256SUMS line 1 (beside the file)\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
