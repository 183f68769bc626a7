#pragma once

// How a user's action runs its command: a command may take long (a large file holds the window
// until it is done) and may throw, and Qt's event loop must never see an exception.

#include <functional>

namespace platform::qt {

// RunCommand runs command with the busy cursor shown; an exception it throws is shown by the
// application object's exception display and goes no further.
void RunCommand(const std::function<void()>& command);

// NormalCursor puts the normal pointer back for as long as it lives, so that a dialog opened by
// a running command is not shown under the busy cursor.
class NormalCursor {
 public:
  NormalCursor();
  ~NormalCursor();
  NormalCursor(const NormalCursor&) = delete;
  NormalCursor& operator=(const NormalCursor&) = delete;

 private:
  bool pushed_ = false;
};

}  // namespace platform::qt
