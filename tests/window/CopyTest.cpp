// Copying from the result memo gives data, whole or not at all: the result's own bytes, never a
// note, and the whole of a cut result, made from its recipe, up to what a clipboard should take.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <fstream>
#include <string>

#include "support/Support.h"
#include "window/WindowFixture.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"

namespace {

class CopyingWindow : public ScriptedWindow {
 protected:
  // CopyAll selects all of the result memo and copies it, as a user does, and gives the
  // clipboard's text as bytes.
  std::string CopyAll() {
    QGuiApplication::clipboard()->clear();
    SelectAllAndCopy();
    return QGuiApplication::clipboard()->text().toStdString();
  }
  // SelectAllAndCopy selects all of the result memo and copies it with the keyboard.
  void SelectAllAndCopy() {
    auto* memo = Memo("resultText");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  }
  // Batch is what the batch mode makes of the file in with option.
  std::string Batch(const char* option, const std::string& in) {
    const std::string out = dir.Path("batch");
    auto run = RunProgram(ZELVAR_EXE, {option, "-i", "-f", in, "-o", "-f", out});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(out);
  }
  TempDir dir;
};

TEST_F(CopyingWindow, CopyGivesTheWholeResultOrNothing) {
  struct Case {
    const char* what;
    std::size_t size;  // of the source file
  };
  // A result shown whole, and one cut at 1 MiB: 3 MiB of source make 4 MiB of text.
  for (const Case& c : {Case{.what = "shown whole", .size = 1000},
                        Case{.what = "cut", .size = std::size_t{3} << 20}}) {
    SCOPED_TRACE(c.what);
    const std::string in = dir.Write("in", RandomBytes(c.size, 9));
    SetFile(true, in);
    Press("encode");
    ASSERT_TRUE(AwaitIdle());
    const std::string copied = CopyAll();
    EXPECT_TRUE(copied == Batch("-e", in)) << "copied " << copied.size() << " bytes";
    EXPECT_EQ(copied.find("shown"), std::string::npos) << "a note is never copied";
  }
  EXPECT_TRUE(script->boxes.empty());
}

// A copy of a large result costs about its bytes once: they are made into room held for them
// whole, and a program that pastes them is given those very bytes, as X11's and Wayland's
// clipboards take them.
TEST_F(CopyingWindow, CopyingALargeResultCostsAboutItsBytesOnce) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own memory would be measured";
#endif
  // 30 MiB of source make 41 MiB of text.
  const std::string in = dir.Write("in", RandomBytes(std::size_t{30} << 20, 5));
  SetFile(true, in);
  Press("encode");
  ASSERT_TRUE(AwaitIdle());
  QGuiApplication::clipboard()->clear();
  if (!window_testing::ResetPeak()) GTEST_SKIP() << "the peak memory cannot be reset here";
  const long before = window_testing::PeakKiB();
  SelectAllAndCopy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  const QByteArray pasted = copied->data(QStringLiteral("text/plain"));
  const QByteArray again = copied->data(QStringLiteral("text/plain;charset=utf-8"));
  const long grown = window_testing::PeakKiB() - before;
  RecordProperty("peak_before_KiB", std::to_string(before));
  RecordProperty("peak_after_KiB", std::to_string(before + grown));
  EXPECT_EQ(pasted.size(), 43046804);
  EXPECT_LT(grown, 41 * 1024 * 3 / 2) << "the copy raised the peak by " << grown / 1024 << " MiB";
  EXPECT_TRUE(pasted.toStdString() == Batch("-e", in));
  EXPECT_TRUE(again == pasted);
  EXPECT_TRUE(script->boxes.empty());
}

// A copy gives programs that take bytes the result's own bytes, and those that take text the same
// bytes where a text stands for them; where none does, the note says so. What the clipboard had
// before never stays.
TEST_F(CopyingWindow, ACopyGivesTheResultsOwnBytesAndSaysWhenNoTextStandsForThem) {
  const std::string random = RandomBytes(std::size_t{2} << 20, 3);
  ASSERT_NE(random.find('\0'), std::string::npos);
  const std::string randomB64 =
      dir.Write("random.b64", QByteArray::fromStdString(random).toBase64().toStdString());
  struct Case {
    const char* what;
    const char* command;
    const char* text;  // the source text; null: the file randomB64
    std::string bytes;
    bool asText;
  };
  const Case cases[] = {
      {.what = "a zero byte first, which shows no text",
       .command = "decode",
       .text = "AGEA",
       .bytes = std::string("\0a\0", 3),
       .asText = false},
      {.what = "bytes that are not UTF-8",
       .command = "decode",
       .text = "/w==",
       .bytes = "\xff",
       .asText = false},
      {.what = "UTF-8", .command = "decode", .text = "w6k=", .bytes = "\xc3\xa9", .asText = true},
      {.what = "a text result",
       .command = "encode",
       .text = "abc",
       .bytes = "YWJj",
       .asText = true},
      {.what = "a result longer than is shown, made again",
       .command = "decode",
       .text = nullptr,
       .bytes = random,
       .asText = false},
  };
  const QString kBytes = QStringLiteral("application/octet-stream");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFile(c.text == nullptr, c.text == nullptr ? randomB64 : "");
    Type(QString::fromUtf8(c.text == nullptr ? "" : c.text));
    Click(c.command);
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
    SelectAllAndCopy();
    auto* memo = Memo("resultText");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->data(kBytes).toStdString() == c.bytes);
    const QString note = memo->noteLine()->note();
    if (c.asText) {
      EXPECT_EQ(copied->formats(), (QStringList{"text/plain", "text/plain;charset=utf-8",
                                                "application/octet-stream"}));
      EXPECT_EQ(copied->text().toStdString(), c.bytes);
      EXPECT_FALSE(note.contains(kBytes)) << note.toStdString();
    } else {
      EXPECT_EQ(copied->formats(), QStringList{kBytes});
      EXPECT_TRUE(note.endsWith(
          QStringLiteral(" copied as application/octet-stream: no text stands for them")))
          << note.toStdString();
    }
  }
  EXPECT_TRUE(script->boxes.empty());
}

TEST_F(CopyingWindow, AResultTooLargeForTheClipboardIsNotCopiedAndSaySo) {
  const std::string in = dir.Path("large");
  std::ofstream(in).close();
  ASSERT_EQ(::truncate(in.c_str(), std::int64_t{50} << 20), 0);
  SetFile(true, in);
  Press("encode");
  ASSERT_TRUE(AwaitIdle());
  // The clipboard keeps what it had.
  QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
  SelectAllAndCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("what was there before"));
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].text,
            "The result (68.4 MiB) is too large for the clipboard, which takes 64.0 MiB at most: "
            "\"save\" writes it to a file.");
}

}  // namespace
