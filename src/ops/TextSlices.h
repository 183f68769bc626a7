#pragma once

// A text's bytes handed out piece by piece, as they are.

#include <cstddef>
#include <span>
#include <string>

namespace zelvar::ops {

// TextSlices hands out a text in slices of a piece's size, copying nothing.
class TextSlices {
 public:
  TextSlices(const std::string& text, std::size_t piece) : text_(text), piece_(piece) {}

  // Next gives the next slice; one shorter than a piece is the last. Its bytes are the text's
  // own: the caller must not change them.
  std::span<char> Next();

 private:
  const std::string& text_;
  const std::size_t piece_;
  std::size_t done_ = 0;
};

}  // namespace zelvar::ops
