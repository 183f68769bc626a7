#pragma once

// Choosing the Qt platform plugin before Qt starts: Qt ends the process when no plugin it tries
// can start, so the window's reachability is tested first, where a failure can still be told.

#include <string>

namespace zelvar::window {

// ChoosePlatform names the platform (with any options, as QT_QPA_PLATFORM writes it) that Qt
// should start on: the first one QT_QPA_PLATFORM lists, or else Wayland then X11, whose plugin is
// installed, that can show a window of widgets, and whose display answers. With none it returns
// the empty name and sets reason.
std::string ChoosePlatform(std::string* reason);

}  // namespace zelvar::window
