/*
 * Keeps the process's one window backend and loads it on first need. CurrentBackend returns what
 * SetBackend installed, or else has LoadQtBackend find the Qt module on disk and call its factory.
 * BackendLoaded only looks, so it can be asked without causing a load.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "Platform.h"

#ifndef ZELVAR_QT_MODULE_DIR
#define ZELVAR_QT_MODULE_DIR ""
#endif
#ifndef ZELVAR_QT_MODULE_FROM_BIN
#define ZELVAR_QT_MODULE_FROM_BIN ""
#endif

namespace platform {

namespace {

std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

std::string ExecutableDir() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// LoadQtBackend opens the Qt module beside the executable (the build tree), or in the module
// folder of an install found relative to the executable or at its configured place, and asks
// it for a backend.
std::unique_ptr<Backend> LoadQtBackend() {
  const std::string name = "zelvar-qt.so";
  std::string tried;
  const std::string exeDir = ExecutableDir();
  const std::string fromBin = ZELVAR_QT_MODULE_FROM_BIN;
  for (const std::string& dir : {exeDir, fromBin.empty() ? std::string() : exeDir + "/" + fromBin,
                                 std::string(ZELVAR_QT_MODULE_DIR)}) {
    if (dir.empty()) continue;
    std::string path = dir + "/" + name;
    // Only an absent file moves the search on to the next folder; a module that is there but fails
    // to load ends it with an exception.
    if (::access(path.c_str(), F_OK) != 0) continue;
    // The handle is not closed after success, because the backend's code lives in the module.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      throw BackendUnavailable("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
    using Factory = Backend* (*)(std::string * error);
    auto factory = reinterpret_cast<Factory>(::dlsym(module, "ZelvarCreateBackend"));
    if (factory == nullptr) throw BackendUnavailable(path + " is not a zelvar window module");
    std::string error;
    Backend* backend = factory(&error);
    if (backend == nullptr) throw BackendUnavailable(error);
    return std::unique_ptr<Backend>(backend);
  }
  throw BackendUnavailable("the window module " + name + " is not installed");
}

}  // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
  Installed() = std::move(backend);
}

bool BackendLoaded() {
  return Installed() != nullptr;
}

Backend& CurrentBackend() {
  // When loading throws, nothing is installed, so the next call searches again.
  if (!Installed()) Installed() = LoadQtBackend();
  return *Installed();
}

}  // namespace platform
