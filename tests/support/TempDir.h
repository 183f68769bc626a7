#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace testing_support {

// TempDir is a fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Path is the full name of name inside the folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Write creates or replaces name with exactly bytes and returns its full name.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Listing is the names in folder, its own entries left out.
std::set<std::string> Listing(const std::string& folder);

// ReadFile is the whole content of a file; it fails the test when the file cannot be read.
std::string ReadFile(const std::string& name);

// IsBase64OfZeros tells whether the file name holds exactly the Base64 text of n zero bytes, n a
// multiple of 57: lines of 76 "A", CR LF between them. Large results are checked without holding
// them.
bool IsBase64OfZeros(const std::string& name, std::uint64_t n);

// RandomBytes gives n bytes from a generator seeded with seed, the same on every run.
std::string RandomBytes(std::size_t n, std::uint32_t seed);

}  // namespace testing_support
