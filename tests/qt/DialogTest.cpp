// "browse" and "save" through the real file dialogs, answered by the test.

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "Md5.h"
#include "Run.h"
#include "TempDir.h"
#include "WindowFixture.h"

using namespace platform;
using qt_testing::Modal;
using qt_testing::QtWindow;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

struct Seen {
  QString title, filter;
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
    if (name == nullptr) return dialog->reject();
    dialog->setDirectory(folder);
    // selectFile leaves the name box alone while it has the focus.
    dialog->selectFile(QString::fromUtf8(name));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(name));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept is protected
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
  const Case cases[] = {
      {"data", dir.Path("data")}, {nullptr, dir.Path("data")}, {"data.txt", dir.Path("data.txt")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    Seen seen;
    auto answer = Answer(folder, c.typed, &seen);
    Click("Button1");
    ASSERT_TRUE(answer->Answered());
    EXPECT_EQ(seen.title, "source text");
    EXPECT_EQ(seen.filter, "All files(*.*)");
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.parent, window);
    EXPECT_EQ(form->Edit1->Text(), c.chosen);
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QString::fromStdString(c.chosen));
    EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
  }
  Click("Button7");
  EXPECT_EQ(form->Memo2->Text(), Md5OfText("other"));
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, BrowseAddsTheDefaultExtensionToANameThatNamesNoFile) {
  TempDir dir;
  dir.Write("notes.txt", "abc");
  Seen seen;
  auto answer = Answer(QString::fromStdString(dir.path()), "notes", &seen);
  Click("Button1");
  ASSERT_TRUE(answer->Answered());
  EXPECT_EQ(form->Edit1->Text(), dir.Path("notes.txt"));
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
  const Case cases[] = {{"out", "out.txt"}, {"kept.bin", "kept.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(QStringLiteral("AGEA"));  // decodes to 00 61 00
    Click("Button4");
    Seen seen;
    auto answer = Answer(folder, c.typed, &seen);
    Click("Button2");
    ASSERT_TRUE(answer->Answered());
    EXPECT_EQ(seen.title, "transformed text");
    EXPECT_EQ(seen.filter, "All files(*.*)");
    EXPECT_EQ(ReadFile(dir.Path(c.file)), std::string("\0a\0", 3));
  }
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, CancelledSaveKeepsTheResultForTheNextSave) {
  TempDir dir;
  Type(QStringLiteral("abc"));
  Click("Button7");
  Seen seen;
  auto cancel = Answer(QString(), nullptr, &seen);
  Click("Button2");
  ASSERT_TRUE(cancel->Answered());
  auto answer = Answer(QString::fromStdString(dir.path()), "digest", &seen);
  Click("Button2");
  ASSERT_TRUE(answer->Answered());
  EXPECT_EQ(ReadFile(dir.Path("digest.txt")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(QtWindow, FailedCommandShowsAnErrorBoxOverTheWindow) {
  TempDir dir;
  form->CheckBox1->SetChecked(true);
  form->Edit1->SetText(dir.Write("odd", "abc"));  // 3 characters: not Base64
  QString text, caption;
  QWidget* parent = nullptr;
  Modal<QMessageBox> answer([&](QMessageBox* box) {
    text = box->text();
    caption = box->windowTitle();
    parent = box->parentWidget();
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->buttons().size(), 1);
    // The command's busy cursor is on, with the normal one over it for the box.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    box->accept();
  });
  Click("Button4");
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(caption, "error");
  EXPECT_TRUE(text.startsWith(QString::fromStdString(dir.Path("odd") + ": ")))
      << text.toStdString();
  EXPECT_EQ(parent, window);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
}

TEST_F(QtWindow, ExceptionFromACommandIsShownAndTheWindowGoesOn) {
  struct Case {
    const char* name;
    TNotifyEvent handler;
    const char* shown;
  };
  const Case cases[] = {
      {"the toolkit's exception", [](TObject*) { throw Exception("the digest broke"); },
       "the digest broke"},
      // Anything that is no exception object is shown as an exception with an empty message.
      {"anything else", [](TObject*) { throw 42; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->Button7->OnClick = c.handler;
    QString text, caption;
    Modal<QMessageBox> answer([&](QMessageBox* box) {
      text = box->text();
      caption = box->windowTitle();
      box->accept();
    });
    Click("Button7");
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(caption, "zelvar");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  Type(QStringLiteral("abc"));
  Click("Button3");
  EXPECT_EQ(form->Memo2->Text(), "YWJj");
}

}  // namespace
