// "browse", "save" and a failure's box through the real dialogs, answered by the test.

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "WindowFixture.h"
#include "support/Support.h"

namespace {

struct Seen {
  QString title, filter, folder;
  bool modal = false;
  QWidget* parent = nullptr;
};

// Answer waits for the file dialog and accepts it with name, relative to folder, in the file
// name box, or cancels it when name is null.
std::unique_ptr<Modal<QFileDialog>> Answer(const QString& folder, const char* name, Seen* seen) {
  return std::make_unique<Modal<QFileDialog>>([=](QFileDialog* dialog) {
    seen->title = dialog->windowTitle();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    seen->filter = types ? types->currentText() : QString();
    seen->modal = dialog->isModal();
    seen->parent = dialog->parentWidget();
    seen->folder = dialog->directory().absolutePath();
    if (name == nullptr) return dialog->reject();
    ChooseFile(dialog, folder, QString::fromUtf8(name));
  });
}

TEST_F(QtWindow, BrowsePicksTheSourceFile) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  dir.Write("data", "abc");
  dir.Write("data.txt", "other");
  struct Case {
    const char* typed;  // null: cancel
    std::string chosen;
  };
  // An existing name is taken as it is; "txt" is added only to a name that has no extension
  // and names no file.
  const Case cases[] = {{.typed = "data", .chosen = dir.Path("data")},
                        {.typed = nullptr, .chosen = dir.Path("data")},
                        {.typed = "data.txt", .chosen = dir.Path("data.txt")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    Seen seen;
    auto answer = Answer(folder, c.typed, &seen);
    Click("browse");
    ASSERT_TRUE(answer->Answered());
    EXPECT_EQ(seen.title, "source text");
    EXPECT_EQ(seen.filter, "All files(*.*)");
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.parent, window.get());
    EXPECT_EQ(Find<QLineEdit>("fileName")->text(), QString::fromStdString(c.chosen));
    EXPECT_TRUE(Find<QCheckBox>("fileCheck")->isChecked());
  }
  Click("calc");
  EXPECT_EQ(ShownBytes(), "795f3202b17cb6bc3d4b771d8c6c9eaf");
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, BrowseAddsTheDefaultExtensionToANameThatNamesNoFile) {
  TempDir dir;
  dir.Write("notes.txt", "abc");
  Seen seen;
  auto answer = Answer(QString::fromStdString(dir.path()), "notes", &seen);
  Click("browse");
  ASSERT_TRUE(answer->Answered());
  EXPECT_EQ(Find<QLineEdit>("fileName")->text(), QString::fromStdString(dir.Path("notes.txt")));
}

TEST_F(QtWindow, SaveWritesTheResultBytesToTheChosenFile) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  dir.Write("kept.bin", "old contents, longer than the result");
  struct Case {
    const char* typed;
    const char* file;  // what the result lands in
  };
  // No question before replacing a file; "txt" added to a name without an extension.
  const Case cases[] = {{.typed = "out", .file = "out.txt"},
                        {.typed = "kept.bin", .file = "kept.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(QStringLiteral("AGEA"));  // decodes to 00 61 00
    Click("decode");
    Seen seen;
    auto answer = Answer(folder, c.typed, &seen);
    Click("save");
    ASSERT_TRUE(answer->Answered());
    EXPECT_EQ(seen.title, "transformed text");
    EXPECT_EQ(seen.filter, "All files(*.*)");
    EXPECT_EQ(seen.parent, window.get());
    EXPECT_EQ(ReadFile(dir.Path(c.file)), std::string("\0a\0", 3));
  }
  EXPECT_TRUE(strayModals.empty());
}

// Boxes answers each message box that comes with the next of its buttons, and keeps their texts.
class Boxes {
 public:
  explicit Boxes(std::vector<QMessageBox::StandardButton> answers) : answers_(std::move(answers)) {
    ++window_testing::ModalsAwaited;
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || texts.size() >= answers_.size() || box == answered_) return;
      answered_ = box;
      texts.push_back(box->text());
      box->button(answers_[texts.size() - 1])->click();
    });
    timer_.start();
  }
  ~Boxes() { --window_testing::ModalsAwaited; }
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
  std::vector<QString> texts;

 private:
  std::vector<QMessageBox::StandardButton> answers_;
  QPointer<QMessageBox> answered_;
  QTimer timer_;
};

// The dialog never asks before replacing the file the user named, but where it added the extension
// to the name typed and that file exists, it asks first; "no" leaves the dialog open to name
// another. The next save opens where the last one went.
TEST_F(QtWindow, SaveAsksBeforeReplacingAFileTheUserDidNotName) {
  TempDir dir;
  TempDir elsewhere;
  const QString folder = QString::fromStdString(dir.path());
  dir.Write("report.txt", "kept");
  Type(QStringLiteral("AGEA"));  // decodes to 00 61 00
  Click("decode");
  Boxes boxes({QMessageBox::No, QMessageBox::Yes});
  int asked = 0;
  Modal<QFileDialog> answer([&](QFileDialog* dialog) {
    ChooseFile(dialog, folder, QStringLiteral("report"));
    asked = static_cast<int>(boxes.texts.size());
    // Still open after "no": the same name again, and "yes".
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ReadFile(dir.Path("report.txt")), "kept");
    ChooseFile(dialog, folder, QStringLiteral("report"));
  });
  Click("save");
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0],
            "\"report.txt\" already exists (\"report\" was typed, and the extension added). "
            "Replace it?");
  EXPECT_EQ(ReadFile(dir.Path("report.txt")), std::string("\0a\0", 3));

  // The next save opens where this one went, even after another dialog looked elsewhere, and
  // asks nothing of a name typed as it is written.
  Seen browsed;
  auto browse = Answer(QString::fromStdString(elsewhere.path()), nullptr, &browsed);
  Click("browse");
  Type(QStringLiteral("abc"));
  Click("encode");
  Seen seen;
  auto again = Answer(folder, "report.txt", &seen);
  Click("save");
  ASSERT_TRUE(again->Answered());
  EXPECT_EQ(seen.folder, folder);
  EXPECT_EQ(ReadFile(dir.Path("report.txt")), "YWJj");
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, CancelledSaveKeepsTheResultForTheNextSave) {
  TempDir dir;
  Type(QStringLiteral("abc"));
  Click("calc");
  Seen seen;
  auto cancel = Answer(QString(), nullptr, &seen);
  Click("save");
  ASSERT_TRUE(cancel->Answered());
  auto answer = Answer(QString::fromStdString(dir.path()), "digest", &seen);
  Click("save");
  ASSERT_TRUE(answer->Answered());
  EXPECT_EQ(ReadFile(dir.Path("digest.txt")), kMd5OfAbc);
}

TEST_F(QtWindow, FailedCommandShowsAnErrorBoxOverTheWindow) {
  TempDir dir;
  SetFile(true, dir.Write("odd", "abc"));  // 3 characters: not Base64
  BoxSeen seen;
  auto answer = AnswerBox(seen);
  Click("decode");
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(seen.caption, "error");
  EXPECT_EQ(seen.text.toStdString(), dir.Path("odd") + ": " + kFileDecodeRefusal);
  EXPECT_EQ(seen.parent, window.get());
  EXPECT_TRUE(seen.pointerNormal) << "the box was shown under the busy pointer";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer stayed";
}

}  // namespace
