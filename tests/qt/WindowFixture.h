#pragma once

// A real main form in a real Qt window, on the offscreen platform, and the means to answer the
// modal dialogs and message boxes its commands open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "FormWindow.h"
#include "Main.h"
#include "QtBackend.h"

namespace qt_testing {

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

class QtWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class W>
  W* Find(const char* name) const {
    W* widget = window->findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) ADD_FAILURE() << "no widget " << name;
    return widget;
  }
  QPlainTextEdit* Memo(const char* name) const { return Find<QPlainTextEdit>(name); }
  // Click presses the left mouse button on the named widget.
  void Click(const char* name) const;
  // Type gives the source memo the text, as a paste would.
  void Type(const QString& text) const;
  // Settle lets posted events (a drop's message) run.
  static void Settle();

  platform::qt::QtBackend* backend = nullptr;
  std::unique_ptr<TForm1> form;
  platform::qt::FormWindow* window = nullptr;
  std::vector<std::string> strayModals;  // modals that nobody awaited, closed by the fixture

 private:
  QTimer strayCloser_;
};

}  // namespace qt_testing
