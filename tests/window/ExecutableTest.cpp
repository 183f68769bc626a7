// The real executable started without arguments: it loads the window module from beside itself,
// or says in one line why no window can be shown.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "support/Support.h"

namespace {

// OneWindowLine tells whether err is exactly one line saying why no window can be shown.
::testing::AssertionResult OneWindowLine(const std::string& err) {
  const std::string prefix = "zelvar: cannot show the window: ";
  if (err.rfind(prefix, 0) == 0 && err.size() > prefix.size() + 1 && err.back() == '\n' &&
      err.find('\n') == err.size() - 1) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "standard error is not one such line: \"" << err << "\"";
}

TEST(WindowExecutable, SaysWhyNoWindowCanBeShown) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;  // for env(1): what to unset and set
    const char* reason;                    // null: Qt's own reason, whatever it says
  };
  // Without a runtime folder Qt warns while probing and while starting; that must not reach
  // standard error.
  const std::vector<std::string> clean = {"-u", "DISPLAY",         "-u", "WAYLAND_DISPLAY",
                                          "-u", "QT_QPA_PLATFORM", "-u", "XDG_RUNTIME_DIR"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = clean;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const Case cases[] = {
      {.name = "no display at all",
       .environment = clean,
       .reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {.name = "an X display nobody serves",
       .environment = with({"DISPLAY=:4242"}),
       .reason = "cannot connect to the X display \":4242\""},
      {.name = "a platform Qt does not have",
       .environment = with({"QT_QPA_PLATFORM=nosuchplatform"}),
       .reason = "the Qt platform plugin \"nosuchplatform\" is not installed"},
      // Platforms that Qt has but that find no screen here: Qt gives up on a fatal error (a
      // missing DRM device, framebuffer or EGL display), or runs on with nothing to show.
      {.name = "eglfs without a DRM device",
       .environment = with({"QT_QPA_PLATFORM=eglfs"}),
       .reason = nullptr},
      {.name = "linuxfb without a framebuffer",
       .environment = with({"QT_QPA_PLATFORM=linuxfb"}),
       .reason = nullptr},
      {.name = "minimalegl without an EGL display",
       .environment = with({"QT_QPA_PLATFORM=minimalegl"}),
       .reason = nullptr},
      {.name = "vkkhrdisplay, which draws only Vulkan surfaces",
       .environment = with({"QT_QPA_PLATFORM=vkkhrdisplay"}),
       .reason = nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A platform that hangs is ended well after the window's own time limit.
    std::vector<std::string> args = {"60", "/usr/bin/env"};
    args.insert(args.end(), c.environment.begin(), c.environment.end());
    args.push_back(ZELVAR_EXE);
    auto run = RunProgram("/usr/bin/timeout", args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    if (c.reason != nullptr) {
      EXPECT_EQ(run.err, std::string("zelvar: cannot show the window: ") + c.reason + "\n");
    } else {
      EXPECT_TRUE(OneWindowLine(run.err));
    }
  }
}

// An X display that takes the connection but never answers held the window's start for ever;
// it must give up after its time limit instead.
TEST(WindowExecutable, GivesUpOnADisplayThatNeverAnswers) {
  // The display's port is 6000 plus its number; the kernel takes connections into the queue of a
  // listening socket that never accepts them.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  int display = 100;
  for (; display < 200; ++display) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
  }
  ASSERT_LT(display, 200) << "no free port for a display";
  ASSERT_EQ(::listen(listener, 4), 0);

  auto run = RunProgram("/usr/bin/timeout",
                        {"60", "/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                         "DISPLAY=127.0.0.1:" + std::to_string(display), ZELVAR_EXE});
  ::close(listener);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zelvar: cannot show the window: the Qt platform did not start within 10 seconds\n");
}

TEST(WindowExecutable, ComesUpAndKeepsRunningWhereItCanShowTheWindow) {
  // It runs past the 10 seconds a start may take: once the window is up, that limit is gone.
  auto run = RunProgram("/usr/bin/timeout",
                        {"13", "/usr/bin/env", "QT_QPA_PLATFORM=offscreen", ZELVAR_EXE});
  EXPECT_EQ(run.status, 124) << run.err;  // still running when timeout ended it
  EXPECT_EQ(run.out, "");
}

// Where the window module's libraries are missing (a server's install without the packages the
// package recommends), the line names what is missing, the command that installs the libraries
// and the batch mode that works without them, instead of the loader's words alone.
TEST(WindowExecutable, NamesThePackagesOfMissingLibraries) {
  TempDir dir;
  const std::filesystem::path exe = dir.Path("zelvar");
  std::filesystem::copy_file(ZELVAR_EXE, exe);
  std::filesystem::copy_file(ZELVAR_NEEDY_MODULE, dir.Path(ZELVAR_WINDOW_MODULE_FILE));
  auto run = RunProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", exe.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zelvar: cannot show the window: libzelvar-absent.so is missing; install the window's "
            "libraries with 'apt install libqt6widgets6 libssl3 qt6-wayland "
            "qt6-image-formats-plugins libqt6svg6'; any argument runs the batch tool without it "
            "(zelvar -h)\n");
}

// WithoutSanitizerNotes is err less the lines a sanitizer's run time writes (each begins
// "==PID=="): without /proc it cannot read the executable's name nor, at exit, its threads, and
// says so (its environment options, read from /proc too, cannot silence it).
std::string WithoutSanitizerNotes(const std::string& err) {
  std::string kept;
  for (std::size_t start = 0; start < err.size();) {
    std::size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(start, end - start);
    const std::size_t digits = line.find_first_not_of("0123456789", 2);
    const bool note = line.rfind("==", 0) == 0 && digits > 2 && digits != std::string::npos &&
                      line.compare(digits, 2, "==") == 0;
    if (!note) kept += line;
    start = end;
  }
  return kept;
}

// zelvar-window, a link to the executable by any path, shows the window with the file it is given,
// where zelvar given the same file is a batch run that ends at once.
TEST(WindowExecutable, StartedAsZelvarWindowShowsTheWindowWithTheFileGiven) {
  TempDir dir;
  const std::string file = dir.Write("dl.iso", "abc");
  const std::string beside =
      std::filesystem::path(ZELVAR_EXE).parent_path().string() + "/zelvar-window";
  const std::string elsewhere = dir.Path("zelvar-window");
  std::filesystem::create_symlink(ZELVAR_EXE, elsewhere);
  for (const std::string& program : {beside, elsewhere}) {
    SCOPED_TRACE(program);
    auto run = RunProgram("/usr/bin/timeout",
                          {"5", "/usr/bin/env", "QT_QPA_PLATFORM=offscreen", program, file});
    EXPECT_EQ(run.status, 124) << run.err;  // still showing the window when timeout ended it
    EXPECT_EQ(run.out, "");
  }
  auto batch = RunProgram("/usr/bin/timeout", {"5", ZELVAR_EXE, file});
  EXPECT_NE(batch.status, 124);
}

// Without /proc the executable cannot tell where it lies. It must then look for its module only
// where the build configured it to go: a module in the folder it was started from, or where an
// install would put it relative to that folder, is whatever the user's folder happens to hold.
TEST(WindowExecutable, NeverLoadsAModuleRelativeToTheWorkingFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "hiding /proc needs root";
  const std::string hideProc = "mount -t tmpfs none /proc && ";
  auto probe =
      RunProgram("/usr/bin/unshare", {"-m", "sh", "-c", hideProc + "test ! -e /proc/self/exe"});
  if (probe.status != 0) GTEST_SKIP() << "cannot hide /proc in a mount namespace: " << probe.err;

  TempDir root;
  const std::filesystem::path start = root.Path("bin");
  for (const std::filesystem::path& dir :
       {start, (start / ZELVAR_MODULE_FROM_BIN).lexically_normal(),
        std::filesystem::path(root.Path("lib/zelvar"))}) {
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(ZELVAR_PLANTED_MODULE, dir / ZELVAR_WINDOW_MODULE_FILE,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Without a display even a module installed where the build was configured to put it ends at
  // once, with its one line.
  RunOptions options;
  options.cwd = start.string();
  auto run = RunProgram(
      "/usr/bin/unshare",
      {"-m", "sh", "-c",
       hideProc + "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$0\"", ZELVAR_EXE},
      options);
  EXPECT_NE(run.status, 42) << "the planted module was loaded";
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(OneWindowLine(WithoutSanitizerNotes(run.err)));
}

}  // namespace
