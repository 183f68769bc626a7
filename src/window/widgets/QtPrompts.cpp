// The real prompts: Qt's own file dialogs (never the desktop's, so that they behave as tested
// whatever the desktop) and plain message boxes, over the window.

#include "window/widgets/QtPrompts.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>

#include "window/work/Messages.h"

namespace zelvar::window {

namespace {

// NormalCursor puts the normal pointer back for as long as it lives, so that a dialog opened
// while something is busy is not shown under the busy pointer.
class NormalCursor {
 public:
  NormalCursor() {
    if (QGuiApplication::overrideCursor() != nullptr) {
      QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
      pushed_ = true;
    }
  }
  ~NormalCursor() {
    if (pushed_) QGuiApplication::restoreOverrideCursor();
  }
  NormalCursor(const NormalCursor&) = delete;
  NormalCursor& operator=(const NormalCursor&) = delete;

 private:
  bool pushed_ = false;
};

// FileDialog keeps the files the user accepted; asked after it has closed, the dialog may answer
// with a file its view selected meanwhile. Opening a file, it adds openSuffix only to a typed
// name that has no extension and names no file, and only when the name with it names one (Qt's
// own default suffix would turn an existing "notes" into "notes.txt").
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, const FileQuestion& question, bool save)
      : QFileDialog(parent, question.title),
        openSuffix_(save ? QString() : question.defaultSuffix) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setNameFilter(question.filter);
    if (!question.folder.isEmpty()) setDirectory(question.folder);
    if (save) {
      setAcceptMode(QFileDialog::AcceptSave);
      setFileMode(QFileDialog::AnyFile);
      setOption(QFileDialog::DontConfirmOverwrite);
      setDefaultSuffix(question.defaultSuffix);
    } else {
      setAcceptMode(QFileDialog::AcceptOpen);
      setFileMode(QFileDialog::ExistingFile);
    }
    connect(this, &QFileDialog::filesSelected, this,
            [this](const QStringList& files) { chosen_ = files; });
  }

  // Ask shows the dialog modally and gives the chosen file, or nothing when it was cancelled.
  std::optional<QString> Ask() {
    NormalCursor normal;
    if (exec() != QDialog::Accepted || chosen_.isEmpty()) return std::nullopt;
    return chosen_.first();
  }

 protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (acceptMode() == QFileDialog::AcceptSave && !replaceAgreed(files)) return;
    if (files.size() == 1 && !openSuffix_.isEmpty()) {
      const QFileInfo typed(files.first());
      const QString withSuffix = files.first() + u'.' + openSuffix_;
      if (!typed.exists() && !typed.fileName().contains(u'.') && QFileInfo::exists(withSuffix)) {
        chosen_ = QStringList{withSuffix};
        QDialog::accept();
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  // replaceAgreed tells that files may be written: the dialog never asks before replacing the file
  // the user named, but where the name it writes is not the name typed (it added the extension)
  // and that file exists, the user is asked first.
  bool replaceAgreed(const QStringList& files) {
    if (files.size() != 1) return true;
    const QFileInfo written(files.first());
    const auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = box != nullptr ? QFileInfo(box->text()).fileName() : written.fileName();
    if (typed.isEmpty() || typed == written.fileName() || !written.exists()) return true;
    return QMessageBox::question(
               this, windowTitle(), messages::ReplaceAsked(written.fileName(), typed),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }

  QString openSuffix_;
  QStringList chosen_;
};

class QtPrompts : public Prompts {
 public:
  explicit QtPrompts(QWidget* window) : window_(window) {}

  std::optional<QString> OpenFile(const FileQuestion& question) override {
    return FileDialog(window_, question, false).Ask();
  }

  std::optional<QString> SaveFile(const FileQuestion& question) override {
    return FileDialog(window_, question, true).Ask();
  }

  void Message(const QString& text, const QString& caption) override {
    QMessageBox box(window_);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    NormalCursor normal;
    box.exec();
  }

  void BringToFront() override {
    if (window_->isMinimized()) window_->showNormal();
    window_->raise();
    window_->activateWindow();
  }

 private:
  QWidget* window_;
};

}  // namespace

std::unique_ptr<Prompts> MakeQtPrompts(QWidget* window) {
  return std::make_unique<QtPrompts>(window);
}

}  // namespace zelvar::window
