#pragma once

// Checking a file against a published digest: a digest pasted in the source text, compared with
// the one "calc" gives for the source file, and the verdict shown on the result memo.

#include <string_view>

#include "window/DigestCheck.h"

class QWidget;

namespace zelvar::window {

// Judge compares digest, 32 lower-case hexadecimal digits, with the MD5 digests text holds as
// FindDigests reads them: None when it holds none; a match when any of them is digest.
Verdict Judge(std::string_view text, std::string_view digest);

// ShowVerdict tints memo's background from its palette, green for a match and red for a
// mismatch, and says the verdict in its tooltip and accessible description; None puts the memo
// back as it was.
void ShowVerdict(QWidget* memo, Verdict verdict);

}  // namespace zelvar::window
