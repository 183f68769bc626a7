#pragma once

// The one entry of the window module, which the executable looks up by name once it has loaded
// the module: the module defines it and the executable includes this to call it, so that the
// compiler checks both against one declaration.

#define ZELVAR_WINDOW_ENTRY ZelvarWindowMain
#define ZELVAR_WINDOW_ENTRY_NAME_OF(entry) #entry
#define ZELVAR_WINDOW_ENTRY_NAME(entry) ZELVAR_WINDOW_ENTRY_NAME_OF(entry)

// ZelvarWindowMain shows the main window and runs Qt's event loop until the window is closed,
// then returns 0. When no window can be shown it writes one line saying why to standard error
// and returns 1. No exception leaves it. argv[0] is the program's name; the arguments after it,
// given only when the window is started as zelvar-window, are the files to choose as if dropped
// on the window (see window/start/Given.h).
extern "C" __attribute__((visibility("default"))) int ZELVAR_WINDOW_ENTRY(int argc, char** argv);

namespace zelvar::window {

// kEntryName is the entry's name, as the module exports it.
inline constexpr char kEntryName[] = ZELVAR_WINDOW_ENTRY_NAME(ZELVAR_WINDOW_ENTRY);

// kCannotShow starts the one line that says why no window can be shown, whichever side finds it.
inline constexpr char kCannotShow[] = "cannot show the window: ";

// Entry is the entry's type.
using Entry = decltype(&ZELVAR_WINDOW_ENTRY);

}  // namespace zelvar::window
