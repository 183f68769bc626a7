#pragma once

// The JSON of a pasted text (a release API's answer, a lock file, a manifest): each object is a
// record, the name its fields give, and the digests of its fields, whose keys name their
// algorithm or say they are ids.

#include <cstddef>
#include <string_view>
#include <vector>

#include "verify/Reader.h"

namespace zelvar::verify {

// ReadJson reads the JSON that text is, or that a block of its lines is, into scan, numbering
// its records after records; the lines it stands on are then used.
void ReadJson(std::string_view text, std::vector<Line>& lines, Scan& scan, std::size_t& records);

}  // namespace zelvar::verify
