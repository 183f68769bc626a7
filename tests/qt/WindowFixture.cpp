#include "WindowFixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <cstdlib>

using namespace platform;

namespace qt_testing {

void QtWindow::SetUp() {
  // Qt's file dialog keeps its state (the last folder) in the user's settings: the tests keep
  // theirs in the build tree.
  static const bool configured = ::setenv("XDG_CONFIG_HOME", ZELVAR_TEST_CONFIG, 1) == 0;
  ASSERT_TRUE(configured);
  std::string error;
  std::unique_ptr<qt::QtBackend> made = qt::CreateQtBackend(&error);
  ASSERT_NE(made, nullptr) << error;
  backend = made.get();
  SetBackend(std::move(made));
  form = std::make_unique<TForm1>(nullptr);
  window = &backend->Show(*form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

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

void QtWindow::TearDown() {
  strayCloser_.stop();
  if (backend != nullptr) backend->Close();
  if (form != nullptr) form->DoDestroy();
  form.reset();
  SetBackend(nullptr);
  EXPECT_EQ(LiveDropHandles(), 0);
}

void QtWindow::Click(const char* name) const {
  QWidget* widget = Find<QWidget>(name);
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton);
}

void QtWindow::Type(const QString& text) const {
  Memo("Memo1")->setPlainText(text);
}

void QtWindow::Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace qt_testing
