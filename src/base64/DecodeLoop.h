#pragma once

// The decode loop the SIMD kernels share. An instruction set supplies only its steps; the order
// in which they are tried, the line shapes and the strides are written here once.
//
// The loop itself holds no vector: it only moves pointers and counts, so it may be compiled for
// any x86-64 and takes on the instruction set of the kernel function it is inlined into, where
// the steps are inlined in turn.

#include <cstddef>
#include <cstdint>

#include "base64/Characters.h"

namespace zelvar::base64 {

// kNoLine is what a line step returns when the characters at hand are not a line it can take.
inline constexpr unsigned kNoLine = 16;

// Stride is the characters from a line's start to the next line's start, given after, the breaks
// among the two characters after the line (bit 0 the first): CR LF or any two breaks, one break,
// or none. Breaks past these are skipped as the next group's own.
constexpr std::size_t Stride(unsigned after) {
  return 76 + (after == 3 ? 2 : after & 1);
}

// HasStride tells whether a line step took a line followed by the shape of stride.
constexpr bool HasStride(unsigned after, std::size_t stride) {
  return after != kNoLine && Stride(after) == stride;
}

// DecodeGroupsWith is a Kernel::decodeGroups built from the steps of Isa:
//   unsigned DecodeLine(const char* p, const char* end, std::uint8_t* out): when the 76
//     characters at p hold no CR or LF and the step can read them before end, writes their 57
//     bytes and returns the breaks after them as Stride takes them; otherwise kNoLine.
//   unsigned DecodeLinePair(const char* p, const char* end, std::size_t stride,
//     std::uint8_t* out), where Isa::kLinePairs: the same for the lines at p and p + stride, with
//     the first line's breaks in bits 0 and 1 and the second's in bits 2 and 3.
//   std::size_t DecodeBlock(const char*& p, const char* end, std::size_t groups,
//     std::uint8_t* out): decodes what one block read at p holds of the next groups (at most
//     groups), moves p past them and returns how many; 0 when none fits. Where a long run of
//     groups ends at a break, it stops there, so that text cut in the middle of a line (a
//     streamed piece) gets back onto whole lines.
// A step may write its bytes before it finds the characters do not fit: out then has not moved,
// so the step that does fit writes them again.
template <class Isa>
[[gnu::always_inline]] inline const char* DecodeGroupsWith(const char* p, const char* end,
                                                           std::size_t groups, std::uint8_t* out) {
  while (groups != 0) {
    // Breaks before a group are skipped here, so that a block step that stops at a line's end
    // leaves the next step at the next line's start. A group follows, so a character that is
    // not a break comes before end.
    while (IsLineBreak(static_cast<unsigned char>(*p))) ++p;
    // The usual shape is a full line: 76 characters, then CR LF, a lone LF or nothing.
    const unsigned after = groups >= 19 ? Isa::DecodeLine(p, end, out) : kNoLine;
    if (after != kNoLine) {
      out += 57;
      groups -= 19;
      if (groups == 0) return p + 76;
      const std::size_t stride = Stride(after);
      p += stride;
      // Lines of that same shape follow. The step is the same on every line, so the next line's
      // loads never wait for this line's characters. A group must follow each line taken here,
      // so that the breaks after it are known to be inside the text.
      if constexpr (Isa::kLinePairs) {
        while (groups > 38) {
          const unsigned afters = Isa::DecodeLinePair(p, end, stride, out);
          if (afters == kNoLine || Stride(afters & 3) != stride || Stride(afters >> 2) != stride) {
            break;
          }
          out += 114;
          groups -= 38;
          p += 2 * stride;
        }
      }
      while (groups > 19 && HasStride(Isa::DecodeLine(p, end, out), stride)) {
        out += 57;
        groups -= 19;
        p += stride;
      }
      continue;
    }
    std::size_t done = Isa::DecodeBlock(p, end, groups, out);
    if (done == 0) {
      // A line break inside the next group, or too few characters for a block.
      p = GatherGroup(p, out);
      done = 1;
    }
    out += 3 * done;
    groups -= done;
  }
  return p;
}

}  // namespace zelvar::base64
