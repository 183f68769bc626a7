#pragma once

// A source's bytes piece by piece, read in whichever way fits the source and the work.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "io/InputFile.h"
#include "ops/OneBuffer.h"
#include "ops/Ops.h"
#include "ops/ReadAhead.h"
#include "ops/TextSlices.h"

namespace zelvar::ops {

// FileReading tells how a file may be read: between the pieces' work, or ahead of it on a second
// thread. Reading ahead pays for work slower than the read (the digest, bound by its chain of
// dependent steps); the Base64 codecs outrun the read itself, so moving each piece between two
// cores would cost them more than it hides, and they share the reading between the cores instead
// (TwoLanes).
enum class FileReading { BetweenPieces, AheadOnSecondCore };

// SourcePieces hands out a source's bytes piece by piece: slices of a text as they are, or a
// file's bytes in buffers that the caller may change in place. With two cores or more, a file of
// more than a couple of pieces may be read ahead on a second thread, so that reading costs the
// work no time; with one, the two would only take turns, so the file is read between the
// pieces' work.
class SourcePieces {
 public:
  // tap, when set, is given every piece as it is read (see Progress::tap).
  SourcePieces(const Source& source, std::size_t piece, FileReading reading,
               ReadAhead::Tap tap = nullptr)
      : source_(source), piece_(piece), reading_(reading), tap_(std::move(tap)) {}

  // Open opens a file source; the outcome is a failure when it cannot be read.
  Outcome Open();

  // Identity is the state of the opened file, for a file source.
  std::optional<io::FileIdentity> Identity() const {
    if (source_.kind != Source::Kind::File) return std::nullopt;
    return file_.Identity();
  }

  // Unread gives the opened file when it is a regular file not yet read, which can be read
  // through at offsets without changing what Stream gives. Else null.
  io::InputFile* Unread();

  // ForLanes gives the opened file when two lanes may work through it: a regular file not yet
  // read, of more than two pieces, with a second core to run on. Else null.
  io::InputFile* ForLanes();

  // Stream runs work on each piece of the opened source, reporting progress after each and
  // stopping when asked; work returns a sink's failure or nothing.
  Outcome Stream(const Progress& progress,
                 const std::function<io::Failure(std::span<char> piece)>& work);

 private:
  // Next gives the next piece, or false at the end; failure tells a failed read.
  bool Next(std::span<char>& piece, io::Failure& failure);

  const Source& source_;
  const std::size_t piece_;
  const FileReading reading_;
  const ReadAhead::Tap tap_;
  io::InputFile file_;
  // One of these reads the source; the file's readers are declared after the file, so that they
  // stop before it closes.
  std::optional<TextSlices> text_;
  std::unique_ptr<ReadAhead> ahead_;
  std::optional<OneBuffer> buffer_;
  std::uint64_t done_ = 0, total_ = 0;
  bool ended_ = false;
};

}  // namespace zelvar::ops
