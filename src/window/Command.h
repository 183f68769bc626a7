#pragma once

// A command of the window apart from its widgets: which source it works on, carrying it out, and
// the text its failure is shown with. Nothing here touches a widget, so a command can run on any
// thread.

#include <optional>
#include <string>

#include "ops/Ops.h"

namespace zelvar::window {

// IsFile tells whether name names an existing file that is not a directory.
bool IsFile(const std::string& name);

// ChooseSource is the source a command works on: the file named by fileName, exactly as typed,
// when fileChecked and it names a file (IsFile); else the text's bytes; nothing at all when the
// text is empty.
std::optional<ops::Source> ChooseSource(bool fileChecked, const std::string& fileName,
                                        const std::string& text);

// Command is one run of an operation on a source.
struct Command {
  ops::Operation operation;
  ops::Source source;
};

// Finished is how a command ended and, when it is done, the bytes it made.
struct Finished {
  ops::Outcome outcome;
  std::string bytes;
};

// RunCommand carries out command, reporting to progress; the bytes of a failed or cancelled run
// are dropped.
Finished RunCommand(const Command& command, const ops::Progress& progress = {});

// FailureText is the text of the box that shows a failure of work on source: the file's name and
// the reason, or, for a text, what the text is.
std::string FailureText(const ops::Source& source, const ops::Outcome& outcome);

// ShownOfDecoded is what the result memo shows of decoded bytes: those before the first zero
// byte, since a text ends there.
std::string ShownOfDecoded(const std::string& bytes);

}  // namespace zelvar::window
