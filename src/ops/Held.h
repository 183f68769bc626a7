#pragma once

// A result held whole until it is saved: in memory while it is small, past that in an unlinked
// memory file, whose pages cost far less to fill than fresh heap memory and are never copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "io/Writer.h"
#include "ops/Ops.h"

namespace zelvar::ops {

// Held is a sink that keeps every byte written to it, in order.
class Held : public Sink {
 public:
  // Held keeps up to memoryLimit bytes on the heap; more move to a memory file.
  explicit Held(std::size_t memoryLimit = std::size_t{1} << 20) : limit_(memoryLimit) {}
  ~Held() override;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  std::error_code Write(const char* data, std::size_t n) override;

  std::uint64_t Size() const { return size_; }
  // InFile tells whether the bytes went to the memory file, which is what makes them large.
  bool InFile() const { return fd_ >= 0; }
  // View gives every byte held, mapping the memory file when there is one; the view lasts as
  // long as the Held. error tells why the bytes cannot be mapped.
  std::string_view View(std::error_code& error) const;

 private:
  std::size_t limit_;
  std::string memory_;
  int fd_ = -1;
  std::unique_ptr<io::Writer> file_;  // writes to fd_
  std::uint64_t size_ = 0;
  mutable void* map_ = nullptr;
};

// Save writes held's bytes to the file name as Save writes a string's.
Outcome Save(const Held& held, const std::string& name, const Progress& progress = {});

}  // namespace zelvar::ops
