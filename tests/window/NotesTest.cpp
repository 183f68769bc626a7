// What the window says about a result is a note over the bottom of the result memo, which is also
// the memo's accessible description, and never part of the memo's text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "support/TempDir.h"
#include "window/MemoEdit.h"
#include "window/NoteLine.h"
#include "window/WindowFixture.h"

namespace {

using testing_support::TempDir;
using window_testing::ScriptedWindow;

class NotedWindow : public ScriptedWindow {
 protected:
  QString Note() const { return Memo("resultText")->noteLine()->text(); }
  std::string Shown() const { return Memo("resultText")->toPlainText().toStdString(); }
  TempDir dir;
};

TEST_F(NotedWindow, NotesSayWhatTheResultIsWithoutTouchingItsText) {
  struct Case {
    const char* what;
    std::function<void()> act;
    QString note;
    std::string shown;  // the memo's text afterwards
  };
  const Case cases[] = {
      {"a plain result says nothing",
       [&] {
         SetFile(false, "");
         Memo("sourceText")->setBytes("abc");
         Click("encode");
       },
       QString(), "YWJj"},
      {"decoded bytes that are not text",
       [&] {
         Memo("sourceText")->setBytes("YQBi");  // "a", a zero byte, "b"
         Click("decode");
       },
       QStringLiteral(
           "3 bytes decoded: not text, shown up to the first zero byte; save keeps every "
           "byte"),
       "a"},
      {"a file name that names no file",
       [&] {
         Memo("sourceText")->setBytes("abc");
         SetFile(true, dir.Path("no such file"));
         Click("encode");
       },
       QStringLiteral("'%1' is not a file here: the source text was used")
           .arg(QString::fromStdString(dir.Path("no such file"))),
       "YWJj"},
      {"a save says where the result went",
       [&] {
         SetFile(false, "");
         Memo("sourceText")->setBytes("abc");
         Click("encode");
         Save(dir.Path("saved.b64"));
       },
       QStringLiteral("saved to %1").arg(QString::fromStdString(dir.Path("saved.b64"))), "YWJj"},
      {"a second save, by key or by click, writes nothing and says where the result went",
       [&] {
         std::filesystem::remove(dir.Path("saved.b64"));
         const std::size_t dialogs = script->dialogs.size();
         QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
         Click("save");
         EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.b64")));
         EXPECT_EQ(script->dialogs.size(), dialogs) << "no dialog asks for a name";
       },
       QStringLiteral("already saved to %1; run the command again to save it again")
           .arg(QString::fromStdString(dir.Path("saved.b64"))),
       "YWJj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(Note(), c.note);
    EXPECT_EQ(Memo("resultText")->accessibleDescription(), c.note);
    EXPECT_EQ(Memo("resultText")->noteLine()->isVisible(), !c.note.isEmpty());
    EXPECT_EQ(Shown(), c.shown) << "a note is never part of the text";
  }
  EXPECT_TRUE(script->boxes.empty());
}

// A command that is cancelled leaves the earlier result, and says that the new one was cancelled.
TEST_F(NotedWindow, ACancelledCommandSaysSoAndKeepsTheEarlierResult) {
  std::atomic<bool> started{false};
  ShowScripted([&](zelvar::ops::Operation operation, const zelvar::ops::Source& source,
                   zelvar::ops::Sink& sink, const zelvar::ops::Progress& progress) {
    if (source.kind == zelvar::ops::Source::Kind::File) {
      started = true;
      while (!progress.cancel->load()) QThread::msleep(1);
      return zelvar::ops::Outcome::Cancelled();
    }
    return zelvar::ops::Run(operation, source, sink, progress);
  });
  Memo("sourceText")->setBytes("abc");
  Click("encode");
  SetFile(true, dir.Write("in", "data"));
  Press("encode");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo("resultText")->noteLine()->isVisible(); }, 20000));
  QTest::mouseClick(Memo("resultText")->findChild<QAbstractButton*>(QStringLiteral("cancelWork")),
                    Qt::LeftButton);
  ASSERT_TRUE(AwaitIdle());
  EXPECT_TRUE(started);
  EXPECT_EQ(Shown(), "YWJj");
  EXPECT_EQ(Note(), QStringLiteral("cancelled"));
  EXPECT_EQ(Memo("resultText")->accessibleDescription(), QStringLiteral("cancelled"));
}

}  // namespace
