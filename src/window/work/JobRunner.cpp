#include "window/work/JobRunner.h"

#include <QCursor>
#include <QGuiApplication>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace zelvar::window {

namespace {

// kLookBusyAfterMs is how long work goes on before the window shows it: a small file is done well
// within it, and the window does not flicker.
constexpr int kLookBusyAfterMs = 150;
constexpr int kProgressTickMs = 50;

// kStopWait is how long a closing window waits for its job to stop: far longer than a job takes
// between two looks at its cancel, short enough that closing feels immediate.
constexpr std::chrono::milliseconds kStopWait(500);

}  // namespace

// Shared is what a job's thread shares with the window: it outlives the window when the thread is
// left behind.
struct JobRunner::Shared {
  std::atomic<bool> cancel{false};
  std::atomic<std::uint64_t> done{0}, total{0};
  std::mutex mutex;
  std::condition_variable ended;
  bool over = false;
  JobRunner* owner = nullptr;  // told that the job ended; null once the window is gone
};

// BusyPointer shows the busy pointer over the application for as long as it lives.
class JobRunner::BusyPointer {
 public:
  BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

JobRunner::JobRunner(QWidget* window) : QObject(window) {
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

JobRunner::~JobRunner() {
  if (!Running()) return;
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->owner = nullptr;
  shared_->cancel = true;
  const bool stopped = shared_->ended.wait_for(lock, kStopWait, [&] { return shared_->over; });
  lock.unlock();
  if (stopped) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool JobRunner::Start(bool inBackground, Job job, std::function<void()> done) {
  if (Running()) return false;
  if (!inBackground) {
    {
      BusyPointer busy;
      job({});
    }
    done();
    return true;
  }
  busyPointer_ = std::make_unique<BusyPointer>();
  done_ = std::move(done);
  escape_->setEnabled(true);
  lookBusyTimer_->start();
  shared_ = std::make_shared<Shared>();
  shared_->owner = this;
  thread_ = std::thread([shared = shared_, job = std::move(job)] {
    ops::Progress progress;
    progress.report = [&shared](std::uint64_t done, std::uint64_t total) {
      shared->total.store(total, std::memory_order_relaxed);
      shared->done.store(done, std::memory_order_relaxed);
    };
    progress.cancel = &shared->cancel;
    job(progress);
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->over = true;
    shared->ended.notify_all();
    if (shared->owner != nullptr)
      QMetaObject::invokeMethod(shared->owner, &JobRunner::end, Qt::QueuedConnection);
  });
  emit started();
  return true;
}

void JobRunner::cancel() {
  if (Running()) shared_->cancel = true;
}

void JobRunner::lookBusy() {
  progressTicks_->start();
  emit busyChanged(true);
  tick();
}

void JobRunner::tick() {
  if (!Running()) return;
  emit progressed(shared_->done.load(std::memory_order_relaxed),
                  shared_->total.load(std::memory_order_relaxed));
}

void JobRunner::end() {
  thread_.join();
  lookBusyTimer_->stop();
  escape_->setEnabled(false);
  // The progress ticks only while the window looks busy.
  if (progressTicks_->isActive()) {
    progressTicks_->stop();
    emit busyChanged(false);
  }
  busyPointer_.reset();
  std::function<void()> done = std::exchange(done_, nullptr);
  emit ended();
  done();
}

}  // namespace zelvar::window
