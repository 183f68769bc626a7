// The real main window on the X display that DISPLAY names, driven as a user drives it: a file
// checked against its published digest, bytes decoded, results copied, each clipboard asked for
// its targets and bytes by xclip, as another program on the display asks. Prints one line for each
// thing seen.
//
//   window_x11_probe FOLDER [--shot FILE] [--settle LOG]
//
// FOLDER is where the probe writes the files it works on; --shot saves the screen around the
// window, as the X server shows it, with the window's first result; --settle waits after each
// step until LOG (a screen reader's) has stopped growing, so that it has caught up.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "window/start/Application.h"
#include "window/widgets/MainWindow.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"

namespace {

using zelvar::window::MainWindow;
using zelvar::window::MemoEdit;

template <class W>
W* Find(MainWindow& window, const char* name) {
  return window.findChild<W*>(QString::fromLatin1(name));
}

// Say prints key and what follows it on one line.
void Say(const char* key, const QString& what) {
  std::printf("%s: %s\n", key, what.toUtf8().constData());
  std::fflush(stdout);
}

// Xclip is what xclip prints of the clipboard as target, run while the window goes on answering
// the display (it is the clipboard's owner); "(failed)" when xclip fails.
QByteArray Xclip(const char* target) {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"),
              {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
               QString::fromLatin1(target), QStringLiteral("-o")});
  if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
    xclip.kill();
    xclip.waitForFinished();
  }
  if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
    return QByteArrayLiteral("(failed)");
  return xclip.readAllStandardOutput();
}

// Targets is the clipboard's targets, sorted, on one line.
QString Targets() {
  QStringList targets = QString::fromLatin1(Xclip("TARGETS")).split(u'\n', Qt::SkipEmptyParts);
  targets.sort();
  return targets.join(u' ');
}

// settleLog is the log that Settle waits on; empty: none.
QString settleLog;

// Settle waits until settleLog has not grown for a second and a half, half a minute at most.
void Settle() {
  if (settleLog.isEmpty()) return;
  qint64 size = -1;
  int still = 0;
  for (int waited = 0; waited < 30000 && still < 1500; waited += 250) {
    QTest::qWait(250);
    const qint64 now = QFileInfo(settleLog).size();
    still = now == size ? still + 250 : 0;
    size = now;
  }
}

// CopyAll selects all of the result memo and copies it with the keyboard, as a user does.
void CopyAll(MainWindow& window) {
  auto* memo = Find<MemoEdit>(window, "resultText");
  memo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  Settle();
}

// Run has the window run command on text, or on file when it is not empty, and says its note.
void Run(MainWindow& window, const char* command, const QString& text, const QString& file = {}) {
  Find<MemoEdit>(window, "sourceText")->setPlainText(text);
  Find<QCheckBox>(window, "fileCheck")->setChecked(!file.isEmpty());
  Find<QLineEdit>(window, "fileName")->setText(file);
  Find<QPushButton>(window, command)->click();
  if (!QTest::qWaitFor([&] { return !window.working(); }, 30000))
    Say("still at work", QString::fromLatin1(command));
  Say("note", Find<MemoEdit>(window, "resultText")->noteLine()->note());
  Settle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  std::string shot;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
    if (std::strcmp(argv[i], "--settle") == 0) settleLog = QString::fromLocal8Bit(argv[i + 1]);
  }
  std::string reason;
  std::unique_ptr<QApplication> application = zelvar::window::StartApplication("zelvar", &reason);
  if (application == nullptr) {
    std::fprintf(stderr, "Qt did not start: %s\n", reason.c_str());
    return 2;
  }
  Say("platform", QGuiApplication::platformName());
  {
    MainWindow window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowActive(&window)) {
      std::fprintf(stderr, "the window was never shown\n");
      return 3;
    }
    Settle();
    const QImage grabbed = window.grab().toImage();
    Say("window", QStringLiteral("%1x%2 drawn %3x%4")
                      .arg(window.width())
                      .arg(window.height())
                      .arg(grabbed.width())
                      .arg(grabbed.height()));
    Say("desktop font",
        QStringLiteral("%1 px").arg(
            qRound(QFontInfo(QApplication::font()).pixelSize() * window.devicePixelRatioF())));

    // A file checked against the digest its publisher gives.
    const QString file = folder + QStringLiteral("/download.iso");
    std::ofstream(file.toStdString()) << "abc";
    Run(window, "calc", QStringLiteral("900150983cd24fb0d6963f7d28e17f72  download.iso"), file);
    if (!shot.empty()) {
      QTest::qWait(300);  // drawn on the screen
      QScreen* screen = window.screen();
      const QRect area = window.frameGeometry().adjusted(-8, -8, 8, 8);
      const QPixmap seen = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
      Say("shot", seen.save(QString::fromStdString(shot)) ? QStringLiteral("saved")
                                                          : QStringLiteral("not saved"));
    }

    // Decoded bytes that start with a zero byte, copied over what the clipboard had.
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
    Run(window, "decode", QStringLiteral("AGEA"));
    CopyAll(window);
    Say("note after copy", Find<MemoEdit>(window, "resultText")->noteLine()->note());
    Say("binary targets", Targets());
    Say("binary bytes", QString::fromLatin1(Xclip("application/octet-stream").toHex()));
    Say("binary text", QString::fromLatin1(Xclip("UTF8_STRING").toHex()));

    // A text result.
    Run(window, "encode", QStringLiteral("abc"));
    CopyAll(window);
    Say("text targets", Targets());
    Say("text bytes", QString::fromLatin1(Xclip("application/octet-stream")));
    Say("text text", QString::fromLatin1(Xclip("UTF8_STRING")));
  }
  std::printf("done\n");
  return 0;
}
