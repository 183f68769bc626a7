// Files dropped on the window through Qt's drag and drop events.

#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "WindowFixture.h"
#include "support/Support.h"
#include "window/start/Given.h"

namespace {

std::unique_ptr<QMimeData> Files(const std::vector<std::string>& names) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& name : names) urls << QUrl::fromLocalFile(QString::fromStdString(name));
  data->setUrls(urls);
  return data;
}

// The events go to the window's system window, at a point, as the platform sends them: Qt
// itself finds the widget under the point that takes drops.

// Offer drags data over point and tells whether the drag was accepted there.
bool Offer(QWidget* window, QPoint point, const QMimeData* data) {
  QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &enter);
  QDragLeaveEvent leave;
  QApplication::sendEvent(window->windowHandle(), &leave);
  return enter.isAccepted();
}

void Drop(QWidget* window, QPoint point, const QMimeData* data) {
  QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &enter);
  QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &drop);
}

// A spot of the window with no control on it.
const QPoint kBare(270, 12);

TEST_F(QtWindow, DragsAreTakenOnlyWhenTheyCarryLocalFiles) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "x");
  QMimeData text;
  text.setText(QStringLiteral("just text"));
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
  QMimeData mixed;
  mixed.setUrls({QUrl(QStringLiteral("https://example.org/a.txt")),
                 QUrl::fromLocalFile(QString::fromStdString(file))});

  EXPECT_TRUE(Offer(window.get(), kBare, Files({file}).get()));
  EXPECT_TRUE(Offer(window.get(), kBare, &mixed));
  EXPECT_FALSE(Offer(window.get(), kBare, &text));
  EXPECT_FALSE(Offer(window.get(), kBare, &web));
  // Over the memo a file is still the window's; text is the memo's own to take.
  const QPoint memo = Memo("sourceText")->geometry().center();
  EXPECT_TRUE(Offer(window.get(), memo, Files({file}).get()));
  EXPECT_TRUE(Offer(window.get(), memo, &text));
}

TEST_F(QtWindow, OneDroppedFileBecomesTheSourceFile) {
  TempDir dir;
  // A name with a space and non-ASCII letters.
  const std::string file = dir.Write("d\xC3\xA9j\xC3\xA0 vu.txt", "abc");
  const std::pair<const char*, QPoint> spots[] = {
      {"bare window", kBare},
      {"sourceText", Memo("sourceText")->geometry().center()},
      {"resultText", Memo("resultText")->geometry().center()},
      {"encode", Find<QWidget>("encode")->mapTo(window.get(), QPoint(5, 5))},
  };
  for (const auto& [name, spot] : spots) {
    SCOPED_TRACE(name);
    Find<QCheckBox>("fileCheck")->setChecked(false);
    Find<QLineEdit>("fileName")->setText("");
    Drop(window.get(), spot, Files({file}).get());
    Settle();
    EXPECT_EQ(Find<QLineEdit>("fileName")->text(), QString::fromUtf8(file.c_str()));
    EXPECT_TRUE(Find<QLineEdit>("fileName")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("fileCheck")->isChecked());
    EXPECT_EQ(SourceBytes(), "") << "the name went into the memo as text";
  }
  Click("calc");
  EXPECT_EQ(ShownBytes(), kMd5OfAbc);
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, TwoDroppedFilesAreRefusedWithAMessageBox) {
  TempDir dir;
  const std::string a = dir.Write("a", "1"), b = dir.Write("b", "2");
  BoxSeen seen;
  auto answer = AnswerBox(seen);
  Drop(window.get(), kBare, Files({a, b}).get());
  Settle();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(seen.text, "only one file can be accepted.");
  EXPECT_EQ(seen.caption, "error");
  EXPECT_EQ(seen.parent, window.get());
  EXPECT_EQ(Find<QLineEdit>("fileName")->text(), "");
  EXPECT_FALSE(Find<QCheckBox>("fileCheck")->isChecked());
}

TEST_F(QtWindow, ADroppedFolderChangesNothing) {
  TempDir dir;
  Drop(window.get(), kBare, Files({dir.path()}).get());
  Settle();
  EXPECT_EQ(Find<QLineEdit>("fileName")->text(), "");
  EXPECT_FALSE(Find<QLineEdit>("fileName")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("fileCheck")->isChecked());
  EXPECT_TRUE(strayModals.empty());
}

// zelvar-window FILE chooses FILE as a drop of it would, by the same rules: a folder or a name
// that is no file changes nothing, and a name may start with "-" after "--".
TEST_F(QtWindow, AFileGivenToTheWindowIsChosenAsADroppedOne) {
  TempDir dir;
  const std::string file = dir.Write("dl.iso", "abc");
  const std::string dashed = dir.Write("-n", "abc");
  const std::string missing = dir.Path("gone.iso");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string chosen;  // empty: nothing chosen
  };
  const Case cases[] = {
      {.name = "a file", .args = {"zelvar-window", file}, .chosen = file},
      {.name = "a name after --", .args = {"zelvar-window", "--", dashed}, .chosen = dashed},
      {.name = "a folder", .args = {"zelvar-window", dir.path()}, .chosen = ""},
      {.name = "a missing name", .args = {"zelvar-window", missing}, .chosen = ""},
      {.name = "no file", .args = {"zelvar-window"}, .chosen = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Find<QCheckBox>("fileCheck")->setChecked(false);
    Find<QLineEdit>("fileName")->setText("");
    std::vector<char*> argv;
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) argv.push_back(arg.data());
    const QStringList given =
        zelvar::window::GivenFiles(static_cast<int>(argv.size()), argv.data());
    if (!given.isEmpty()) window->takeDroppedFiles(given);
    Settle();
    EXPECT_EQ(Find<QLineEdit>("fileName")->text().toStdString(), c.chosen);
    EXPECT_EQ(Find<QCheckBox>("fileCheck")->isChecked(), !c.chosen.empty());
  }
  EXPECT_TRUE(strayModals.empty());
}

}  // namespace
