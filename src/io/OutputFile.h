#pragma once

// Output files that take their new content whole, once it is complete, or keep their old one.

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "io/Target.h"
#include "io/Writer.h"

namespace zelvar::io {

// OutputFile writes exactly the bytes given to the file of a name, as the shell's ">" would,
// except that the file is touched only by Commit, once the whole result is made: until then it
// is made in an unnamed temporary file, so an abandoned or killed run leaves nothing behind.
// Commit links the result in place of the file when the file is absent, or is a regular file of
// one link whose owner, group, mode, ACLs and extended attributes all carry over; otherwise it
// copies the result into the file, which keeps its identity (hard links, owner, ACLs, bind
// mounts, files in sticky or read-only folders). Symbolic links are followed to the file they
// finally name, however long their path; a dangling one creates that file. A device, FIFO or
// socket is written in place as the bytes come, and so is an open descriptor named by
// /dev/stdout, /dev/fd/N and the like unless it is a regular file, which gets the result at its
// own offset, in order with the rest of its stream.
class OutputFile {
 public:
  // Open prepares name for writing, or fails with the reason it cannot be written.
  static std::unique_ptr<OutputFile> Open(const std::string& name, std::error_code& error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::error_code Write(const char* data, std::size_t n);
  // Commit puts the written bytes in the file's place; an uncommitted file is discarded.
  std::error_code Commit();

 private:
  OutputFile() = default;
  // Stage makes the file the result is made in; StageIn makes it in folder.
  std::error_code Stage();
  std::error_code StageIn(int folder);
  std::error_code Place();
  std::error_code Replace();
  std::error_code CopyInPlace();

  Target target_;
  Writer* out_ = nullptr;         // where the bytes go: the staged file, or the target itself
  std::unique_ptr<Writer> own_;   // out_ when it is not standard output's writer
  Fd direct_;                     // a device, FIFO or socket opened for writing
  Fd staged_;                     // the file the result is made in
  Fd stagedFolder_;               // the folder of a named staged file
  std::string stagedName_;        // its name, when the file system refused an unnamed one
  bool stagedBeside_ = false;     // made on the target's file system, in its folder
  bool done_ = false;
};

}  // namespace zelvar::io
