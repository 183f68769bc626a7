#include "ops/OneBuffer.h"

namespace zelvar::ops {

std::span<char> OneBuffer::Next(std::error_code& error) {
  return {buffer_.get(), file_.Read(buffer_.get(), piece_, error)};
}

}  // namespace zelvar::ops
