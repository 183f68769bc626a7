#include "io/Descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace zelvar::io {

namespace {

struct Inherited {
  bool noted = false;
  std::vector<int> descriptors;  // open at the start, the stand-ins left out
  unsigned closed = 0;           // bit n: standard stream n was closed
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
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGXFSZ, SIG_IGN); });
}

void GuardProcess() {
  IgnoreFileSizeSignal();
  Inherited& state = State();
  if (state.noted) return;
  state.noted = true;
  state.descriptors = OpenDescriptors();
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

int InheritedDescriptorOf(const struct stat& st) {
  const Inherited& state = State();
  static const std::vector<int> kStandard = {0, 1, 2};
  for (int fd : state.noted ? state.descriptors : kStandard) {
    if (IsClosedStream(fd)) continue;
    struct stat other;
    if (::fstat(fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino &&
        Writable(fd)) {
      return fd;
    }
  }
  return -1;
}

int DescriptorOfName(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  const std::string prefix = "/dev/fd/";
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9)
    return -1;
  int fd = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    fd = fd * 10 + (name[i] - '0');
  }
  return fd;
}

}  // namespace zelvar::io
