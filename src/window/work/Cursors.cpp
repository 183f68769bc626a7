/*
 * Pointer changes are pushed on Qt's override stack and popped in the destructors, so lifetimes
 * must nest.
 */
#include "window/work/Cursors.h"

#include <QCursor>
#include <QGuiApplication>

namespace zelvar::window {

BusyCursor::BusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}

NormalCursor::NormalCursor() {
  // With no override set, nothing is pushed, and the destructor pops nothing.
  if (QGuiApplication::overrideCursor() != nullptr) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    pushed_ = true;
  }
}

NormalCursor::~NormalCursor() {
  if (pushed_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace zelvar::window
