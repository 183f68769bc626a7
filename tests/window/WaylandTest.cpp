// The window under a real Wayland compositor: weston, headless, started by the test on a socket
// of its own in a runtime folder of its own, where the probe shows the real window, makes a
// result, and has the window maximised, made full-screen and made normal again. A compositor
// checks what a window commits against what it asked for and cuts off a window that differs, so
// a window that lives through this has answered each request as the protocol demands.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "support/Run.h"
#include "support/TempDir.h"

namespace {

using testing_support::RunResult;
using testing_support::TempDir;

// Which finds program in the folders PATH lists; empty when it is in none.
std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool Answers(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

// kBackground is the compositor's plain background (weston.ini below), against which the window
// is found in a screenshot.
constexpr QRgb kBackground = 0xff3a6ea5;

// Compositor is weston on its own socket, for the whole test program; skipped says why the tests
// cannot run when it could not start.
class Compositor {
 public:
  Compositor() {
    const std::string weston = Which("weston");
    if (weston.empty()) {
      skipped = "weston is not installed";
      return;
    }
    runtime_ = dir.Path("run");
    ::mkdir(runtime_.c_str(), 0700);
    // No panel, a plain background and no animations: the screenshot shows the window alone,
    // drawn at once.
    const std::string config =
        dir.Write("weston.ini",
                  "[core]\nidle-time=0\n"
                  "[shell]\npanel-position=none\nbackground-color=0xff3a6ea5\n"
                  "animation=none\nstartup-animation=none\n");
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    testing_support::RunOptions options;
    options.cwd = dir.path();
    options.timeoutSeconds = 110;
    // --debug lets the screenshot tool ask for the screen's pixels.
    weston_.emplace(testing_support::StartProgram(
        weston,
        {"--backend=headless-backend.so", "--use-pixman", "--debug", "--socket=zelvar",
         "--width=800", "--height=600", "--config=" + config},
        options));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Answers(runtime_ + "/zelvar")) {
      if (!testing_support::IsRunning(weston_->pid()) || std::chrono::steady_clock::now() > until) {
        const RunResult ended = weston_->Finish();
        skipped = "weston did not start (status " + std::to_string(ended.status) +
                  "): " + ended.err.substr(0, 2000);
        weston_.reset();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::setenv("WAYLAND_DISPLAY", "zelvar", 1);
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's EGL, which Qt's Wayland plugin sets up, allocates through frames that the fast
    // unwinder cannot cross: only a full trace shows the library its leak is suppressed by.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS",
             ((asan ? std::string(asan) + ":" : std::string()) + "fast_unwind_on_malloc=0").c_str(),
             1);
#endif
  }
  ~Compositor() {
    if (weston_) {
      ::kill(weston_->pid(), SIGTERM);
      weston_->Finish();
    }
  }

  TempDir dir;
  std::string skipped;

 private:
  std::string runtime_;
  std::optional<testing_support::Running> weston_;
};

// Probed is what the probe saw of the window, shown once for all the tests, with a screenshot.
struct Probed {
  Compositor compositor;
  RunResult run;
  std::string shot;  // the screenshot's file name, empty when none was made
};

// The probe runs once, when a test first asks, and the compositor stops when the tests are over.
std::unique_ptr<Probed> probed;

class StopCompositor : public ::testing::Environment {
 public:
  void TearDown() override { probed.reset(); }
};
const auto* const kStop = ::testing::AddGlobalTestEnvironment(new StopCompositor);

const Probed& Probe() {
  if (probed) return *probed;
  probed = std::make_unique<Probed>();
  if (!probed->compositor.skipped.empty()) return *probed;
  const std::string shooter = Which("weston-screenshooter");
  testing_support::RunOptions options;
  options.cwd = probed->compositor.dir.path();
  options.timeoutSeconds = 90;
  std::vector<std::string> args;
  if (!shooter.empty()) args = {"--shot", shooter};
  probed->run = testing_support::RunProgram(ZELVAR_WAYLAND_PROBE, args, options);
  for (const std::string& name : testing_support::Listing(probed->compositor.dir.path())) {
    if (name.rfind("wayland-screenshot", 0) == 0) probed->shot = probed->compositor.dir.Path(name);
  }
  return *probed;
}

// Line is the line of the probe's output that starts with key, without it.
std::string Line(const std::string& out, const std::string& key) {
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return "(no line " + key + ")";
}

class WaylandWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Probe().compositor.skipped.empty()) GTEST_SKIP() << Probe().compositor.skipped;
  }
};

TEST_F(WaylandWindow, HasNoMaximiseButtonAndLivesThroughMaximiseAndFullScreen) {
  const RunResult& run = Probe().run;
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Line(run.out, "platform: "), "wayland");
  EXPECT_EQ(Line(run.out, "flags: "), "maximize 0 fullscreen 0 minimize 1 close 1");
  EXPECT_EQ(Line(run.out, "done"), "");
  // The list beside a file is found and judged there too.
  EXPECT_EQ(Line(run.out, "beside: "),
            "\u2713 SHA-256 matches SHA256SUMS line 1 (beside the file)");
  // Normal, the window keeps its own size; maximised or full screen it takes the size offered and
  // lays its controls out within it, in the same place; and it keeps its result throughout.
  const std::string normal = "296x327 calc at 168,296 size 49x20 result 'YWJj' ready 1";
  EXPECT_EQ(Line(run.out, "shown: "), "normal " + normal);
  EXPECT_EQ(Line(run.out, "normal asked: "), "normal " + normal);
  EXPECT_EQ(Line(run.out, "normal asked again: "), "normal " + normal);
  const std::regex offered(R"((\d+)x(\d+) calc at (\d+),(\d+) size 49x20 result 'YWJj' ready 1)");
  for (const char* when : {"maximise asked: maximized ", "full screen asked: fullscreen "}) {
    std::smatch got;
    const std::string line = Line(run.out, when);
    ASSERT_TRUE(std::regex_match(line, got, offered)) << when << line;
    const int width = std::stoi(got[1]), height = std::stoi(got[2]);
    EXPECT_GT(width * height, 296 * 327) << when << line;
    EXPECT_GE(width, 296) << line;
    EXPECT_GE(height, 327) << line;
    // The controls in the middle.
    EXPECT_EQ(std::stoi(got[3]), 168 + (width - 296) / 2) << line;
    EXPECT_EQ(std::stoi(got[4]), 296 + (height - 327) / 2) << line;
  }
}

TEST_F(WaylandWindow, ScreenshotShowsTheWindowWithItsTitleBar) {
  const Probed& probed = Probe();
  if (probed.shot.empty()) GTEST_SKIP() << "no screenshot: " << Line(probed.run.out, "shot: ");
  QImage screen(QString::fromStdString(probed.shot));
  ASSERT_FALSE(screen.isNull());
  // The window is whatever differs from the plain background.
  QRect window;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (screen.pixel(x, y) != kBackground) window |= QRect(x, y, 1, 1);
    }
  }
  // The window with Qt's own title bar and border around it: the title bar is higher than a line.
  EXPECT_GE(window.width(), 296);
  EXPECT_GE(window.height(), 327 + 20);
  EXPECT_LE(window.width(), 296 + 20);
  const QImage shot = screen.copy(window.adjusted(-8, -8, 8, 8));
  EXPECT_TRUE(shot.save(QStringLiteral(ZELVAR_WAYLAND_SCREENSHOT)));
  // Set ZELVAR_SCREENSHOT_DIR to the docs folder to renew the one the README shows.
  if (const char* folder = std::getenv("ZELVAR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/wayland.png")));
  }
}

}  // namespace
