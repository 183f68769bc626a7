#pragma once

// A command of the window apart from its widgets: carrying it out, checking its file against
// published digests, what it made and what the window shows of it. Nothing here touches a widget,
// so a command runs on any thread, and the whole of it on the worker.
//
// A command ends in three stages, each with a type of its own. RunCommand runs the operation and
// gives a Collected: the ops::Outcome (done, failed or cancelled) and the result's first bytes.
// RunChecked adds the verdict on the file and gives a CheckedRun. Finish turns that into a
// Finished: the result the window keeps, what the result memo shows of it (Shown), and the list
// it offers to check.

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ops/Ops.h"
#include "unwrap/Unwrap.h"
#include "verify/DigestCheck.h"

namespace zelvar::verify {
class FileCheck;
}

namespace zelvar::window {

// Command is one run of an operation on a source.
struct Command {
  ops::Operation operation;
  ops::Source source;
};

// UnwrapDecode is the command to run for command. For a decode of a text that wraps its Base64
// (a data: URL, a PEM block, a mail part, quotes, URL-safe or unpadded Base64, a JWT) or holds it
// in its structure (see unwrap::Unwrap), that is a decode of the Base64 text found, which then is
// the recipe of its result; for any other command, command itself. findings is set to what the
// reading of the text found. It says nothing for a clean Base64 text, which is neither copied nor
// changed, nor for a command that is no decode of a text.
std::shared_ptr<const Command> UnwrapDecode(std::shared_ptr<const Command> command,
                                            unwrap::Findings& findings);

// OperationRunner carries out an operation as ops::Run does; tests put faults in its way.
using OperationRunner = std::function<ops::Outcome(ops::Operation, const ops::Source&, ops::Sink&,
                                                   const ops::Progress&)>;

// Collected is what one run of a command gave: its outcome and, when it is done, the result's
// first bytes (all that the result memo shows) and how many bytes there are in all. The result
// itself is not kept: it is made again from its recipe when it is saved or copied whole.
struct Collected {
  ops::Outcome outcome;
  std::string head;            // the result's first bytes, at most headLimit of them
  std::uint64_t size = 0;      // all its bytes
  std::uint64_t textSize = 0;  // its text's length: a decode's text ends at its first zero byte
};

// KeptResult is the window's last result, kept as its recipe: the operation and its source, a text
// as it was or a file with the state it was in, from which the result is made again when it is
// saved or copied whole; and its bytes themselves when they are few (whole). The result memo shows
// only its start. unsaved tells that it has not been saved yet; saving clears it and names the
// file.
struct KeptResult {
  ops::Operation operation = ops::Operation::Digest;
  // The source, shared with the command that made the result: a text is never copied again.
  std::shared_ptr<const ops::Source> source;
  std::string bytes;  // every byte, when whole
  bool whole = false;
  std::uint64_t size = 0;
  bool unsaved = false;
  std::string savedTo;  // the file it was saved to, once it is
  // text tells that a text stands for the result's bytes: they are UTF-8 without a zero byte (for
  // a result not kept whole, as far as its first bytes tell).
  bool text = true;
};

// kKeptWhole is the most bytes of a result that are kept themselves, not only as a recipe: what
// the result memo shows.
inline constexpr std::size_t kKeptWhole = std::size_t{1} << 20;

// RunCommand carries out command with run, reporting to progress and keeping at most headLimit
// bytes of the result; a failed or cancelled run keeps nothing.
Collected RunCommand(const Command& command, const OperationRunner& run, std::size_t headLimit,
                     const ops::Progress& progress = {});

// CheckedRun is a Collected with the verdict on its file, when the file was checked. When told is
// not empty, the note says told instead of the judgement's own sentence, and toldVerdict is the
// verdict that goes with it; that is how the verdict on the lists beside a file is said.
struct CheckedRun {
  Collected collected;
  verify::Judgement judgement;
  QString told;
  verify::Verdict toldVerdict = verify::Verdict::None;
};

// RunChecked carries out command as RunCommand does, keeping one byte more of the result than a
// result kept whole has, so that a longer one shows as such; and, when published is given for a
// digest of a file, judges the file against the digests published gives. The other digests that
// the text calls for are made from the same read as the MD5. While those leave the verdict open,
// the file is read again in further passes, for the next likeliest algorithms; a pass requires the
// file to be in the state the first one read (a file changed since fails the pass, and the verdict
// rests on what was computed before). A pass that is cancelled cancels the command.
CheckedRun RunChecked(const Command& command, const std::string* published,
                      const OperationRunner& run, const ops::Progress& progress);

// JudgeFile judges the file of command with check. command is a digest whose first pass over the
// file is done (end) and fed check. While the verdict is open, JudgeFile reads the file again, in
// the state the first pass read, and feeds each pass to check alone, as RunChecked does. A pass
// that is cancelled makes end's outcome cancelled.
verify::Judgement JudgeFile(const std::shared_ptr<verify::FileCheck>& check,
                            const ops::Progress& progress, const Command& command, Collected& end,
                            const OperationRunner& run);

// Shown is a new result as it is shown: its start (head), of which textSize bytes are text; the
// verdict on its file; note, what is said of it (empty: nothing), which is the verdict's sentence
// when judged; and, when not null, the picture that the result is, shown in place of its text.
struct Shown {
  std::string head;
  std::uint64_t textSize = 0;
  verify::Verdict verdict = verify::Verdict::None;
  bool judged = false;  // the note says what a check of the file found, a verdict or why none
  QString note;
  QImage picture;
};

// ListOffer is a checksum list whose files can be checked: its text, the folder its names are
// relative to, and how many it names.
struct ListOffer {
  std::shared_ptr<const std::string> text;
  std::string folder;
  std::size_t count = 0;
};

// Finished is a command's end as the window applies it: the outcome and, when it is done, the
// result to keep as its recipe, what the result memo shows of it, and the list it offers to check.
struct Finished {
  ops::Outcome outcome;
  KeptResult result;
  Shown shown;
  ListOffer offer;  // the list whose files can be checked, when the command gives one
};

// Finish makes the Finished of checked, the run of made: the command that was run, which for a
// pasted text's decode is the decode of what UnwrapDecode found. The note on the result is
// fallback when the text stood in for a file name; else the verdict, the picture's note (a picture
// too large to keep whole is said to be one), the text encoding decoded bytes are shown in, or
// that they are not text. What findings says of a pasted text comes first in the note; a failed
// decode keeps it as its note. Decoded bytes kept whole that are a picture are shown as the
// picture; text in UTF-16, or in the charset findings names, is shown as that text, while the
// result keeps its bytes.
Finished Finish(const std::shared_ptr<const Command>& made, CheckedRun checked,
                const QString& fallback, const unwrap::Findings& findings);

}  // namespace zelvar::window
