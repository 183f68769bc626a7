// The window as the layout describes it: geometry, captions, states, size, focus order, look.

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "Text.h"
#include "WindowFixture.h"

using namespace platform;
using qt_testing::QtWindow;

namespace {

// ShownCaption is the text a widget shows as its caption, whatever its kind.
QString ShownCaption(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  // QAbstractButton covers push buttons and check boxes alike.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
  // A widget of another kind gets a text that no control's caption should equal, so the caption
  // check fails instead of passing unseen.
  return QStringLiteral("<unknown widget>");
}

TEST_F(QtWindow, EveryWidgetShowsItsControlAsLaidOut) {
  // Also keeps the loop below from passing because there was nothing to check.
  ASSERT_EQ(form->Controls().size(), 13u);
  for (TControl* control : form->Controls()) {
    SCOPED_TRACE(control->Name);
    QWidget* widget = Find<QWidget>(control->Name.c_str());
    // Fatal, because the widget is dereferenced from here on.
    ASSERT_NE(widget, nullptr);
    // Positions are relative to the parent on both sides: a control in a group box counts from the
    // group box, as QWidget::geometry does.
    const QRect laidOut(control->Left, control->Top, control->Width, control->Height);
    if (control->Kind() == ControlKind::Label) {
      // A label grows to fit its caption where the font is wider than the one it was laid out in.
      EXPECT_EQ(widget->pos(), laidOut.topLeft());
      // expandedTo takes the larger value in each direction: a label laid out as 60 by 12 with a
      // size hint of 72 by 10 must be 72 by 12.
      EXPECT_EQ(widget->size(), widget->sizeHint().expandedTo(laidOut.size()));
    } else {
      EXPECT_EQ(widget->geometry(), laidOut);
    }
    // The form itself has the window as its widget; another parent, such as a group box, is found
    // by its name.
    QWidget* parent =
        control->Parent() == form.get() ? window : Find<QWidget>(control->Parent()->Name.c_str());
    EXPECT_EQ(widget->parentWidget(), parent);
    EXPECT_EQ(ShownCaption(widget), qt::ToQString(control->Caption()));
    EXPECT_EQ(widget->isEnabled(), control->Enabled());
    EXPECT_TRUE(widget->isVisible());
    // Lines wrap at the widget's width, which is why a memo needs no horizontal scroll bar.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
      EXPECT_EQ(memo->isReadOnly(), control->ReadOnly);
      EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }
  }
  // The states the window starts in.
  EXPECT_FALSE(Find<QLineEdit>("Edit1")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(Memo("Memo2")->isReadOnly());
  EXPECT_FALSE(Memo("Memo1")->isReadOnly());
  EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(), "BASE64");
  EXPECT_EQ(Find<QPushButton>("Button7")->parentWidget(), Find<QGroupBox>("GroupBox3"));
}

TEST_F(QtWindow, WindowIsFixedCentredAndLooksAsDescribed) {
  EXPECT_EQ(window->windowTitle(), "ZELVAR v1.01a");
  EXPECT_EQ(window->size(), QSize(296, 327));
  // Equal limits fix the size, and Qt clamps a resize to them: the 400 by 500 asked for below ends
  // as 296 by 327 again.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  window->resize(400, 500);
  EXPECT_EQ(window->size(), QSize(296, 327));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  QRect screen = window->screen()->availableGeometry();
  QPoint offset = window->geometry().center() - screen.center();
  // Centres are whole pixels, so halving an odd difference can leave one pixel. The length adds
  // both directions: an offset of (1, 0) passes, (1, 1) does not.
  EXPECT_LE(offset.manhattanLength(), 1) << "window not centred on the screen";

  EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_FALSE(QApplication::windowIcon().isNull());

  // QFontInfo tells about the font Qt really found, while font() tells what was asked for.
  EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 12);
  EXPECT_EQ(Memo("Memo1")->font().pixelSize(), 12);
  // The names stand in order of preference. The first one installed must be the window's font, and
  // the loop stops there; with none installed, no family is checked.
  for (const char* family :
       {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
        "MS PGothic", "IPAPGothic"}) {
    if (QFontDatabase::hasFamily(QString::fromUtf8(family))) {
      EXPECT_EQ(QFontInfo(window->font()).family(), QString::fromUtf8(family));
      break;
    }
  }
}

// FocusRound presses Tab from Memo1 until the focus comes back to it, naming each widget met.
std::vector<std::string> FocusRound(QWidget* window, QWidget* start) {
  // Sets the starting point afresh, so a round does not depend on where an earlier one or a click
  // left the focus.
  start->setFocus(Qt::OtherFocusReason);
  std::vector<std::string> met{QApplication::focusWidget()->objectName().toStdString()};
  // The limit ends the round even if Tab gets caught in a cycle that never comes back to start.
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // The null test comes first because isAncestorOf needs a widget. Coming back to start ends the
    // round without naming it twice.
    if (focus == nullptr || focus == start || !window->isAncestorOf(focus)) break;
    met.push_back(focus->objectName().toStdString());
  }
  return met;
}

TEST_F(QtWindow, TabMovesThroughTheControlsInTabOrderAndSkipsTheDisabledEditBox) {
  QWidget* memo1 = Memo("Memo1");
  // Edit1 is missing from this list because Qt passes over disabled widgets when Tab moves the
  // focus.
  EXPECT_EQ(FocusRound(window, memo1),
            (std::vector<std::string>{"Memo1", "CheckBox1", "Button1", "Memo2", "Button2",
                                      "Button3", "Button4", "Button7"}));
  EXPECT_TRUE(Memo("Memo1")->toPlainText().isEmpty()) << "Tab went into the memo's text";

  // Checking the box enables Edit1, which must then turn up between CheckBox1 and Button1 with the
  // rest of the order unchanged.
  Click("CheckBox1");
  ASSERT_TRUE(Find<QLineEdit>("Edit1")->isEnabled());
  EXPECT_EQ(FocusRound(window, memo1),
            (std::vector<std::string>{"Memo1", "CheckBox1", "Edit1", "Button1", "Memo2", "Button2",
                                      "Button3", "Button4", "Button7"}));
}

TEST_F(QtWindow, ScreenshotShowsTheWindow) {
  Type(QStringLiteral("Hello, ZELVAR!"));
  Click("Button3");
  QImage shot = window->grab().toImage();
  // A grab is measured in device pixels: at a ratio of 2 the image is 592 by 654.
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
