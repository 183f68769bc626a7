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
