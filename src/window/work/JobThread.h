#pragma once

// A job off the window's thread: one at a time on a thread of its own, its progress and cancel
// shared with the window's thread, and left behind, not waited for, when it cannot stop in time.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "ops/Ops.h"

namespace zelvar::window {

class JobThread : public QObject {
  Q_OBJECT

 public:
  // Job does the work, reporting to and stopping as asked by the progress it is given. It runs
  // on another thread: whatever it uses it must own or share.
  using Job = std::function<void(const ops::Progress&)>;

  explicit JobThread(QObject* parent = nullptr);
  // ~JobThread cancels a job still running and waits briefly for it; a job that does not stop in
  // time (a read that blocks) is left to end with the process, and ended is not emitted.
  ~JobThread() override;

  // Start runs job on a new thread, which ended tells the end of. While Running it refuses,
  // returning false, and the running job goes on as it was.
  bool Start(Job job);
  // Running tells that a job has started and ended has not yet been emitted for it.
  bool Running() const { return thread_.joinable(); }
  // Cancel asks the running job to stop; it still ends through ended.
  void Cancel();
  // Done is how many of Total bytes the running job has done; Total is 0 when unknown.
  std::uint64_t Done() const;
  std::uint64_t Total() const;

 signals:
  // ended tells, on this object's thread, that the job is over and its thread gone.
  void ended();

 private:
  struct State;
  void end();

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace zelvar::window
