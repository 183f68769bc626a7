/*
 * Picks the Qt platform on which the window can be shown, before Qt itself is started. Candidates
 * come from QT_QPA_PLATFORM or, without it, from the display variables, and are tried in order.
 * Each must have its plugin installed; for X and Wayland a trial connection must also succeed,
 * since a plugin alone does not prove that a display answers. The first to pass is returned, while
 * each refusal adds its cause to the reason given when none does.
 */
#include "window/start/PlatformChoice.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zelvar::window {

namespace {

// An unset variable and one set to nothing both give an empty string, so callers test only for
// empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// PluginInstalled tells whether a platform plugin answering to key is in Qt's plugin folders;
// it reads each plugin's metadata without loading it.
bool PluginInstalled(const QString& key) {
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    QDir platforms(folder + QStringLiteral("/platforms"));
    for (const QString& file : platforms.entryList({QStringLiteral("*.so")}, QDir::Files)) {
      QPluginLoader plugin(platforms.filePath(file));
      const QJsonArray keys = plugin.metaData()
                                  .value(QStringLiteral("MetaData"))
                                  .toObject()
                                  .value(QStringLiteral("Keys"))
                                  .toArray();
      for (const auto& name : keys) {
        if (name.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
      }
    }
  }
  return false;
}

// XDisplayAnswers connects to the X display that DISPLAY names, through libxcb opened here so
// that the module does not need it where only Wayland is used.
bool XDisplayAnswers(std::string* why) {
  std::string display = Env("DISPLAY");
  if (display.empty()) {
    *why = "DISPLAY is not set";
    return false;
  }
  void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) {
    *why = "libxcb is not installed";
    return false;
  }
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  bool answers = false;
  // All three functions must be found before any is called; otherwise the display counts as not
  // answering.
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
    void* connection = connect(display.c_str(), nullptr);
    // xcb_connect gives a connection object even when it fails, never null, so the error is asked
    // of that object, which must be disconnected either way.
    answers = hasError(connection) == 0;
    disconnect(connection);
  }
  ::dlclose(xcb);
  if (!answers) *why = "cannot connect to the X display \"" + display + "\"";
  return answers;
}

// WaylandAnswers connects to the compositor's socket, found as libwayland finds it.
bool WaylandAnswers(std::string* why) {
  std::string name = Env("WAYLAND_DISPLAY");
  // This default matters when QT_QPA_PLATFORM asks for Wayland by name; without that request,
  // Wayland is tried only if WAYLAND_DISPLAY is set.
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  // An absolute name is the socket's path already and needs no runtime folder.
  if (name[0] != '/') {
    std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
      *why = "XDG_RUNTIME_DIR is not set, so the Wayland display cannot be found";
      return false;
    }
    path = runtime + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool answers = false;
  // Strictly less leaves room for the closing zero byte: with Linux's 108-byte sun_path, a path of
  // 107 bytes fits and one of 108 counts as not answering.
  if (path.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
    }
  }
  if (!answers) *why = "cannot connect to the Wayland display \"" + path + "\"";
  return answers;
}

}  // namespace

std::string ChoosePlatform(std::string* reason) {
  const std::string requested = Env("QT_QPA_PLATFORM");
  std::vector<std::string> candidates;
  if (!requested.empty()) {
    for (std::size_t start = 0; start <= requested.size();) {
      // With "wayland;xcb", end is 7, then 11 as no separator is left; start becomes 12 and the
      // loop ends. Empty pieces are skipped, so ";" alone yields no candidate.
      std::size_t end = std::min(requested.find(';', start), requested.size());
      if (end > start) candidates.push_back(requested.substr(start, end - start));
      start = end + 1;
    }
  } else {
    if (Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty()) {
      *reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return {};
    }
    if (!Env("WAYLAND_DISPLAY").empty()) candidates.push_back("wayland");
    // X is the fallback even when DISPLAY is unset; its probe then supplies that as the cause.
    candidates.push_back("xcb");
  }

  std::string reasons;
  for (const std::string& candidate : candidates) {
    // Only the part before a colon names the plugin; the candidate is returned whole, so its
    // options still reach Qt.
    const std::string key = candidate.substr(0, candidate.find(':'));
    std::string why;
    if (!PluginInstalled(QString::fromStdString(key))) {
      why = "the Qt platform plugin \"" + key + "\" is not installed";
    } else if (::strcasecmp(key.c_str(), "vkkhrdisplay") == 0) {
      // It starts, but draws nothing but Vulkan surfaces: a window of widgets would never
      // appear, while Qt went on running.
      why = "the Qt platform \"vkkhrdisplay\" shows only Vulkan surfaces, not this window";
    } else if (key == "xcb") {
      // On success reason is left untouched, even if earlier candidates were refused.
      if (XDisplayAnswers(&why)) return candidate;
    } else if (key.rfind("wayland", 0) == 0) {
      if (WaylandAnswers(&why)) return candidate;
    } else {
      // Other platforms have no probe here: an installed plugin is enough.
      return candidate;
    }
    reasons += (reasons.empty() ? "" : "; ") + why;
  }
  *reason = reasons.empty() ? "no Qt platform plugin is named" : reasons;
  return {};
}

}  // namespace zelvar::window
