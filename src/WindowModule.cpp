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
#ifndef ZELVAR_WINDOW_PACKAGES
#error "the build names the packages the window needs"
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

// kBatchInstead tells a user without the window that the batch tool works all the same.
constexpr char kBatchInstead[] = "any argument runs the batch tool without it (zelvar -h)";

// MissingLibrary is the library that the loader's message why says it did not find, or empty
// when the module failed for another reason (a file it may not read, a symbol an older library
// lacks) or the module itself, at path, is what was not found.
std::string MissingLibrary(const std::string& why, const std::string& path) {
  static const std::string kNotFound =
      ": cannot open shared object file: No such file or directory";
  const std::size_t at = why.find(kNotFound);
  if (at == std::string::npos || at == 0 || at + kNotFound.size() != why.size()) return {};
  std::string library = why.substr(0, at);
  return library == path ? std::string() : library;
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
      const char* error = ::dlerror();
      const std::string why = error ? error : "unknown error";
      // The libraries are only recommended by the package, so their absence is what a server's
      // install meets: it is told with the one command that brings them.
      if (const std::string missing = MissingLibrary(why, path); !missing.empty())
        return CannotShow(missing +
                          " is missing; install the window's libraries with 'apt install " +
                          ZELVAR_WINDOW_PACKAGES + "'; " + kBatchInstead);
      return CannotShow("cannot load " + path + ": " + why);
    }
    auto entry = reinterpret_cast<window::Entry>(::dlsym(module, window::kEntryName));
    if (entry == nullptr) return CannotShow(path + " is not a zelvar window module");
    return entry(argc, argv);
  }
  return CannotShow(std::string("the window module ") + kModule + " is not installed; " +
                    kBatchInstead);
}

}  // namespace zelvar
