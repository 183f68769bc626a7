#include "window/work/JobThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelvar::window {

namespace {

// kStopWait is how long a closing window waits for its job to stop: far longer than a job takes
// between two looks at its cancel, short enough that closing feels immediate.
constexpr std::chrono::milliseconds kStopWait(500);

}  // namespace

// State is what a job's thread shares with the window: it outlives the window when the thread
// is left behind.
struct JobThread::State {
  std::atomic<bool> cancel{false};
  std::atomic<std::uint64_t> done{0}, total{0};
  std::mutex mutex;
  std::condition_variable ended;
  bool over = false;
  JobThread* owner = nullptr;  // told that the job ended; null once the window is gone
};

JobThread::JobThread(QObject* parent) : QObject(parent) {}

JobThread::~JobThread() {
  if (!Running()) return;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->owner = nullptr;
  state_->cancel = true;
  const bool stopped = state_->ended.wait_for(lock, kStopWait, [&] { return state_->over; });
  lock.unlock();
  if (stopped) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool JobThread::Start(Job job) {
  if (Running()) return false;
  state_ = std::make_shared<State>();
  state_->owner = this;
  thread_ = std::thread([state = state_, job = std::move(job)] {
    ops::Progress progress;
    progress.report = [&state](std::uint64_t done, std::uint64_t total) {
      state->total.store(total, std::memory_order_relaxed);
      state->done.store(done, std::memory_order_relaxed);
    };
    progress.cancel = &state->cancel;
    job(progress);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->over = true;
    state->ended.notify_all();
    if (state->owner != nullptr)
      QMetaObject::invokeMethod(state->owner, &JobThread::end, Qt::QueuedConnection);
  });
  return true;
}

void JobThread::Cancel() {
  if (Running()) state_->cancel = true;
}

std::uint64_t JobThread::Done() const {
  return Running() ? state_->done.load(std::memory_order_relaxed) : 0;
}

std::uint64_t JobThread::Total() const {
  return Running() ? state_->total.load(std::memory_order_relaxed) : 0;
}

void JobThread::end() {
  thread_.join();
  emit ended();
}

}  // namespace zelvar::window
