#include "ops/ReadAhead.h"

namespace zelvar::ops {

ReadAhead::ReadAhead(io::InputFile& file, std::size_t piece) : file_(file), piece_(piece) {
  for (Slot& slot : ring_) slot.data.reset(new char[piece]);
  thread_ = std::thread([this] { ReadAll(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  freed_.notify_one();
  thread_.join();
}

std::span<char> ReadAhead::Next(std::error_code& error) {
  std::unique_lock lock(mutex_);
  if (taken_ != 0) {
    ++released_;
    if (read_ - released_ == kRing - kHalf) freed_.notify_one();
  }
  if (read_ == taken_) {
    filled_.wait(lock, [&] { return read_ - taken_ >= kHalf || (read_ != taken_ && last_); });
  }
  Slot& slot = ring_[taken_++ % kRing];
  error = slot.error;
  return {slot.data.get(), slot.n};
}

void ReadAhead::ReadAll() {
  for (std::uint64_t next = 0;; ++next) {
    {
      std::unique_lock lock(mutex_);
      if (next - released_ == kRing) {
        freed_.wait(lock, [&] { return stop_ || next - released_ <= kRing - kHalf; });
      }
      if (stop_) return;
    }
    Slot& slot = ring_[next % kRing];
    slot.n = file_.Read(slot.data.get(), piece_, slot.error);
    const bool last = slot.error || slot.n < piece_;
    bool wake;
    {
      std::lock_guard lock(mutex_);
      read_ = next + 1;
      last_ = last;
      wake = last || read_ - taken_ == kHalf;
    }
    if (wake) filled_.notify_one();
    if (last) return;
  }
}

}  // namespace zelvar::ops
