#pragma once

// The window at work: it runs one job at a time, off the window's thread when the job is long,
// shows the window busy meanwhile (the busy pointer, then the progress), lets Escape stop it, and
// says when work starts and ends, so that the window can disable its inputs.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "window/work/JobThread.h"

class QShortcut;
class QTimer;
class QWidget;

namespace zelvar::window {

class BusyCursor;

class JobRunner : public QObject {
  Q_OBJECT

 public:
  using Job = JobThread::Job;

  // JobRunner runs window's jobs; Escape in window cancels them. What shows the progress follows
  // the runner's signals (NoteLine::follow).
  explicit JobRunner(QWidget* window);
  // ~JobRunner cancels a job still running, as ~JobThread does; its done never runs.
  ~JobRunner() override;

  // Start runs job and then, on this object's thread, done. When inBackground, job runs on a thread
  // of its own: started is emitted at once, busyChanged once it has gone on for a moment, and
  // ended, then done, once it is over. Otherwise job and done run before Start returns, under the
  // busy pointer. While a job is Running, Start refuses, returning false: neither job nor done
  // runs, and the running job goes on as it was. A done that ends a background job runs from the
  // event loop, so it must let no exception out; the runner is idle by then, and done may start
  // the next job.
  bool Start(bool inBackground, Job job, std::function<void()> done);
  // Running tells that a job started in the background has not yet ended.
  bool Running() const { return thread_.Running(); }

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
  // lookBusy shows the window at work; tick shows how far the work has come.
  void lookBusy();
  void tick();
  // end shows the window idle again and hands the job's end on, once its thread is gone.
  void end();

  JobThread thread_;
  std::function<void()> done_;
  std::unique_ptr<BusyCursor> busyCursor_;
  QTimer* lookBusyTimer_ = nullptr;
  QTimer* progressTicks_ = nullptr;
  QShortcut* escape_ = nullptr;
};

}  // namespace zelvar::window
