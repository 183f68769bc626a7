#include "io/Keep.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/Error.h"
#include "io/InputFile.h"

namespace zelvar::io {

namespace {

const std::error_code kCannot = std::make_error_code(std::errc::operation_not_permitted);

// InInitialUserNamespace tells whether this process runs in the system's own user namespace,
// where alone a capability counts for every file; unknown (no /proc) counts as not.
bool InInitialUserNamespace() {
  static const bool initial = [] {
    // The map is read as any input file is: a file stream would bring the library's locales
    // into every batch run, whose start-up they slow.
    InputFile file;
    char block[4096];
    std::size_t got = 0;
    if (file.Open("/proc/self/uid_map") || file.Read(block, sizeof block, got) ||
        got == sizeof block)
      return false;
    // One line alone: the whole range of ids, mapped onto itself.
    const std::string_view map(block, got);
    const std::size_t end = map.find('\n');
    if (map.empty() || (end != std::string_view::npos && end + 1 != map.size())) return false;
    const std::string line(map.substr(0, end));
    unsigned long inside = 1, outside = 1, count = 0;
    return std::sscanf(line.c_str(), "%lu %lu %lu", &inside, &outside, &count) == 3 &&
           inside == 0 && outside == 0 && count == 4294967295UL;
  }();
  return initial;
}

// HasCapability tells whether this process holds capability for every file: effective, and in
// the system's own user namespace (the kernel does not count one held in a namespace of its own
// for a file written there, as `unshare -r` shows).
bool HasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capget, &header, data) == 0 &&
         (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0 &&
         InInitialUserNamespace();
}

bool InGroup(gid_t group) {
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
  if (count <= 0 || ::getgroups(count, groups.data()) != count) return false;
  for (gid_t g : groups) {
    if (g == group) return true;
  }
  return false;
}

// WrittenMode is the mode a file of mode keeps when this process writes it: the kernel drops
// set-user-ID, and set-group-ID where it marks a group-executable file or the writer is not in
// the group, unless the writer has CAP_FSETID.
mode_t WrittenMode(mode_t mode, gid_t group) {
  if ((mode & (S_ISUID | S_ISGID)) == 0 || HasCapability(CAP_FSETID)) return mode;
  mode &= ~S_ISUID;
  if ((mode & S_ISGID) && ((mode & S_IXGRP) || !InGroup(group))) mode &= ~S_ISGID;
  return mode;
}

using Attributes = std::map<std::string, std::string>;

// ReadAttributes gives every extended attribute of fd this process may see; none where the file
// system keeps none.
std::error_code ReadAttributes(int fd, Attributes& attributes) {
  attributes.clear();
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size < 0) return errno == ENOTSUP ? std::error_code() : LastError();
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(fd, names.data(), names.size());
  if (size < 0) return LastError();
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    ssize_t length = ::fgetxattr(fd, name, nullptr, 0);
    if (length < 0) return LastError();
    std::string value(static_cast<std::size_t>(length), '\0');
    length = ::fgetxattr(fd, name, value.data(), value.size());
    if (length < 0) return LastError();
    value.resize(static_cast<std::size_t>(length));
    attributes[name] = std::move(value);
  }
  return {};
}

// KeepsAttributes tells whether the file system of fd keeps extended attributes.
bool KeepsAttributes(int fd) {
  return ::flistxattr(fd, nullptr, 0) >= 0 || errno != ENOTSUP;
}

// kStorageFlags tell how a file system lays an inode out, not what its user chose; they follow
// the content (a ">" that grows a file may change them) and are not carried.
constexpr int kStorageFlags = FS_INDEX_FL | FS_HUGE_FILE_FL | FS_EXTENT_FL | FS_EA_INODE_FL |
                              FS_EOFBLOCKS_FL | FS_INLINE_DATA_FL;

bool Unsupported(int error) {
  return error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// Kept reads a property of fd with request into value, and tells whether the file system keeps
// it at all.
template <typename T>
std::error_code Kept(int fd, unsigned long request, T& value, bool& kept) {
  kept = ::ioctl(fd, request, &value) == 0;
  return kept || Unsupported(errno) ? std::error_code() : LastError();
}

// CarryFlags gives staged the inode flags of file (chattr's), and its project.
std::error_code CarryFlags(int file, int staged) {
  int want = 0, have = 0;
  bool fileHas = false, stagedHas = false;
  if (std::error_code error = Kept(file, FS_IOC_GETFLAGS, want, fileHas)) return error;
  if (std::error_code error = Kept(staged, FS_IOC_GETFLAGS, have, stagedHas)) return error;
  if (fileHas != stagedHas) return kCannot;
  if (fileHas) {
    const int wanted = (have & kStorageFlags) | (want & ~kStorageFlags);
    if (wanted != have && ::ioctl(staged, FS_IOC_SETFLAGS, &wanted) != 0) return LastError();
    if (::ioctl(staged, FS_IOC_GETFLAGS, &have) != 0 ||
        (have & ~kStorageFlags) != (want & ~kStorageFlags)) {
      return kCannot;
    }
  }
  fsxattr of{}, to{};
  if (std::error_code error = Kept(file, FS_IOC_FSGETXATTR, of, fileHas)) return error;
  if (std::error_code error = Kept(staged, FS_IOC_FSGETXATTR, to, stagedHas)) return error;
  if (fileHas != stagedHas) return kCannot;
  if (!fileHas) return {};
  // The project, every flag the user chose (XFS's nodefrag, filestream, ...; "prealloc" and
  // "has attributes" follow the content) and the extent size hints.
  constexpr unsigned kFollowContent = FS_XFLAG_PREALLOC | FS_XFLAG_HASATTR;
  auto same = [&] {
    return of.fsx_projid == to.fsx_projid && of.fsx_extsize == to.fsx_extsize &&
           of.fsx_cowextsize == to.fsx_cowextsize &&
           (of.fsx_xflags & ~kFollowContent) == (to.fsx_xflags & ~kFollowContent);
  };
  if (!same()) {
    to.fsx_projid = of.fsx_projid;
    to.fsx_extsize = of.fsx_extsize;
    to.fsx_cowextsize = of.fsx_cowextsize;
    to.fsx_xflags = (to.fsx_xflags & kFollowContent) | (of.fsx_xflags & ~kFollowContent);
    // A hint XFS takes only on a file without blocks is refused here: the file is copied into.
    if (::ioctl(staged, FS_IOC_FSSETXATTR, &to) != 0 ||
        ::ioctl(staged, FS_IOC_FSGETXATTR, &to) != 0 || !same()) {
      return kCannot;
    }
  }
  return {};
}

// MayUseReserve tells whether the blocks a file system keeps for root are this writer's too.
bool MayUseReserve() {
  return (::geteuid() == 0 && InInitialUserNamespace()) || HasCapability(CAP_SYS_RESOURCE);
}

}  // namespace

std::error_code CarryOver(int file, const struct stat& st, int staged) {
  if (::fchown(staged, st.st_uid, st.st_gid) != 0) return LastError();
  Attributes kept, made;
  if (std::error_code error = ReadAttributes(file, kept)) return error;
  // trusted.* attributes are listed only to a writer with CAP_SYS_ADMIN: where the file
  // system keeps attributes, another may have some this one cannot see, nor carry.
  if (!HasCapability(CAP_SYS_ADMIN) && KeepsAttributes(file)) return kCannot;
  kept.erase("security.capability");
  if (std::error_code error = ReadAttributes(staged, made)) return error;
  // What the staged file took from its folder (a default ACL, above all) goes first.
  for (const auto& [name, value] : made) {
    if (kept.count(name) == 0 && ::fremovexattr(staged, name.c_str()) != 0) return LastError();
  }
  for (const auto& [name, value] : kept) {
    if (::fsetxattr(staged, name.c_str(), value.data(), value.size(), 0) != 0) return LastError();
  }
  const mode_t mode = WrittenMode(st.st_mode & 07777, st.st_gid);
  if (::fchmod(staged, mode) != 0) return LastError();
  if (std::error_code error = CarryFlags(file, staged)) return error;
  // All of it, read back: a file system may take a value and keep another.
  struct stat now;
  if (::fstat(staged, &now) != 0 || now.st_uid != st.st_uid || now.st_gid != st.st_gid ||
      (now.st_mode & 07777) != mode || ReadAttributes(staged, made) || made != kept) {
    return kCannot;
  }
  return {};
}

bool RenameKeepsPlace(int folder, int file) {
  struct statx in {
  }, at{};
  if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &in) != 0 ||
      ::statx(file, "", AT_EMPTY_PATH, STATX_MNT_ID, &at) != 0) {
    // Without statx (before Linux 4.11), a file of another device is another mount.
    struct stat a, b;
    return ::fstat(folder, &a) == 0 && ::fstat(file, &b) == 0 && a.st_dev == b.st_dev;
  }
  constexpr std::uint64_t kLocked = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  if (in.stx_attributes & in.stx_attributes_mask & kLocked) return false;
  if (at.stx_attributes & at.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return false;
  if ((in.stx_mask & at.stx_mask & STATX_MNT_ID) && in.stx_mnt_id != at.stx_mnt_id) return false;
  return in.stx_dev_major == at.stx_dev_major && in.stx_dev_minor == at.stx_dev_minor;
}

bool IsKernelInterface(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
      return true;
    default:
      return false;
  }
}

std::error_code WithinSizeLimit(off_t end) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(end) > limit.rlim_cur) {
    return std::make_error_code(std::errc::file_too_large);
  }
  return {};
}

namespace {

const std::error_code kNoRoom = std::make_error_code(std::errc::no_space_on_device);

// MappingBlocks is how many blocks ext2 (and ext3 without extents) takes to map data blocks of
// block bytes: none for the first 12, which the inode maps itself; one for the next block's worth
// of pointers; one and one for each block of pointers beyond (double-indirect); and one, one for
// each block of those, and one for each block of pointers beyond that (triple-indirect).
std::uint64_t MappingBlocks(std::uint64_t data, std::uint64_t block) {
  const std::uint64_t p = block / 4;
  auto blocksOf = [](std::uint64_t n, std::uint64_t per) { return (n + per - 1) / per; };
  if (data <= 12) return 0;
  data -= 12;
  std::uint64_t mapping = 1;
  if (data <= p) return mapping;
  data -= p;
  mapping += 1 + blocksOf(std::min(data, p * p), p);
  if (data <= p * p) return mapping;
  data -= p * p;
  return mapping + 1 + blocksOf(data, p * p) + blocksOf(data, p);
}

// GiveBack frees what a reservation took past end, the file's size: a refused run leaves the
// disk as free as it found it.
void GiveBack(int file, off_t end, off_t size, std::uint64_t block) {
  struct stat before;
  if (::fstat(file, &before) != 0) return;
  const off_t from =
      static_cast<off_t>((static_cast<std::uint64_t>(end) + block - 1) / block * block);
  if (size > from) ::fallocate(file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, size - from);
  // ext4 punches nothing past a file's end; a truncate to the size it has frees it there.
  struct stat now;
  // What is not given back is only space: the refusal stands either way.
  if (::fstat(file, &now) == 0 && now.st_blocks == before.st_blocks && now.st_size == end &&
      ::ftruncate(file, end) != 0) {
    return;
  }
}

// Reserve takes beforehand the blocks that size bytes written over file (of status st) from
// its start need and it does not hold: its holes, and what lies past its end. A file system
// that reserves the whole range it is given for each call (XFS) would refuse, over blocks the
// file holds, a result that fits. Refused, it gives back what it took.
std::error_code Reserve(int file, const struct stat& st, off_t size, std::uint64_t block) {
  const off_t held = std::min(size, st.st_size);
  for (off_t at = 0; at < held;) {
    const off_t hole = ::lseek(file, at, SEEK_HOLE);
    if (hole < 0 || hole >= held) break;
    off_t data = ::lseek(file, hole, SEEK_DATA);
    if (data < 0 || data > held) data = held;
    if (::fallocate(file, FALLOC_FL_KEEP_SIZE, hole, data - hole) != 0) return LastError();
    at = data;
  }
  if (size > st.st_size &&
      ::fallocate(file, FALLOC_FL_KEEP_SIZE, st.st_size, size - st.st_size) != 0) {
    const std::error_code error = LastError();
    GiveBack(file, st.st_size, size, block);
    return error;
  }
  return {};
}

// ForEachExtent hands each extent of file's first end bytes that holds blocks to use, with the
// part of it within them and whether the file shares it with another; it stops at use's first
// error, and where the file system cannot tell its extents.
std::error_code ForEachExtent(
    int file, off_t end,
    const std::function<std::error_code(std::uint64_t, std::uint64_t, bool)>& use) {
  constexpr unsigned kExtents = 64;
  std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(end);) {
    std::fill(buffer.begin(), buffer.end(), 0);
    map->fm_start = at;
    map->fm_length = static_cast<std::uint64_t>(end) - at;
    map->fm_extent_count = kExtents;
    if (::ioctl(file, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) return {};
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& extent = map->fm_extents[i];
      const std::uint64_t from = std::max<std::uint64_t>(extent.fe_logical, at);
      const std::uint64_t to = std::min<std::uint64_t>(extent.fe_logical + extent.fe_length, end);
      if (to > from) {
        if (std::error_code error = use(from, to - from, extent.fe_flags & FIEMAP_EXTENT_SHARED))
          return error;
      }
      at = extent.fe_logical + extent.fe_length;
      if (extent.fe_flags & FIEMAP_EXTENT_LAST) return {};
    }
  }
  return {};
}

// Unshare makes the blocks of file's first end bytes that it shares with another file (a
// reflinked copy, on XFS) its own: written over, they would each go to a new block, so their room
// is taken now. Only the shared extents are asked for, as XFS reserves the whole range it is
// given.
std::error_code Unshare(int file, off_t end) {
  return ForEachExtent(file, end, [&](std::uint64_t at, std::uint64_t n, bool shared) {
    if (!shared || ::fallocate(file, FALLOC_FL_UNSHARE_RANGE | FALLOC_FL_KEEP_SIZE,
                               static_cast<off_t>(at), static_cast<off_t>(n)) == 0) {
      return std::error_code();
    }
    return LastError();
  });
}

// Count counts the blocks size bytes take, with those that map them on ext2, against the free
// ones and those the old content of file (of status st) gives back: for file systems that cannot
// reserve.
std::error_code Count(const struct stat& st, const struct statfs& fs, off_t size) {
  const std::uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  if (block == 0) return {};
  const std::uint64_t data = (static_cast<std::uint64_t>(size) + block - 1) / block;
  // ext2 maps blocks by blocks of pointers; XFS by a tree of extents, whose blocks a file
  // written in one pass needs few of (a margin stands for them).
  std::uint64_t mapping = 0;
  if (fs.f_type == EXT2_SUPER_MAGIC) mapping = MappingBlocks(data, block);
  if (fs.f_type == XFS_SUPER_MAGIC) mapping = 8 + data / 256;
  const std::uint64_t held = static_cast<std::uint64_t>(st.st_blocks) * 512 / block;
  const std::uint64_t free = MayUseReserve() ? fs.f_bfree : fs.f_bavail;
  return data + mapping > held + free ? kNoRoom : std::error_code();
}

// RoomToCopyOver makes sure that a copy-on-write file system (btrfs) has room for size bytes
// besides what file holds, for each block written over goes to a new one and the old ones are
// freed only afterwards: the room is reserved past the file's end, proved there, and given
// back for the copy to take.
std::error_code RoomToCopyOver(int file, const struct stat& st, off_t size, std::uint64_t block) {
  const off_t from =
      static_cast<off_t>((static_cast<std::uint64_t>(st.st_size) + block - 1) / block * block);
  std::error_code error;
  if (::fallocate(file, FALLOC_FL_KEEP_SIZE, from, size) != 0) error = LastError();
  GiveBack(file, st.st_size, from + size, block);
  // The blocks given back are free once the file system commits them.
  ::syncfs(file);
  return error;
}

}  // namespace

bool CopiesOnWrite(int file) {
  struct statfs fs;
  int flags = 0;
  return ::fstatfs(file, &fs) == 0 && fs.f_type == BTRFS_SUPER_MAGIC &&
         !(::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_NOCOW_FL));
}

std::error_code RoomOnceFreed(int file, off_t size) {
  struct stat st;
  struct statfs fs;
  if (::fstat(file, &st) != 0 || ::fstatfs(file, &fs) != 0) return LastError();
  std::uint64_t own = 0;
  ForEachExtent(file, st.st_size, [&](std::uint64_t, std::uint64_t n, bool shared) {
    if (!shared) own += n;
    return std::error_code();
  });
  // What the file system keeps for its own records, which a copy-on-write one writes anew too.
  const std::uint64_t margin = std::uint64_t{1} << 20;
  const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_bsize;
  return static_cast<std::uint64_t>(size) + margin > free + own ? kNoRoom : std::error_code();
}

std::error_code MakeRoom(int file, off_t size, int source) {
  if (std::error_code error = WithinSizeLimit(size)) return error;
  if (size <= 0) return {};
  struct stat st;
  struct statfs fs;
  if (::fstat(file, &st) != 0 || ::fstatfs(file, &fs) != 0) return {};
  const std::uint64_t block = fs.f_bsize ? static_cast<std::uint64_t>(fs.f_bsize) : 4096;
  if (CopiesOnWrite(file)) {
    // A copy from a file of the same btrfs shares its blocks (the kernel clones them) and
    // writes almost none.
    struct stat from;
    if (source >= 0 && ::fstat(source, &from) == 0 && from.st_dev == st.st_dev) return {};
    return RoomToCopyOver(file, st, size, block);
  }
  std::error_code error = Unshare(file, std::min(size, st.st_size));
  if (error) return error;
  // XFS marks a file it reserved blocks for ("prealloc") for good, which ">" never does: its
  // blocks are counted instead.
  if (fs.f_type != XFS_SUPER_MAGIC) {
    error = Reserve(file, st, size, block);
    if (error != std::errc::operation_not_supported && error.value() != ENOSYS) return error;
  }
  return Count(st, fs, size);
}

}  // namespace zelvar::io
