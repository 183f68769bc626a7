// Times one command of the real window on a file, and the save of its result, as a user would
// run them: the file named, the button pressed, the work waited for. Prints the seconds each took
// and the process's peak memory, so that the window can be set beside the batch mode.
//
//   window_run FILE encode|decode|calc [--text TEXTFILE] [--save OUT] [--copy SECONDS]
//
// FILE - names no file: the command works on the source text. --text puts TEXTFILE's bytes in the
// source text (a digest to verify, or the text to work on); --save saves the result
// to OUT; --copy selects all of the result and copies it, then keeps the window up for SECONDS,
// for a program such as xclip to paste, and prints the peak memory again after. Runs on any Qt
// platform (QT_QPA_PLATFORM=offscreen needs no display).

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "window/widgets/MainWindow.h"
#include "window/widgets/MemoEdit.h"
#include "window/work/Prompts.h"

namespace {

using zelvar::window::FileQuestion;

// Answers answers the save dialog with a name and prints any box.
class Answers : public zelvar::window::Prompts {
 public:
  explicit Answers(QString save) : save_(std::move(save)) {}
  std::optional<QString> OpenFile(const FileQuestion&) override { return std::nullopt; }
  std::optional<QString> SaveFile(const FileQuestion&) override { return save_; }
  void Message(const QString& text, const QString& caption) override {
    std::printf("box \"%s\": %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  }
  void BringToFront() override {}

 private:
  QString save_;
};

long PeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  }
  return -1;
}

// Press clicks the button name and waits until the window is idle again; the seconds it took.
double Press(zelvar::window::MainWindow& window, const char* name) {
  QElapsedTimer clock;
  clock.start();
  window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  // Blocks until an event comes: the end of the work is one.
  while (window.working()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE encode|decode|calc [--text F] [--save OUT] [--copy S]\n",
                 argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  QString save, text;
  int copySeconds = -1;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--save") save = QString::fromLocal8Bit(argv[i + 1]);
    if (option == "--text") text = QString::fromLocal8Bit(argv[i + 1]);
    if (option == "--copy") copySeconds = std::atoi(argv[i + 1]);
  }
  zelvar::window::MainWindow window(std::make_unique<Answers>(save));
  window.show();
  if (!text.isEmpty()) {
    std::ifstream in(text.toStdString(), std::ios::binary);
    window.findChild<zelvar::window::MemoEdit*>(QStringLiteral("sourceText"))
        ->setBytes(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  if (std::string(argv[1]) != "-") {
    window.findChild<QCheckBox*>(QStringLiteral("fileCheck"))->setChecked(true);
    window.findChild<QLineEdit*>(QStringLiteral("fileName"))
        ->setText(QString::fromLocal8Bit(argv[1]));
  }
  std::printf("%s: %.3f s\n", argv[2], Press(window, argv[2]));
  auto* result = window.findChild<zelvar::window::MemoEdit*>(QStringLiteral("resultText"));
  std::printf("note: %s\n", result->accessibleDescription().toUtf8().constData());
  if (!save.isEmpty()) std::printf("save: %.3f s\n", Press(window, "save"));
  std::printf("peak: %ld MiB\n", PeakMiB());
  std::fflush(stdout);
  if (copySeconds >= 0) {
    result->setFocus();
    for (Qt::Key key : {Qt::Key_A, Qt::Key_C}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
      QApplication::sendEvent(result, &press);
    }
    QTimer::singleShot(copySeconds * 1000, &application, &QApplication::quit);
    const int status = QApplication::exec();
    // What the copy cost, once a program has pasted it.
    std::printf("peak after copy: %ld MiB\n", PeakMiB());
    return status;
  }
  return 0;
}
