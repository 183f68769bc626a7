#include "io/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "io/Descriptors.h"
#include "io/Error.h"
#include "io/Keep.h"
#include "io/TempName.h"
#include "io/WriteAll.h"

namespace zelvar::io {

namespace {

std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

bool Same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// CopyAll copies size bytes of from, from its start, into to from to's start; the kernel copies
// where it can.
std::error_code CopyAll(int from, int to, off_t size) {
  off_t in = 0, out = 0;
  while (in < size) {
    ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - in), 0);
    if (n > 0) continue;
    if (n == 0) return std::make_error_code(std::errc::io_error);
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
      return LastError();
    // The kernel cannot copy between these two: by hand.
    std::vector<char> piece(1 << 20);
    while (in < size) {
      ssize_t got = ::pread(from, piece.data(), piece.size(), in);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got < 0 ? LastError() : std::make_error_code(std::errc::io_error);
      if (std::error_code error = WriteAll(to, piece.data(), static_cast<std::size_t>(got), out))
        return error;
      in += got;
      out += got;
    }
  }
  return {};
}

// Discards tells whether st is /dev/null, which keeps nothing written to it: there is nothing a
// refused result could leave behind, so holding it back would only cost its size in a file.
bool Discards(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

// HoldsContent tells whether fd, of status st, is a regular file that keeps what is written to it
// (not a kernel interface such as /proc/PID/oom_score_adj, written as a device is).
bool HoldsContent(int fd, const struct stat& st) {
  return S_ISREG(st.st_mode) && !IsKernelInterface(fd);
}

// CutTo makes fd size bytes long. A file of that size already is not asked: some drivers (FAT
// through FUSE) refuse even a truncate that would change nothing.
std::error_code CutTo(int fd, off_t size) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size == size) return {};
  return ::ftruncate(fd, size) == 0 ? std::error_code() : LastError();
}

// HoldFile appends the first size bytes of fd to into.
std::error_code HoldFile(int fd, off_t size, SpillBuffer& into) {
  std::vector<char> piece(1 << 20);
  for (off_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, 1 << 20));
    const ssize_t got = ::pread(fd, piece.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? LastError() : std::make_error_code(std::errc::io_error);
    if (std::error_code error = into.Append(piece.data(), static_cast<std::size_t>(got)))
      return error;
    at += got;
  }
  return {};
}

constexpr int kWrite = O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC;

// OpenByName opens base in folder, the last part of name, as the kernel opens it for ">", but
// fails with ELOOP, opening nothing, where the name goes through a descriptor link. Where the
// kernel cannot tell such links (before Linux 5.6), the name's spelling does.
Fd OpenByName(int folder, const std::string& base, const std::string& name, int flags) {
  static std::atomic<bool> tells{true};
  if (tells.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = 0666;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    Fd file(static_cast<int>(::syscall(SYS_openat2, folder, base.c_str(), &how, sizeof how)));
    // A filter that refuses the call outright is told from a refused open by the open itself.
    if (file.Valid() || (errno != ENOSYS && errno != EPERM)) return file;
    const int refused = errno;
    file = Fd(::openat(folder, base.c_str(), flags, 0666));
    if (refused == EPERM && !file.Valid() && errno == EPERM) return file;
    tells.store(false, std::memory_order_relaxed);
    if (!file.Valid() || !SpellsDescriptor(name)) return file;
    errno = ELOOP;
    return Fd();
  }
  if (SpellsDescriptor(name)) {
    errno = ELOOP;
    return Fd();
  }
  return Fd(::openat(folder, base.c_str(), flags, 0666));
}

}  // namespace

OutputFile::~OutputFile() {
  if (created_) {
    // A name this run made goes again unless it holds the result, and only while it names the
    // file made.
    const int folder = MadeFolder();
    struct stat named;
    if (!placed_ && ::fstatat(folder, madeName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        Same(named, opened_)) {
      ::unlinkat(folder, madeName_.c_str(), 0);
    }
    ForgetTemp(folder, madeName_);
  }
}

Failure OutputFile::Open(const std::string& name, Reach reach, std::unique_ptr<OutputFile>& file) {
  IgnoreFileSizeSignal();
  std::unique_ptr<OutputFile> made(new OutputFile);
  made->name_ = name;
  made->reach_ = reach;
  std::error_code error = made->Bind(name);
  if (!error && made->descriptor_ < 0) {
    const struct stat& st = made->opened_;
    if (HoldsContent(made->file_.Get(), st)) {
      error = made->UseRegular(st);
    } else if (reach == Reach::WhenWhole && !Discards(st)) {
      made->held_ = std::make_unique<SpillBuffer>();
      made->untilAccepted_ = true;
    } else {
      made->WriteAsItComes(made->file_.Get());
    }
  }
  Failure failure = made->Failed(error);
  file = error ? nullptr : std::move(made);
  return failure;
}

std::error_code OutputFile::Bind(const std::string& name) {
  if (name.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (name.find('\0') != std::string::npos)
    return std::make_error_code(std::errc::invalid_argument);
  // The kernel takes no longer name whole, as the shell gives it; its parts alone it would take.
  if (name.size() >= PATH_MAX) return std::make_error_code(std::errc::filename_too_long);
  if (name.back() == '/') {
    // A name that ends in a slash is a folder's: the kernel says why it cannot be written.
    Fd folder(::open(name.c_str(), kWrite, 0666));
    return folder.Valid() ? std::make_error_code(std::errc::is_a_directory) : LastError();
  }
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  base_ = slash == std::string::npos ? name : name.substr(slash + 1);
  folder_ = Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.Valid()) return LastError();
  // A new name is known to be this run's only when it is made exclusively; any other open is the
  // shell's own, with every check it gets, except for descriptor links, which it leaves alone.
  file_ = OpenByName(folder_.Get(), base_, name, kWrite | O_EXCL);
  created_ = file_.Valid();
  // A name that exists but leads nowhere is a dangling symbolic link: the open below makes the
  // file it points to, which is this run's as well.
  struct stat target;
  const bool dangling = !created_ && errno == EEXIST &&
                        ::fstatat(folder_.Get(), base_.c_str(), &target, 0) != 0 && errno == ENOENT;
  if (!created_) file_ = OpenByName(folder_.Get(), base_, name, kWrite);
  if (!file_.Valid()) {
    if (errno != ELOOP) return LastError();
    bool through = false;
    if (std::error_code error = BindLink(name, through)) return error;
    if (through) return {};
    file_ = Fd(::openat(folder_.Get(), base_.c_str(), kWrite, 0666));
    if (!file_.Valid()) return LastError();
  }
  if (::fstat(file_.Get(), &opened_) != 0) return LastError();
  madeName_ = base_;
  if (dangling && S_ISREG(opened_.st_mode) && opened_.st_size == 0) MadeThroughLink();
  if (created_) RemoveOnSignal(MadeFolder(), madeName_, opened_.st_dev, opened_.st_ino);
  return {};
}

void OutputFile::MadeThroughLink() {
  // Where the kernel made the file: its folder and name, as the descriptor's link tells them.
  char where[PATH_MAX];
  const ssize_t n = ::readlink(ProcPath(file_.Get()).c_str(), where, sizeof where - 1);
  if (n <= 0 || where[0] != '/') return;
  const std::string path(where, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  Fd folder(
      ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat named;
  const std::string base = path.substr(slash + 1);
  if (!folder.Valid() || ::fstatat(folder.Get(), base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !Same(named, opened_)) {
    return;
  }
  madeFolder_ = std::move(folder);
  madeName_ = base;
  created_ = true;
}

std::error_code OutputFile::BindLink(const std::string& name, bool& through) {
  // Where the kernel leads the name, without opening what is there.
  Fd path(::openat(folder_.Get(), base_.c_str(), O_PATH | O_CLOEXEC));
  struct stat st;
  if (!path.Valid() || ::fstat(path.Get(), &st) != 0) return LastError();
  path = Fd();  // not to be taken for a descriptor of the process's own on the file
  if (IsClosedStreamFile(st)) return std::make_error_code(std::errc::bad_file_descriptor);
  int fd = -1;
  if (std::error_code error = DescriptorOfLink(name, st, fd)) return error;
  through = fd >= 0;
  return through ? UseDescriptor(fd) : std::error_code();
}

std::error_code OutputFile::UseDescriptor(int fd) {
  struct stat st;
  if (IsClosedStream(fd) || ::fstat(fd, &st) != 0)
    return std::make_error_code(std::errc::bad_file_descriptor);
  descriptor_ = fd;
  // What this process wrote to standard output goes before, should both reach the same file.
  if (fd != 1) StandardOutput().Flush();
  // A regular file behind the descriptor gets the result at its own offset, once it is whole.
  const bool regular = HoldsContent(fd, st);
  if (regular || (reach_ == Reach::WhenWhole && !Discards(st))) {
    held_ = std::make_unique<SpillBuffer>();
    untilAccepted_ = !regular;
  } else {
    WriteAsItComes(fd);
  }
  return {};
}

void OutputFile::Accepted() {
  if (!untilAccepted_ || held_->Size() != 0) return;
  untilAccepted_ = false;
  held_.reset();
  WriteAsItComes(descriptor_ >= 0 ? descriptor_ : file_.Get());
}

void OutputFile::WriteAsItComes(int fd) {
  if (fd == 1) {
    // In order with what this process writes there otherwise.
    out_ = &StandardOutput();
  } else {
    own_ = std::make_unique<Writer>(fd);
    out_ = own_.get();
  }
}

std::error_code OutputFile::UseRegular(const struct stat& st) {
  // The result is made beside the file when it can take the file's place (see Replace): the name
  // itself is the file, of one link, and a rename would land there. Anywhere else it is held back
  // and copied in; made beside, it would only take the room of a second copy on the same disk.
  struct stat named;
  if (::fstatat(folder_.Get(), base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      Same(named, st) && st.st_nlink == 1 && RenameKeepsPlace(folder_.Get(), file_.Get())) {
    // Where the folder's file system has no unnamed files, the result is held back: a named one
    // beside FILE is what SIGKILL would leave there for the whole run (and through FUSE some
    // drivers read it back as zeros).
    staged_ = Fd(::openat(folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (staged_.Valid()) return {};
  }
  held_ = std::make_unique<SpillBuffer>();
  return {};
}

Failure OutputFile::Write(const char* data, std::size_t n) {
  return Failed(Take(data, n));
}

// Take takes n more bytes of the result.
std::error_code OutputFile::Take(const char* data, std::size_t n) {
  if (staged_.Valid() && !held_) {
    // Pieces come large: they go straight to the file.
    std::error_code error = WriteAll(staged_.Get(), data, n);
    if (!error) {
      stagedSize_ += static_cast<off_t>(n);
      return {};
    }
    // A disk with no room for a second copy may still take the result in place of the old
    // content, as ">" would write it: it is held back elsewhere from here on.
    if (error != std::errc::no_space_on_device && error.value() != EDQUOT) return error;
    if ((error = HoldStaged())) return error;
  }
  if (!held_) return out_->Write(data, n);
  return held_->Append(data, n);
}

// HoldStaged moves what was made beside the target into a result held back, and gives the room
// it took back.
std::error_code OutputFile::HoldStaged() {
  held_ = std::make_unique<SpillBuffer>();
  if (std::error_code error = HoldFile(staged_.Get(), stagedSize_, *held_)) return error;
  staged_ = Fd();
  return {};
}

Failure OutputFile::Commit() {
  const std::error_code error = Place();
  return Failed(error && partlyWritten_ ? PartlyWritten(error) : error);
}

// Place puts the written bytes in the file's place, once.
std::error_code OutputFile::Place() {
  if (done_) return {};
  done_ = true;
  std::error_code error = out_ != nullptr ? out_->Flush() : std::error_code();
  if (!error && staged_.Valid()) error = PlaceStaged();
  if (!error && held_) error = PlaceHeld();
  placed_ = !error;
  return error;
}

std::error_code OutputFile::PlaceStaged() {
  if (!Replace()) return {};
  bool rebound = false;
  if (std::error_code error = Rebind(rebound)) return error;
  if (rebound && !Replace()) return {};
  return CopyStaged();
}

std::error_code OutputFile::Rebind(bool& rebound) {
  rebound = false;
  struct stat now;
  if (::fstat(file_.Get(), &now) != 0) return LastError();
  if (now.st_nlink != 0 || !S_ISREG(now.st_mode)) return {};
  const std::error_code gone = std::make_error_code(std::errc::no_such_file_or_directory);
  Fd file(::openat(folder_.Get(), base_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st;
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return gone;
  // The file is another run's: it is no longer this run's to remove.
  file_ = std::move(file);
  opened_ = st;
  created_ = false;
  rebound = true;
  return {};
}

std::error_code OutputFile::Replace() {
  const std::error_code cannot = std::make_error_code(std::errc::operation_not_permitted);
  const int folder = folder_.Get();
  struct stat now, named;
  if (::fstat(file_.Get(), &now) != 0 ||
      ::fstatat(folder, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !Same(now, named) ||
      !S_ISREG(now.st_mode) || now.st_nlink != 1 || !RenameKeepsPlace(folder, file_.Get()) ||
      CarryOver(file_.Get(), now, staged_.Get())) {
    return cannot;
  }
  // The unnamed file gets a short name beside the target, then takes the target's.
  const std::string name = NewTempName();
  RemoveOnSignal(folder, name);
  if (::linkat(staged_.Get(), "", folder, name.c_str(), AT_EMPTY_PATH) != 0 &&
      ::linkat(AT_FDCWD, ProcPath(staged_.Get()).c_str(), folder, name.c_str(),
               AT_SYMLINK_FOLLOW) != 0) {
    ForgetTemp(folder, name);
    return cannot;
  }
  // After a trade the temporary name holds the target's old file; after a failure, the result.
  const Placement placement = Place(name, now);
  if (placement != Placement::kRenamed) ::unlinkat(folder, name.c_str(), 0);
  ForgetTemp(folder, name);
  return placement == Placement::kNot ? cannot : std::error_code();
}

OutputFile::Placement OutputFile::Place(const std::string& name, const struct stat& carried) {
  const int folder = folder_.Get();
  // Nothing of the target may have changed since what it keeps was read (a change of content,
  // mode, owner, attributes or flags moves its time of change).
  struct stat now;
  if (::fstat(file_.Get(), &now) != 0 || now.st_ctim.tv_sec != carried.st_ctim.tv_sec ||
      now.st_ctim.tv_nsec != carried.st_ctim.tv_nsec) {
    return Placement::kNot;
  }
  // The two names trade files in one step, which fails if the target's name has gone (renamed
  // away meanwhile: the result is then copied into the file itself, wherever it went), and what
  // the temporary name got is checked afterwards, so no moment is left between a check and the
  // rename.
  if (::renameat2(folder, name.c_str(), folder, base_.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat got;
    if (::fstatat(folder, name.c_str(), &got, AT_SYMLINK_NOFOLLOW) == 0 && Same(got, carried) &&
        ::fstat(file_.Get(), &now) == 0 && now.st_nlink == 1) {
      return Placement::kTraded;
    }
    // Another file had the name, or the target gained a link: all goes back as it was. Should
    // that fail, the result stays, as a plain rename would have left it.
    return ::renameat2(folder, name.c_str(), folder, base_.c_str(), RENAME_EXCHANGE) == 0
               ? Placement::kNot
               : Placement::kTraded;
  }
  if (errno != EINVAL && errno != ENOSYS) return Placement::kNot;
  // A file system that cannot trade names: the name is checked last, just before the rename.
  struct stat named;
  return ::fstatat(folder, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                 Same(named, carried) &&
                 ::renameat(folder, name.c_str(), folder, base_.c_str()) == 0
             ? Placement::kRenamed
             : Placement::kNot;
}

std::error_code OutputFile::CopyStaged() {
  struct stat st;
  if (::fstat(staged_.Get(), &st) != 0) return LastError();
  SignalsHeld held;
  if (std::error_code error = MakeRoom(file_.Get(), st.st_size, staged_.Get())) return error;
  // From here a failure that no check foresaw (a write error, a full disk on a file system that
  // can only estimate) may leave a file that existed before partly written.
  partlyWritten_ = !created_;
  if (std::error_code error = CopyAll(staged_.Get(), file_.Get(), st.st_size)) return error;
  if (std::error_code error = CutTo(file_.Get(), st.st_size)) return error;
  partlyWritten_ = false;
  return {};
}

std::error_code OutputFile::FreeFirst(off_t size) {
  const int fd = file_.Get();
  const std::error_code noRoom = std::make_error_code(std::errc::no_space_on_device);
  struct stat st;
  if (std::error_code error = RoomOnceFreed(fd, size)) return error;
  if (::fstat(fd, &st) != 0) return LastError();
  // The file was opened for writing only: its content is read through a second descriptor, which
  // a writer who may not read it cannot have.
  Fd reader(::open(ProcPath(fd).c_str(), O_RDONLY | O_CLOEXEC));
  SpillBuffer old;
  if (!reader.Valid() || HoldFile(reader.Get(), st.st_size, old)) return noRoom;
  // From here the file holds neither its content nor the result until one is back.
  partlyWritten_ = true;
  if (::ftruncate(fd, 0) != 0) return LastError();
  // The blocks given up are free once the file system commits them.
  ::syncfs(fd);
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
    partlyWritten_ = false;
    return {};
  }
  const std::error_code refused = LastError();
  if (::ftruncate(fd, 0) != 0) return refused;
  ::syncfs(fd);
  off_t at = 0;
  if (old.Replay([&](const char* data, std::size_t n) {
        std::error_code written = WriteAll(fd, data, n, at);
        at += static_cast<off_t>(n);
        return written;
      })) {
    return refused;
  }
  partlyWritten_ = false;
  return refused;
}

std::error_code OutputFile::PlaceHeld() {
  if (descriptor_ == 1) {
    // What this process wrote there before goes first.
    if (std::error_code error = StandardOutput().Flush()) return error;
  }
  bool rebound = false;
  if (descriptor_ < 0) {
    if (std::error_code error = Rebind(rebound)) return error;
  }
  const int to = descriptor_ >= 0 ? descriptor_ : file_.Get();
  struct stat st;
  if (::fstat(to, &st) != 0) return LastError();
  // A descriptor's file takes the result at its own offset; a file opened by name from its
  // start, and then ends there.
  const bool regular = HoldsContent(to, st);
  const bool fromStart = descriptor_ < 0 && regular;
  // Signals wait only where waiting keeps a file whole: a pipe's reader that is slow or stuck
  // must not keep a run from being ended.
  std::optional<SignalsHeld> held;
  if (regular) held.emplace();
  const off_t size = static_cast<off_t>(held_->Size());
  if (fromStart) {
    std::error_code error = MakeRoom(to, size);
    if (error == std::errc::no_space_on_device && CopiesOnWrite(to)) error = FreeFirst(size);
    if (error) return error;
  } else if (regular) {
    // A descriptor's file grows from its offset, or its end when it appends.
    const int flags = ::fcntl(to, F_GETFL);
    const off_t offset = flags >= 0 && (flags & O_APPEND) ? st.st_size : ::lseek(to, 0, SEEK_CUR);
    if (std::error_code error = WithinSizeLimit((offset > 0 ? offset : 0) + size)) return error;
  }
  partlyWritten_ = regular && !created_;
  off_t at = fromStart ? 0 : -1;
  if (std::error_code error = held_->Replay([&](const char* data, std::size_t n) {
        std::error_code written = WriteAll(to, data, n, at);
        if (at >= 0) at += static_cast<off_t>(n);
        return written;
      })) {
    return error;
  }
  if (fromStart) {
    if (std::error_code error = CutTo(to, size)) return error;
  }
  partlyWritten_ = false;
  return {};
}

}  // namespace zelvar::io
