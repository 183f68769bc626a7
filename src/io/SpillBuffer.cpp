#include "io/SpillBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "io/Error.h"
#include "io/WriteAll.h"

namespace zelvar::io {

namespace {

// Places lists, in order, the folders a held result may spill to; an empty name stands for a
// memory file.
std::vector<std::string> Places() {
  std::vector<std::string> places;
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') places.emplace_back(dir);
  for (const char* folder : {"/var/tmp", "/tmp"}) {
    if (std::find(places.begin(), places.end(), folder) == places.end())
      places.emplace_back(folder);
  }
  places.emplace_back();
  return places;
}

// UnnamedFile opens file, a file without a name in folder, or a memory file for an empty folder.
std::error_code UnnamedFile(const std::string& folder, Fd& file) {
  Fd fd(folder.empty() ? ::memfd_create("zelvar-held", MFD_CLOEXEC)
                       : ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!fd.Valid() && !folder.empty() &&
      (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a name that goes at once.
    std::string name = folder + "/.zelvar-XXXXXX";
    fd = Fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.Valid()) ::unlink(name.c_str());
  }
  if (!fd.Valid()) return LastError();
  file = std::move(fd);
  return {};
}

// Full tells whether a write failed for want of room where it went, which another place may have:
// a full file system, a quota, or the file-size limit, which memory knows nothing of.
bool Full(const std::error_code& error) {
  return error == std::errc::no_space_on_device || error.value() == EDQUOT ||
         error == std::errc::file_too_large;
}

// Holding is the category of a failure to hold bytes back: its errno value, as what it is.
const std::error_category& Holding() {
  static const ErrnoInContext category("hold", "cannot hold the result back: ", "");
  return category;
}

}  // namespace

std::error_code SpillBuffer::SpillTo(std::size_t place) {
  const std::vector<std::string> places = Places();
  std::error_code error, full;
  for (; place < places.size(); ++place) {
    Fd next;
    if ((error = UnnamedFile(places[place], next))) continue;
    if (file_.Valid()) {
      error =
          Replay([&](const char* data, std::size_t n) { return WriteAll(next.Get(), data, n); });
    } else {
      error = WriteAll(next.Get(), memory_.data(), memory_.size());
    }
    if (error && Full(error)) {
      full = error;
      continue;
    }
    if (error) return error;
    file_ = std::move(next);
    place_ = place;
    std::string().swap(memory_);
    return {};
  }
  // Room wanting somewhere is what memory may make up for; so is no place left at all.
  if (full) return full;
  return error ? error : std::make_error_code(std::errc::no_space_on_device);
}

std::error_code SpillBuffer::Append(const char* data, std::size_t n) {
  if (std::error_code error = Hold(data, n)) return {error.value(), Holding()};
  size_ += n;
  return {};
}

std::error_code SpillBuffer::Hold(const char* data, std::size_t n) {
  if (!file_.Valid() && (inMemory_ || memory_.size() + n <= limit_)) {
    if (InMemory(data, n)) return {};
    if (inMemory_) return std::make_error_code(std::errc::not_enough_memory);
  }
  if (!file_.Valid()) {
    if (std::error_code error = SpillTo(0)) return Full(error) ? ToMemory(data, n, error) : error;
  }
  for (;;) {
    const off_t at = static_cast<off_t>(size_);
    std::error_code error = WriteAll(file_.Get(), data, n, at);
    if (!error) return {};
    // What part of the piece went in is written again after the move.
    if (!Full(error)) return error;
    if (::ftruncate(file_.Get(), at) != 0) return error;
    if (std::error_code moved = SpillTo(place_ + 1))
      return Full(moved) ? ToMemory(data, n, error) : moved;
  }
}

bool SpillBuffer::InMemory(const char* data, std::size_t n) {
  try {
    memory_.append(data, n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

std::error_code SpillBuffer::ToMemory(const char* data, std::size_t n,
                                      const std::error_code& full) {
  try {
    std::string all;
    all.reserve(static_cast<std::size_t>(size_) + n);
    if (file_.Valid()) {
      if (Replay([&](const char* piece, std::size_t got) {
            all.append(piece, got);
            return std::error_code();
          })) {
        return full;
      }
    } else {
      all = memory_;
    }
    all.append(data, n);
    memory_.swap(all);
  } catch (const std::bad_alloc&) {
    return full;
  } catch (const std::length_error&) {
    return full;
  }
  file_ = Fd();
  inMemory_ = true;
  return {};
}

std::error_code SpillBuffer::Replay(
    const std::function<std::error_code(const char*, std::size_t)>& write) const {
  if (!file_.Valid()) {
    return memory_.empty() ? std::error_code() : write(memory_.data(), memory_.size());
  }
  constexpr std::size_t kPiece = 1 << 20;
  std::unique_ptr<char[]> piece(new char[kPiece]);
  for (std::uint64_t at = 0; at < size_;) {
    ssize_t got = ::pread(file_.Get(), piece.get(), kPiece, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) return std::make_error_code(std::errc::io_error);
    if (std::error_code error = write(piece.get(), static_cast<std::size_t>(got))) return error;
    at += static_cast<std::uint64_t>(got);
  }
  return {};
}

}  // namespace zelvar::io
