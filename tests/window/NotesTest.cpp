// What the window says about a result is a note over the bottom of the result memo, which is also
// the memo's accessible description, and never part of the memo's text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HeldWork.h"
#include "support/Support.h"
#include "window/WindowFixture.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"

namespace {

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
      {.what = "a plain result says nothing",
       .act =
           [&] {
             SetFile(false, "");
             Memo("sourceText")->setBytes("abc");
             Click("encode");
           },
       .note = QString(),
       .shown = "YWJj"},
      {.what = "decoded bytes that are not text",
       .act =
           [&] {
             Memo("sourceText")->setBytes("YQBi");  // "a", a zero byte, "b"
             Click("decode");
           },
       .note = QStringLiteral(
           "3 bytes decoded: not text, shown up to the first zero byte; save keeps every "
           "byte"),
       .shown = "a"},
      {.what = "a file name that names no file",
       .act =
           [&] {
             Memo("sourceText")->setBytes("abc");
             SetFile(true, dir.Path("no such file"));
             Click("encode");
           },
       .note = QStringLiteral("'%1' is not a file here: the source text was used")
                   .arg(QString::fromStdString(dir.Path("no such file"))),
       .shown = "YWJj"},
      {.what = "a save says where the result went",
       .act =
           [&] {
             SetFile(false, "");
             Memo("sourceText")->setBytes("abc");
             Click("encode");
             Save(dir.Path("saved.b64"));
           },
       .note = QStringLiteral("saved to %1").arg(QString::fromStdString(dir.Path("saved.b64"))),
       .shown = "YWJj"},
      {.what = "a second save, by key or by click, writes nothing and says where the result went",
       .act =
           [&] {
             std::filesystem::remove(dir.Path("saved.b64"));
             const std::size_t dialogs = script->dialogs.size();
             QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
             Click("save");
             EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.b64")));
             EXPECT_EQ(script->dialogs.size(), dialogs) << "no dialog asks for a name";
           },
       .note = QStringLiteral("already saved to %1; run the command again to save it again")
                   .arg(QString::fromStdString(dir.Path("saved.b64"))),
       .shown = "YWJj"},
      {.what = "a save adds to what was read of the text, which stays",
       .act =
           [&] {
             Memo("sourceText")->setBytes("\"YQBi\"");
             Click("decode");
             Save(dir.Path("saved.bin"));
           },
       .note = QStringLiteral("text in quotes: 3 bytes decoded; not text \u00b7 saved to %1")
                   .arg(QString::fromStdString(dir.Path("saved.bin"))),
       .shown = "a"},
      {.what = "and so does a second save",
       .act = [&] { Click("save"); },
       .note =
           QStringLiteral("text in quotes: 3 bytes decoded; not text \u00b7 already saved to %1; "
                          "run the command again to save it again")
               .arg(QString::fromStdString(dir.Path("saved.bin"))),
       .shown = "a"},
      {.what = "a long result's save keeps how much of it is shown",
       .act =
           [&] {
             SetFile(true, dir.Write("long", std::string(std::size_t{1} << 20, 'a')));
             Click("encode");
             Save(dir.Path("long.b64"));
           },
       .note =
           QStringLiteral("first 1.0 MiB of 1.4 MiB shown; all of it is kept \u00b7 saved to %1")
               .arg(QString::fromStdString(dir.Path("long.b64"))),
       .shown = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(Note(), c.note);
    EXPECT_EQ(Memo("resultText")->accessibleDescription(), c.note);
    EXPECT_EQ(Memo("resultText")->noteLine()->isVisible(), !c.note.isEmpty());
    if (!c.shown.empty()) {
      EXPECT_EQ(Shown(), c.shown) << "a note is never part of the text";
    }
  }
  EXPECT_TRUE(script->boxes.empty());
}

// A command that is cancelled leaves the earlier result, and says that the new one was cancelled.
TEST_F(NotedWindow, ACancelledCommandSaysSoAndKeepsTheEarlierResult) {
  window_testing::HeldWork held;
  ShowScripted(held.Operations());
  Memo("sourceText")->setBytes("abc");
  Click("encode");
  SetFile(true, dir.Write("in", "data"));
  Press("encode");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo("resultText")->noteLine()->isVisible(); }, 20000));
  QTest::mouseClick(Memo("resultText")->findChild<QAbstractButton*>(QStringLiteral("cancelWork")),
                    Qt::LeftButton);
  ASSERT_TRUE(AwaitIdle());
  EXPECT_TRUE(held.cancelled);
  EXPECT_EQ(Shown(), "YWJj");
  EXPECT_EQ(Note(), QStringLiteral("cancelled"));
  EXPECT_EQ(Memo("resultText")->accessibleDescription(), QStringLiteral("cancelled"));
}

// Seen is what assistive technology finds in the note line: each part's role and name.
std::vector<std::string> Seen(QWidget* line) {
  std::vector<std::string> seen;
  QAccessibleInterface* self = QAccessible::queryAccessibleInterface(line);
  for (int i = 0; self != nullptr && i < self->childCount(); ++i) {
    QAccessibleInterface* part = self->child(i);
    const char* role = part->role() == QAccessible::ProgressBar  ? "progress bar"
                       : part->role() == QAccessible::StaticText ? "text"
                       : part->role() == QAccessible::Button     ? "button"
                                                                 : "other";
    seen.push_back(std::string(role) + ": " + part->text(QAccessible::Name).toStdString());
  }
  return seen;
}

// At the window's width the progress line cannot show all it says: it shows a shorter form that
// still says how to stop the work, while assistive technology is given the whole of it, and only
// the parts that show, each with a name.
TEST_F(NotedWindow, TheProgressLineAlwaysShowsHowToStopAndExposesOnlyWhatShows) {
  zelvar::window::NoteLine* line = Memo("resultText")->noteLine();
  EXPECT_EQ(Seen(line), std::vector<std::string>{}) << "no note: nothing shows";

  line->setWorking(true);
  // Past a second, so that a speed and a time left are said, and so that a screen reader, told of
  // progress at most once a second, is told of this one.
  QTest::qWait(1100);
  line->showProgress(std::uint64_t{2764} << 20, std::uint64_t{4} << 30);
  // What the line shows depends on its width: the layout it asked for is done first.
  QCoreApplication::sendPostedEvents();
  const QString whole = line->text();
  const std::string all = whole.toStdString();
  EXPECT_EQ(all.rfind("2.7 of 4.0 GiB \u00b7 ", 0), 0u) << all;
  EXPECT_NE(all.find("/s \u00b7 "), std::string::npos) << all;
  EXPECT_NE(all.find(" left \u00b7 Esc cancels"), std::string::npos) << all;
  const QString shown = line->shown();
  RecordProperty("shown", shown.toStdString());
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Esc cancels"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("2.7 of 4.0 GiB"))) << shown.toStdString();
  EXPECT_EQ(Memo("resultText")->accessibleDescription(), whole);
  EXPECT_EQ(Seen(line),
            (std::vector<std::string>{"progress bar: progress", "text: " + all, "button: cancel"}));
  line->setWorking(false);

  Memo("resultText")->setNote(QStringLiteral("cancelled"));
  EXPECT_EQ(Seen(line), std::vector<std::string>{"text: cancelled"});
  Memo("resultText")->setNote(QString());
  EXPECT_EQ(Seen(line), std::vector<std::string>{});
}

}  // namespace
