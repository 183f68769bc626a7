#pragma once

// What a text that holds no Base64 looks like instead, for the note on its lenient decode.

#include <optional>
#include <string_view>

#include "unwrap/Outside.h"
#include "unwrap/Unwrap.h"

namespace zelvar::unwrap {

// Described is what a note tells of a text decoded as it stands: what it looks like, when that is
// plain, with its characters and those outside the alphabet, else the characters outside the
// alphabet as OutsideFindings tells them.
Findings Described(std::string_view text, const Outside& outside);

// CleanLooks is what a text of the alphabet alone looks like instead of Base64: a hex number of 16
// digits or more, or a file path; nothing for any other, which it tells at its first characters.
std::optional<Findings> CleanLooks(std::string_view text, const Outside& outside);

}  // namespace zelvar::unwrap
