#include "window/widgets/FontAndIcon.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

// RegisterIcons registers the icons' resources and returns true. They sit in a static library,
// whose unreferenced objects the linker leaves out, so they are registered by name, which Qt's
// macro does only from the global namespace.
static bool RegisterIcons() {
  Q_INIT_RESOURCE(zelvar_icons);
  return true;
}

namespace zelvar::window {

QFont WindowFont() {
  // The layout's own font name ("ＭＳ Ｐゴシック" in UTF-8), its Latin name, and its stand-in.
  const QStringList families{
      QString::fromUtf8(
          "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"),
      QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")};
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (const QString& family : families) {
    if (QFontDatabase::hasFamily(family)) {
      font.setFamilies({family});
      break;
    }
  }
  font.setPixelSize(12);
  return font;
}

namespace {

// DrawsBackslash tells that font draws a backslash as one: a stroke from the top left down to the
// bottom right, which no row crosses from side to side, where a yen sign has two bars across.
// The glyph is drawn large enough to tell.
bool DrawsBackslash(const QFont& font) {
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || !raw.supportsCharacter(u'\\')) return false;
  raw.setPixelSize(48);
  const QPainterPath path = raw.pathForGlyph(raw.glyphIndexesForString(QStringLiteral("\\"))[0]);
  const QRect box = path.boundingRect().toAlignedRect();
  if (box.width() < 2 || box.height() < 2) return false;
  QImage drawn(box.size(), QImage::Format_Grayscale8);
  drawn.fill(0);
  QPainter painter(&drawn);
  painter.fillPath(path.translated(-box.topLeft()), Qt::white);
  painter.end();
  // The middle of the filled part of each row, and whether any row is filled most of the way.
  double top = -1, bottom = -1;
  for (int y = 0; y < drawn.height(); ++y) {
    const uchar* row = drawn.constScanLine(y);
    int filled = 0, sum = 0;
    for (int x = 0; x < drawn.width(); ++x) {
      if (row[x] > 127) {
        ++filled;
        sum += x;
      }
    }
    if (filled * 5 > drawn.width() * 3) return false;
    if (filled == 0) continue;
    if (top < 0) top = static_cast<double>(sum) / filled;
    bottom = static_cast<double>(sum) / filled;
  }
  return top >= 0 && bottom - top > drawn.width() / 2.0;
}

}  // namespace

std::optional<QFont> BackslashFont(const QFont& font) {
  if (DrawsBackslash(font)) return std::nullopt;
  // The desktop's own sans serif, else a common Latin one, at the same size and weight.
  const QStringList families{QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
                             QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("Noto Sans")};
  for (const QString& family : families) {
    QFont latin = font;
    latin.setFamilies({family});
    if (QFontInfo(latin).family() != family && !QFontDatabase::hasFamily(family)) continue;
    if (DrawsBackslash(latin)) return latin;
  }
  return std::nullopt;
}

QIcon AppIcon() {
  [[maybe_unused]] static const bool registered = RegisterIcons();
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/zelvar/icons/%1x%1/zelvar.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace zelvar::window
