/*
 * Runs commands under a wait cursor and shows what they throw; both cursor classes push onto Qt's
 * override stack and pop on destruction, so their lifetimes must nest.
 */
#include "Command.h"

#include <QCursor>
#include <QGuiApplication>
#include <exception>

#include "Platform.h"

namespace platform::qt {

namespace {

void Show(const std::exception& error) {
  try {
    Application->ShowException(error);
  } catch (...) {
    // Nothing is left to show it with; the window goes on.
  }
}

struct BusyCursor {
  BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

void RunCommand(const std::function<void()>& command) {
  // Declared outside the try, so the wait cursor is still set during Show.
  BusyCursor busy;
  try {
    command();
  } catch (const std::exception& error) {
    Show(error);
  } catch (...) {
    Show(Exception("an unknown error occurred"));
  }
}

NormalCursor::NormalCursor() {
  // Without an override nothing is pushed, so the destructor must pop nothing.
  if (QGuiApplication::overrideCursor() != nullptr) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    pushed_ = true;
  }
}

NormalCursor::~NormalCursor() {
  if (pushed_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform::qt
