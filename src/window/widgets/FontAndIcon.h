#pragma once

// The window's font and icon.

#include <QFont>
#include <QIcon>
#include <optional>

namespace zelvar::window {

// WindowFont is the font the window was laid out in, 12-pixel MS P Gothic, where installed;
// else a Japanese gothic of the same metrics; else the desktop's own font at that size.
QFont WindowFont();

// BackslashFont is a font like font in which a backslash is drawn as one, for the backslashes of a
// text shown in font; nothing when font draws them as backslashes itself. The Japanese fonts of
// the window's family draw the backslash's code as a yen sign, as Japanese code pages had it.
std::optional<QFont> BackslashFont(const QFont& font);

// AppIcon is the application's icon, in every size it comes in.
QIcon AppIcon();

}  // namespace zelvar::window
