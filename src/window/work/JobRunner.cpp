#include "window/work/JobRunner.h"

#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "window/work/Cursors.h"

namespace zelvar::window {

namespace {

// kLookBusyAfterMs is how long work goes on before the window shows it: a small file is done well
// within it, and the window does not flicker.
constexpr int kLookBusyAfterMs = 150;
constexpr int kProgressTickMs = 50;

}  // namespace

JobRunner::JobRunner(QWidget* window) : QObject(window) {
  connect(&thread_, &JobThread::ended, this, &JobRunner::end);

  lookBusyTimer_ = new QTimer(this);
  lookBusyTimer_->setSingleShot(true);
  lookBusyTimer_->setInterval(kLookBusyAfterMs);
  connect(lookBusyTimer_, &QTimer::timeout, this, &JobRunner::lookBusy);
  progressTicks_ = new QTimer(this);
  progressTicks_->setInterval(kProgressTickMs);
  connect(progressTicks_, &QTimer::timeout, this, &JobRunner::tick);

  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, &JobRunner::cancel);
}

JobRunner::~JobRunner() = default;

bool JobRunner::Start(bool inBackground, Job job, std::function<void()> done) {
  if (Running()) return false;
  if (!inBackground) {
    {
      BusyCursor busy;
      job({});
    }
    done();
    return true;
  }
  busyCursor_ = std::make_unique<BusyCursor>();
  done_ = std::move(done);
  escape_->setEnabled(true);
  lookBusyTimer_->start();
  thread_.Start(std::move(job));
  emit started();
  return true;
}

void JobRunner::cancel() {
  thread_.Cancel();
}

void JobRunner::lookBusy() {
  progressTicks_->start();
  emit busyChanged(true);
  tick();
}

void JobRunner::tick() {
  emit progressed(thread_.Done(), thread_.Total());
}

void JobRunner::end() {
  lookBusyTimer_->stop();
  escape_->setEnabled(false);
  // The progress ticks only while the window looks busy.
  if (progressTicks_->isActive()) {
    progressTicks_->stop();
    emit busyChanged(false);
  }
  busyCursor_.reset();
  std::function<void()> done = std::exchange(done_, nullptr);
  emit ended();
  done();
}

}  // namespace zelvar::window
