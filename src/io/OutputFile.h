#pragma once

// Output files that take their new content whole or keep their old one.

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "io/Writer.h"

namespace zelvar::io {

// OutputFile writes exactly the bytes given to the file of a name. A regular file (or a new
// one) is written to a temporary file beside it and renamed over it by Commit, keeping its mode
// and writing through a symbolic link, so a failed or abandoned run leaves it as it was. A
// device or pipe is written in place; so is a file the user may write in a folder where no
// temporary file can be made.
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
  OutputFile(int fd, std::string target, std::string temp, bool inPlace);
  Writer out_;
  std::string target_;  // the file that is replaced
  std::string temp_;    // the temporary file beside it, when there is one
  bool inPlace_;        // written in place: cut to its new length on Commit
  std::size_t written_ = 0;
  bool done_ = false;
};

}  // namespace zelvar::io
