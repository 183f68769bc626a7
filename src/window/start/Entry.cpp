// The window module's one entry. The executable loads this module only to show the window and
// calls nothing else in it; the module has a C++ run time of its own, so no exception may cross.

#include "window/start/Entry.h"

#include <QMessageBox>
#include <exception>
#include <memory>
#include <string>

#include "report/Report.h"
#include "window/start/Application.h"
#include "window/start/Given.h"
#include "window/widgets/MainWindow.h"
#include "window/work/Messages.h"

namespace {

// Unexpected shows what of an exception that escaped the window: in a box while the window is
// up, else as a line on standard error; it returns the status 1.
int Unexpected(const QWidget* window, const char* what) {
  try {
    if (window != nullptr && window->isVisible()) {
      QMessageBox box;
      box.setWindowTitle(zelvar::window::messages::ProgramCaption());
      box.setTextFormat(Qt::PlainText);
      box.setText(QString::fromUtf8(what));
      box.setStandardButtons(QMessageBox::Ok);
      box.exec();
      return 1;
    }
  } catch (...) {
    // The box failed too: the line below is all that is left.
  }
  zelvar::report::Line(what);
  return 1;
}

}  // namespace

int ZELVAR_WINDOW_ENTRY(int argc, char** argv) {
  std::unique_ptr<QApplication> application;
  std::unique_ptr<zelvar::window::MainWindow> window;
  try {
    // A platform that cannot start makes Qt abort, and one that never answers hangs: the watch
    // turns either into the one line, until the window is up.
    zelvar::window::StartWatch watch;
    std::string reason;
    application = zelvar::window::StartApplication(argc > 0 ? argv[0] : nullptr, &reason);
    if (application == nullptr) {
      zelvar::report::Line(zelvar::window::kCannotShow + reason);
      return 1;
    }
    window = std::make_unique<zelvar::window::MainWindow>();
    window->show();
    watch.Started();
    // A file given is chosen once the window is up, as a drop on it would choose it.
    if (const QStringList given = zelvar::window::GivenFiles(argc, argv); !given.isEmpty())
      window->takeDroppedFiles(given);
    return QApplication::exec();
  } catch (const std::exception& error) {
    return Unexpected(window.get(), error.what());
  } catch (...) {
    return Unexpected(window.get(), zelvar::window::messages::UnknownError().toUtf8().constData());
  }
}
