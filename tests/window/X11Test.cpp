// The window on a real X display: Xvfb, started by the test with a session bus of its own and
// Orca, the screen reader, listening there with its speech off and its debug log on, which records
// every sentence it would say. The probe shows the real window, checks a file against its
// published digest, decodes and copies, and has xclip ask the clipboard what other programs get;
// once more with the desktop's font at 16 pixels (through qt6ct, a desktop's font settings).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QImage>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Probing.h"
#include "support/Support.h"

namespace {

// Start starts program with args into running, on a process group of its own, which Stop ends.
// Its output goes to a file in cwd named after it: a bus and the services it starts write there
// too, and a pipe that nobody reads while they run would fill and hold them.
void Start(std::optional<Running>& running, const std::string& program,
           const std::vector<std::string>& args, const std::string& cwd) {
  RunOptions options;
  options.cwd = cwd;
  options.timeoutSeconds = 190;
  std::vector<std::string> words{"-c", "out=$1; shift; exec \"$0\" \"$@\" >\"$out\" 2>&1", program,
                                 cwd + "/" + program.substr(program.rfind('/') + 1) + ".out"};
  words.insert(words.end(), args.begin(), args.end());
  running.emplace(StartProgram("/bin/sh", words, options));
}

void Stop(std::optional<Running>& running) {
  if (!running) return;
  ::kill(-running->pid(), SIGTERM);
  running->Finish();
  running.reset();
}

// AwaitFor waits up to seconds for ready, then tells whether it came.
template <class F>
bool AwaitFor(int seconds, F ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Read is all of file, empty when there is none.
std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Display is Xvfb on a display of its own with a session bus and Orca on it, for the whole test
// program; skipped says why the tests cannot run, unheard why Orca's cannot.
class Display {
 public:
  Display() {
    for (const char* program : {"Xvfb", "dbus-daemon", "xclip"}) {
      if (Which(program).empty()) {
        skipped = std::string(program) + " is not installed";
        return;
      }
    }
    // A display of its own, which another test's Xvfb may be taking at the same moment: a taken
    // one makes Xvfb end at once (its socket may answer first, with the other server behind it),
    // and then the next is tried.
    std::string number;
    for (int attempt = 0; attempt < 20 && number.empty(); ++attempt) {
      const std::string tried = std::to_string(100 + (::getpid() * 7 + attempt * 13) % 800);
      if (::access(("/tmp/.X" + tried + "-lock").c_str(), F_OK) == 0) continue;
      Start(xvfb_, Which("Xvfb"), {":" + tried, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            dir.path());
      if (AwaitFor(
              15,
              [&] { return Answers("/tmp/.X11-unix/X" + tried) || !IsRunning(xvfb_->pid()); }) &&
          IsRunning(xvfb_->pid()) && ServesDisplay(xvfb_->pid(), tried)) {
        number = tried;
      } else {
        Stop(xvfb_);
      }
    }
    if (number.empty()) {
      skipped = "Xvfb did not start: " + Read(dir.Path("Xvfb.out")).substr(0, 2000);
      return;
    }
    const std::string name = ":" + number;
    ::setenv("DISPLAY", name.c_str(), 1);
    // A home of its own: Orca and Qt keep their settings there.
    for (const char* folder : {"home", "home/.config", "home/.local", "run"})
      ::mkdir(dir.Path(folder).c_str(), 0700);
    ::setenv("HOME", dir.Path("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.Path("home/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.Path("home/.local").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.Path("run").c_str(), 1);
    const std::string bus = dir.Path("run/bus");
    Start(bus_, Which("dbus-daemon"), {"--session", "--nofork", "--address=unix:path=" + bus},
          dir.path());
    if (!AwaitFor(15, [&] { return Answers(bus); })) {
      skipped = "the session bus did not start";
      return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORMTHEME");
    // Qt's bridge to assistive technology starts at once, without waiting to be told that a
    // screen reader is there.
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
  }

  // HearOrca starts Orca on the display, once; unheard says why it cannot.
  void HearOrca() {
    if (orca_ || !unheard.empty()) return;
    if (Which("orca").empty()) {
      unheard = "orca is not installed";
      return;
    }
    log = dir.Path("orca.log");
    // Its braille is left on, failing with no display to talk to: Orca 43 started with braille
    // off waits for ever before it launches.
    Start(orca_, Which("orca"), {"--disable=speech", "--debug-file=" + log}, dir.path());
    // Orca ends at once where another Orca of this user runs (another test's, say).
    if (!AwaitFor(60,
                  [&] {
                    return Read(log).find("Startup complete") != std::string::npos ||
                           !IsRunning(orca_->pid());
                  }) ||
        !IsRunning(orca_->pid())) {
      const RunResult ended = orca_->Finish();
      orca_.reset();
      unheard = "orca did not start (status " + std::to_string(ended.status) +
                "): " + Read(dir.Path("orca.out")).substr(0, 2000);
    }
  }
  ~Display() {
    Stop(orca_);
    Stop(bus_);
    Stop(xvfb_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  TempDir dir;
  std::string skipped, unheard, log;

 private:
  std::optional<Running> xvfb_, bus_, orca_;
};

// Probed is what the probe saw: at the desktop's usual font, at a 16-pixel one (with their
// screenshots), and with Orca listening; each probe runs once, when a test first asks.
struct Probed {
  Display display;
  std::optional<RunResult> usual, larger, heard;
  std::string usualShot, largerShot;
};

std::unique_ptr<Probed> probed;

class StopDisplay : public ::testing::Environment {
 public:
  void TearDown() override { probed.reset(); }
};
const auto* const kStop = ::testing::AddGlobalTestEnvironment(new StopDisplay);

RunResult RunProbe(const Display& display, const std::vector<std::string>& options) {
  RunOptions run;
  run.cwd = display.dir.path();
  run.timeoutSeconds = 170;
  std::vector<std::string> args{display.dir.path()};
  args.insert(args.end(), options.begin(), options.end());
  return RunProgram(ZELVAR_X11_PROBE, args, run);
}

Probed& Probe() {
  if (!probed) probed = std::make_unique<Probed>();
  return *probed;
}

const RunResult& Usual() {
  Probed& p = Probe();
  if (!p.usual) {
    p.usualShot = p.display.dir.Path("x11.png");
    p.usual = RunProbe(p.display, {"--shot", p.usualShot});
  }
  return *p.usual;
}

// Larger is the probe at the desktop's font as qt6ct sets it: 12 points at 96 dots per inch, 16
// pixels.
const RunResult& Larger() {
  Probed& p = Probe();
  if (p.larger) return *p.larger;
  const std::string config = p.display.dir.Path("theme");
  ::mkdir(config.c_str(), 0700);
  ::mkdir((config + "/qt6ct").c_str(), 0700);
  p.display.dir.Write("theme/qt6ct/qt6ct.conf",
                      "[Fonts]\ngeneral=\"DejaVu Sans,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n");
  const std::string home = std::getenv("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("QT_QPA_PLATFORMTHEME", "qt6ct", 1);
  p.largerShot = p.display.dir.Path("x11-16px.png");
  p.larger = RunProbe(p.display, {"--shot", p.largerShot});
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ::unsetenv("QT_QPA_PLATFORMTHEME");
  return *p.larger;
}

// Heard is the probe with Orca listening, each step waiting until Orca has caught up.
const RunResult& Heard() {
  Probed& p = Probe();
  if (!p.heard) {
    p.display.HearOrca();
    p.heard =
        p.display.unheard.empty() ? RunProbe(p.display, {"--settle", p.display.log}) : RunResult{};
  }
  return *p.heard;
}

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Probe().display.skipped.empty()) GTEST_SKIP() << Probe().display.skipped;
  }
};

// Another program on the display is offered the result's own bytes as application/octet-stream,
// and text only where a text stands for them; a result whose first byte is zero replaces what the
// clipboard had.
TEST_F(X11Window, ACopyOffersOtherProgramsTheResultsOwnBytes) {
  const std::string& out = Usual().out;
  ASSERT_EQ(Usual().status, 0) << out << Usual().err;
  EXPECT_EQ(Line(out, "binary targets: "),
            "MULTIPLE SAVE_TARGETS TARGETS TIMESTAMP application/octet-stream");
  EXPECT_EQ(Line(out, "binary bytes: "), "006100");
  // Asked for text, the clipboard gives nothing, not what it had before.
  EXPECT_EQ(Line(out, "binary text: "), "");
  EXPECT_EQ(Line(out, "text targets: "),
            "MULTIPLE SAVE_TARGETS STRING TARGETS TEXT TIMESTAMP UTF8_STRING "
            "application/octet-stream text/plain text/plain;charset=utf-8");
  EXPECT_EQ(Line(out, "text bytes: "), "YWJj");
  EXPECT_EQ(Line(out, "text text: "), "YWJj");
}

// SaveShot checks that the screenshot is there and keeps it as name in the build tree and, when
// ZELVAR_SCREENSHOT_DIR is set (the docs folder, say), there too.
void SaveShot(const std::string& shot, const char* name) {
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull()) << shot;
  EXPECT_TRUE(
      image.save(QStringLiteral(ZELVAR_X11_SCREENSHOT_DIR "/") + QString::fromLatin1(name)));
  if (const char* folder = std::getenv("ZELVAR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(image.save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name)));
  }
}

// At the desktop's usual font the window is drawn as laid out; at a 16-pixel one, a third larger,
// with the same layout.
TEST_F(X11Window, TheWindowGrowsWithTheDesktopsFont) {
  const RunResult& usual = Usual();
  ASSERT_EQ(usual.status, 0) << usual.out << usual.err;
  EXPECT_EQ(Line(usual.out, "platform: "), "xcb");
  EXPECT_EQ(Line(usual.out, "window: "), "296x327 drawn 296x327");
  EXPECT_EQ(Line(usual.out, "desktop font: "), "12 px");
  SaveShot(Probe().usualShot, "x11.png");
  if (Which("qt6ct").empty()) GTEST_SKIP() << "qt6ct is not installed";
  const RunResult& larger = Larger();
  ASSERT_EQ(larger.status, 0) << larger.out << larger.err;
  EXPECT_EQ(Line(larger.out, "desktop font: "), "16 px");
  EXPECT_EQ(Line(larger.out, "window: "), "296x327 drawn 395x436");
  SaveShot(Probe().largerShot, "x11-16px.png");
}

// Orca says each note as it comes (last: Orca, once started, answers every key the window gets,
// which slows the other runs): the verdict, what was decoded, what was copied.
TEST_F(X11Window, OrcaSaysEveryNoteWhenItComes) {
  const Display& display = Probe().display;
  const RunResult& heard = Heard();
  if (!display.unheard.empty()) GTEST_SKIP() << display.unheard;
  ASSERT_EQ(heard.status, 0) << heard.out << heard.err;
  std::vector<std::string> said;
  std::stringstream log(Read(display.log));
  for (std::string line; std::getline(log, line);) {
    const std::size_t at = line.find("SPEECH OUTPUT: '");
    if (at != std::string::npos) said.push_back(line.substr(at + 16));
  }
  for (const char* note : {"\u2713 MD5 matches line 1 (download.iso)",
                           "3 bytes decoded: not text, shown up to the first zero byte; save keeps "
                           "every byte",
                           "3 bytes copied as application/octet-stream: no text stands for them"}) {
    SCOPED_TRACE(note);
    bool heard = false;
    for (const std::string& sentence : said)
      heard = heard || sentence.find(note) != std::string::npos;
    EXPECT_TRUE(heard) << testing::PrintToString(said);
  }
}

}  // namespace
