#include "window/widgets/Verdict.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "window/work/Messages.h"

namespace zelvar::window {

namespace {

// kVerdict is the memo's property that holds the sentence of the verdict it shows.
constexpr char kVerdict[] = "zelvarVerdict";

// kReadable is the least contrast a tint keeps with the text: WCAG's for body text. kMargin keeps
// the tints that far (in L*) inside it, since whole sRGB steps round them by a fraction of one.
constexpr double kReadable = 4.5;
constexpr double kMargin = 1;
// kMismatchStep is how far, in L*, the mismatch tint moves from the background where the text
// allows; the match tint moves a quarter as far, enough to show a tint.
constexpr double kMismatchStep = 34;
constexpr double kMatchShare = 0.25;
// The hues (as QColor's HSL takes them, 0 to 1) and the saturation of the tints.
constexpr float kGreen = 120.0F / 360;
constexpr float kRed = 0;
constexpr float kSaturation = 0.7F;

// Luminance is the relative luminance Y of an sRGB colour, 0 for black to 1 for white.
double Luminance(const QColor& colour) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

// Lightness is the CIE L* of luminance y, 0 to 100.
double Lightness(double y) {
  constexpr double kEpsilon = 216.0 / 24389;
  return y > kEpsilon ? 116 * std::cbrt(y) - 16 : y * 24389 / 27;
}

// WithLightness is the colour of hue at kSaturation whose L* is lightness, in whole sRGB steps.
QColor WithLightness(float hue, double lightness) {
  // L* grows with HSL lightness at a fixed hue and saturation, so halving finds it.
  float low = 0, high = 1;
  for (int i = 0; i < 24; ++i) {
    const float mid = (low + high) / 2;
    (Lightness(Luminance(QColor::fromHslF(hue, kSaturation, mid))) < lightness ? low : high) = mid;
  }
  const QColor found = QColor::fromHslF(hue, kSaturation, (low + high) / 2);
  return QColor(found.red(), found.green(), found.blue());
}

}  // namespace

VerdictTints TintsFor(const QColor& base, const QColor& text) {
  const double from = Lightness(Luminance(base));
  const double textY = Luminance(text);
  const double toward = Lightness(textY) > from ? 1 : -1;
  // The luminance past which a background would fall below kReadable against the text.
  const double limitY =
      toward > 0 ? (textY + 0.05) / kReadable - 0.05 : kReadable * (textY + 0.05) - 0.05;
  // How far the background may move toward the text's lightness: nowhere when the palette's own
  // contrast is below kReadable.
  const double room =
      std::max(0.0, toward * (Lightness(std::clamp(limitY, 0.0, 1.0)) - from) - kMargin);
  const double step = toward * std::min(kMismatchStep, room);
  return {WithLightness(kGreen, from + kMatchShare * step), WithLightness(kRed, from + step)};
}

void ShowVerdict(QWidget* memo, Verdict verdict, const QString& said) {
  if (verdict == Verdict::None) {
    // Nothing to put back unless a verdict is shown; every key typed comes here.
    if (!memo->testAttribute(Qt::WA_SetPalette)) return;
    // An empty palette resolves no role of its own: the memo takes its parent's colours again.
    memo->setPalette(QPalette());
    memo->setProperty(kVerdict, QVariant());
    memo->setToolTip(QString());
    memo->setAccessibleDescription(QString());
    return;
  }
  QPalette colours = memo->parentWidget()->palette();
  const VerdictTints tints = TintsFor(colours.color(QPalette::Base), colours.color(QPalette::Text));
  colours.setColor(QPalette::Base, verdict == Verdict::Match ? tints.match : tints.mismatch);
  memo->setPalette(colours);
  memo->setProperty(kVerdict, said);
  memo->setToolTip(said);
  memo->setAccessibleDescription(said);
}

QString WithVerdict(const QWidget* memo, const QString& note) {
  const QString verdict = memo->property(kVerdict).toString();
  return verdict.isEmpty() ? note : messages::AfterVerdict(verdict, note);
}

}  // namespace zelvar::window
