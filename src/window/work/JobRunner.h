#pragma once

// The window at work: it runs one job at a time, on a thread of its own when the job is long,
// shows the window busy meanwhile (the busy pointer, then the progress), lets Escape stop it, and
// says when work starts and ends, so that the window can disable its inputs. A job that cannot
// stop in time when the window closes is left behind, not waited for.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "ops/Ops.h"

class QShortcut;
class QTimer;
class QWidget;

namespace zelvar::window {

class JobRunner : public QObject {
  Q_OBJECT

 public:
  // Job does the work, reporting to and stopping as asked by the progress it is given. It may run
  // on another thread: whatever it uses it must own or share.
  using Job = std::function<void(const ops::Progress&)>;

  // JobRunner runs window's jobs; Escape in window cancels them. What shows the progress follows
  // the runner's signals (NoteLine::follow).
  explicit JobRunner(QWidget* window);
  // ~JobRunner cancels a job still running and waits briefly for it; a job that does not stop in
  // time (a read that blocks) is left to end with the process. Its done never runs.
  ~JobRunner() override;

  // Start runs job and then, on this object's thread, done. When inBackground, job runs on a thread
  // of its own: started is emitted at once, busyChanged once it has gone on for a moment, and
  // ended, then done, once it is over and its thread gone. Otherwise job and done run before Start
  // returns, under the busy pointer. While a job is Running, Start refuses, returning false:
  // neither job nor done runs, and the running job goes on as it was. A done that ends a
  // background job runs from the event loop, so it must let no exception out; the runner is idle
  // by then, and done may start the next job.
  bool Start(bool inBackground, Job job, std::function<void()> done);
  // Running tells that a job started in the background has not yet ended.
  bool Running() const { return thread_.joinable(); }

 public slots:
  // cancel asks the running job to stop; it still ends, and its done runs.
  void cancel();

 signals:
  // started tells that a job has begun in the background: the runner is Running until ended.
  void started();
  // busyChanged tells that the window should look busy, with its inputs disabled: true once a job
  // has gone on long enough to show, false when that job ends.
  void busyChanged(bool busy);
  // progressed tells, while the window looks busy, that done of total bytes are done; a total of
  // 0 is unknown.
  void progressed(std::uint64_t done, std::uint64_t total);
  // ended tells that the background job is over, done or cancelled, just before its done runs.
  void ended();

 private:
  struct Shared;
  class BusyPointer;

  // lookBusy shows the window at work; tick shows how far the work has come.
  void lookBusy();
  void tick();
  // end, told by the job's thread as it ends, joins it, shows the window idle again and hands
  // the job's end on.
  void end();

  std::shared_ptr<Shared> shared_;  // with the job's thread, which may outlive the runner
  std::thread thread_;
  std::function<void()> done_;
  std::unique_ptr<BusyPointer> busyPointer_;
  QTimer* lookBusyTimer_ = nullptr;
  QTimer* progressTicks_ = nullptr;
  QShortcut* escape_ = nullptr;
};

}  // namespace zelvar::window
