#pragma once

// A command of the window apart from its widgets: carrying it out, checking its file against
// published digests, what it made and what the window shows of it. Nothing here touches a widget,
// so a command runs on any thread, and the whole of it on the worker.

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

// UnwrapDecode is command, or, when it decodes a text that wraps its Base64 (a data: URL, a PEM
// block, a mail part, quotes, URL-safe or unpadded Base64, a JWT) or holds it in its structure
// (see unwrap::Unwrap), a decode of the Base64 text found, which is then the recipe of its result.
// read is set to what was read of the text; it says nothing for a clean Base64 text, which is
// neither copied nor changed, and for any other command.
std::shared_ptr<const Command> UnwrapDecode(std::shared_ptr<const Command> command,
                                            unwrap::Findings& findings);

// OperationRunner carries out an operation as ops::Run does; tests put faults in its way.
using OperationRunner = std::function<ops::Outcome(ops::Operation, const ops::Source&, ops::Sink&,
                                                   const ops::Progress&)>;

// Collected is how a command ended and, when it is done, what it made: the result's first bytes,
// which are all the result memo shows, and how many there are in all. The result itself is not
// kept: it is made again from its recipe when it is saved or copied whole.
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

// CheckedRun is how a command ended, with the verdict on its file when it was checked. told,
// when not empty, is the verdict's note in place of the judgement's own sentence (a verdict on
// the lists beside the file), and toldVerdict its verdict.
struct CheckedRun {
  Collected end;
  verify::Judgement judgement;
  QString told;
  verify::Verdict toldVerdict = verify::Verdict::None;
};

// RunChecked carries out command as RunCommand does, keeping one byte more of the result than a
// result kept whole has, so that a longer one shows as such; and, when published is given for a
// digest of a file, judges the file against the digests published gives, with the other digests it
// calls for made from the same read. While those leave the verdict open, the file is read again, as
// it was read (a file changed since fails that read, and the verdict rests on what was computed),
// for the next likeliest algorithms. A read that is cancelled cancels the command.
CheckedRun RunChecked(const Command& command, const std::string* published,
                      const OperationRunner& run, const ops::Progress& progress);

// JudgeFile judges the file of command, a digest that ended well in end, with check, which the
// first read fed: while the verdict is open the file is read again as it was read, fed to check
// alone, as RunChecked does. A read that is cancelled cancels end.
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

// Finished is how a command ended, as the window takes it: when done, the result kept as its
// recipe and what shows of it.
struct Finished {
  ops::Outcome outcome;
  KeptResult result;
  Shown shown;
  ListOffer offer;  // the list whose files can be checked, when the command gives one
};

// Finish is the end of command made (the command run: a pasted text's decode, unwrapped) from
// checked. What is said of the result is fallback when the text stood in for a file name; else
// the verdict, the picture's note (a picture too large to keep whole is said to be one), the text
// encoding decoded bytes are shown in, or that they are not text; after read, what was read of a
// pasted text, which a failed decode's end keeps as its note. Decoded bytes kept whole that are a
// picture are shown as the picture; text in UTF-16, or in the charset read names, is shown as
// that text, while the result keeps its bytes.
Finished Finish(const std::shared_ptr<const Command>& made, CheckedRun checked,
                const QString& fallback, const unwrap::Findings& findings);

}  // namespace zelvar::window
