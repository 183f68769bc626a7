#pragma once

// Output files written as the shell's ">" would write them, but only once the result is whole.

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "io/Failure.h"
#include "io/Fd.h"
#include "io/SpillBuffer.h"
#include "io/Writer.h"

namespace zelvar::io {

// OutputFile writes exactly the bytes given to the file of a name. The kernel opens the name
// once, at Open, with every check it makes for the shell's ">" (rights, links and files in shared
// sticky folders, running executables), so the result goes where ">" would write and is refused
// with the same reason where ">" is; the name is never walked again, except for its last part when
// the file opened lost its last name to another writer's rename before Commit. A name that did
// not exist appears then, empty, and goes again if the run fails (through a symbolic link that
// led nowhere, the file the link names).
//
// A regular file is touched only by Commit, once the whole result is made beside it in an
// unnamed file (or held back elsewhere, where the file system has none): the result takes the
// file's place whole when the name still names the file opened, a regular file of one link that
// is not a mount point, in a folder that is not append-only, and everything ">" would keep of it
// can be seen and given to the result exactly (owner, group, mode, extended attributes and ACLs,
// inode flags, XFS flags and hints, project), as read at that moment; otherwise (a link was
// followed, hard links, another owner, a folder that cannot be written, a bind mount) it is
// copied into the file opened, which keeps its identity, once it is known to fit (the file-size
// limit, the space), with every signal that would end the process held off until the copy is
// done. A device, FIFO, socket or kernel settings file (/proc, sysfs, cgroup) is written as the
// bytes come, or only at Commit when asked to. A name that leads to a descriptor the process was
// started with
// (/dev/stdout, //dev/stdout, /proc/self/fd/1, ...) is written through that descriptor, in order
// with the rest of its stream. Every failure is told of the name given to Open.
class OutputFile {
 public:
  // When the bytes may reach a target that cannot take a result whole (a device, FIFO, socket or
  // pipe): as they come, or only once the result is whole (for a result that may yet be refused).
  enum class Reach { AsItComes, WhenWhole };

  // Open opens name for writing into file, or fails with the reason it cannot be written and
  // leaves file empty.
  static Failure Open(const std::string& name, Reach reach, std::unique_ptr<OutputFile>& file);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Failure Write(const char* data, std::size_t n);
  // Commit puts the written bytes in the file's place; an uncommitted file is discarded. A
  // failure that came while the result was copied into a file that existed, after every check
  // that it would fit, says that the file may hold part of it (PartlyWritten).
  Failure Commit();
  // HoldsUntilAccepted tells whether the bytes are held back only because the result may yet be
  // refused (Reach::WhenWhole); Accepted, before the first byte, says it will not be, and the
  // bytes then go as they come.
  bool HoldsUntilAccepted() const { return untilAccepted_; }
  void Accepted();

 private:
  OutputFile() = default;
  // Failed is error told of the file's name; nothing when there is no error.
  Failure Failed(const std::error_code& error) const { return FileFailure(name_, error); }
  std::error_code Take(const char* data, std::size_t n);
  std::error_code Place();
  std::error_code Bind(const std::string& name);
  // BindLink binds a name that goes through a descriptor link: to the descriptor it stands for
  // (through), or to nothing yet, for the name to be opened as the kernel opens it.
  std::error_code BindLink(const std::string& name, bool& through);
  std::error_code UseDescriptor(int fd);
  // MadeThroughLink takes the file opened, made through a symbolic link that led nowhere, for
  // one this run made, known by its own folder and name.
  void MadeThroughLink();
  int MadeFolder() const { return madeFolder_.Valid() ? madeFolder_.Get() : folder_.Get(); }
  std::error_code UseRegular(const struct stat& st);
  void WriteAsItComes(int fd);
  std::error_code HoldStaged();
  std::error_code PlaceStaged();
  std::error_code Replace();
  // How a result made beside the target took its name: traded with the target's file (which the
  // temporary name then holds), renamed onto it, or not at all.
  enum class Placement { kTraded, kRenamed, kNot };
  Placement Place(const std::string& name, const struct stat& carried);
  // Rebind takes, where the file opened has lost its last name (another run put its own result
  // in its place), the file the name holds now for the target, as the last writer to finish
  // wins with any writer that renames; it fails with ENOENT where the name holds no regular
  // file, opened without following a link. rebound tells whether it did.
  std::error_code Rebind(bool& rebound);
  std::error_code CopyStaged();
  std::error_code PlaceHeld();
  // FreeFirst makes room, on a copy-on-write file system, for a result of size bytes that fits
  // only once the file's own blocks are freed, as ">" frees them: its content is kept aside, the
  // file emptied and the result's blocks reserved (written into for the first time, they take
  // no new ones); refused, the file gets its content back.
  std::error_code FreeFirst(off_t size);

  std::string name_;  // the name given to Open
  Reach reach_ = Reach::AsItComes;
  Fd folder_;                          // the folder part of the name, as the kernel found it
  std::string base_;                   // the name's last part
  Fd file_;                            // the file the name led to at Open
  bool created_ = false;               // made by Open
  Fd madeFolder_;                      // the folder it was made in, when not folder_
  std::string madeName_;               // its name there
  struct stat opened_ {};              // its identity
  int descriptor_ = -1;                // a descriptor the process was started with, written through
  Writer* out_ = nullptr;              // where bytes go as they come
  std::unique_ptr<Writer> own_;        // out_ when it is not standard output's writer
  Fd staged_;                          // the unnamed file beside the target the result is made in
  off_t stagedSize_ = 0;               // the bytes written there
  std::unique_ptr<SpillBuffer> held_;  // the result held back, when it cannot be made beside
  bool partlyWritten_ = false;
  bool untilAccepted_ = false;  // held_ only for a result that may be refused
  bool done_ = false;
  bool placed_ = false;
};

}  // namespace zelvar::io
