#include "io/SpillBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

// Full tells whether a write failed for want of room where it went, which another place may have.
bool Full(const std::error_code& error) {
  return error == std::errc::no_space_on_device || error.value() == EDQUOT;
}

}  // namespace

std::error_code SpillBuffer::SpillTo(std::size_t place) {
  const std::vector<std::string> places = Places();
  std::error_code error;
  for (; place < places.size(); ++place) {
    Fd next;
    if ((error = UnnamedFile(places[place], next))) continue;
    if (file_.Valid()) {
      error =
          Replay([&](const char* data, std::size_t n) { return WriteAll(next.Get(), data, n); });
    } else {
      error = WriteAll(next.Get(), memory_.data(), memory_.size());
    }
    if (error && Full(error)) continue;
    if (error) return error;
    file_ = std::move(next);
    place_ = place;
    std::string().swap(memory_);
    return {};
  }
  return error;
}

std::error_code SpillBuffer::Append(const char* data, std::size_t n) {
  if (!file_.Valid() && memory_.size() + n <= limit_) {
    memory_.append(data, n);
    size_ += n;
    return {};
  }
  if (!file_.Valid()) {
    if (std::error_code error = SpillTo(0)) return error;
  }
  for (;;) {
    const off_t at = static_cast<off_t>(size_);
    std::error_code error = WriteAll(file_.Get(), data, n, at);
    if (!error) break;
    // What part of the piece went in is written again after the move.
    if (!Full(error)) return error;
    if (::ftruncate(file_.Get(), at) != 0) return error;
    if (std::error_code moved = SpillTo(place_ + 1)) return moved;
  }
  size_ += n;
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
