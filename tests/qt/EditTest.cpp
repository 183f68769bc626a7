// Typing, clicking and reading the results in the window's own widgets.

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include "Base64.h"
#include "Md5.h"
#include "Run.h"
#include "TempDir.h"
#include "Text.h"
#include "WindowFixture.h"

using namespace platform;
using qt_testing::Modal;
using qt_testing::QtWindow;

namespace {

// Shown is every character a memo holds, line breaks as LF; toPlainText would turn no-break
// spaces into spaces.
QString Shown(QPlainTextEdit* memo) {
  // toRawText parts the lines with U+2029, so two lines ab and cd come out as "ab\ncd".
  return memo->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// TypeText types text one character at a time, as a keyboard does (QTest's key clicks take
// only ASCII).
void TypeText(QWidget* widget, const QString& text) {
  // Going by code points, not UTF-16 units, sends a character outside the basic plane, such as
  // U+1F600, in one key event instead of as two surrogate halves.
  for (char32_t character : text.toUcs4()) {
    const QString typed = QString::fromUcs4(&character, 1);
    // The widget inserts the text the event carries; Key_unknown keeps the key code from matching
    // a shortcut.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &release);
  }
}

// Each case drives the widget through keys, then compares the form's control, not the widget, with
// bytes.
TEST_F(QtWindow, TypedTextReachesTheControlAsCrLfBytes) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> keys;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", [](QWidget* w) { QTest::keyClicks(w, "abc"); }, "abc"},
      {"enter",
       [](QWidget* w) {
         QTest::keyClicks(w, "ab");
         QTest::keyClick(w, Qt::Key_Return);
         QTest::keyClicks(w, "cd");
       },
       "ab\r\ncd"},
      {"shift enter and keypad enter",
       [](QWidget* w) {
         // Qt's own plain text editor answers Shift+Enter with a line separator, U+2028, and
         // keypad Enter with a new paragraph. Both must reach the control as CR LF.
         QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
         QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
         QTest::keyClicks(w, "x");
       },
       "\r\n\r\nx"},
      {"non-ASCII",
       [](QWidget* w) {
         // Covers UTF-8 sequences of two, three and four bytes, and a no-break space next to an
         // ordinary one.
         TypeText(w, QString::fromUtf8("\xC3\xA9\xE6\x97\xA5 \xC2\xA0\xF0\x9F\x98\x80!"));
       },
       "\xC3\xA9\xE6\x97\xA5 \xC2\xA0\xF0\x9F\x98\x80!"},
      {"backspace",
       [](QWidget* w) {
         QTest::keyClicks(w, "ab");
         QTest::keyClick(w, Qt::Key_Return);
         // One Backspace has to take the whole line break: a CR left behind would make the bytes
         // differ from "ab".
         QTest::keyClick(w, Qt::Key_Backspace);
       },
       "ab"},
  };
  QPlainTextEdit* memo = Memo("Memo1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one memo, so each starts from an empty one.
    memo->clear();
    memo->setFocus();
    c.keys(memo);
    EXPECT_EQ(form->Memo1->Text(), c.bytes);
  }
}

TEST_F(QtWindow, TabLeavesTheMemosInsteadOfTyping) {
  for (const char* name : {"Memo1", "Memo2"}) {
    SCOPED_TRACE(name);
    QPlainTextEdit* memo = Memo(name);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), memo);
    // A Tab taken as typing would show up here as a tab character, even if the focus had moved.
    EXPECT_EQ(memo->toPlainText(), QString());
  }
  EXPECT_EQ(form->Memo1->Text(), "");
}

TEST_F(QtWindow, ButtonsShowTheirResultsInTheOutputMemo) {
  struct Case {
    const char* input;
    const char* button;
    const char* shown;
  };
  // The order matters: the last case presses Button7 on an empty source and expects the "abc" that
  // the case before it left in Memo2.
  const Case cases[] = {
      {"abc", "Button7", "900150983cd24fb0d6963f7d28e17f72"},
      {"abc", "Button3", "YWJj"},
      {"YWJj", "Button4", "abc"},
      {"YW\nJj", "Button4", "abc"},  // line breaks are no part of Base64 text
      {"", "Button7", "abc"},        // no source: the last output stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on " + c.input);
    Type(QString::fromUtf8(c.input));
    Click(c.button);
    // The widget and the control's own state are checked apart, since the two can differ.
    EXPECT_EQ(Shown(Memo("Memo2")), QString::fromUtf8(c.shown));
    EXPECT_EQ(form->Memo2->Text(), c.shown);
  }
  // An empty source must not bring up a message box either.
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, NonAsciiTextSurvivesEncodeThenDecode) {
  // A no-break space and a character outside the basic plane are the ones easily lost.
  const QString text = QString::fromUtf8(
      "gr\xC3\xBC\xC3\x9F"
      "e\xC2\xA0\xE6\x97\xA5\xE6\x9C\xAC\n"
      "\xF0\x9F\x98\x80 line two");
  // The same text with CR LF for its LF, 30 bytes in all. The literal is split before the e
  // because e is a hex digit and would be read as part of the \x9F escape.
  const std::string bytes =
      "gr\xC3\xBC\xC3\x9F"
      "e\xC2\xA0\xE6\x97\xA5\xE6\x9C\xAC\r\n"
      "\xF0\x9F\x98\x80 line two";
  Type(text);
  // Fatal, because the later checks compare with bytes and mean nothing if the source is already
  // different.
  ASSERT_EQ(form->Memo1->Text(), bytes);
  Click("Button3");
  EXPECT_EQ(form->Memo2->Text(), Base64EncodeText(bytes));

  // Memo2 holds only Base64 here, 40 ASCII characters for the 30 bytes, so toPlainText has no
  // no-break space to lose.
  Type(Memo("Memo2")->toPlainText());
  Click("Button4");
  EXPECT_EQ(Shown(Memo("Memo2")), text);
  EXPECT_EQ(form->Memo2->Text(), bytes);

  // A copy of it takes every character too.
  Memo("Memo2")->setFocus();
  QTest::keySequence(Memo("Memo2"), QKeySequence::SelectAll);
  QTest::keySequence(Memo("Memo2"), QKeySequence::Copy);
  // Equality needs the no-break space to arrive as itself and the line break as LF.
  EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(QtWindow, BytesThatAreNotUtf8StayInTheStateThoughNotShown) {
  Type(QStringLiteral("/2E="));  // decodes to FF 61
  Click("Button4");
  // The state keeps both bytes while the widget shows U+FFFD for the first, so the state cannot be
  // rebuilt from the widget. The literal is split so that the a is not read as a third hex digit.
  EXPECT_EQ(form->Memo2->Text(),
            "\xFF"
            "a");
  EXPECT_EQ(Shown(Memo("Memo2")), QString(QChar::ReplacementCharacter) + u'a');
}

TEST_F(QtWindow, OutputMemoIsReadOnlyButCanBeSelectedAndCopied) {
  // 100 bytes encode to two lines.
  Type(QString(100, u'z'));
  // 100 bytes make 34 groups of 4 characters, the last one padded: 136 characters before line
  // breaks.
  Click("Button3");
  const QString shown = Memo("Memo2")->toPlainText();
  // Makes sure the copy below is tried on text that has a line break in it.
  ASSERT_TRUE(shown.contains(u'\n'));
  // The clipboard outlives a single test; once it is emptied, text found there later must come
  // from this copy.
  QApplication::clipboard()->clear();

  QPlainTextEdit* memo = Memo("Memo2");
  memo->setFocus();
  QTest::keyClicks(memo, "typed");
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->toPlainText(), shown);
  QTest::keySequence(memo, QKeySequence::SelectAll);
  QTest::keySequence(memo, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), shown);
  EXPECT_EQ(form->Memo2->Text(), Base64EncodeText(std::string(100, 'z')));
}

TEST_F(QtWindow, CheckBoxClickFlipsTheStateAndRunsItsHandler) {
  auto* box = Find<QCheckBox>("CheckBox1");
  auto* edit = Find<QLineEdit>("Edit1");
  // The box starts unchecked, so the third click shows that it can be checked again after being
  // cleared.
  for (bool expected : {true, false, true}) {
    Click("CheckBox1");
    EXPECT_EQ(form->CheckBox1->Checked(), expected);
    EXPECT_EQ(box->isChecked(), expected);
    EXPECT_EQ(edit->isEnabled(), expected);
  }
  // A typed name reaches the state, and a code change reaches the widget.
  edit->setFocus();
  // The loop ended with the box checked, so Edit1 is enabled and takes the keys.
  QTest::keyClicks(edit, "name");
  EXPECT_EQ(form->Edit1->Text(), "name");
  form->CheckBox1->SetChecked(false);
  EXPECT_FALSE(box->isChecked());
  // Clearing the box from code must have the same effect on Edit1 as a click.
  EXPECT_FALSE(edit->isEnabled());
}

TEST_F(QtWindow, TextTooLargeToShowIsCutOnScreenOnly) {
  // 8 MiB of short lines.
  std::string line = "0123456789abcdefghijklmnopqrstuvwxyz\r\n";
  // A line is 38 bytes, so the loop stops after 220753 of them at 8388614 bytes, the first length
  // not below 8388608.
  std::string input;
  while (input.size() < (std::size_t{8} << 20)) input += line;
  form->Memo1->SetText(input);
  QPlainTextEdit* memo1 = Memo("Memo1");
  EXPECT_TRUE(memo1->toPlainText().contains(QStringLiteral("The text is cut here")));
  EXPECT_TRUE(memo1->isReadOnly()) << "an edit of a cut text would lose the rest";
  // Only the widget is cut; the control keeps the whole input, which Button3 then encodes.
  EXPECT_EQ(form->Memo1->Text(), input);

  Click("Button3");
  const std::string encoded = Base64EncodeText(input);
  EXPECT_EQ(form->Memo2->Text(), encoded);
  const QString shown = Memo("Memo2")->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("The text is cut here")));
  // The extra 200 characters leave room for the notice about the cut.
  EXPECT_LE(static_cast<std::size_t>(shown.size()), platform::qt::kShownLimit + 200);
  EXPECT_TRUE(shown.startsWith(qt::ToQString(encoded.substr(0, 1000))));

  // Saving writes the whole result, not what was shown.
  testing_support::TempDir dir;
  const std::string target = dir.Path("all.b64");
  // Must exist before the click: Click("Button2") runs the dialog's modal loop and returns only
  // when the dialog has closed, so the answer has to come from the timer inside that loop.
  Modal<QFileDialog> answer([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(target));
    // accept is protected in QFileDialog but public in QDialog; the cast reaches it, and the
    // virtual call still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
  });
  Click("Button2");
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(testing_support::ReadFile(target), encoded);

  // A smaller text shows whole and is editable again.
  form->Memo1->SetText("small");
  EXPECT_EQ(memo1->toPlainText(), "small");
  EXPECT_FALSE(memo1->isReadOnly());
}

}  // namespace
