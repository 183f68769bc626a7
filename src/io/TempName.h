#pragma once

// Names that must not outlive a run: the short temporary names a result is linked in under
// beside its target, and a target the run created; each is removed if the process is
// interrupted.

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <system_error>

#include "io/Fd.h"

namespace zelvar::io {

// kTempNameLength is the length of every temporary name, short enough to fit beside any name.
inline constexpr std::size_t kTempNameLength = 9;

// NewTempName is a fresh random name for a temporary file (".zv" and six letters or digits).
std::string NewTempName();

// RemoveOnSignal has the file name in folder removed if a signal whose default action ends the
// process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
// SIGVTALRM, the real-time signals, ...) ends it before ForgetTemp; ForgetTemp ends that (the file
// was renamed or removed). With an inode given, the name is removed only while it still names that
// file of that device.
void RemoveOnSignal(int folder, const std::string& name, dev_t device = 0, ino_t inode = 0);
void ForgetTemp(int folder, const std::string& name);

// SignalsHeld holds off those same signals for the calling thread while it lasts; one that arrives
// meanwhile takes effect when it goes.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;  // the thread's signal mask before
};

}  // namespace zelvar::io
