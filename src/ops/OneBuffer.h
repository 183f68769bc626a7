#pragma once

// A file read piece by piece into one buffer, between the pieces' work, on the caller's thread.

#include <cstddef>
#include <memory>
#include <span>

#include "io/InputFile.h"

namespace zelvar::ops {

// OneBuffer reads an opened file into one buffer of a piece's size, reused for every piece.
class OneBuffer {
 public:
  OneBuffer(io::InputFile& file, std::size_t piece)
      : file_(file), piece_(piece), buffer_(new char[piece]) {}

  // Next reads the next piece into the buffer, which the caller may change in place until it
  // asks for the next one; a piece shorter than a piece's size is the last, and failure tells a
  // failed read.
  std::span<char> Next(io::Failure& failure);

 private:
  io::InputFile& file_;
  const std::size_t piece_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace zelvar::ops
