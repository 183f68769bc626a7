#pragma once

// The window's font and icon.

#include <QFont>
#include <QIcon>

namespace zelvar::window {

// WindowFont is the font the window was laid out in, 12-pixel MS P Gothic, where installed;
// else a Japanese gothic of the same metrics; else the desktop's own font at that size.
QFont WindowFont();

// AppIcon is the application's icon, in every size it comes in.
QIcon AppIcon();

}  // namespace zelvar::window
