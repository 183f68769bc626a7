// The window as it was laid out: geometry, captions, states, size, placement, focus order, look.

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "WindowFixture.h"
#include "window/start/Application.h"

namespace {

// Caption is the text a widget shows as its caption, whatever its kind.
QString Caption(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
  return QStringLiteral("<unknown widget>");
}

TEST_F(QtWindow, EveryControlIsWhereItWasLaidOut) {
  struct Control {
    const char* name;
    const char* parent;  // null: the window
    QRect geometry;      // inside the parent
    const char* caption;
    bool enabled;
  };
  const Control controls[] = {
      {.name = "sourceLabel",
       .parent = nullptr,
       .geometry = {8, 8, 58, 12},
       .caption = "source text",
       .enabled = true},
      {.name = "resultLabel",
       .parent = nullptr,
       .geometry = {8, 152, 85, 12},
       .caption = "transformed text",
       .enabled = true},
      {.name = "base64Group",
       .parent = nullptr,
       .geometry = {32, 280, 121, 41},
       .caption = "BASE64",
       .enabled = true},
      {.name = "encode",
       .parent = "base64Group",
       .geometry = {8, 16, 49, 20},
       .caption = "encode",
       .enabled = true},
      {.name = "decode",
       .parent = "base64Group",
       .geometry = {64, 16, 49, 20},
       .caption = "decode",
       .enabled = true},
      {.name = "sourceText",
       .parent = nullptr,
       .geometry = {8, 24, 281, 97},
       .caption = "",
       .enabled = true},
      {.name = "resultText",
       .parent = nullptr,
       .geometry = {8, 168, 281, 97},
       .caption = "",
       .enabled = true},
      {.name = "fileCheck",
       .parent = nullptr,
       .geometry = {8, 128, 41, 17},
       .caption = "file",
       .enabled = true},
      {.name = "fileName",
       .parent = nullptr,
       .geometry = {64, 128, 169, 20},
       .caption = "",
       .enabled = false},
      {.name = "browse",
       .parent = nullptr,
       .geometry = {240, 128, 51, 20},
       .caption = "browse",
       .enabled = true},
      {.name = "save",
       .parent = nullptr,
       .geometry = {240, 272, 51, 20},
       .caption = "save",
       .enabled = true},
      {.name = "md5Group",
       .parent = nullptr,
       .geometry = {160, 280, 65, 41},
       .caption = "MD5",
       .enabled = true},
      {.name = "calc",
       .parent = "md5Group",
       .geometry = {8, 16, 49, 20},
       .caption = "calc",
       .enabled = true},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = Find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    if (qobject_cast<QLabel*>(widget) != nullptr) {
      // A label grows to fit its caption where the font is wider than the one it was laid out in.
      EXPECT_EQ(widget->pos(), c.geometry.topLeft());
      EXPECT_EQ(widget->size(), widget->sizeHint().expandedTo(c.geometry.size()));
    } else {
      EXPECT_EQ(widget->geometry(), c.geometry);
    }
    QWidget* parent = c.parent == nullptr ? window.get() : Find<QWidget>(c.parent);
    EXPECT_EQ(widget->parentWidget(), parent);
    EXPECT_EQ(Caption(widget), QString::fromUtf8(c.caption));
    EXPECT_EQ(widget->isEnabled(), c.enabled);
    EXPECT_TRUE(widget->isVisible());
  }
  // The states the window starts in; its progress shows only while it works.
  EXPECT_FALSE(Find<QWidget>("progress")->isVisible());
  EXPECT_FALSE(Find<QCheckBox>("fileCheck")->isChecked());
  EXPECT_FALSE(Memo("sourceText")->isReadOnly());
  EXPECT_TRUE(Memo("resultText")->isReadOnly());
  for (const char* name : {"sourceText", "resultText"}) {
    SCOPED_TRACE(name);
    QPlainTextEdit* memo = Memo(name);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  }
}

TEST_F(QtWindow, WindowIsFixedCentredAndLooksAsLaidOut) {
  EXPECT_EQ(window->windowTitle(), "ZELVAR v1.01a");
  EXPECT_EQ(window->size(), QSize(296, 327));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  window->resize(400, 500);
  EXPECT_EQ(window->size(), QSize(296, 327));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  QRect screen = window->screen()->availableGeometry();
  QPoint offset = window->geometry().center() - screen.center();
  EXPECT_LE(offset.manhattanLength(), 1) << "window not centred on the screen";

  EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
  // The icon's images load from the resources, for the window and for the application.
  for (const QIcon& icon : {window->windowIcon(), QApplication::windowIcon()}) {
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    EXPECT_EQ(icon.availableSizes().size(), 8);
  }

  EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 12);
  EXPECT_EQ(Memo("sourceText")->font().pixelSize(), 12);
  for (const char* family :
       {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
        "MS PGothic", "IPAPGothic"}) {
    if (QFontDatabase::hasFamily(QString::fromUtf8(family))) {
      EXPECT_EQ(QFontInfo(window->font()).family(), QString::fromUtf8(family));
      break;
    }
  }
}

// Drawn is glyph of font drawn black on white, where a glyph of the window's size fits.
QImage Drawn(const QRawFont& font, quint32 glyph) {
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(font.pathForGlyph(glyph).translated(4, 18), Qt::black);
  return image;
}

// DrawnCharacter is character drawn as font draws it.
QImage DrawnCharacter(const QFont& font, QChar character) {
  const QRawFont raw = QRawFont::fromFont(font);
  return Drawn(raw, raw.glyphIndexesForString(QString(character)).value(0));
}

// The window's Japanese font draws the backslash's code as a yen sign; in the memos a backslash is
// drawn as the backslash of a Latin font, and the rest of the text in the window's font.
TEST_F(QtWindow, ABackslashLooksLikeABackslashInBothMemos) {
  const QFont font = window->font();
  if (QFontInfo(font).family() != QStringLiteral("IPAPGothic"))
    GTEST_SKIP() << "the set-up's Japanese font is not the window's here";
  QFont latin = font;
  latin.setFamilies({QStringLiteral("DejaVu Sans")});
  ASSERT_EQ(QFontInfo(latin).family(), QStringLiteral("DejaVu Sans"));
  const QImage backslash = DrawnCharacter(latin, u'\\');
  ASSERT_NE(DrawnCharacter(font, u'\\'), backslash) << "the window's font draws a backslash";

  Type(QStringLiteral("C:\\Users\\\\a"));
  Memo("resultText")->setBytes("{\"path\": \"a\\\\b\"}");
  for (const char* name : {"sourceText", "resultText"}) {
    SCOPED_TRACE(name);
    QTextBlock block = Memo(name)->document()->firstBlock();
    const QString text = block.text();
    ASSERT_TRUE(block.layout() != nullptr);
    for (qsizetype at = 0; at < text.size(); ++at) {
      SCOPED_TRACE(text.left(at + 1).toStdString());
      const QList<QGlyphRun> runs = block.layout()->glyphRuns(static_cast<int>(at), 1);
      ASSERT_EQ(runs.size(), 1);
      ASSERT_EQ(runs[0].glyphIndexes().size(), 1);
      const QImage drawn = Drawn(runs[0].rawFont(), runs[0].glyphIndexes()[0]);
      // Every other character keeps the window's look.
      EXPECT_EQ(drawn, text[at] == u'\\' ? backslash : DrawnCharacter(font, text[at]));
    }
  }
  // The text itself is as it was.
  EXPECT_EQ(SourceBytes(), "C:\\Users\\\\a");
  EXPECT_EQ(ShownBytes(), "{\"path\": \"a\\\\b\"}");
}

// At the desktop font Qt starts with, the window is drawn in its own pixels, as laid out.
TEST_F(QtWindow, TheDesktopsUsualFontLeavesTheWindowAsLaidOut) {
  const QFont desktop = QApplication::font();
  EXPECT_EQ(QFontInfo(desktop).pixelSize(), 12) << desktop.toString().toStdString();
  EXPECT_EQ(window->devicePixelRatio(), 1.0);
  EXPECT_EQ(window->grab().toImage().size(), QSize(296, 327));
}

// A larger desktop font grows the whole window as a screen's scale would: the same layout, drawn
// in larger pixels, text and all, and never smaller than laid out.
TEST_F(QtWindow, ALargerDesktopFontGrowsTheWindowKeepingItsProportions) {
  const QFont desktop = QApplication::font();
  window.reset();
  struct Case {
    int pixels;  // the desktop font's
    double scale;
    QSize drawn;  // the window, in the screen's pixels
  };
  for (const Case& c : {Case{.pixels = 16, .scale = 16.0 / 12, .drawn = QSize(395, 436)},
                        Case{.pixels = 24, .scale = 2, .drawn = QSize(592, 654)},
                        Case{.pixels = 10, .scale = 1, .drawn = QSize(296, 327)}}) {
    SCOPED_TRACE(c.pixels);
    QFont larger = desktop;
    larger.setPixelSize(c.pixels);
    EXPECT_DOUBLE_EQ(zelvar::window::GrowWithDesktopFont(larger), c.scale);
    ShowWindow(nullptr);
    EXPECT_NEAR(window->devicePixelRatioF(), c.scale, 1e-4);
    // The layout is the one laid out, at the window's own 12-pixel text ...
    EXPECT_EQ(window->size(), QSize(296, 327));
    EXPECT_EQ(Find<QWidget>("calc")->geometry(), QRect(8, 16, 49, 20));
    EXPECT_EQ(Find<QWidget>("resultText")->geometry(), QRect(8, 168, 281, 97));
    EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 12);
    // ... drawn that much larger; the dialogs' text is the desktop's, at its own size.
    const QImage drawn = window->grab().toImage();
    EXPECT_LE(std::abs(drawn.width() - c.drawn.width()), 1) << drawn.width();
    EXPECT_LE(std::abs(drawn.height() - c.drawn.height()), 1) << drawn.height();
    EXPECT_NEAR(QFontInfo(QApplication::font()).pixelSize() * c.scale, c.pixels, 1);
    if (c.pixels == 16) Shoot("window-16px.png");
    window.reset();
  }
  EXPECT_DOUBLE_EQ(zelvar::window::GrowWithDesktopFont(desktop), 1);
  EXPECT_EQ(QApplication::font(), desktop);
  ShowWindow(nullptr);
  EXPECT_EQ(window->devicePixelRatio(), 1.0);
}

// FocusRound presses Tab from start until the focus comes back to it, naming each widget met.
std::vector<std::string> FocusRound(QWidget* window, QWidget* start) {
  start->setFocus(Qt::OtherFocusReason);
  std::vector<std::string> met{QApplication::focusWidget()->objectName().toStdString()};
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus == start || !window->isAncestorOf(focus)) break;
    met.push_back(focus->objectName().toStdString());
  }
  return met;
}

TEST_F(QtWindow, TabMovesThroughTheControlsInOrderAndSkipsTheDisabledFileName) {
  QWidget* source = Memo("sourceText");
  // The focus starts where the work starts.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("sourceText"));
  EXPECT_EQ(FocusRound(window.get(), source),
            (std::vector<std::string>{"sourceText", "fileCheck", "browse", "resultText", "save",
                                      "encode", "decode", "calc"}));
  EXPECT_TRUE(Memo("sourceText")->toPlainText().isEmpty()) << "Tab went into the memo's text";

  Click("fileCheck");
  ASSERT_TRUE(Find<QLineEdit>("fileName")->isEnabled());
  EXPECT_EQ(FocusRound(window.get(), source),
            (std::vector<std::string>{"sourceText", "fileCheck", "fileName", "browse", "resultText",
                                      "save", "encode", "decode", "calc"}));
}

// A group box's caption stands in its frame's top line, which it interrupts, and the buttons stand
// inside the frame, under the caption, crossed by no line. Found in the window's picture, from
// where the buttons are.
TEST_F(QtWindow, GroupBoxFramesItsButtonsUnderTheCaption) {
  const QImage shot = window->grab().toImage();
  ASSERT_EQ(shot.devicePixelRatio(), 1.0);
  const QRgb background = window->palette().color(QPalette::Window).rgb();
  for (const char* name : {"base64Group", "md5Group"}) {
    SCOPED_TRACE(name);
    auto* box = Find<QGroupBox>(name);
    const QImage picture = shot.copy(box->geometry());
    auto drawn = [&](int x, int y) { return picture.pixel(x, y) != background; };
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    int left = picture.width(), top = picture.height(), bottom = 0;
    for (QPushButton* button : buttons) {
      left = std::min(left, button->x());
      top = std::min(top, button->y());
      bottom = std::max(bottom, button->geometry().bottom());
    }

    // The frame's lines, as they cross the strip between its left side and the buttons.
    std::vector<int> lines;
    for (int y = 0; y < picture.height(); ++y) {
      bool line = true;
      for (int x = 3; x <= left - 3; ++x) line = line && drawn(x, y);
      if (line) lines.push_back(y);
    }
    ASSERT_FALSE(lines.empty()) << "no frame";
    for (int y : lines) EXPECT_TRUE(y < top || y > bottom) << "a frame line crosses the buttons";
    EXPECT_GT(lines.back(), bottom) << "no frame line under the buttons";
    ASSERT_LT(lines.front(), top) << "no frame line over the buttons";
    const int lineTop = lines.front();
    int lineBottom = lineTop;
    while (std::find(lines.begin(), lines.end(), lineBottom + 1) != lines.end()) ++lineBottom;

    // The caption: what is drawn over the buttons, off the top line's rows and off the frame's
    // sides.
    QRect caption;
    for (int y = 0; y < top; ++y) {
      if (y >= lineTop && y <= lineBottom) continue;
      for (int x = left - 2; x < picture.width() - 2; ++x)
        if (drawn(x, y)) caption |= QRect(x, y, 1, 1);
    }
    ASSERT_FALSE(caption.isEmpty()) << "no caption";
    EXPECT_LT(caption.top(), lineTop) << "the caption stands under the top line";
    EXPECT_GT(caption.bottom(), lineBottom) << "the caption stands over the top line";
    // The line stops short of the caption and goes on after it.
    EXPECT_FALSE(drawn(caption.left() - 1, lineTop)) << "the top line runs into the caption";
    bool goesOn = false;
    for (int x = caption.right() + 1; x < picture.width() - 2; ++x)
      goesOn = goesOn || drawn(x, lineTop);
    EXPECT_TRUE(goesOn) << "the top line stops at the caption";
  }
}

TEST_F(QtWindow, ScreenshotShowsTheWindow) {
  Type(QStringLiteral("Hello, ZELVAR!"));
  Click("encode");
  QImage shot = window->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(296, 327) * shot.devicePixelRatio());
  EXPECT_TRUE(shot.save(QStringLiteral(ZELVAR_SCREENSHOT)));
  // Set ZELVAR_SCREENSHOT_DIR to the docs folder to renew the one the README shows.
  if (const char* folder = std::getenv("ZELVAR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/screenshot.png")));
  }
  // A blank grab would be one colour; the memos' white and the window's grey at least differ.
  EXPECT_NE(shot.pixel(2, 2), shot.pixel(50, 60));
}

}  // namespace
