#pragma once

// What shows how far the window's work has come, over the result memo whose text the work is
// about to replace.

#include <QProgressBar>
#include <cstdint>

namespace zelvar::window {

// WorkProgress is a bar of the share of the work done; it is hidden until shown.
class WorkProgress : public QProgressBar {
  Q_OBJECT

 public:
  explicit WorkProgress(QWidget* parent);

 public slots:
  // showProgress shows that done of total bytes are done. A total of 0 is unknown (a pipe), and
  // shows work going on without a share; done past total (a file that grows while it is read)
  // shows all of it done.
  void showProgress(std::uint64_t done, std::uint64_t total);
};

}  // namespace zelvar::window
