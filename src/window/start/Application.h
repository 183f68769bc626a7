#pragma once

// Starting Qt for the window.

#include <QApplication>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zelvar::window {

// StartApplication starts Qt on the platform that can show the window (see ChoosePlatform) and
// gives the application, named and with its icon; with no such platform it gives null and sets
// reason. program is the name Qt knows the process by. Qt allows one application per process,
// and the caller must keep it until every widget is gone.
std::unique_ptr<QApplication> StartApplication(const char* program, std::string* reason);

// kLaidOutTextPixels is the height of the text the window was laid out for.
inline constexpr double kLaidOutTextPixels = 12;

// GrowWithDesktopFont scales the whole application, as a screen's scale does, by how much larger
// the desktop's font desktop is than the text the window was laid out for, and never below 1:
// geometry stays as laid out, in pixels that are that much larger, on top of any scale asked for
// (QT_SCALE_FACTOR). The application's own font (the dialogs', the boxes') is made desktop again
// at that scale. Gives the scale; at the desktop font Qt starts with (9 points at 96 dots per
// inch, 12 pixels) it is 1 and nothing changes. Call it while no window exists.
double GrowWithDesktopFont(const QFont& desktop);

// StartWatch watches the window come up, from its construction until Started is called or it is
// destroyed. Meanwhile Qt's messages are held back, and when Qt reports a fatal error (a platform
// that cannot start) or the start takes more than kStartSeconds (a platform that never answers)
// the process ends with status 1 after one line on standard error saying why, where Qt would
// abort or hang. Started lets the held messages through to the handler that was in place before,
// as if they had never been held; destroyed without Started, the watch drops them, since the
// start failed and one line says why. One watch at a time.
class StartWatch {
 public:
  static constexpr int kStartSeconds = 10;

  StartWatch();
  ~StartWatch();
  StartWatch(const StartWatch&) = delete;
  StartWatch& operator=(const StartWatch&) = delete;

  // Started ends the watch once the window is shown and Qt's event loop is about to run.
  void Started();

 private:
  void Stop(bool release);

  std::mutex lock_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread clock_;
};

}  // namespace zelvar::window
