// The real executable started without arguments: it loads the window module from beside itself,
// or says in one line why no window can be shown.

#include <gtest/gtest.h>

#include "support/Run.h"

using testing_support::RunProgram;

namespace {

TEST(WindowExecutable, SaysWhyNoWindowCanBeShown) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;  // for env(1): what to unset and set
    const char* reason;
  };
  // Without a runtime folder Qt warns while probing; that must not reach standard error.
  const std::vector<std::string> clean = {"-u", "DISPLAY",         "-u", "WAYLAND_DISPLAY",
                                          "-u", "QT_QPA_PLATFORM", "-u", "XDG_RUNTIME_DIR"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = clean;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const Case cases[] = {
      {"no display at all", clean, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {"an X display nobody serves", with({"DISPLAY=:4242"}),
       "cannot connect to the X display \":4242\""},
      {"a platform Qt does not have", with({"QT_QPA_PLATFORM=nosuchplatform"}),
       "the Qt platform plugin \"nosuchplatform\" is not installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.environment;
    args.push_back(ZELVAR_EXE);
    auto run = RunProgram("/usr/bin/env", args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zelvar: cannot show the window: ") + c.reason + "\n");
  }
}

TEST(WindowExecutable, ComesUpAndKeepsRunningWhereItCanShowTheWindow) {
  auto run = RunProgram("/usr/bin/timeout",
                        {"3", "/usr/bin/env", "QT_QPA_PLATFORM=offscreen", ZELVAR_EXE});
  EXPECT_EQ(run.status, 124) << run.err;  // still running when timeout ended it
  EXPECT_EQ(run.out, "");
}

}  // namespace
