// A stand-in for the window module, planted where the executable must never look for one. It
// ends the process with status 42 as soon as it is loaded, before its entry could even be called,
// so that a run which loaded it cannot be mistaken for one that did not.

#include <unistd.h>

#include "window/start/Entry.h"

namespace {

[[noreturn]] void Loaded() {
  static const char kLine[] = "planted window module loaded\n";
  (void)!::write(2, kLine, sizeof kLine - 1);
  ::_exit(42);
}

[[gnu::constructor]] void OnLoad() {
  Loaded();
}

}  // namespace

int ZELVAR_WINDOW_ENTRY(int, char**) {
  Loaded();
}
