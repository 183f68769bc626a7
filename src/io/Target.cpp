#include "io/Target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "io/Error.h"

namespace zelvar::io {

namespace {

// kMaxLinks is how many symbolic links one name may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

// OpenFolder opens path, relative to from (or absolute), one component at a time, so that no
// path the kernel is given is longer than one name. Links among the folders are followed by the
// kernel, each on its own.
Fd OpenFolder(int from, const std::string& path, std::error_code& error) {
  Fd folder(::openat(path.starts_with('/') ? AT_FDCWD : from, path.starts_with('/') ? "/" : ".",
                     O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t start = 0; folder.Valid() && start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    folder = Fd(::openat(folder.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!folder.Valid()) error = LastError();
  return folder;
}

// Split cuts a name into its folder part (empty for the current folder) and its last component;
// trailing slashes make the last component a folder, which cannot be written.
bool Split(const std::string& name, std::string& folder, std::string& base) {
  std::size_t slash = name.rfind('/');
  if (slash == name.size() - 1) return false;
  folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  base = slash == std::string::npos ? name : name.substr(slash + 1);
  return true;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int DescriptorOfName(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string start(prefix);
    if (!name.starts_with(start) || name.size() == start.size() || name.size() > start.size() + 9)
      continue;
    int fd = 0;
    for (std::size_t i = start.size(); i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return -1;
      fd = fd * 10 + (name[i] - '0');
    }
    return fd;
  }
  return -1;
}

std::error_code FindTarget(const std::string& name, Target& target) {
  if (name.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (name.find('\0') != std::string::npos)
    return std::make_error_code(std::errc::invalid_argument);
  if (int fd = DescriptorOfName(name); fd >= 0) {
    if (::fstat(fd, &target.st) != 0) return LastError();
    target.kind = Target::Kind::Descriptor;
    target.descriptor = fd;
    return {};
  }
  std::error_code error;
  Fd from(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string path = name;
  for (int links = 0;; ++links) {
    std::string folderPart, base;
    if (!Split(path, folderPart, base)) return std::make_error_code(std::errc::is_a_directory);
    Fd folder = OpenFolder(from.Get(), folderPart, error);
    if (error) return error;
    struct stat st;
    if (::fstatat(folder.Get(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return LastError();
      target.kind = Target::Kind::Absent;
    } else if (S_ISLNK(st.st_mode)) {
      if (links == kMaxLinks) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
      std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
      ssize_t n = ::readlinkat(folder.Get(), base.c_str(), text.data(), text.size());
      if (n < 0) return LastError();
      // A relative link is read from the folder it is in.
      path.assign(text.data(), static_cast<std::size_t>(n));
      from = std::move(folder);
      continue;
    } else if (S_ISDIR(st.st_mode)) {
      return std::make_error_code(std::errc::is_a_directory);
    } else {
      target.kind = S_ISREG(st.st_mode) ? Target::Kind::Regular : Target::Kind::Special;
      target.st = st;
    }
    target.folder = std::move(folder);
    target.base = base;
    return {};
  }
}

}  // namespace zelvar::io
