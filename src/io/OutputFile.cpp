#include "io/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "io/Error.h"
#include "io/TempName.h"

namespace zelvar::io {

namespace {

// TemporaryFolder is where a result is made when the target's folder cannot hold it.
std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

bool Refused(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// CopyAll copies size bytes of from, from its start, to to at to's own offset; with at given, at
// that offset instead. The kernel copies where it can.
std::error_code CopyAll(int from, int to, off_t size, bool atOwnOffset) {
  off_t in = 0, out = 0;
  while (in < size) {
    ssize_t n = ::copy_file_range(from, &in, to, atOwnOffset ? nullptr : &out,
                                  static_cast<std::size_t>(size - in), 0);
    if (n > 0) continue;
    if (n == 0) return std::make_error_code(std::errc::io_error);
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != EBADF && errno != EOPNOTSUPP &&
        errno != ENOSYS)
      return LastError();
    // The kernel cannot copy between these two (an appending descriptor, say): by hand.
    std::vector<char> piece(1 << 20);
    while (in < size) {
      ssize_t got = ::pread(from, piece.data(), piece.size(), in);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got < 0 ? LastError() : std::make_error_code(std::errc::io_error);
      for (ssize_t done = 0; done < got;) {
        ssize_t put = atOwnOffset ? ::write(to, piece.data() + done, got - done)
                                  : ::pwrite(to, piece.data() + done, got - done, out);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return LastError();
        done += put;
        out += put;
      }
      in += got;
    }
  }
  return {};
}

// CarryOver gives the staged file the target's owner, group, mode, ACLs and extended
// attributes; false when any of them cannot be given.
bool CarryOver(const Target& target, int staged) {
  if (::fchown(staged, target.st.st_uid, target.st.st_gid) != 0) return false;
  if (::fchmod(staged, target.st.st_mode & 07777) != 0) return false;
  Fd file(::openat(target.folder.Get(), target.base.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) return false;
  // ACLs are extended attributes too (system.posix_acl_access).
  const std::string path = ProcPath(file.Get());
  ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(path.c_str(), names.data(), names.size());
  if (size < 0) return false;
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    ssize_t length = ::getxattr(path.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length));
    length = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (length < 0 || ::fsetxattr(staged, name, value.data(), length, 0) != 0) return false;
  }
  return true;
}

void IgnoreFileSizeSignal() {
  // A file-size limit then fails the write with EFBIG, which is reported, instead of killing
  // the process silently.
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGXFSZ, SIG_IGN); });
}

}  // namespace

OutputFile::~OutputFile() {
  if (!stagedName_.empty()) {
    ::unlinkat(stagedFolder_.Get(), stagedName_.c_str(), 0);
    ForgetTemp(stagedFolder_.Get(), stagedName_);
  }
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& name, std::error_code& error) {
  IgnoreFileSizeSignal();
  std::unique_ptr<OutputFile> file(new OutputFile);
  Target& target = file->target_;
  if ((error = FindTarget(name, target))) return nullptr;
  switch (target.kind) {
    case Target::Kind::Descriptor:
      if (S_ISREG(target.st.st_mode)) break;
      // A pipe, terminal or device behind the descriptor takes the bytes as they come, in order
      // with what this process writes there otherwise.
      if (target.descriptor == 1) {
        file->out_ = &StandardOutput();
      } else {
        file->own_ = std::make_unique<Writer>(target.descriptor);
        file->out_ = file->own_.get();
      }
      return file;
    case Target::Kind::Special:
      file->direct_ = Fd(::openat(target.folder.Get(), target.base.c_str(),
                                  O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC));
      if (!file->direct_.Valid()) {
        error = LastError();
        return nullptr;
      }
      file->own_ = std::make_unique<Writer>(file->direct_.Get());
      file->out_ = file->own_.get();
      return file;
    case Target::Kind::Absent:
    case Target::Kind::Regular:
      break;
  }
  if ((error = file->Stage())) return nullptr;
  file->own_ = std::make_unique<Writer>(file->staged_.Get());
  file->out_ = file->own_.get();
  return file;
}

std::error_code OutputFile::Stage() {
  // In the target's folder when it can be, so that the result can be linked in; else in the
  // temporary folder, from which it is copied.
  Fd temporary(::open(TemporaryFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::error_code error = temporary.Valid() ? std::error_code() : LastError();
  for (int folder : {target_.folder.Get(), temporary.Get()}) {
    if (folder < 0) continue;
    if (!(error = StageIn(folder))) {
      stagedBeside_ = folder == target_.folder.Get();
      return {};
    }
  }
  return error;
}

std::error_code OutputFile::StageIn(int folder) {
  staged_ = Fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (staged_.Valid()) return {};
  if (!Refused(errno)) return LastError();
  // This file system has no unnamed files: a named one, removed on every way out.
  std::error_code error;
  staged_ = CreateNamedTemp(folder, stagedName_, error);
  if (error) {
    stagedName_.clear();
    return error;
  }
  stagedFolder_ = Fd(::dup(folder));
  return {};
}

std::error_code OutputFile::Write(const char* data, std::size_t n) {
  return out_->Write(data, n);
}

std::error_code OutputFile::Commit() {
  if (done_) return {};
  done_ = true;
  if (std::error_code error = out_->Flush()) return error;
  if (!staged_.Valid()) return {};
  return Place();
}

std::error_code OutputFile::Place() {
  struct stat st;
  if (::fstat(staged_.Get(), &st) != 0) return LastError();
  if (target_.kind == Target::Kind::Descriptor) {
    // What this process wrote there before goes first.
    if (target_.descriptor == 1) {
      if (std::error_code error = StandardOutput().Flush()) return error;
    }
    return CopyAll(staged_.Get(), target_.descriptor, st.st_size, true);
  }
  if (target_.kind == Target::Kind::Absent || target_.st.st_nlink == 1) {
    if (!Replace()) return {};
  }
  return CopyInPlace();
}

std::error_code OutputFile::Replace() {
  const int folder = target_.folder.Get();
  if (!stagedBeside_) return std::make_error_code(std::errc::cross_device_link);
  if (target_.kind == Target::Kind::Absent) {
    if (::fchmod(staged_.Get(), NewFileMode()) != 0) return LastError();
  } else if (!CarryOver(target_, staged_.Get())) {
    return std::make_error_code(std::errc::operation_not_permitted);
  }
  std::string name = stagedName_;
  if (name.empty()) {
    // The unnamed file gets a short name beside the target, then takes the target's.
    name = NewTempName();
    RemoveOnSignal(folder, name);
    if (::linkat(AT_FDCWD, ProcPath(staged_.Get()).c_str(), folder, name.c_str(),
                 AT_SYMLINK_FOLLOW) != 0) {
      std::error_code error = LastError();
      ForgetTemp(folder, name);
      return error;
    }
  }
  if (::renameat(folder, name.c_str(), folder, target_.base.c_str()) != 0) {
    std::error_code error = LastError();
    if (stagedName_.empty()) {
      ::unlinkat(folder, name.c_str(), 0);
      ForgetTemp(folder, name);
    }
    return error;
  }
  ForgetTemp(folder, name);
  stagedName_.clear();
  return {};
}

std::error_code OutputFile::CopyInPlace() {
  struct stat st;
  if (::fstat(staged_.Get(), &st) != 0) return LastError();
  Fd file(::openat(target_.folder.Get(), target_.base.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC,
                   0666));
  if (!file.Valid()) return LastError();
  // Room for the result is taken before a byte of the old content is overwritten.
  if (st.st_size > 0 && ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return LastError();
  }
  if (std::error_code error = CopyAll(staged_.Get(), file.Get(), st.st_size, false)) return error;
  if (::ftruncate(file.Get(), st.st_size) != 0) return LastError();
  if (::close(file.Release()) != 0) return LastError();
  return {};
}

}  // namespace zelvar::io
