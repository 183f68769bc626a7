#pragma once

// A real main window on Qt's offscreen platform, with the real prompts or scripted ones, and the
// means to answer the modal dialogs and message boxes its commands open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedPrompts.h"
#include "window/widgets/MainWindow.h"
#include "window/widgets/MemoEdit.h"

namespace window_testing {

// StartQt starts Qt once for the whole test program, as the module does.
void StartQt();

// ModalsAwaited counts the modal windows that a test waits for; the fixture closes any other
// modal window that turns up.
inline int ModalsAwaited = 0;

// Modal waits, while the test goes on, for a modal widget of type W and hands it to answer; a
// command that opens one runs its modal loop, and the answer comes from inside that loop.
template <class W>
class Modal {
 public:
  explicit Modal(std::function<void(W*)> answer) : answer_(std::move(answer)) {
    ++ModalsAwaited;
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
        timer_.stop();
        --ModalsAwaited;
        answered_ = true;
        answer_(widget);
      }
    });
    timer_.start();
  }
  ~Modal() {
    if (!answered_) --ModalsAwaited;
  }
  bool Answered() const { return answered_; }

 private:
  std::function<void(W*)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

// ChooseFile accepts dialog with name, relative to folder, in its file name box. selectFile
// alone leaves the box as it was while the box has the focus, which it takes when the dialog is
// activated: whether that has happened when the answer comes is a matter of timing.
inline void ChooseFile(QFileDialog* dialog, const QString& folder, const QString& name) {
  dialog->setDirectory(folder);
  dialog->selectFile(name);
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
  static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept is protected
}

// BoxSeen is what a message box showed: its text, caption and parent, and whether the busy
// pointer was off while it showed; AnswerBox answers the next box with its one button and
// writes down what it showed into seen, checking that it is a plain box with one button.
struct BoxSeen {
  QString text, caption;
  QWidget* parent = nullptr;
  bool pointerNormal = false;
};
inline Modal<QMessageBox> AnswerBox(BoxSeen& seen) {
  return Modal<QMessageBox>([&seen](QMessageBox* box) {
    seen.text = box->text();
    seen.caption = box->windowTitle();
    seen.parent = box->parentWidget();
    const QCursor* cursor = QApplication::overrideCursor();
    seen.pointerNormal = cursor == nullptr || cursor->shape() == Qt::ArrowCursor;
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->buttons().size(), 1);
    box->accept();
  });
}

// PeakKiB is the most memory this process has held since ResetPeak, in KiB; ResetPeak tells
// whether the peak could be reset to what the process holds now.
long PeakKiB();
bool ResetPeak();

// WindowTest shows a main window for each test.
class WindowTest : public ::testing::Test {
 protected:
  // ShowWindow shows a window that asks through prompts, or through the real dialogs when null,
  // and carries out its operations with run, or with ops::Run when null.
  void ShowWindow(std::unique_ptr<zelvar::window::Prompts> prompts,
                  zelvar::window::OperationRunner run = nullptr);
  void TearDown() override;

  template <class W>
  W* Find(const char* name) const {
    W* widget = window->findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) ADD_FAILURE() << "no widget " << name;
    return widget;
  }
  zelvar::window::MemoEdit* Memo(const char* name) const {
    return Find<zelvar::window::MemoEdit>(name);
  }
  // Click presses the left mouse button on the named widget and waits for the work it started.
  void Click(const char* name) const;
  // Press presses the left mouse button on the named widget and leaves the work it started going.
  void Press(const char* name) const;
  // AwaitIdle waits until the window's work is over; false when it goes on past a minute.
  bool AwaitIdle() const;
  // Type gives the source memo the text, as a paste would.
  void Type(const QString& text) const;
  // SetFile checks the file box (or not) and puts name in the file name box.
  void SetFile(bool checked, const std::string& name) const;
  // Settle lets posted events (a drop's files) run.
  static void Settle();

  const std::string& SourceBytes() const { return Memo("sourceText")->bytes(); }
  const std::string& ShownBytes() const { return Memo("resultText")->bytes(); }
  const zelvar::window::KeptResult& Result() const { return window->result(); }
  // ResultBytes is every byte of the window's result; empty when there is none.
  std::string ResultBytes() const;
  // Shoot saves what the window looks like now as name in the folder ZELVAR_SCREENSHOT_DIR names,
  // when it is set: that is how the README's pictures are renewed.
  void Shoot(const char* name) const;

  std::unique_ptr<zelvar::window::MainWindow> window;
  std::vector<std::string> strayModals;  // modals that nobody awaited, closed by the fixture

 private:
  QTimer strayCloser_;
};

// QtWindow asks through the real dialogs and boxes.
class QtWindow : public WindowTest {
 protected:
  void SetUp() override { ShowWindow(nullptr); }
};

// ScriptedWindow asks through script.
class ScriptedWindow : public WindowTest {
 protected:
  void SetUp() override { ShowScripted(nullptr); }
  // ShowScripted shows a window that asks through script and runs its operations with run.
  void ShowScripted(zelvar::window::OperationRunner run) {
    auto prompts = std::make_unique<ScriptedPrompts>();
    script = prompts.get();
    ShowWindow(std::move(prompts), std::move(run));
  }
  // Save answers the save dialog with name and presses "save".
  void Save(const std::string& name) {
    script->answers.push_back(QString::fromStdString(name));
    Click("save");
  }

  ScriptedPrompts* script = nullptr;
};

}  // namespace window_testing

// The window tests name these fixtures and helpers unqualified, as they name the test support's.
using window_testing::AnswerBox;
using window_testing::BoxSeen;
using window_testing::ChooseFile;
using window_testing::Modal;
using window_testing::PeakKiB;
using window_testing::QtWindow;
using window_testing::ResetPeak;
using window_testing::ScriptedWindow;
