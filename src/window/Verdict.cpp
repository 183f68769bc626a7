#include "window/Verdict.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace zelvar::window {

namespace {

// Tint mixes a strong colour into base: enough of it that the tint is plain to see in light and
// dark themes alike, little enough that the text stays readable.
QColor Tint(const QColor& base, const QColor& strong) {
  constexpr double kShare = 0.35;
  auto mix = [](int from, int to) { return static_cast<int>(from + (to - from) * kShare + 0.5); };
  return QColor(mix(base.red(), strong.red()), mix(base.green(), strong.green()),
                mix(base.blue(), strong.blue()));
}

}  // namespace

Verdict Judge(std::string_view text, std::string_view digest) {
  return DigestCheck(text, {}).Judge({{Algorithm::Md5, std::string(digest)}}).verdict;
}

void ShowVerdict(QWidget* memo, Verdict verdict) {
  if (verdict == Verdict::None) {
    // Nothing to put back unless a verdict is shown; every key typed comes here.
    if (!memo->testAttribute(Qt::WA_SetPalette)) return;
    // An empty palette resolves no role of its own: the memo takes its parent's colours again.
    memo->setPalette(QPalette());
    memo->setToolTip(QString());
    memo->setAccessibleDescription(QString());
    return;
  }
  const bool match = verdict == Verdict::Match;
  const QString says = match ? QStringLiteral("matches the digest in the source text")
                             : QStringLiteral("differs from the digest in the source text");
  QPalette colours = memo->parentWidget()->palette();
  colours.setColor(QPalette::Base, Tint(colours.color(QPalette::Base),
                                        match ? QColor(0, 170, 0) : QColor(220, 0, 0)));
  memo->setPalette(colours);
  memo->setToolTip(says);
  memo->setAccessibleDescription(says);
}

}  // namespace zelvar::window
