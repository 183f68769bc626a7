#pragma once

// Checking a file against a published digest: the verdict on the result memo, in a tint and in
// words.

#include <QColor>
#include <QString>
#include <string_view>

#include "verify/DigestCheck.h"

class QWidget;

namespace zelvar::window {

using verify::Verdict;

// VerdictTints are a memo's backgrounds for a verdict: green for a match, red for a mismatch.
struct VerdictTints {
  QColor match;
  QColor mismatch;
};

// TintsFor gives the tints of a memo whose background is base and whose text is text. Both
// move from base's CIE lightness (L*) toward the text's, the mismatch 34 L* and the match a
// quarter as far, so that the two differ by over 20 L* in common light and dark palettes, and not
// in hue alone, which many people cannot see; neither goes past a contrast of 4.5:1 with the
// text, which shortens both steps where base and text are closer.
VerdictTints TintsFor(const QColor& base, const QColor& text);

// ShowVerdict tints memo's background for verdict, from its parent's palette, and says said, the
// verdict's sentence, in the memo's tooltip and accessible description; None puts the memo back
// as it was.
void ShowVerdict(QWidget* memo, Verdict verdict, const QString& said);

// WithVerdict is note said after the verdict memo shows, if any ("✓ SHA-256 matches line 3
// (dl.iso) · saved to out.txt"): saving or a cancel of other work leaves the verdict standing.
QString WithVerdict(const QWidget* memo, const QString& note);

}  // namespace zelvar::window
