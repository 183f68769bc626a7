#include "io/Descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace zelvar::io {

namespace {

struct Inherited {
  bool guarded = false;
  unsigned closed = 0;  // bit n: standard stream n was closed
  dev_t standInDevice = 0;
  ino_t standInInode = 0;
};

Inherited& State() {
  static Inherited state;
  return state;
}

// OpenDescriptors lists the descriptors open now, from /proc where it is mounted, else by asking
// the kernel about each of the first thousand.
std::vector<int> OpenDescriptors() {
  std::vector<int> found;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
      char* end = nullptr;
      const long fd = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0' && fd != own) found.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    return found;
  }
  for (int fd = 0; fd < 1024; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) found.push_back(fd);
  }
  return found;
}

// StandIn is a file of its own (an empty memory file no one can grow), so that a name leading to
// it can only have come through a closed stream's number; /dev/null where there are none.
int StandIn() {
  int fd = ::memfd_create("zelvar-closed-stream", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd >= 0) {
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
  }
  return ::open("/dev/null", O_RDWR | O_CLOEXEC);
}

bool Writable(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && ((flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR);
}

}  // namespace

void IgnoreFileSizeSignal() {
  static const bool ignored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  static_cast<void>(ignored);
}

void GuardProcess() {
  IgnoreFileSizeSignal();
  Inherited& state = State();
  if (state.guarded) return;
  state.guarded = true;
  int standIn = -1;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    if (standIn < 0 && (standIn = StandIn()) < 0) return;
    state.closed |= 1u << fd;
    // The stand-in lands on the lowest free number, fd itself when no other stream was closed.
    if (standIn != fd) ::dup2(standIn, fd);
  }
  if (standIn < 0) return;
  struct stat st;
  if (::fstat(standIn, &st) == 0) {
    state.standInDevice = st.st_dev;
    state.standInInode = st.st_ino;
  }
  if (standIn > 2) ::close(standIn);
}

bool IsClosedStream(int fd) {
  return fd >= 0 && fd <= 2 && (State().closed & (1u << fd)) != 0;
}

bool IsClosedStreamFile(const struct stat& st) {
  const Inherited& state = State();
  return state.closed != 0 && st.st_dev == state.standInDevice && st.st_ino == state.standInInode;
}

namespace {

// WasInherited tells whether fd is open on a descriptor the process was started with. The kernel
// closes every descriptor marked close-on-exec when it starts a program, and this process opens
// each of its own so marked, so a descriptor without the mark is one it was handed; the stand-in
// for a closed stream is not. Telling it from the mark, where it is needed, spares every batch
// run a listing of its descriptors at its start.
bool WasInherited(int fd) {
  if (!State().guarded) return fd >= 0 && fd <= 2;
  const int flags = ::fcntl(fd, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) == 0 && !IsClosedStream(fd);
}

bool Same(int fd, const struct stat& st) {
  struct stat other;
  return ::fstat(fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

// SpelledDescriptor is the number name spells as a descriptor link, or -1.
int SpelledDescriptor(const std::string& name) {
  // The parts of the name, empty ones (doubled slashes) left out.
  std::vector<std::string_view> parts;
  const std::string_view whole(name);
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t end = std::min(whole.find('/', at), whole.size());
    if (end > at) parts.push_back(whole.substr(at, end - at));
    at = end + 1;
  }
  if (name.empty() || name[0] != '/' || name.back() == '/') return -1;
  if (parts.size() == 2 && parts[0] == "dev") {
    if (parts[1] == "stdin") return 0;
    if (parts[1] == "stdout") return 1;
    if (parts[1] == "stderr") return 2;
  }
  std::string_view number;
  if (parts.size() == 3 && parts[0] == "dev" && parts[1] == "fd") {
    number = parts[2];
  } else if (parts.size() == 4 && parts[0] == "proc" && parts[2] == "fd" &&
             (parts[1] == "self" || parts[1] == "thread-self" ||
              parts[1] == std::to_string(::getpid()))) {
    number = parts[3];
  } else {
    return -1;
  }
  // The kernel knows each descriptor by one spelling alone: no sign, no leading zero.
  if (number.empty() || number.size() > 9 || (number[0] == '0' && number.size() > 1)) return -1;
  int fd = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

// OwnDescriptorOn tells whether a descriptor this process opened itself is open on st's file.
bool OwnDescriptorOn(const struct stat& st) {
  for (int fd : OpenDescriptors()) {
    if (!WasInherited(fd) && Same(fd, st)) return true;
  }
  return false;
}

}  // namespace

std::error_code DescriptorOfLink(const std::string& name, const struct stat& st, int& fd) {
  fd = -1;
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  if (const int spelled = SpelledDescriptor(name); spelled >= 0) {
    if (!WasInherited(spelled)) return missing;
    if (Writable(spelled) && Same(spelled, st)) fd = spelled;
    return {};
  }
  static const std::vector<int> kStandard = {0, 1, 2};
  bool readOnly = false;
  for (int known : State().guarded ? OpenDescriptors() : kStandard) {
    if (!WasInherited(known) || !Same(known, st)) continue;
    if (Writable(known)) {
      fd = known;
      return {};
    }
    readOnly = true;
  }
  // A file this process opened itself can only have been reached through its own number.
  if (!readOnly && OwnDescriptorOn(st)) return missing;
  return {};
}

bool SpellsDescriptor(const std::string& name) {
  return SpelledDescriptor(name) >= 0;
}

}  // namespace zelvar::io
