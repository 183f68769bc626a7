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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "Probing.h"
#include "support/Support.h"

namespace {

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
    RunOptions options;
    options.cwd = dir.path();
    options.timeoutSeconds = 110;
    // --debug lets the screenshot tool ask for the screen's pixels.
    weston_.emplace(
        StartProgram(weston,
                     {"--backend=headless-backend.so", "--use-pixman", "--debug", "--socket=zelvar",
                      "--width=800", "--height=600", "--config=" + config},
                     options));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Answers(runtime_ + "/zelvar")) {
      if (!IsRunning(weston_->pid()) || std::chrono::steady_clock::now() > until) {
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
  std::optional<Running> weston_;
};

// Probed is what the probe saw of the window, shown once for all the tests, with a screenshot;
// and once more at a 16-pixel desktop font (through qt6ct), when qt6ct is installed.
struct Probed {
  Compositor compositor;
  RunResult run, larger;
  std::string shot, largerShot;  // the screenshots' file names, empty when none was made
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
  const TempDir& dir = probed->compositor.dir;
  // RunProbe runs the probe and gives its screenshot, named name.
  auto runProbe = [&](RunResult& run, const std::string& name) {
    const std::string shooter = Which("weston-screenshooter");
    RunOptions options;
    options.cwd = dir.path();
    options.timeoutSeconds = 90;
    std::vector<std::string> args;
    if (!shooter.empty()) args = {"--shot", shooter};
    run = RunProgram(ZELVAR_WAYLAND_PROBE, args, options);
    for (const std::string& made : Listing(dir.path())) {
      if (made.rfind("wayland-screenshot", 0) == 0 &&
          std::rename(dir.Path(made).c_str(), dir.Path(name).c_str()) == 0)
        return dir.Path(name);
    }
    return std::string();
  };
  probed->shot = runProbe(probed->run, "usual.png");
  if (!Which("qt6ct").empty()) {
    // The desktop's font as qt6ct sets it: 12 points at 96 dots per inch, 16 pixels.
    ::mkdir(dir.Path("theme").c_str(), 0700);
    ::mkdir(dir.Path("theme/qt6ct").c_str(), 0700);
    dir.Write("theme/qt6ct/qt6ct.conf",
              "[Fonts]\ngeneral=\"DejaVu Sans,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = config != nullptr ? config : "";
    ::setenv("XDG_CONFIG_HOME", dir.Path("theme").c_str(), 1);
    ::setenv("QT_QPA_PLATFORMTHEME", "qt6ct", 1);
    probed->largerShot = runProbe(probed->larger, "larger.png");
    ::unsetenv("QT_QPA_PLATFORMTHEME");
    if (config != nullptr) {
      ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  return *probed;
}

// WindowIn is where the window is in the screenshot shot: whatever differs from the plain
// background; saved, with a margin, as name in the build tree and, when ZELVAR_SCREENSHOT_DIR is
// set (the docs folder, to renew the README's), there too.
QRect WindowIn(const std::string& shot, const QString& name) {
  QImage screen(QString::fromStdString(shot));
  EXPECT_FALSE(screen.isNull()) << shot;
  QRect window;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (screen.pixel(x, y) != kBackground) window |= QRect(x, y, 1, 1);
    }
  }
  const QImage cut = screen.copy(window.adjusted(-8, -8, 8, 8));
  EXPECT_TRUE(cut.save(QStringLiteral(ZELVAR_WAYLAND_SCREENSHOT_DIR "/") + name));
  if (const char* folder = std::getenv("ZELVAR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(cut.save(QString::fromLocal8Bit(folder) + u'/' + name));
  }
  return window;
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
  const QRect window = WindowIn(probed.shot, QStringLiteral("wayland.png"));
  // The window with Qt's own title bar and border around it: the title bar is higher than a line.
  EXPECT_GE(window.width(), 296);
  EXPECT_GE(window.height(), 327 + 20);
  EXPECT_LE(window.width(), 296 + 20);
}

// At a 16-pixel desktop font the window is drawn a third larger, title bar and all, with its
// layout as laid out, and lives through being maximised and made full screen as before.
TEST_F(WaylandWindow, GrowsWithTheDesktopsFont) {
  const Probed& probed = Probe();
  if (Which("qt6ct").empty()) GTEST_SKIP() << "qt6ct is not installed";
  ASSERT_EQ(probed.larger.status, 0) << probed.larger.out << probed.larger.err;
  EXPECT_EQ(Line(probed.larger.out, "shown: "),
            "normal 296x327 calc at 168,296 size 49x20 result 'YWJj' ready 1");
  EXPECT_EQ(Line(probed.larger.out, "normal asked again: "),
            "normal 296x327 calc at 168,296 size 49x20 result 'YWJj' ready 1");
  EXPECT_EQ(Line(probed.larger.out, "done"), "");
  if (probed.largerShot.empty()) GTEST_SKIP() << "no screenshot";
  const QRect window = WindowIn(probed.largerShot, QStringLiteral("wayland-16px.png"));
  EXPECT_GE(window.width(), 395);
  EXPECT_GE(window.height(), 436 + 20);
  EXPECT_LE(window.width(), 395 + 30);
}

}  // namespace
