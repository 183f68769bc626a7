#include "ops/ReadAhead.h"

namespace zelvar::ops {

ReadAhead::ReadAhead(io::InputFile& file, std::size_t piece, Tap tap)
    : file_(file), piece_(piece), tap_(std::move(tap)) {
  for (Slot& slot : ring_) slot.data.reset(new char[piece]);
  thread_ = std::thread([this] { ReadAll(); });
}

ReadAhead::~ReadAhead() {
  released_.store(kStop);
  released_.notify_one();
  thread_.join();
}

std::span<char> ReadAhead::Next(io::Failure& failure) {
  if (taken_ != 0) {
    released_.store(taken_);
    if (Count(read_.load()) - taken_ <= kRing - kHalf) released_.notify_one();
  }
  WaitForPieces();
  Slot& slot = ring_[taken_++ % kRing];
  if (slot.thrown) std::rethrow_exception(slot.thrown);
  failure = slot.failure;
  return {slot.data.get(), slot.n};
}

void ReadAhead::WaitForPieces() {
  std::uint64_t read = read_.load();
  if (Count(read) != taken_) return;
  while (Count(read) - taken_ < kHalf && !(Count(read) != taken_ && (read & kLastRead))) {
    read_.wait(read);
    read = read_.load();
  }
}

bool ReadAhead::WaitForRoom(std::uint64_t next) {
  std::uint64_t released = released_.load();
  // kStop needs its own test: next - kStop wraps to next + 1, which at next 7 would look like a
  // full ring.
  if (released != kStop && next - released == kRing) {
    do {
      released_.wait(released);
      released = released_.load();
    } while (released != kStop && next - released > kRing - kHalf);
  }
  return released != kStop;
}

void ReadAhead::ReadAll() {
  for (std::uint64_t next = 0; WaitForRoom(next); ++next) {
    Slot& slot = ring_[next % kRing];
    slot.failure = file_.Read(slot.data.get(), piece_, slot.n);
    slot.thrown = nullptr;
    // The reader's thread ends here whatever the tap throws; the caller learns of it in turn.
    try {
      if (tap_ && !slot.failure) tap_(slot.data.get(), slot.n);
    } catch (...) {
      slot.thrown = std::current_exception();
    }
    const bool last = slot.failure || slot.thrown || slot.n < piece_;
    read_.store((next + 1) | (last ? kLastRead : 0));
    if (last || next + 1 - released_.load() >= kHalf) read_.notify_one();
    if (last) return;
  }
}

}  // namespace zelvar::ops
