#include "window/widgets/FontAndIcon.h"

#include <QFontDatabase>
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

QIcon AppIcon() {
  [[maybe_unused]] static const bool registered = RegisterIcons();
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/zelvar/icons/%1x%1/zelvar.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace zelvar::window
