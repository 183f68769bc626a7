/*
 * Gathers a result in memory_ and, once it would pass limit_, moves it to a memfd written through
 * file_. A negative fd_ means the bytes are still in memory. View gives either form as one
 * contiguous range.
 */
#include "ops/Held.h"

#include <sys/mman.h>
#include <unistd.h>

#include "io/Error.h"

namespace zelvar::ops {

Held::~Held() {
  if (map_ != nullptr) ::munmap(map_, size_);
  if (fd_ >= 0) ::close(fd_);
}

std::error_code Held::Write(const char* data, std::size_t n) {
  // With a limit of 10 and 8 bytes held, 2 more stay in memory, while 3 more move everything to
  // the file.
  if (fd_ < 0 && memory_.size() + n <= limit_) {
    memory_.append(data, n);
    size_ += n;
    return {};
  }
  if (fd_ < 0) {
    fd_ = ::memfd_create("zelvar-result", MFD_CLOEXEC);
    if (fd_ < 0) return io::LastError();
    file_ = std::make_unique<io::Writer>(fd_);
    if (std::error_code error = file_->Write(memory_.data(), memory_.size())) return error;
    std::string().swap(memory_);
  }
  if (std::error_code error = file_->Write(data, n)) return error;
  size_ += n;
  return {};
}

std::string_view Held::View(std::error_code& error) const {
  if (fd_ < 0 || size_ == 0) return memory_;
  if (map_ == nullptr) {
    // Flush comes before the mapping so that it shows bytes the writer may still hold.
    if ((error = file_->Flush())) return {};
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) {
      error = io::LastError();
      return {};
    }
    map_ = map;
  }
  return {static_cast<const char*>(map_), static_cast<std::size_t>(size_)};
}

Outcome Save(const Held& held, const std::string& name, const Progress& progress) {
  std::error_code error;
  std::string_view bytes = held.View(error);
  if (error) return Outcome::Failed(Outcome::Where::Source, error.message());
  return Save(bytes, name, progress);
}

}  // namespace zelvar::ops
