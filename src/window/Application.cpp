#include "window/Application.h"

#include "window/FontAndIcon.h"
#include "window/PlatformChoice.h"

namespace zelvar::window {

std::unique_ptr<QApplication> StartApplication(const char* program, std::string* reason) {
  // Qt's own warnings while probing (a missing runtime folder, say) would come before the one
  // line that says why no window can be shown; they are held back until Qt is up.
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // Qt keeps the argument words for the application's whole life.
  static std::string name, platform;
  platform = ChoosePlatform(reason);
  qInstallMessageHandler(previous);
  if (platform.empty()) return nullptr;
  name = program != nullptr && *program != '\0' ? program : "zelvar";
  static char option[] = "-platform";
  static int argc;
  static char* argv[4];
  argc = 3;
  argv[0] = name.data();
  argv[1] = option;
  argv[2] = platform.data();
  argv[3] = nullptr;
  auto application = std::make_unique<QApplication>(argc, argv);
  application->setApplicationName(QStringLiteral("zelvar"));
  application->setDesktopFileName(QStringLiteral("zelvar"));
  application->setWindowIcon(AppIcon());
  return application;
}

}  // namespace zelvar::window
