// The real main window under the display the environment names (the Wayland compositor that
// WAYLAND_DISPLAY names, or an X server), driven as a user and the compositor drive it: a result
// made, then the window maximised, made full-screen and made normal again, as the title bar's
// button, a shortcut or the compositor itself asks, and a file judged against the list beside
// it. Prints one line for each thing seen; a Wayland protocol error ends the process with status 1
// before it prints "done".
//
//   window_wayland_probe [--shot COMMAND]
//
// --shot runs COMMAND (a screenshot tool) once the window is shown with its result.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <string>

#include "window/start/Application.h"
#include "window/widgets/MainWindow.h"
#include "window/widgets/MemoEdit.h"

namespace {

using zelvar::window::MainWindow;
using zelvar::window::MemoEdit;

// Report prints what the window is like now: its state, its size, where its controls lie, and
// the result it keeps.
void Report(const char* when, MainWindow& window) {
  const QWindow* handle = window.windowHandle();
  const Qt::WindowStates states = handle->windowStates();
  const char* state = states & Qt::WindowFullScreen  ? "fullscreen"
                      : states & Qt::WindowMaximized ? "maximized"
                                                     : "normal";
  const auto* calc = window.findChild<QPushButton*>(QStringLiteral("calc"));
  const QRect controls =
      calc->geometry().translated(calc->parentWidget()->mapTo(&window, QPoint()));
  const auto* result = window.findChild<MemoEdit*>(QStringLiteral("resultText"));
  std::printf("%s: %s %dx%d calc at %d,%d size %dx%d result '%s' ready %d\n", when, state,
              window.width(), window.height(), controls.x(), controls.y(), controls.width(),
              controls.height(), result->bytes().c_str(), window.result().unsaved ? 1 : 0);
  std::fflush(stdout);
}

// AskFor asks for states and waits, up to five seconds, until the window is in them and has
// drawn itself at the size the compositor gave.
void AskFor(MainWindow& window, Qt::WindowStates states) {
  window.setWindowState(states);
  QWindow* handle = window.windowHandle();
  if (!QTest::qWaitFor([&] { return handle->windowStates() == states; }, 5000))
    std::printf("still not in the state asked for\n");
  // The window draws itself again, as it does when the user does anything in it, and commits the
  // new frame, which is when a compositor checks it against the state it configured.
  QTest::qWait(200);
  window.update();
  QTest::qWait(300);
}

}  // namespace

int main(int argc, char** argv) {
  std::string shot;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
  }
  std::string reason;
  std::unique_ptr<QApplication> application = zelvar::window::StartApplication("zelvar", &reason);
  if (application == nullptr) {
    std::fprintf(stderr, "Qt did not start: %s\n", reason.c_str());
    return 2;
  }
  std::printf("platform: %s\n", QGuiApplication::platformName().toUtf8().constData());
  {
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
      std::fprintf(stderr, "the window was never shown\n");
      return 3;
    }
    window.findChild<MemoEdit*>(QStringLiteral("sourceText"))->setPlainText(QStringLiteral("abc"));
    window.findChild<QPushButton*>(QStringLiteral("encode"))->click();
    const Qt::WindowFlags flags = window.windowHandle()->flags();
    std::printf("flags: maximize %d fullscreen %d minimize %d close %d\n",
                flags.testFlag(Qt::WindowMaximizeButtonHint) ? 1 : 0,
                flags.testFlag(Qt::WindowFullscreenButtonHint) ? 1 : 0,
                flags.testFlag(Qt::WindowMinimizeButtonHint) ? 1 : 0,
                flags.testFlag(Qt::WindowCloseButtonHint) ? 1 : 0);
    QTest::qWait(300);
    Report("shown", window);
    if (!shot.empty()) {
      const int status = QProcess::execute(QString::fromStdString(shot));
      std::printf("shot: %d\n", status);
    }
    AskFor(window, Qt::WindowMaximized);
    Report("maximise asked", window);
    AskFor(window, Qt::WindowNoState);
    Report("normal asked", window);
    AskFor(window, Qt::WindowFullScreen);
    Report("full screen asked", window);
    AskFor(window, Qt::WindowNoState);
    Report("normal asked again", window);
    // calc on a file with a checksum list beside it, in the folder the probe runs in.
    const QString folder = QDir::currentPath();
    QFile file(folder + QStringLiteral("/dl.iso")), list(folder + QStringLiteral("/SHA256SUMS"));
    if (file.open(QIODevice::WriteOnly) && list.open(QIODevice::WriteOnly)) {
      file.write("abc");
      list.write("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  dl.iso\n");
      file.close();
      list.close();
    }
    window.findChild<MemoEdit*>(QStringLiteral("sourceText"))->setPlainText(QString());
    window.findChild<QCheckBox*>(QStringLiteral("fileCheck"))->setChecked(true);
    window.findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(file.fileName());
    window.findChild<QPushButton*>(QStringLiteral("calc"))->click();
    if (!QTest::qWaitFor([&] { return !window.working(); }, 5000))
      std::printf("calc never ended\n");
    std::printf(
        "beside: %s\n",
        window.findChild<MemoEdit*>(QStringLiteral("resultText"))->toolTip().toUtf8().constData());
  }
  std::printf("done\n");
  return 0;
}
