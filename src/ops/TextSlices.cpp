#include "ops/TextSlices.h"

#include <algorithm>

namespace zelvar::ops {

std::span<char> TextSlices::Next() {
  // A span of char serves every reader alike; decoding a text drops only CR and LF, which it
  // does without changing the bytes.
  char* data = const_cast<char*>(text_.data()) + done_;
  const std::size_t n = std::min(piece_, text_.size() - done_);
  done_ += n;
  return {data, n};
}

}  // namespace zelvar::ops
