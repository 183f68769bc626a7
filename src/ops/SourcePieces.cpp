#include "ops/SourcePieces.h"

#include <sched.h>

#include <new>

namespace zelvar::ops {

namespace {

// Cores is how many processors this process may run on.
int Cores() {
  cpu_set_t set;
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

Outcome SourcePieces::Open() {
  if (source_.kind == Source::Kind::Text) {
    text_.emplace(source_.value, piece_);
    total_ = source_.value.size();
    return {};
  }
  if (io::Failure failure = file_.Open(source_.value)) return Outcome::Failed(std::move(failure));
  if (source_.identity && *source_.identity != file_.Identity())
    return Outcome::Failed({source_.FailureSubject(), Changed()});
  total_ = file_.Size();
  if (reading_ == FileReading::AheadOnSecondCore && (total_ == 0 || total_ > 2 * piece_) &&
      Cores() > 1) {
    try {
      ahead_ = std::make_unique<ReadAhead>(file_, piece_, tap_);
      return {};
    } catch (const std::system_error&) {
      // No thread to be had: the file is read between the pieces' work instead.
    } catch (const std::bad_alloc&) {
      // Nor memory for the pieces read ahead.
    }
  }
  buffer_.emplace(file_, piece_);
  return {};
}

bool SourcePieces::Next(std::span<char>& piece, io::Failure& failure) {
  if (ended_) return false;
  piece = text_ ? text_->Next() : ahead_ ? ahead_->Next(failure) : buffer_->Next(failure);
  if (failure) return false;
  done_ += piece.size();
  ended_ = piece.size() < piece_;
  return !piece.empty() || !ended_;
}

Outcome SourcePieces::Stream(const Progress& progress,
                             const std::function<io::Failure(std::span<char>)>& work) {
  std::span<char> piece;
  io::Failure failure;
  while (Next(piece, failure)) {
    if (progress.Cancelled()) return Outcome::Cancelled();
    // The reader ahead hands its pieces to the tap itself.
    if (tap_ && !ahead_) tap_(piece.data(), piece.size());
    if (io::Failure failed = work(piece)) return Outcome::Failed(std::move(failed));
    if (progress.report) progress.report(done_, total_);
  }
  if (failure) return Outcome::Failed(std::move(failure));
  if (progress.Cancelled()) return Outcome::Cancelled();
  return {};
}

io::InputFile* SourcePieces::Unread() {
  return source_.kind == Source::Kind::File && file_.Regular() && done_ == 0 ? &file_ : nullptr;
}

io::InputFile* SourcePieces::ForLanes() {
  io::InputFile* file = Unread();
  return file != nullptr && file->Size() > 2 * piece_ && Cores() > 1 ? file : nullptr;
}

}  // namespace zelvar::ops
