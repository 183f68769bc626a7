/*
 * Gives each test a scratch folder that goes away with its object, and helpers to fill, read and
 * check files. The constructor sets the path that Write and the destructor use later. A folder,
 * write or read that fails is recorded as a test failure without stopping the test.
 */
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
  // mkdtemp puts the unique name over the six X in place, so it needs a string it may change.
  std::string pattern = (std::filesystem::temp_directory_path() / "zelvar-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may take rights away from files and folders; give them back so all can be removed.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // Adding keeps the other rights. A folder is handled before the iterator steps into it, so a
    // locked one can be opened by then.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string full = Path(name);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << full;
  return full;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << name;
    return {};
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool IsBase64OfZeros(const std::string& name, std::uint64_t n) {
  // 57 bytes make 76 characters, 78 with CR LF, which the last line lacks: 114 bytes give 2 * 78 -
  // 2 = 154.
  const std::uint64_t lines = n / 57;
  std::ifstream in(name, std::ios::binary);
  in.seekg(0, std::ios::end);
  if (!in || n % 57 != 0 ||
      static_cast<std::uint64_t>(in.tellg()) != (lines == 0 ? 0 : lines * 78 - 2))
    return false;
  in.seekg(0);
  std::string line(76, 'A');
  line += "\r\n";
  std::string pattern;
  // Pieces hold whole lines, so each one read starts where the pattern does.
  for (int i = 0; i < 4096; ++i) pattern += line;
  std::string piece(pattern.size(), '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read comes short; only the bytes it got are compared.
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (piece.compare(0, got, pattern, 0, got) != 0) return false;
  }
  return true;
}

std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace testing_support
