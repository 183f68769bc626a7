#pragma once

// The real prompts: Qt's own dialogs and message boxes over the window.

#include <QWidget>
#include <memory>

#include "window/work/Prompts.h"

namespace zelvar::window {

// MakeQtPrompts gives the real prompts: Qt's own dialogs and message boxes over window.
std::unique_ptr<Prompts> MakeQtPrompts(QWidget* window);

}  // namespace zelvar::window
