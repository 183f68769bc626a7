#include "WindowFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/StringSink.h"
#include "window/start/Application.h"

namespace window_testing {

// The application is never destroyed: it must outlive every widget and Qt's own globals, which go
// at exit.
void StartQt() {
  static QApplication* application = [] {
    // Qt's file dialog keeps its state (the last folder) in the user's settings: the tests keep
    // theirs in the build tree.
    ::setenv("XDG_CONFIG_HOME", ZELVAR_TEST_CONFIG, 1);
    std::string reason;
    std::unique_ptr<QApplication> made = zelvar::window::StartApplication("zelvar", &reason);
    if (made == nullptr) ADD_FAILURE() << "Qt did not start: " << reason;
    return made.release();
  }();
  ASSERT_NE(application, nullptr);
}

long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

void WindowTest::ShowWindow(std::unique_ptr<zelvar::window::Prompts> prompts,
                            zelvar::window::OperationRunner run) {
  StartQt();
  window = std::make_unique<zelvar::window::MainWindow>(std::move(prompts), std::move(run));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // A modal nobody waits for would hold the test for ever: close it and fail the test.
  strayCloser_.setInterval(500);
  QObject::connect(&strayCloser_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || ModalsAwaited > 0) return;
    strayModals.push_back(modal->windowTitle().toStdString());
    ADD_FAILURE() << "a modal window nobody expected: " << strayModals.back();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  strayCloser_.start();
}

void WindowTest::TearDown() {
  strayCloser_.stop();
  window.reset();
}

void WindowTest::Click(const char* name) const {
  Press(name);
  EXPECT_TRUE(AwaitIdle()) << name << " is still at work";
}

void WindowTest::Press(const char* name) const {
  QWidget* widget = Find<QWidget>(name);
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton);
}

bool WindowTest::AwaitIdle() const {
  return QTest::qWaitFor([this] { return !window->working(); }, 60000);
}

std::string WindowTest::ResultBytes() const {
  const zelvar::window::KeptResult& result = Result();
  if (!result.unsaved || result.whole) return result.bytes;
  // The result made again from its recipe, as a save makes it.
  testing_support::StringSink sink;
  EXPECT_TRUE(zelvar::ops::Run(result.operation, *result.source, sink).ok());
  return sink.bytes;
}

void WindowTest::Shoot(const char* name) const {
  if (const char* folder = std::getenv("ZELVAR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(window->grab().toImage().save(QString::fromLocal8Bit(folder) + u'/' +
                                              QString::fromLatin1(name)));
  }
}

void WindowTest::Type(const QString& text) const {
  Memo("sourceText")->setPlainText(text);
}

void WindowTest::SetFile(bool checked, const std::string& name) const {
  Find<QCheckBox>("fileCheck")->setChecked(checked);
  Find<QLineEdit>("fileName")->setText(QString::fromStdString(name));
}

void WindowTest::Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace window_testing
