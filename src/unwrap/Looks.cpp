#include "unwrap/Looks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "base64/Base64.h"
#include "unwrap/Content.h"
#include "unwrap/Payload.h"

namespace zelvar::unwrap {

namespace {

bool IsHexDigit(unsigned char c) {
  return std::isxdigit(c) != 0;
}

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// HexDigits is how many digits text holds when it is one hexadecimal number, its pairs of digits
// perhaps apart by ":" as fingerprints are written, with a digit among them and its letters of one
// case: 0 for anything else or fewer than 16 digits.
std::size_t HexDigits(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::size_t digits = 0;
  bool decimal = false, upper = false, lower = false;
  const bool paired = text.size() > 2 && text[2] == ':';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (paired && i % 3 == 2) {
      if (c != ':') return 0;
      continue;
    }
    if (!IsHexDigit(c)) return 0;
    ++digits;
    decimal |= c <= '9';
    upper |= c >= 'A' && c <= 'F';
    lower |= c >= 'a' && c <= 'f';
  }
  if (paired && text.size() % 3 != 2) return 0;
  return digits >= 16 && decimal && !(upper && lower) ? digits : 0;
}

// DigestLine is how many digits the hex number has that begins a line of a digest tool's
// output ("e3b0...  file.iso", "e3b0... *file.iso"): 0 for any other text.
std::size_t DigestLine(std::string_view text) {
  if (text.find('\n') != std::string_view::npos) return 0;
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::size_t digits = HexDigits(text.substr(0, space));
  const std::string_view name = text.substr(space + 1);
  return digits >= 32 && (name.starts_with(' ') || name.starts_with('*')) ? digits : 0;
}

bool IsUuid(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !IsHexDigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// IsPath: one word that starts as an absolute, home or relative path does, with two parts or more.
bool IsPath(std::string_view text) {
  for (unsigned char c : text) {
    if (IsWhite(c)) return false;
  }
  // Its parts are names, short and without "+", where Base64 has long runs between its "/".
  std::size_t separators = 0, part = 0;
  for (char c : text) {
    const bool separator = c == '/' || c == '\\';
    separators += separator;
    // No name is empty: "//" is no path's, but Base64's of the bytes 0xFF 0xFF.
    if (separator && part == 0 && separators > 1) return false;
    part = separator ? 0 : part + 1;
    if (part > 40 || c == '+') return false;
  }
  const bool drive = text.size() > 3 && IsAsciiLetter(static_cast<unsigned char>(text[0])) &&
                     text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  const bool rooted = text.starts_with("/") || text.starts_with("~/") || text.starts_with("./") ||
                      text.starts_with("../") || drive;
  return rooted && separators >= 2;
}

bool IsUrl(std::string_view text) {
  for (unsigned char c : text) {
    if (IsWhite(c)) return false;
  }
  for (std::string_view scheme : {"http://", "https://", "ftp://", "file://", "ssh://"}) {
    if (StartsWithNoCase(text, scheme)) return true;
  }
  return false;
}

// IsQuotedPrintable: "=XX" escapes of two capital hex digits, and either more of them or a soft
// line break, a line that ends in "=".
bool IsQuotedPrintable(std::string_view text) {
  std::size_t escapes = 0, soft = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '=') continue;
    const auto a = static_cast<unsigned char>(text[i + 1]);
    if (a == '\n' || (a == '\r' && i + 2 < text.size() && text[i + 2] == '\n')) {
      ++soft;
    } else if (i + 2 < text.size()) {
      const auto b = static_cast<unsigned char>(text[i + 2]);
      escapes += IsHexDigit(a) && IsHexDigit(b) && !std::islower(a) && !std::islower(b);
    }
  }
  return escapes >= 2 || (escapes >= 1 && soft >= 1);
}

// WordsSaid is what a text of words looks like: English when a common English word is among
// them, words of text when four words or more, each of letters with the marks of writing around
// them, make most of it; Unknown else.
Looks WordsSaid(std::string_view text) {
  static constexpr std::array<std::string_view, 32> kCommon = {
      "the", "and",  "is",   "are",  "of",    "to",     "in",   "it",   "this", "that", "you",
      "for", "with", "not",  "be",   "on",    "as",     "was",  "have", "a",    "an",   "i",
      "we",  "my",   "your", "here", "there", "please", "what", "from", "will", "can"};
  std::size_t tokens = 0, words = 0;
  bool english = false;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsWhite(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsWhite(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at) break;
    std::string_view token = text.substr(at, end - at);
    at = end;
    ++tokens;
    auto mark = [](unsigned char c) {
      return std::string_view(".,;:!?'\"()-").find(static_cast<char>(c)) != std::string_view::npos;
    };
    while (!token.empty() && mark(static_cast<unsigned char>(token.back()))) token.remove_suffix(1);
    while (!token.empty() && mark(static_cast<unsigned char>(token.front())))
      token.remove_prefix(1);
    bool letters = !token.empty();
    std::string lower;
    for (unsigned char c : token) {
      letters &= IsAsciiLetter(c) || c >= 0x80 || c == '\'' || c == '-';
      lower.push_back(static_cast<char>(std::tolower(c)));
    }
    if (!letters) continue;
    ++words;
    for (std::string_view common : kCommon) english |= lower == common;
  }
  if (tokens < 4 || words * 4 < tokens * 3) return Looks::Unknown;
  return english ? Looks::English : Looks::Words;
}

// Sample is the start of a text that what it is written in is told by: a long text is judged by
// its first 64 KiB, which say it as well as the whole.
std::string_view Sample(std::string_view text) {
  return text.substr(0, std::min<std::size_t>(text.size(), std::size_t{64} << 10));
}

// Characters counts the characters of text other than CR and LF, a UTF-8 sequence as one.
std::uint64_t Characters(std::string_view text) {
  std::uint64_t n = 0;
  for (unsigned char c : text) n += c != '\r' && c != '\n' && (c & 0xC0) != 0x80;
  return n;
}

Findings Looking(Looks looks, std::string_view text, const Outside& outside) {
  Findings findings;
  findings.looks = looks;
  findings.ascii = outside.ascii;
  findings.beyond = outside.beyond;
  findings.characters = Characters(text);
  if (outside.Count() == 0 && outside.symbols % 4 == 0) findings.bytes = outside.symbols / 4 * 3;
  return findings;
}

}  // namespace

Findings Described(std::string_view text, const Outside& outside) {
  const std::string_view trimmed = Trim(text);
  Looks looks = Looks::Unknown;
  std::size_t digits = 0;
  if (IsUuid(trimmed)) {
    looks = Looks::Uuid;
  } else if ((digits = HexDigits(trimmed)) != 0 || (digits = DigestLine(trimmed)) != 0) {
    looks = Looks::Hex;
  } else if (IsUrl(trimmed)) {
    looks = Looks::Url;
  } else if (IsPath(trimmed)) {
    looks = Looks::Path;
  } else if (IsQuotedPrintable(Sample(text))) {
    looks = Looks::QuotedPrintable;
  } else {
    looks = WordsSaid(Sample(text));
  }
  if (looks == Looks::Unknown) return OutsideFindings(text, outside);
  Findings findings = Looking(looks, text, outside);
  findings.digits = digits;
  return findings;
}

std::optional<Findings> CleanLooks(std::string_view text, const Outside& outside) {
  // Base64 of random bytes holds a character that is no hex digit and no "/" within a few.
  if (text.empty() || (!IsHexDigit(static_cast<unsigned char>(text[0])) && text[0] != '/'))
    return std::nullopt;
  const std::string_view trimmed = Trim(text);
  if (const std::size_t digits = HexDigits(trimmed); digits != 0) {
    Findings findings = Looking(Looks::Hex, text, outside);
    findings.digits = digits;
    return findings;
  }
  // Base64 may start as a path does ("/9j/" begins a JPEG's): one that decodes to text or a known
  // format is none.
  if (trimmed.size() < 4096 && IsPath(trimmed) &&
      (outside.symbols % 4 != 0 || ContentOf(base64::Decode(trimmed).bytes()) == Content::Binary))
    return Looking(Looks::Path, text, outside);
  return std::nullopt;
}

}  // namespace zelvar::unwrap
