#pragma once

// A regular file worked through on two threads at once, each reading and preparing every other
// piece and finishing it in the pieces' order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "io/InputFile.h"
#include "ops/Ops.h"

namespace zelvar::ops {

// PreparePiece prepares the bytes read at offset at into piece, which it may change; last tells
// the file's last piece. The two lanes prepare at the same time, each its own pieces.
using PreparePiece =
    std::function<void(int lane, std::span<char> piece, std::uint64_t at, bool last)>;

// FinishPiece finishes the piece that lane prepared last, in the pieces' order, and returns a
// sink's failure.
using FinishPiece = std::function<io::Failure(int lane)>;

// InTwoLanes works through file, a regular file not yet read, on two threads, lanes: each lane
// reads a piece at the piece's offset and prepares it, the one lane taking the even pieces and the
// other the odd, and then finishes it in the pieces' order, in turns. Reading, the bulk of the
// cost, is shared between the cores, and each piece stays on the core that read it. The file ends
// at its first short piece, as it would for one thread reading on. Progress is reported from the
// calling thread alone. Gives nothing, having read nothing, when no second thread can be had.
std::optional<Outcome> InTwoLanes(io::InputFile& file, std::size_t piece, const Progress& progress,
                                  const PreparePiece& prepare, const FinishPiece& finish);

}  // namespace zelvar::ops
