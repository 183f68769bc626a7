#pragma once

// A command of the window apart from its widgets: which source it works on, carrying it out, and
// the text its failure is shown with. Nothing here touches a widget, so a command can run on any
// thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ops/Held.h"
#include "ops/Ops.h"

namespace zelvar::window {

// ChooseSource is the source a command works on: the file named by fileName, exactly as typed,
// when fileChecked and it names a file (io::IsReadableFile); else the text's bytes; nothing at all
// when the text is empty.
std::optional<ops::Source> ChooseSource(bool fileChecked, const std::string& fileName,
                                        const std::string& text);

// Command is one run of an operation on a source.
struct Command {
  ops::Operation operation;
  ops::Source source;
};

// Runner carries out an operation as ops::Run does; tests put faults in its way.
using Runner = std::function<ops::Outcome(ops::Operation, const ops::Source&, ops::Sink&,
                                          const ops::Progress&)>;

// Finished is how a command ended and, when it is done, what it made: every byte, held once, and
// the start of its text, which is all the result memo shows.
struct Finished {
  ops::Outcome outcome;
  std::shared_ptr<const ops::Held> result;
  std::string head;            // the text's first bytes, at most headLimit of them
  std::uint64_t textSize = 0;  // the text's length: a decode's text ends at its first zero byte
};

// RunCommand carries out command with run, reporting to progress and keeping at most headLimit
// bytes of the text apart from the result; a failed or cancelled run keeps nothing.
Finished RunCommand(const Command& command, const Runner& run, std::size_t headLimit,
                    const ops::Progress& progress = {});

// FailureText is the text of the box that shows a failure of work on source: the file's name and
// the reason, or, for a text, what the text is.
std::string FailureText(const ops::Source& source, const ops::Outcome& outcome);

}  // namespace zelvar::window
