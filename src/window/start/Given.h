#pragma once

// The files the window is started with, as zelvar-window FILE gives them.

#include <QStringList>

namespace zelvar::window {

// GivenFiles is the arguments after argv[0] as file names, decoded as the file system spells
// them; a first "--" only ends the options, of which there are none, so that a name starting
// with "-" can be given after it.
QStringList GivenFiles(int argc, char** argv);

}  // namespace zelvar::window
