#include "window/start/Application.h"

#include <QtGui/private/qhighdpiscaling_p.h>
#include <unistd.h>

#include <QScreen>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "report/Report.h"
#include "window/start/Entry.h"
#include "window/start/PlatformChoice.h"
#include "window/widgets/FontAndIcon.h"

namespace zelvar::window {

namespace {

// A name Qt's message context points to, copied: the context need not outlive the message.
class HeldName {
 public:
  explicit HeldName(const char* name) : set_(name != nullptr), name_(set_ ? name : "") {}
  const char* get() const { return set_ ? name_.c_str() : nullptr; }

 private:
  bool set_;
  std::string name_;
};

struct HeldMessage {
  QtMsgType type;
  HeldName file, function, category;
  int line;
  QString text;
};

// What the watch holds lives here, since a message handler is a plain function.
std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler released = nullptr;
// Set by whichever ends the start first, so that only one line is written.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

// EndStart writes the one line that tells reason and ends the process with status 1. It only
// writes and exits, taking no lock, so it works whatever the other threads are stuck in; a second
// caller waits for the first one's end.
[[noreturn]] void EndStart(const std::string& reason) {
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  report::Line(reason);
  ::_exit(1);
}

// HoldMessage is the message handler while the window comes up: Qt ends the process after a
// fatal message, so that one ends it here with the one line; any other is kept for later.
void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Whatever was written before goes out before the line; Qt's reason may span lines and carry
    // blanks at its ends.
    std::fflush(stderr);
    const QString reason = text.simplified();
    EndStart(kCannotShow +
             (reason.isEmpty() ? std::string("Qt could not start") : reason.toStdString()));
  }
  std::lock_guard guard(heldLock);
  held.push_back({type, HeldName(context.file), HeldName(context.function),
                  HeldName(context.category), context.line, text});
}

}  // namespace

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
  // The window grows with the desktop's font, as a user who enlarged it for reading expects.
  GrowWithDesktopFont(QApplication::font());
  return application;
}

namespace {

// AtScale is desktop made smaller by scale, so that it shows at its own size where everything is
// drawn that much larger.
QFont AtScale(const QFont& desktop, double scale) {
  QFont font = desktop;
  if (desktop.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(desktop.pixelSize() / scale))));
  } else {
    font.setPointSizeF(desktop.pointSizeF() / scale);
  }
  return font;
}

// KeptFont keeps the application's font the desktop's at the scale: a desktop's theme (qt6ct, say)
// sets its font again once the application runs, which would then grow with the scale too.
class KeptFont : public QObject {
 public:
  void keep(const QFont& desktop, double scale) {
    scale_ = scale;
    kept_ = AtScale(desktop, scale);
    QApplication::setFont(kept_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ApplicationFontChange && watched == QCoreApplication::instance() &&
        QApplication::font() != kept_)
      keep(QApplication::font(), scale_);
    return false;
  }

 private:
  double scale_ = 1;
  QFont kept_;
};

}  // namespace

double GrowWithDesktopFont(const QFont& desktop) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96;
  const double pixels =
      desktop.pixelSize() > 0 ? desktop.pixelSize() : desktop.pointSizeF() * dpi / 72;
  const double scale = std::max(1.0, pixels / kLaidOutTextPixels);
  bool given = false;
  double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
  if (!given || asked <= 0) asked = 1;
  QHighDpiScaling::setGlobalFactor(asked * scale);
  static KeptFont* const kept = [] {
    auto* made = new KeptFont;
    made->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(made);
    return made;
  }();
  kept->keep(desktop, scale);
  return scale;
}

StartWatch::StartWatch() {
  {
    std::lock_guard guard(heldLock);
    held.clear();
  }
  released = qInstallMessageHandler(HoldMessage);
  // The line is made here: once the time is up, the clock only writes it.
  const std::string late = kCannotShow + std::string("the Qt platform did not start within ") +
                           std::to_string(kStartSeconds) + " seconds";
  clock_ = std::thread([this, late] {
    std::unique_lock guard(lock_);
    if (!stopped_.wait_for(guard, std::chrono::seconds(kStartSeconds),
                           [this] { return stopping_; })) {
      EndStart(late);
    }
  });
}

StartWatch::~StartWatch() {
  Stop(false);
}

void StartWatch::Started() {
  Stop(true);
}

void StartWatch::Stop(bool release) {
  if (!clock_.joinable()) return;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  stopped_.notify_all();
  clock_.join();
  qInstallMessageHandler(released);
  std::vector<HeldMessage> messages;
  {
    std::lock_guard guard(heldLock);
    messages.swap(held);
  }
  if (!release) return;
  for (const HeldMessage& message : messages) {
    const QMessageLogContext context(message.file.get(), message.line, message.function.get(),
                                     message.category.get());
    released(message.type, context, message.text);
  }
}

}  // namespace zelvar::window
