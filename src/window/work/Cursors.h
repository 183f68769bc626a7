#pragma once

// The pointer while a command works and while the user is asked something in the middle of it.

namespace zelvar::window {

// BusyCursor shows the busy pointer over the application for as long as it lives.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// NormalCursor puts the normal pointer back for as long as it lives, so that a dialog opened
// while something is busy is not shown under the busy pointer.
class NormalCursor {
 public:
  NormalCursor();
  ~NormalCursor();
  NormalCursor(const NormalCursor&) = delete;
  NormalCursor& operator=(const NormalCursor&) = delete;

 private:
  bool pushed_ = false;
};

}  // namespace zelvar::window
