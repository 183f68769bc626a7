#pragma once

// Work the test holds: it waits until the test lets it go or it is cancelled, so that a test can
// look at the window, or the runner, while work goes on.

#include <atomic>
#include <chrono>
#include <thread>

#include "ops/Ops.h"
#include "window/work/Command.h"
#include "window/work/JobRunner.h"

namespace window_testing {

struct HeldWork {
  std::atomic<bool> letGo{false};
  std::atomic<bool> cancelled{false};
  std::atomic<int> runs{0};

  // Job is a job that reports half its work done (5 of 10 bytes), then is held.
  zelvar::window::JobRunner::Job Job() {
    return [this](const zelvar::ops::Progress& progress) {
      progress.report(5, 10);
      Hold(progress);
    };
  }

  // Operations holds the operations on a file, then, once let go, runs them as ops::Run does, or
  // once cancelled, ends cancelled; work on a text, which runs on the window's thread, goes at
  // once.
  zelvar::window::OperationRunner Operations() {
    return [this](zelvar::ops::Operation operation, const zelvar::ops::Source& source,
                  zelvar::ops::Sink& sink, const zelvar::ops::Progress& progress) {
      if (source.kind == zelvar::ops::Source::Kind::File && Hold(progress))
        return zelvar::ops::Outcome::Cancelled();
      return zelvar::ops::Run(operation, source, sink, progress);
    };
  }

 private:
  // Hold counts a run and waits until it is let go or cancelled; true when it was cancelled.
  bool Hold(const zelvar::ops::Progress& progress) {
    ++runs;
    auto asked = [&] { return progress.cancel != nullptr && progress.cancel->load(); };
    while (!letGo && !asked()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelled = asked();
    return cancelled;
  }
};

}  // namespace window_testing
