// The window at work: long commands and saves run on the work thread while the window shows
// their progress over the result memo, and Escape or closing the window stops them.

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "window/Cursors.h"
#include "window/MainWindow.h"
#include "window/MemoEdit.h"

namespace zelvar::window {

namespace {

// kLookBusyAfter is how long work goes on before the window shows it: a small file is done well
// within it, and the window does not flicker.
constexpr int kLookBusyAfterMs = 150;
constexpr int kProgressTickMs = 50;
constexpr int kProgressSteps = 1000;

}  // namespace

void MainWindow::buildWorking() {
  work_ = new Work(this);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  // Over the middle of the result memo, whose text the work is about to replace.
  progress_->setGeometry(24, 206, 249, 20);
  progress_->setRange(0, kProgressSteps);
  progress_->hide();

  lookBusy_ = new QTimer(this);
  lookBusy_->setSingleShot(true);
  lookBusy_->setInterval(kLookBusyAfterMs);
  connect(lookBusy_, &QTimer::timeout, this, [this] { showWorking(true); });
  progressTicks_ = new QTimer(this);
  progressTicks_->setInterval(kProgressTickMs);
  connect(progressTicks_, &QTimer::timeout, this, &MainWindow::showProgress);

  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, &MainWindow::cancel);
}

bool MainWindow::working() const {
  return work_->Busy();
}

void MainWindow::cancel() {
  work_->Cancel();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  work_->Cancel();
  QWidget::closeEvent(event);
}

void MainWindow::runJob(bool inBackground, Work::Job job, std::function<void()> done) {
  if (!inBackground) {
    {
      BusyCursor busy;
      job({});
    }
    return done();
  }
  busy_ = std::make_unique<BusyCursor>();
  escape_->setEnabled(true);
  lookBusy_->start();
  work_->Start(std::move(job), [this, done = std::move(done)] {
    lookBusy_->stop();
    escape_->setEnabled(false);
    showWorking(false);
    busy_.reset();
    guarded(done);
  });
}

void MainWindow::showWorking(bool working) {
  if (working) focusBeforeWork_ = QApplication::focusWidget();
  QWidget* const inputs[] = {sourceText_,   fileCheck_,    browseButton_, saveButton_,
                             encodeButton_, decodeButton_, calcButton_};
  for (QWidget* input : inputs) input->setEnabled(!working);
  fileName_->setEnabled(!working && fileCheck_->isChecked());
  progress_->setVisible(working);
  if (working) {
    showProgress();
    progressTicks_->start();
    return;
  }
  progressTicks_->stop();
  // Disabling the focused control moved the focus away; it goes back where the user left it.
  if (focusBeforeWork_ != nullptr && focusBeforeWork_->isEnabled())
    focusBeforeWork_->setFocus(Qt::OtherFocusReason);
  focusBeforeWork_ = nullptr;
}

void MainWindow::showProgress() {
  const std::uint64_t total = work_->Total();
  // A source of unknown size (a pipe) shows work going on without a share done.
  if (total == 0) return progress_->setRange(0, 0);
  progress_->setRange(0, kProgressSteps);
  // A file that grows while it is read is done past the size it had at the start.
  const double share = std::min(1.0, static_cast<double>(work_->Done()) / total);
  progress_->setValue(static_cast<int>(share * kProgressSteps));
}

}  // namespace zelvar::window
