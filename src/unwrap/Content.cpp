/*
 * Sorts a byte string into text, a known binary format or other binary, and judges whether a run
 * of characters reads as words or as random. ContentOf tries the two text tests first, and only
 * bytes that fail both go on to IsKnown, which compares signatures and then checks for a DER
 * sequence or an SSH key blob. WordsApart, PlainWords and LooksRandom stand apart from that path
 * and look at characters alone. Nothing here keeps state between calls.
 */
#include "unwrap/Content.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "unwrap/Unwrap.h"

namespace zelvar::unwrap {

namespace {

// Reads four bytes unchecked, so the caller must have tested the size. 00 00 00 07 gives 7.
std::uint32_t BigEndian32(std::string_view bytes) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(bytes[i]);
  return n;
}

// DerLength tells whether bytes are one DER SEQUENCE whose length is that of the rest.
bool IsDerSequence(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != '\x30') return false;
  const auto first = static_cast<unsigned char>(bytes[1]);
  // Short form: the byte is the length itself, so 30 03 02 01 05 passes, with 3 equal to 5 - 2.
  if (first < 0x80) return first == bytes.size() - 2;
  const std::size_t octets = first & 0x7F;
  // Long form: the low seven bits count the length bytes that follow. 30 82 01 00 has two of them,
  // giving 256, so the whole must be 260 bytes. A count of 0, the indefinite length, is refused.
  if (octets == 0 || octets > 4 || bytes.size() < 2 + octets) return false;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < octets; ++i)
    length = length << 8 | static_cast<unsigned char>(bytes[2 + i]);
  return length == bytes.size() - 2 - octets;
}

bool IsKnown(std::string_view bytes) {
  // The sizes are spelled out because some signatures hold zero bytes, where a plain C string
  // would end. Literals are split where the next letter or digit would be read as part of the hex
  // escape.
  static constexpr std::string_view kMagic[] = {
      {"\x89PNG\r\n\x1a\n", 8},
      {"\xFF\xD8\xFF", 3},
      {"GIF87a", 6},
      {"GIF89a", 6},
      {"%PDF-", 5},
      {"PK\x03\x04", 4},
      {"\x1F\x8B", 2},
      {"BZh", 3},
      {"\xFD"
       "7zXZ\x00",
       6},
      {"\x28\xB5\x2F\xFD", 4},
      {"\x7F"
       "ELF",
       4},
      {"bplist00", 8},
      {"SQLite format 3\x00", 16},
      {"\x00"
       "asm",
       4},
      {"\xCA\xFE\xBA\xBE", 4},
      {"openssh-key-v1\x00", 15},
      {"BM", 2},
  };
  for (std::string_view magic : kMagic) {
    // Two ordinary letters are weak evidence, so "BM" also needs a minimum size.
    if (bytes.starts_with(magic)) return magic != "BM" || bytes.size() >= 26;
  }
  // RIFF is a container shared by several formats; the name at offset 8 tells which one.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return true;
  return IsDerSequence(bytes) || !SshKeyType(bytes).empty();
}

}  // namespace

bool IsUtf8Text(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      // A zero byte fails here, which leaves ASCII held as UTF-16 to Utf16Text.
      if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    // Must come before the reads below, which trust that the whole sequence is present.
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    // Overlong and surrogate forms of three bytes, and past U+10FFFF in four.
    const auto next = static_cast<unsigned char>(bytes[i + 1]);
    if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90) ||
        (c == 0xF4 && next >= 0x90))
      return false;
    i += length;
  }
  return true;
}

std::optional<Utf16> Utf16Text(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.size() % 2 != 0) return std::nullopt;
  // A byte order mark settles it; the characters after it are not checked.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return Utf16{bytes[0] == '\xFE', true};
  // Without the mark: ASCII text, one zero byte to each character, on the same side throughout.
  for (const bool big : {false, true}) {
    // 41 00 42 00 has its zeros second in each pair, so it passes as little-endian.
    bool text = true;
    for (std::size_t i = 0; text && i < bytes.size(); i += 2) {
      const auto high = static_cast<unsigned char>(bytes[i + (big ? 0 : 1)]);
      const auto low = static_cast<unsigned char>(bytes[i + (big ? 1 : 0)]);
      text =
          high == 0 && ((low >= 0x20 && low < 0x7F) || low == '\t' || low == '\r' || low == '\n');
    }
    if (text) return Utf16{big, false};
  }
  return std::nullopt;
}

std::string_view SshKeyType(std::string_view bytes) {
  if (bytes.size() < 4 + 7) return {};
  const std::uint32_t length = BigEndian32(bytes);
  // The cap of 64 is tested before the addition, so a huge length cannot wrap the sum.
  if (length < 7 || length > 64 || bytes.size() < 4 + length) return {};
  const std::string_view type = bytes.substr(4, length);
  for (unsigned char c : type) {
    if (c <= ' ' || c >= 0x7F) return {};
  }
  const bool named = type.starts_with("ssh-") || type.starts_with("ecdsa-") ||
                     type.starts_with("sk-") || type.starts_with("rsa-");
  // The result is a view into bytes and lasts only as long as they do.
  return named ? type : std::string_view();
}

Content ContentOf(std::string_view bytes) {
  // Text wins over a signature: "%PDF-" followed only by printable ASCII is Text.
  if (IsUtf8Text(bytes) || Utf16Text(bytes)) return Content::Text;
  return IsKnown(bytes) ? Content::Known : Content::Binary;
}

namespace {

// IsWordPiece tells whether a piece of a name is words as people write them: runs of capitals, of
// digits, and of two small letters or more ("NetBSD", "X11R5", "H264", "permissive"), or one
// letter alone. Base64 of random bytes has small letters alone between the others.
bool IsWordPiece(std::string_view piece) {
  if (piece.size() == 1) return true;
  for (std::size_t i = 0; i < piece.size();) {
    const auto c = static_cast<unsigned char>(piece[i]);
    std::size_t end = i + 1;
    if (c >= 'a' && c <= 'z') {
      while (end < piece.size() && piece[end] >= 'a' && piece[end] <= 'z') ++end;
      // "NetBSD" passes through its "et", while "aB3" fails on the lone "a". Characters other than
      // small letters are stepped over one by one.
      if (end - i < 2) return false;
    }
    i = end;
  }
  return true;
}

}  // namespace

bool WordsApart(std::string_view run) {
  std::size_t pieces = 0;
  for (std::size_t at = 0; at <= run.size();) {
    std::size_t end = run.find_first_of("-_/+\r\n", at);
    if (end == std::string_view::npos) end = run.size();
    const std::string_view piece = run.substr(at, end - at);
    at = end + 1;
    if (piece.empty()) continue;
    ++pieces;
    if (!IsWordPiece(piece)) return false;
  }
  // A single piece proves nothing, so "permissive" gives false and "BSD-3-Clause" true.
  return pieces >= 2;
}

bool PlainWords(std::string_view run) {
  bool any = false;
  std::size_t at = 0;
  while (at < run.size()) {
    const std::size_t end = std::min(run.find_first_of("\r\n", at), run.size());
    const std::string_view word = run.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    any = true;
    auto upper = [&](std::size_t k) { return word[k] >= 'A' && word[k] <= 'Z'; };
    auto lower = [&](std::size_t k) { return word[k] >= 'a' && word[k] <= 'z'; };
    std::size_t i = 0;
    while (i < word.size() && upper(i)) ++i;
    // Capitals alone.
    if (i == word.size()) continue;
    // Else words of a capital, perhaps, and two small letters or more: "Secret", "fileName".
    i = 0;
    while (i < word.size()) {
      std::size_t small = i + (upper(i) ? 1 : 0);
      const std::size_t begin = small;
      while (small < word.size() && lower(small)) ++small;
      // "fileName" splits into "file" and "Name". "getURL" fails at "U", and a digit or symbol
      // fails too, since no small letters follow from there.
      if (small - begin < 2) return false;
      i = small;
    }
  }
  return any;
}

bool LooksRandom(std::string_view run) {
  std::size_t symbols = 0;
  bool upper = false, lower = false, digit = false;
  for (unsigned char c : run) {
    upper |= c >= 'A' && c <= 'Z';
    lower |= c >= 'a' && c <= 'z';
    digit |= c >= '0' && c <= '9';
    symbols += c != '=' && c > ' ';
    // The three kinds may turn up anywhere in the run, so lowercase hex never passes, however
    // long.
    if (symbols >= 16 && upper && lower && digit) return true;
  }
  return false;
}

}  // namespace zelvar::unwrap
