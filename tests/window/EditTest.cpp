// Typing, clicking and reading the results in the window's own widgets.

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include "WindowFixture.h"
#include "support/Support.h"

namespace {

// Shown is every character a memo holds, line breaks as LF; toPlainText would turn no-break
// spaces into spaces.
QString Shown(QPlainTextEdit* memo) {
  return memo->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// TypeText types text one character at a time, as a keyboard does (QTest's key clicks take
// only ASCII).
void TypeText(QWidget* widget, const QString& text) {
  for (char32_t character : text.toUcs4()) {
    const QString typed = QString::fromUcs4(&character, 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &release);
  }
}

// MimeBase64 is the Base64 text of bytes in lines of 76 characters parted by CR LF, made with
// Qt's own encoder.
std::string MimeBase64(const std::string& bytes) {
  const QByteArray flat = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  std::string text;
  for (qsizetype i = 0; i < flat.size(); i += 76) {
    if (i > 0) text += "\r\n";
    text += flat.mid(i, 76).toStdString();
  }
  return text;
}

TEST_F(QtWindow, TypedTextBecomesCrLfBytes) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> keys;
    std::string bytes;
  };
  const Case cases[] = {
      {.name = "plain", .keys = [](QWidget* w) { QTest::keyClicks(w, "abc"); }, .bytes = "abc"},
      {.name = "enter",
       .keys =
           [](QWidget* w) {
             QTest::keyClicks(w, "ab");
             QTest::keyClick(w, Qt::Key_Return);
             QTest::keyClicks(w, "cd");
           },
       .bytes = "ab\r\ncd"},
      {.name = "shift enter and keypad enter",
       .keys =
           [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
             QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
             QTest::keyClicks(w, "x");
           },
       .bytes = "\r\n\r\nx"},
      {.name = "non-ASCII",
       .keys =
           [](QWidget* w) {
             TypeText(w, QString::fromUtf8("\xC3\xA9\xE6\x97\xA5 \xC2\xA0\xF0\x9F\x98\x80!"));
           },
       .bytes = "\xC3\xA9\xE6\x97\xA5 \xC2\xA0\xF0\x9F\x98\x80!"},
      {.name = "backspace",
       .keys =
           [](QWidget* w) {
             QTest::keyClicks(w, "ab");
             QTest::keyClick(w, Qt::Key_Return);
             QTest::keyClick(w, Qt::Key_Backspace);
           },
       .bytes = "ab"},
  };
  QPlainTextEdit* memo = Memo("sourceText");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->clear();
    memo->setFocus();
    c.keys(memo);
    EXPECT_EQ(SourceBytes(), c.bytes);
  }
}

TEST_F(QtWindow, TabLeavesTheMemosInsteadOfTyping) {
  for (const char* name : {"sourceText", "resultText"}) {
    SCOPED_TRACE(name);
    QPlainTextEdit* memo = Memo(name);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QString());
  }
  EXPECT_EQ(SourceBytes(), "");
}

TEST_F(QtWindow, ButtonsShowTheirResultsInTheResultMemo) {
  struct Case {
    const char* input;
    const char* button;
    const char* shown;
  };
  const Case cases[] = {
      {.input = "abc", .button = "calc", .shown = kMd5OfAbc.c_str()},
      {.input = "abc", .button = "encode", .shown = "YWJj"},
      {.input = "YWJj", .button = "decode", .shown = "abc"},
      {.input = "YW\nJj",
       .button = "decode",
       .shown = "abc"},                                 // line breaks are no part of Base64 text
      {.input = "", .button = "calc", .shown = "abc"},  // no source: the last output stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on " + c.input);
    Type(QString::fromUtf8(c.input));
    Click(c.button);
    EXPECT_EQ(Shown(Memo("resultText")), QString::fromUtf8(c.shown));
    EXPECT_EQ(ShownBytes(), c.shown);
  }
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, NonAsciiTextSurvivesEncodeThenDecode) {
  // A no-break space and a character outside the basic plane are the ones easily lost.
  const QString text = QString::fromUtf8(
      "gr\xC3\xBC\xC3\x9F"
      "e\xC2\xA0\xE6\x97\xA5\xE6\x9C\xAC\n"
      "\xF0\x9F\x98\x80 line two");
  const std::string bytes =
      "gr\xC3\xBC\xC3\x9F"
      "e\xC2\xA0\xE6\x97\xA5\xE6\x9C\xAC\r\n"
      "\xF0\x9F\x98\x80 line two";
  Type(text);
  ASSERT_EQ(SourceBytes(), bytes);
  Click("encode");
  EXPECT_EQ(ShownBytes(), MimeBase64(bytes));

  Type(Memo("resultText")->toPlainText());
  Click("decode");
  EXPECT_EQ(Shown(Memo("resultText")), text);
  EXPECT_EQ(ShownBytes(), bytes);

  // A copy of it takes every character too, and the result's own CR LF.
  Memo("resultText")->setFocus();
  QTest::keySequence(Memo("resultText"), QKeySequence::SelectAll);
  QTest::keySequence(Memo("resultText"), QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), bytes);
}

TEST_F(QtWindow, BytesThatAreNotUtf8AreKeptThoughNotShown) {
  Type(QStringLiteral("/2E="));  // decodes to FF 61
  Click("decode");
  EXPECT_EQ(ShownBytes(),
            "\xFF"
            "a");
  EXPECT_EQ(ResultBytes(),
            "\xFF"
            "a");
  EXPECT_EQ(Shown(Memo("resultText")), QString(QChar::ReplacementCharacter) + u'a');
}

TEST_F(QtWindow, ResultMemoIsReadOnlyButCanBeSelectedAndCopied) {
  // 100 bytes encode to two lines.
  Type(QString(100, u'z'));
  Click("encode");
  const QString shown = Memo("resultText")->toPlainText();
  ASSERT_TRUE(shown.contains(u'\n'));
  QApplication::clipboard()->clear();

  QPlainTextEdit* memo = Memo("resultText");
  memo->setFocus();
  QTest::keyClicks(memo, "typed");
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->toPlainText(), shown);
  QTest::keySequence(memo, QKeySequence::SelectAll);
  QTest::keySequence(memo, QKeySequence::Copy);
  // The copy is the result's bytes, its lines parted by CR LF as saved.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), MimeBase64(std::string(100, 'z')));
  EXPECT_EQ(ShownBytes(), MimeBase64(std::string(100, 'z')));
}

TEST_F(QtWindow, FileBoxClickFlipsItAndEnablesTheName) {
  auto* box = Find<QCheckBox>("fileCheck");
  auto* name = Find<QLineEdit>("fileName");
  for (bool expected : {true, false, true}) {
    Click("fileCheck");
    EXPECT_EQ(box->isChecked(), expected);
    EXPECT_EQ(name->isEnabled(), expected);
  }
  name->setFocus();
  QTest::keyClicks(name, "name");
  EXPECT_EQ(name->text(), "name");
  Click("fileCheck");
  EXPECT_FALSE(name->isEnabled());
  EXPECT_EQ(name->text(), "name");
}

TEST_F(QtWindow, TextTooLargeToShowIsCutOnScreenOnly) {
  // 8 MiB of short lines.
  const std::string line = "0123456789abcdefghijklmnopqrstuvwxyz\r\n";
  std::string input;
  while (input.size() < (std::size_t{8} << 20)) input += line;
  // Pasted, as a user brings such a text: the clipboard's lines end in LF.
  QString pasted = QString::fromStdString(input);
  pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QApplication::clipboard()->setText(pasted);
  QPlainTextEdit* source = Memo("sourceText");
  source->setFocus();
  QTest::keySequence(source, QKeySequence::Paste);
  // What is said of the cut is a note over the memo, never in its text.
  EXPECT_EQ(source->accessibleDescription(),
            QStringLiteral("first 4.0 MiB of 8.0 MiB shown; all of it is kept"));
  EXPECT_FALSE(source->toPlainText().contains(QStringLiteral("shown")));
  EXPECT_TRUE(source->isReadOnly()) << "an edit of a cut text would lose the rest";
  EXPECT_EQ(SourceBytes(), input);

  Click("encode");
  const std::string encoded = MimeBase64(input);
  EXPECT_EQ(ResultBytes(), encoded);
  // The result memo keeps only the start it shows: the result is held once.
  EXPECT_LE(ShownBytes().size(), std::size_t{1} << 20);
  EXPECT_TRUE(encoded.starts_with(ShownBytes()));
  const QString shown = Memo("resultText")->toPlainText();
  EXPECT_EQ(Memo("resultText")->accessibleDescription(),
            QStringLiteral("first 1.0 MiB of 10.9 MiB shown; all of it is kept"));
  EXPECT_LE(static_cast<std::size_t>(shown.size()), std::size_t{1} << 20);
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(encoded.substr(0, 76)) + u'\n'));

  // Saving writes the whole result, not what was shown.
  TempDir dir;
  const std::string target = dir.Path("all.b64");
  Modal<QFileDialog> answer([&](QFileDialog* dialog) {
    ChooseFile(dialog, QString::fromStdString(dir.path()), QStringLiteral("all.b64"));
  });
  Click("save");
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(ReadFile(target) == encoded);

  // A smaller text shows whole and is editable again.
  Memo("sourceText")->setBytes("small");
  EXPECT_EQ(source->toPlainText(), "small");
  EXPECT_FALSE(source->isReadOnly());
}

}  // namespace
