// The runner of the window's work on its own, with jobs the test holds and lets go: one job at a
// time whoever starts the next one, what it says as a job goes, and a job started from the end of
// another.

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HeldWork.h"
#include "WindowFixture.h"
#include "window/widgets/NoteLine.h"
#include "window/work/JobRunner.h"

using zelvar::window::JobRunner;
using zelvar::window::NoteLine;
namespace ops = zelvar::ops;

namespace {

// Stray is a job, or a done, that must never run.
struct Stray {
  std::atomic<bool> ran{false};

  JobRunner::Job Job() {
    return [this](const ops::Progress&) { ran = true; };
  }
  std::function<void()> Done() {
    return [this] { ran = true; };
  }
};

// JobRunnerAtWork shows a bare window with its runner and progress, and writes down what the runner
// says, in order.
class JobRunnerAtWork : public ::testing::Test {
 protected:
  void SetUp() override {
    window_testing::StartQt();
    window = std::make_unique<QWidget>();
    progress = new NoteLine(window.get());
    runner = new JobRunner(window.get());
    progress->follow(runner);
    QObject::connect(runner, &JobRunner::started, [this] { said.push_back("started"); });
    QObject::connect(runner, &JobRunner::busyChanged,
                     [this](bool busy) { said.push_back(busy ? "busy" : "idle"); });
    QObject::connect(runner, &JobRunner::ended, [this] { said.push_back("ended"); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { window.reset(); }

  std::function<void()> Done(const char* name) {
    return [this, name] { said.push_back(name); };
  }
  bool AwaitEnd() const {
    return QTest::qWaitFor([this] { return !runner->Running(); }, 20000);
  }

  std::unique_ptr<QWidget> window;
  NoteLine* progress = nullptr;
  QProgressBar* Bar() const { return progress->findChild<QProgressBar*>("progress"); }
  JobRunner* runner = nullptr;
  std::vector<std::string> said;
};

TEST_F(JobRunnerAtWork, StartIsRefusedWhileAJobRunsAndLeavesItAlone) {
  window_testing::HeldWork hold;
  ASSERT_TRUE(runner->Start(true, hold.Job(), Done("done")));
  Stray stray;
  // Before the window looks busy and after; in the background and at once.
  EXPECT_FALSE(runner->Start(true, stray.Job(), stray.Done()));
  EXPECT_FALSE(runner->Start(false, stray.Job(), stray.Done()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 20000));
  EXPECT_FALSE(runner->Start(true, stray.Job(), stray.Done()));
  EXPECT_FALSE(runner->Start(false, stray.Job(), stray.Done()));

  EXPECT_TRUE(runner->Running());
  EXPECT_EQ(Bar()->value(), 500);
  EXPECT_TRUE(progress->text().startsWith(QStringLiteral("5 of 10 bytes")));
  EXPECT_TRUE(progress->text().endsWith(QStringLiteral("Esc cancels")));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  hold.letGo = true;
  ASSERT_TRUE(AwaitEnd());
  EXPECT_EQ(said, (std::vector<std::string>{"started", "busy", "idle", "ended", "done"}));
  EXPECT_EQ(hold.runs, 1);
  EXPECT_FALSE(hold.cancelled);
  EXPECT_FALSE(stray.ran);
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A job over within a moment never makes the window look busy, and the end of a job may start
// the next one.
TEST_F(JobRunnerAtWork, QuickJobStartsTheNextFromItsEnd) {
  bool next = false;
  ASSERT_TRUE(runner->Start(
      true, [](const ops::Progress&) {},
      [&] {
        said.push_back("first done");
        next = runner->Start(
            true, [](const ops::Progress&) {}, Done("second done"));
      }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return said.size() == 6; }, 20000));
  EXPECT_TRUE(next);
  EXPECT_EQ(said, (std::vector<std::string>{"started", "ended", "first done", "started", "ended",
                                            "second done"}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A job cancelled ends, and its done runs; the runner then takes the next job.
TEST_F(JobRunnerAtWork, CancelledJobEndsAndTheNextOneRuns) {
  window_testing::HeldWork hold;
  ASSERT_TRUE(runner->Start(true, hold.Job(), Done("done")));
  runner->cancel();
  ASSERT_TRUE(AwaitEnd());
  EXPECT_TRUE(hold.cancelled);
  EXPECT_EQ(hold.runs, 1);
  EXPECT_EQ(said.back(), "done");
  std::atomic<bool> ran{false};
  ASSERT_TRUE(runner->Start(
      true, [&](const ops::Progress&) { ran = true; }, Done("next done")));
  ASSERT_TRUE(AwaitEnd());
  EXPECT_TRUE(ran);
  EXPECT_EQ(said.back(), "next done");
}

// The note line's cancel button does what Escape does: the job is asked to stop, and ends.
TEST_F(JobRunnerAtWork, TheCancelButtonStopsTheJob) {
  window_testing::HeldWork hold;
  ASSERT_TRUE(runner->Start(true, hold.Job(), Done("done")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 20000));
  auto* cancel = progress->findChild<QAbstractButton*>("cancelWork");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisible());
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(AwaitEnd());
  EXPECT_TRUE(hold.cancelled);
  EXPECT_EQ(said, (std::vector<std::string>{"started", "busy", "idle", "ended", "done"}));
  EXPECT_FALSE(progress->isVisible());
}

}  // namespace
