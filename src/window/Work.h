#pragma once

// Long work off the window's thread: one job at a time on a thread of its own, with its progress
// read by the window and a cancel the window can ask for.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "ops/Ops.h"

namespace zelvar::window {

class Work : public QObject {
  Q_OBJECT

 public:
  // Job does the work, reporting to and stopping as asked by the progress it is given. It runs
  // on another thread: whatever it uses it must own or share.
  using Job = std::function<void(const ops::Progress&)>;

  explicit Work(QObject* parent);
  // ~Work cancels a job still running and waits briefly for it; a job that does not stop in
  // time (a read that blocks) is left to end with the process.
  ~Work() override;

  // Start runs job on a new thread; once it has ended, done runs on this object's thread.
  // Nothing may be started while Busy.
  void Start(Job job, std::function<void()> done);
  bool Busy() const { return thread_.joinable(); }
  // Cancel asks the running job to stop; it still ends through done.
  void Cancel();
  // Done is how many of Total bytes the running job has done; Total is 0 when unknown.
  std::uint64_t Done() const;
  std::uint64_t Total() const;

 private:
  struct State;
  void end();

  std::shared_ptr<State> state_;
  std::thread thread_;
  std::function<void()> done_;
};

}  // namespace zelvar::window
