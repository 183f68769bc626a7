/*
 * Reads each piece over the previous one in the same buffer.
 */
#include "ops/OneBuffer.h"

namespace zelvar::ops {

std::span<char> OneBuffer::Next(std::error_code& error) {
  std::size_t got = 0;
  error = file_.Read(buffer_.get(), piece_, got);
  return {buffer_.get(), got};
}

}  // namespace zelvar::ops
