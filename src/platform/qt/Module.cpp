// The entry point the executable looks up when it loads this module.

#include <string>

#include "QtBackend.h"

// ZelvarCreateBackend gives a new Qt backend, owned by the caller, or null with the reason in
// error when no window can be shown.
extern "C" platform::Backend* ZelvarCreateBackend(std::string* error) {
  return platform::qt::CreateQtBackend(error).release();
}
