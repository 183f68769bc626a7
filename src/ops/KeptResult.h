#pragma once

// A result kept whole until it is saved: in memory while it is small, past that in an unlinked
// memory file, whose pages cost far less to fill than fresh heap memory and are never copied.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "io/SpillBuffer.h"
#include "ops/Ops.h"

namespace zelvar::ops {

// KeptResult is a sink that keeps every byte written to it, in order.
class KeptResult : public Sink {
 public:
  // KeptResult keeps up to memoryLimit bytes on the heap; more move to a memory file.
  explicit KeptResult(std::size_t memoryLimit = std::size_t{1} << 20)
      : bytes_(memoryLimit, io::SpillBuffer::Spill::MemoryFile) {}

  std::error_code Write(const char* data, std::size_t n) override { return bytes_.Append(data, n); }

  std::uint64_t Size() const { return bytes_.Size(); }
  // InFile tells whether the bytes went to the memory file, which is what makes them large.
  bool InFile() const { return bytes_.Spilled(); }
  // View gives every byte kept, mapping the memory file when there is one; the view lasts as
  // long as the KeptResult. error tells why the bytes cannot be mapped.
  std::string_view View(std::error_code& error) const { return bytes_.View(error); }

 private:
  io::SpillBuffer bytes_;
};

// Save writes kept's bytes to the file name as Save writes a string's.
Outcome Save(const KeptResult& kept, const std::string& name, const Progress& progress = {});

}  // namespace zelvar::ops
