#include "QtBackend.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>

#include "Command.h"
#include "Display.h"
#include "FormWindow.h"
#include "Text.h"

namespace platform::qt {

namespace {

// NameFilters turns "name|pattern|name|pattern" into Qt's filters. The patterns stay hidden, so
// each entry shows just its name, and "*.*", which means every file, becomes "*", since on Linux
// a file name need not have a dot.
QStringList NameFilters(const std::string& filter) {
  QStringList parts = ToQString(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      if (pattern.trimmed() == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

// FileDialog keeps the files the user accepted; asked after it has closed, the dialog may
// answer with a file its view selected meanwhile. Opening a file, it adds openExtension as the
// classic open dialog does: only to a typed name that has no extension and names no file, and
// only when the name with it names one (Qt's own default suffix would turn an existing "notes"
// into "notes.txt").
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, const QString& title, const QString& openExtension)
      : QFileDialog(parent, title), extension_(openExtension) {
    connect(this, &QFileDialog::filesSelected, this,
            [this](const QStringList& files) { chosen_ = files; });
  }
  const QStringList& Chosen() const { return chosen_; }

 protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !extension_.isEmpty()) {
      const QFileInfo typed(files.first());
      const QString withExtension = files.first() + u'.' + extension_;
      if (!typed.exists() && !typed.fileName().contains(u'.') && QFileInfo::exists(withExtension)) {
        chosen_ = QStringList{withExtension};
        QDialog::accept();
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  QString extension_;
  QStringList chosen_;
};

std::string Bytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QtBackend::QtBackend() = default;
QtBackend::~QtBackend() = default;

FormWindow& QtBackend::Show(TForm& form) {
  window_ = std::make_unique<FormWindow>(form);
  window_->PlaceOnScreen();
  window_->show();
  return *window_;
}

void QtBackend::Close() {
  window_.reset();
}

void QtBackend::Run(TForm& mainForm) {
  Show(mainForm);
  QApplication::exec();
  // The window goes before the form does, and before Qt's own teardown at exit.
  Close();
}

bool QtBackend::ExecuteDialog(TCommonDialog& dialog, bool save) {
  // Qt's own dialog everywhere, so that it behaves as tested whatever the desktop.
  FileDialog box(window_.get(), ToQString(dialog.Title),
                 save ? QString() : ToQString(dialog.DefaultExt));
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setOption(QFileDialog::HideNameFilterDetails);
  box.setNameFilters(NameFilters(dialog.Filter));
  if (save) {
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setDefaultSuffix(ToQString(dialog.DefaultExt));
  } else {
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
  }
  if (!dialog.FileName.empty()) {
    box.selectFile(QFile::decodeName(QByteArray::fromStdString(dialog.FileName)));
  }
  NormalCursor normal;
  if (box.exec() != QDialog::Accepted || box.Chosen().isEmpty()) return false;
  dialog.FileName = Bytes(QFile::encodeName(box.Chosen().first()));
  return true;
}

int QtBackend::MessageBox(const std::string& text, const std::string& caption, int /*flags*/) {
  // Every box the application shows is a plain one with an OK button.
  QMessageBox box(window_.get());
  box.setWindowTitle(ToQString(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(text));
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  NormalCursor normal;
  box.exec();
  return 1;  // the OK button's number
}

void QtBackend::BringToFront() {
  if (window_ == nullptr) return;
  if (window_->isMinimized()) window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

std::unique_ptr<QtBackend> CreateQtBackend(std::string* error) {
  try {
    if (QCoreApplication::instance() == nullptr) {
      static std::string platform;
      // Qt's own warnings while probing (a missing runtime folder, say) would come before the
      // one line that says why no window can be shown; they are held back until Qt is up.
      QtMessageHandler previous =
          qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
      platform = ChoosePlatform(error);
      qInstallMessageHandler(previous);
      if (platform.empty()) return nullptr;
      static int argc = 3;
      static char* argv[] = {const_cast<char*>("zelvar"), const_cast<char*>("-platform"),
                             platform.data(), nullptr};
      // The application is never destroyed: Qt allows one per process, and it must outlive every
      // widget and Qt's own globals, which go at exit.
      auto* application = new QApplication(argc, argv);
      application->setApplicationName(QStringLiteral("zelvar"));
      application->setDesktopFileName(QStringLiteral("zelvar"));
      application->setWindowIcon(AppIcon());
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
      *error = "Qt is running without widgets in this process";
      return nullptr;
    }
    return std::make_unique<QtBackend>();
  } catch (const std::exception& failure) {
    *error = failure.what();
    return nullptr;
  }
}

}  // namespace platform::qt
