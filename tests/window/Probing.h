#pragma once

// What the tests of the real window on a real display share: finding the programs they start,
// waiting for a server's socket, telling whose server holds a display, and reading the probe's
// lines.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace window_testing {

// Which finds program in the folders PATH lists; empty when it is in none.
inline std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Answers tells that a server takes connections on the socket socketPath.
inline bool Answers(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

// ServesDisplay tells that the X server of process pid holds display number: its lock file,
// /tmp/.XNUMBER-lock, names pid. A server answering on the number's socket may be another test's,
// which took the number a moment before and which that test will stop.
inline bool ServesDisplay(pid_t pid, const std::string& number) {
  std::ifstream lock("/tmp/.X" + number + "-lock");
  long holder = 0;
  return static_cast<bool>(lock >> holder) && holder == static_cast<long>(pid);
}

// Line is the line of the probe's output that starts with key, without it.
inline std::string Line(const std::string& out, const std::string& key) {
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return "(no line " + key + ")";
}

}  // namespace window_testing

// The probing tests name these helpers unqualified, as they name the test support's.
using window_testing::Answers;
using window_testing::Line;
using window_testing::ServesDisplay;
using window_testing::Which;
