#pragma once

// What a file written in place keeps, so that a result made beside it takes its place by rename
// only where the rename keeps all of it, and a result copied into it is copied only where it fits.

#include <sys/stat.h>

#include <system_error>

namespace zelvar::io {

// CarryOver gives staged exactly what file (whose status is st) keeps when the shell's ">"
// writes it: its owner and group; its extended attributes, ACLs among them, and no others (an ACL
// or label staged took from its folder goes), except the file capabilities, which any write drops;
// its inode flags, XFS's flags and extent size hints, and its project; and its mode, less the
// set-user-ID and set-group-ID bits the kernel drops for this writer. It fails when any of that
// cannot be given exactly, as read back, and where the writer cannot see all of it: without
// CAP_SYS_ADMIN, trusted.* attributes are hidden from it.
std::error_code CarryOver(int file, const struct stat& st, int staged);

// RenameKeepsPlace tells whether a file renamed onto the name of file in folder lands where the
// name leads and can be renamed or removed again: file is not a mount point (a bind-mounted
// file), and folder is neither append-only nor immutable.
bool RenameKeepsPlace(int folder, int file);

// IsKernelInterface tells whether fd is a file of a file system that keeps no content, only the
// kernel's settings and state (/proc, sysfs, cgroup files, debugfs, ...): each write there is a
// request to the kernel, so it is written as ">" writes it, with no room to make.
bool IsKernelInterface(int fd);

// CopiesOnWrite tells whether file lies on a file system that writes every block written over to
// a new one (btrfs, except for a file marked no-copy-on-write).
bool CopiesOnWrite(int file);

// RoomOnceFreed fails with ENOSPC unless size bytes fit, with a margin, in the free space and the
// blocks file holds alone (not those it shares with a snapshot or a reflinked copy).
std::error_code RoomOnceFreed(int file, off_t size);

// WithinSizeLimit fails with EFBIG when a file written up to offset end would pass the file-size
// limit (`ulimit -f`).
std::error_code WithinSizeLimit(off_t end);

// MakeRoom makes sure that size bytes written into file from its start, its old content given up
// as they go, fit: within the file-size limit (EFBIG) and the space of its file system (ENOSPC,
// EDQUOT). The blocks the file lacks are taken beforehand where the file system can reserve them
// (its holes and past its end; blocks it shares with another file are made its own first); on a
// copy-on-write file system (btrfs) the whole size must be free besides what the file holds;
// elsewhere the blocks are counted against the free ones and those the old content holds, with
// ext2's mapping blocks. A refused reservation is given back. Nothing of the file's content is
// touched, and no flag ">" would not set is left on it. source, when given, is the file the
// bytes are copied from by the kernel, which a copy-on-write file system shares blocks with.
std::error_code MakeRoom(int file, off_t size, int source = -1);

}  // namespace zelvar::io
