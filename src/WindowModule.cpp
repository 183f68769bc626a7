#include "WindowModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "report/Report.h"
#include "window/start/Entry.h"

#ifndef ZELVAR_WINDOW_MODULE_FILE
#error "the build names the window module's file"
#endif
#ifndef ZELVAR_WINDOW_MODULE_DIR
#define ZELVAR_WINDOW_MODULE_DIR ""
#endif
#ifndef ZELVAR_WINDOW_MODULE_FROM_BIN
#define ZELVAR_WINDOW_MODULE_FROM_BIN ""
#endif

namespace zelvar {

namespace {

constexpr char kModule[] = ZELVAR_WINDOW_MODULE_FILE;

// ExecutableDir is the absolute name of the folder that holds the running executable, or empty
// when it cannot be read (no /proc): the current folder is never a stand-in for it, since a
// module found there would be whatever the user's working folder happens to hold.
std::string ExecutableDir() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path || path[0] != '/') return {};
  std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

int CannotShow(const std::string& reason) {
  report::Line(window::kCannotShow + reason);
  return 1;
}

}  // namespace

int RunWindowModule(int argc, char** argv) {
  // Beside the executable (the build tree), then where an install puts the module relative to
  // the executable (so a relocated install still finds it), then where it was configured to go.
  // Only absolute folders are searched: without the executable's own folder the configured one
  // is all there is.
  const std::string exeDir = ExecutableDir();
  const std::string fromBin = ZELVAR_WINDOW_MODULE_FROM_BIN;
  const std::string relocated =
      exeDir.empty() || fromBin.empty() ? std::string() : exeDir + "/" + fromBin;
  for (const std::string& dir : {exeDir, relocated, std::string(ZELVAR_WINDOW_MODULE_DIR)}) {
    if (dir.empty() || dir[0] != '/') continue;
    const std::string path = dir + "/" + kModule;
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      return CannotShow("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
    auto entry = reinterpret_cast<window::Entry>(::dlsym(module, window::kEntryName));
    if (entry == nullptr) return CannotShow(path + " is not a zelvar window module");
    return entry(argc, argv);
  }
  return CannotShow(std::string("the window module ") + kModule + " is not installed");
}

}  // namespace zelvar
