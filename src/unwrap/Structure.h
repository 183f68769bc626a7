#pragma once

// Finding the Base64 a text holds by the text's structure, when the whole of it is no wrapping:
// the fields of its lines, the values of its maps (JSON, YAML, INI, headers), the texts and
// attributes of its markup, the cells of its table, its blocks of Base64 lines, MIME encoded
// words; and the marks around its lines (a byte order mark, a quoted reply's "> ", curl's
// prefixes) left out. A run counts only where the structure around it is plain, and only when
// it decodes as Base64 would: to text, to a known format, or with its place or its look saying
// that it is Base64.

#include <optional>
#include <string_view>

#include "unwrap/Unwrap.h"

namespace zelvar::unwrap {

// Structured is the Base64 text pasted holds, rewritten, with what was read; nothing when its
// structure holds none.
std::optional<Unwrapped> Structured(std::string_view pasted);

}  // namespace zelvar::unwrap
