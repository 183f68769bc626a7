/*
 * Fills one buffer per call, overwriting what the previous span shows.
 */
#include "ops/OneBuffer.h"

namespace zelvar::ops {

std::span<char> OneBuffer::Next(io::Failure& failure) {
  std::size_t got = 0;
  failure = file_.Read(buffer_.get(), piece_, got);
  return {buffer_.get(), got};
}

}  // namespace zelvar::ops
