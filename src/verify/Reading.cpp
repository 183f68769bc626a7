// Reading a publisher's text: the lines, the forms a digest takes on them, the name it is given
// for and the algorithm the text names for it.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "base64/Base64.h"
#include "md5/Md5.h"
#include "verify/Algorithms.h"
#include "verify/Scan.h"

namespace zelvar::verify {

namespace {

using enum Algorithm;

struct AlgorithmFacts {
  Algorithm algorithm;
  std::string_view name;  // in a sentence
  std::size_t size;       // bytes of a digest
};

// kAlgorithms holds every algorithm in the enum's order; among those of one size, the commonest
// comes first.
constexpr AlgorithmFacts kAlgorithms[] = {
    {Md5, "MD5", 16},
    {Sha1, "SHA-1", 20},
    {Sha224, "SHA-224", 28},
    {Sha3_224, "SHA3-224", 28},
    {Sha256, "SHA-256", 32},
    {Sha3_256, "SHA3-256", 32},
    {Blake2s256, "BLAKE2s-256", 32},
    {Sha384, "SHA-384", 48},
    {Sha3_384, "SHA3-384", 48},
    {Sha512, "SHA-512", 64},
    {Blake2b512, "BLAKE2b-512", 64},
    {Sha3_512, "SHA3-512", 64},
};

// kWords are the words that name algorithms, as Spelled writes them.
const std::pair<std::string_view, std::set<Algorithm>> kWords[] = {
    {"md5", {Md5}},
    {"sha1", {Sha1}},
    {"sha224", {Sha224}},
    {"sha2224", {Sha224}},
    {"sha256", {Sha256}},
    {"sha2256", {Sha256}},
    {"sha384", {Sha384}},
    {"sha2384", {Sha384}},
    {"sha512", {Sha512}},
    {"sha2512", {Sha512}},
    {"sha2", {Sha224, Sha256, Sha384, Sha512}},
    {"sha3224", {Sha3_224}},
    {"sha3256", {Sha3_256}},
    {"sha3384", {Sha3_384}},
    {"sha3512", {Sha3_512}},
    {"sha3", {Sha3_224, Sha3_256, Sha3_384, Sha3_512}},
    {"b2", {Blake2b512}},
    {"blake2b", {Blake2b512}},
    {"blake2b512", {Blake2b512}},
    {"blake2s", {Blake2s256}},
    {"blake2s256", {Blake2s256}},
    {"blake2", {Blake2b512, Blake2s256}},
};

// Spelled is word in lower case without hyphens and underscores, and without a "sum" or "sums"
// after it ("sha256sum", "SHA256SUMS", "b2sum").
std::string Spelled(std::string_view word) {
  std::string plain;
  for (char c : word) {
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (std::string_view suffix : {"sums", "sum"}) {
    if (plain.size() > suffix.size() && plain.ends_with(suffix)) {
      plain.resize(plain.size() - suffix.size());
      break;
    }
  }
  return plain;
}

// WordByte tells whether c belongs to a word: ASCII letters, digits and the underscore, and every
// byte of a character outside ASCII, so that a digest glued to other text is not taken for one.
bool WordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || u == '_' || u >= 0x80;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

bool AllBlank(std::string_view s) {
  return TrimBlanks(s).empty();
}

bool AllHex(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string Lower(std::string_view hex) {
  std::string lower;
  for (char c : hex) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool DigestLength(std::size_t digits) {
  return digits % 2 == 0 && !Candidates(digits / 2).empty();
}

// HexOf is word in lower case when it is the hexadecimal digits of a digest.
std::optional<std::string> HexOf(std::string_view word) {
  if (!AllHex(word) || !DigestLength(word.size())) return std::nullopt;
  return Lower(word);
}

// Base64Of is the digits of the digest word is the padded Base64 of, as "cksum --base64" writes.
std::optional<std::string> Base64Of(std::string_view word) {
  if (word.empty() || word.size() % 4 != 0) return std::nullopt;
  for (char c : word) {
    if (base64::kAlphabet.find(c) == std::string_view::npos && c != '=') return std::nullopt;
  }
  const base64::Decoded decoded = base64::Decode(word);
  if (!decoded || Candidates(decoded.bytes().size()).empty()) return std::nullopt;
  return md5::Hex(decoded.bytes());
}

// ReadingsOf is the readings of digits standing on lines first to last, by each algorithm of
// their length: the commonest on the first read.
std::vector<Reading> ReadingsOf(const std::string& hex, std::size_t first, std::size_t last) {
  std::vector<Reading> readings;
  for (Algorithm algorithm : Candidates(hex.size() / 2))
    readings.push_back({algorithm, hex, first, last, readings.empty()});
  return readings;
}

// Tokens are the parts of text between blanks, quotes, brackets and the marks of URLs and
// markup; a colon parts them unless a path goes on after it ("C:\\", "https://").
std::vector<std::string_view> Tokens(std::string_view text) {
  static constexpr std::string_view kParts = " \t\"'()[]{}<>|,;=#?&*`";
  std::vector<std::string_view> tokens;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && kParts.find(text[end]) == std::string_view::npos) {
      if (text[end] == ':' &&
          (end + 1 == text.size() || (text[end + 1] != '\\' && text[end + 1] != '/')))
        break;
      ++end;
    }
    if (end > at) tokens.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return tokens;
}

// FileName is the name token gives when it looks like a file's name ("dl.iso",
// "C:\\dist\\dl-2.1.tar.gz", the last part of a URL): a dot followed by 2 to 8 letters and
// digits, a letter among them; empty when it does not.
std::string FileName(std::string_view token) {
  while (!token.empty() && token.back() == '.') token.remove_suffix(1);
  const std::size_t slash = token.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? token : token.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = base.substr(dot + 1);
  auto is = [&](int (*test)(int)) {
    return [test](char c) { return test(static_cast<unsigned char>(c)) != 0; };
  };
  if (extension.size() < 2 || extension.size() > 8 ||
      !std::all_of(extension.begin(), extension.end(), is(std::isalnum)) ||
      !std::any_of(extension.begin(), extension.end(), is(std::isalpha)))
    return {};
  return std::string(token.find("//") != std::string_view::npos ? base : token);
}

// FileToken is the first name of a file in text; empty when there is none.
std::string FileToken(std::string_view text) {
  for (std::string_view token : Tokens(text)) {
    if (std::string name = FileName(token); !name.empty()) return name;
  }
  return {};
}

// NamedIn is the algorithms that the words of text name, leaving out the names of files
// ("sha256sum.txt").
std::set<Algorithm> NamedIn(std::string_view text) {
  std::set<Algorithm> named;
  auto inWord = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
  };
  for (std::string_view token : Tokens(text)) {
    if (!FileName(token).empty()) continue;
    for (std::size_t i = 0; i < token.size();) {
      std::size_t j = i;
      while (j < token.size() && inWord(token[j])) ++j;
      if (j > i) named.merge(Named(token.substr(i, j - i)));
      i = j + 1;
    }
  }
  return named;
}

// Narrow keeps, of readings, those of the algorithms named, when the text names one that fits:
// digits that the name fits are read by it alone, and other readings of the same lines (the
// lines of a wrapped digest read apart) go. The first reading of each digits is read first.
// bringIn lets a named algorithm that no length stands for (BLAKE3, XXH128) read digits of its
// length; it tells whether the name fitted.
bool Narrow(std::vector<Reading>& readings, const std::set<Algorithm>& named, bool bringIn) {
  if (bringIn) {
    std::set<std::string> brought;
    for (std::size_t i = 0, n = readings.size(); i < n; ++i) {
      if (!brought.insert(readings[i].hex).second) continue;
      for (Algorithm algorithm : named) {
        if (OnlyNamed(algorithm) != nullptr && DigestSize(algorithm) * 2 == readings[i].hex.size())
          readings.push_back({algorithm, readings[i].hex, readings[i].line, readings[i].lastLine});
      }
    }
  }
  const bool fits = std::any_of(readings.begin(), readings.end(),
                                [&](const Reading& r) { return named.contains(r.algorithm); });
  if (!fits) return false;
  std::erase_if(readings, [&](const Reading& r) { return !named.contains(r.algorithm); });
  std::set<std::string> seen;
  for (Reading& reading : readings) reading.first = seen.insert(reading.hex).second;
  return true;
}

// Unescape undoes the escapes of a list line that starts with a backslash; nullopt for any other
// backslash, which such a line cannot hold.
std::optional<std::string> Unescape(std::string_view name) {
  std::string plain;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '\\') {
      plain += name[i];
      continue;
    }
    if (++i == name.size()) return std::nullopt;
    switch (name[i]) {
      case '\\':
        plain += '\\';
        break;
      case 'n':
        plain += '\n';
        break;
      case 'r':
        plain += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return plain;
}

// Line is one line of the text as it is read: without its CR, byte-order marks at its start, and
// with no-break spaces made spaces.
struct Line {
  std::string text;
  std::size_t number = 0;
  std::size_t paragraph = 0;
  bool used = false;  // it gave a digest, or continued one, or gave one of another algorithm
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t paragraph = 0;
  bool parted = true;
  for (std::size_t start = 0, number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    while (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    Line line;
    line.number = number;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw.substr(i, 2) == "\xC2\xA0") {
        line.text += ' ';
        ++i;
      } else {
        line.text += raw[i];
      }
    }
    if (AllBlank(line.text)) {
      parted = true;
    } else if (parted) {
      ++paragraph;
      parted = false;
    }
    line.paragraph = paragraph;
    lines.push_back(std::move(line));
  }
  return lines;
}

// ListLine is what a line gives as a checksum-list line: nothing of the kind (Other), a digest
// with the name of its file (Listed), or a digest of an algorithm not checked, which gives nothing
// (Foreign).
struct ListLine {
  enum class Form { Other, Listed, Foreign } form = Form::Other;
  PublishedDigest digest{};
};

ListLine Listed(std::vector<Reading> readings, std::size_t number, std::string name) {
  PublishedDigest digest{std::move(readings), number, number, std::move(name)};
  return {ListLine::Form::Listed, std::move(digest)};
}

// GnuLine reads "DIGEST  NAME", "DIGEST *NAME", "DIGEST<TAB>NAME" or "DIGEST NAME" (one word),
// the digest in hexadecimal or Base64 (line without its leading blanks and backslash).
ListLine GnuLine(std::string_view line, bool escaped, std::size_t number) {
  std::size_t end = 0;
  while (end < line.size() && !Blank(line[end])) ++end;
  const std::string_view word = line.substr(0, end);
  std::optional<std::string> hex = HexOf(word);
  if (!hex) hex = Base64Of(word);
  std::string_view rest = line.substr(end);
  if (!hex || rest.empty()) return {};
  std::string_view written;
  if (rest.starts_with("  ") || rest.starts_with(" *")) {
    written = rest.substr(2);
  } else if (rest[0] == '\t') {
    written = rest.substr(1);
    if (written.starts_with('*')) written.remove_prefix(1);
  } else {
    // One space: a name of one word, not a parenthesis or the like after a digest in prose.
    written = rest.substr(1);
    if (written.empty() || written.find_first_of(" \t") != std::string_view::npos ||
        std::string_view("([{<\"',;:=").find(written[0]) != std::string_view::npos)
      return {};
  }
  written = TrimBlanks(written);
  std::optional<std::string> name =
      escaped ? Unescape(written) : std::optional<std::string>(written);
  if (!name || name->empty()) return {};
  return Listed(ReadingsOf(*hex, number, number), number, std::move(*name));
}

// BsdLine reads "TAG (NAME) = DIGEST", the spaces around "(NAME)" and after "=" optional (line
// without its leading blanks and backslash). The name runs to the last ")" before the digest: a
// name may hold parentheses.
ListLine BsdLine(std::string_view line, bool escaped, std::size_t number) {
  line = TrimBlanks(line);
  const std::size_t blank = line.find_last_of(" \t");
  if (blank == std::string_view::npos) return {};
  const std::string_view word = line.substr(blank + 1);
  std::string_view head = line.substr(0, blank + 1);
  if (head.ends_with(' ')) head.remove_suffix(1);
  if (!head.ends_with('=')) return {};
  head.remove_suffix(1);
  if (head.ends_with(' ')) head.remove_suffix(1);
  if (!head.ends_with(')')) return {};
  head.remove_suffix(1);
  std::size_t tagEnd = 0;
  while (tagEnd < head.size() && (std::isalnum(static_cast<unsigned char>(head[tagEnd])) != 0 ||
                                  head[tagEnd] == '-' || head[tagEnd] == '/')) {
    ++tagEnd;
  }
  // rhash pads its tags to one width: "MD4   (NAME) = ...".
  std::size_t open = tagEnd;
  while (open < head.size() && head[open] == ' ') ++open;
  if (tagEnd == 0 || open >= head.size() || head[open] != '(') return {};
  std::optional<std::string> hex = HexOf(word);
  if (!hex) hex = Base64Of(word);
  // A tag that names a digest of no length read alone (CRC32, XXH64, Tiger) takes its digits.
  for (Algorithm algorithm : Named(head.substr(0, tagEnd))) {
    if (!hex && AllHex(word) && DigestSize(algorithm) * 2 == word.size()) hex = Lower(word);
  }
  if (!hex) return {};
  std::optional<Algorithm> tagged;
  for (Algorithm algorithm : Named(head.substr(0, tagEnd))) {
    if (DigestSize(algorithm) * 2 == hex->size()) tagged = algorithm;
  }
  if (!tagged) return {ListLine::Form::Foreign};
  const std::string_view written = head.substr(open + 1);
  std::optional<std::string> name =
      escaped ? Unescape(written) : std::optional<std::string>(written);
  if (!name || name->empty()) return {};
  return Listed({{*tagged, std::move(*hex), number, number, true}}, number, std::move(*name));
}

ListLine ReadListLine(std::string_view line, std::size_t number) {
  while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
  const bool escaped = line.starts_with('\\');
  if (escaped) line.remove_prefix(1);
  ListLine listed = GnuLine(line, escaped, number);
  return listed.form == ListLine::Form::Other ? BsdLine(line, escaped, number) : listed;
}

// SfvText tells whether lines are an SFV file's, whose lines give a file's CRC32 after its name:
// a line is a comment, starting with ";", as every SFV tool writes its header, or a word names
// CRC32 or SFV.
bool SfvText(const std::vector<Line>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const Line& line) {
    return TrimBlanks(line.text).starts_with(';') || NamedIn(line.text).contains(Algorithm::Crc32);
  });
}

// SfvLine reads "NAME CRC32" of an SFV file: the name of a file, blanks and eight hexadecimal
// digits that end the line.
ListLine SfvLine(std::string_view line, std::size_t number) {
  line = TrimBlanks(line);
  const std::size_t blank = line.find_last_of(" \t");
  if (blank == std::string_view::npos) return {};
  const std::string_view crc = line.substr(blank + 1);
  const std::string_view name = TrimBlanks(line.substr(0, blank));
  if (crc.size() != 8 || !AllHex(crc) || FileName(name).empty()) return {};
  return Listed({{Algorithm::Crc32, Lower(crc), number, number, true}}, number, std::string(name));
}

// Found is a digest found on a line that is no list line, with where it stands on its first line.
struct Found {
  PublishedDigest digest;
  std::size_t begin = 0, end = 0;
  bool exact = false;  // its algorithm is given with it (an integrity string)
  bool named = false;  // its line names its algorithm, which its paragraph does not overrule
};

struct IntegrityString {
  Algorithm algorithm;
  std::string hex;
  std::size_t end;  // where the string ends in line
};

// ReadIntegrity reads the integrity string that starts at line[at]: "sha256-", "sha384-" or
// "sha512-" and the padded Base64 of exactly the digest, followed by no word byte.
std::optional<IntegrityString> ReadIntegrity(std::string_view line, std::size_t at) {
  static constexpr std::pair<std::string_view, Algorithm> kPrefixes[] = {
      {"sha256-", Sha256}, {"sha384-", Sha384}, {"sha512-", Sha512}};
  for (const auto& [prefix, algorithm] : kPrefixes) {
    if (line.substr(at, prefix.size()) != prefix) continue;
    const std::size_t from = at + prefix.size();
    std::size_t end = from;
    while (end < line.size() && base64::kAlphabet.find(line[end]) != std::string_view::npos) ++end;
    while (end < line.size() && line[end] == '=') ++end;
    if (end < line.size() && WordByte(line[end])) return std::nullopt;
    const base64::Decoded decoded = base64::Decode(line.substr(from, end - from));
    if (!decoded || decoded.bytes().size() != DigestSize(algorithm)) return std::nullopt;
    return IntegrityString{algorithm, md5::Hex(decoded.bytes()), end};
  }
  return std::nullopt;
}

// Word is a run of word bytes in a line.
struct Word {
  std::size_t begin, end;
};

std::optional<Word> NextWord(std::string_view line, std::size_t at) {
  while (at < line.size() && !WordByte(line[at])) ++at;
  if (at == line.size()) return std::nullopt;
  std::size_t end = at;
  while (end < line.size() && WordByte(line[end])) ++end;
  return Word{at, end};
}

// OnlyHexWords tells whether line holds nothing but hexadecimal words of size digits each
// (size 0: one word of any size), parted by blanks; it appends their digits to digits.
bool OnlyHexWords(std::string_view line, std::size_t size, std::string& digits) {
  std::string found;
  std::size_t words = 0;
  for (std::size_t at = 0; at < line.size();) {
    if (Blank(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !Blank(line[end])) ++end;
    const std::string_view word = line.substr(at, end - at);
    if (!AllHex(word) || (size != 0 && word.size() != size)) return false;
    found += word;
    ++words;
    at = end;
  }
  if (words == 0 || (size == 0 && words != 1)) return false;
  digits += found;
  return true;
}

constexpr std::size_t kMostDigits = 128;

class LineReader {
 public:
  explicit LineReader(std::vector<Line>& lines) : lines_(lines) {}

  // Read gives the digests that start on line i of a line that is no list line.
  std::vector<Found> Read(std::size_t i) {
    std::vector<Found> found;
    const std::string& line = lines_[i].text;
    for (std::size_t at = 0; auto word = NextWord(line, at);) {
      at = word->end;
      if (auto integrity = Integrity(i, word->begin)) {
        at = integrity->end;
        found.push_back(std::move(*integrity));
        continue;
      }
      const std::string_view text =
          std::string_view(line).substr(word->begin, word->end - word->begin);
      if (!AllHex(text)) continue;
      if (auto groups = Groups(i, *word)) {
        at = groups->end;
        found.push_back(std::move(*groups));
      } else if (auto wrapped = Wrapped(i, *word)) {
        found.push_back(std::move(*wrapped));
      } else if (auto hex = HexOf(text)) {
        const std::size_t number = lines_[i].number;
        found.push_back(
            {{ReadingsOf(*hex, number, number), number, number, {}}, word->begin, word->end});
      }
    }
    return found;
  }

 private:
  // Integrity reads the integrity strings that start at line i's column at, parted only by
  // blanks: one attribute, whose strongest algorithm alone counts.
  std::optional<Found> Integrity(std::size_t i, std::size_t at) {
    const std::string_view line = lines_[i].text;
    const std::size_t number = lines_[i].number;
    std::vector<IntegrityString> strings;
    const std::size_t begin = at;
    std::size_t end = at;
    while (auto string = ReadIntegrity(line, at)) {
      end = string->end;
      strings.push_back(std::move(*string));
      at = end;
      while (at < line.size() && Blank(line[at])) ++at;
    }
    if (strings.empty()) return std::nullopt;
    Found found{{{}, number, number, {}}, begin, end, true};
    const Algorithm strongest =
        std::max_element(strings.begin(), strings.end(), [](const auto& a, const auto& b) {
          return a.algorithm < b.algorithm;
        })->algorithm;
    for (IntegrityString& string : strings) {
      if (string.algorithm == strongest)
        found.digest.readings.push_back({strongest, std::move(string.hex), number, number, true});
    }
    return found;
  }

  // Groups reads digits in groups of 2, 4, 8 or 16 parted by blanks, starting with word, and
  // running on over the lines after it that hold nothing but such groups.
  std::optional<Found> Groups(std::size_t i, Word word) {
    const std::string_view line = lines_[i].text;
    const std::size_t size = word.end - word.begin;
    if (size != 2 && size != 4 && size != 8 && size != 16) return std::nullopt;
    std::string digits(line.substr(word.begin, size));
    std::size_t end = word.end;
    for (;;) {
      std::size_t at = end;
      while (at < line.size() && Blank(line[at])) ++at;
      std::size_t next = at;
      while (next < line.size() && !Blank(line[next])) ++next;
      const std::string_view group = line.substr(at, next - at);
      if (at == end || group.size() != size || !AllHex(group)) break;
      digits += group;
      end = next;
    }
    std::size_t last = i;
    if (AllBlank(line.substr(end))) {
      while (last + 1 < lines_.size() && digits.size() < kMostDigits &&
             OnlyHexWords(lines_[last + 1].text, size, digits)) {
        ++last;
      }
    }
    if (digits.size() == size || !DigestLength(digits.size())) return std::nullopt;
    return Take(i, last, Lower(digits), {}, word.begin, end);
  }

  // Wrapped reads a digest whose digits word begins at the end of line i and that the lines
  // after it, each holding one word of digits and no longer than the one before, go on with.
  // Each line may also be a digest of its own, when it has a digest's length.
  std::optional<Found> Wrapped(std::size_t i, Word word) {
    const std::string_view line = lines_[i].text;
    if (!AllBlank(line.substr(word.end)) || word.end - word.begin < 16) return std::nullopt;
    std::vector<std::string> pieces = {std::string(line.substr(word.begin, word.end - word.begin))};
    std::string digits = pieces.front();
    std::size_t last = i;
    while (last + 1 < lines_.size() && digits.size() < kMostDigits) {
      std::string piece;
      if (!OnlyHexWords(lines_[last + 1].text, 0, piece) || piece.size() > pieces.back().size())
        break;
      digits += piece;
      pieces.push_back(std::move(piece));
      ++last;
    }
    if (pieces.size() < 2 || !DigestLength(digits.size())) return std::nullopt;
    std::vector<Reading> apart;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (!DigestLength(pieces[k].size()))
        return Take(i, last, Lower(digits), {}, word.begin, word.end);
      const std::size_t number = lines_[i + k].number;
      for (Reading& reading : ReadingsOf(Lower(pieces[k]), number, number))
        apart.push_back(std::move(reading));
    }
    return Take(i, last, Lower(digits), std::move(apart), word.begin, word.end);
  }

  Found Take(std::size_t i, std::size_t last, const std::string& hex, std::vector<Reading> apart,
             std::size_t begin, std::size_t end) {
    for (std::size_t k = i + 1; k <= last; ++k) lines_[k].used = true;
    const std::size_t first = lines_[i].number, final = lines_[last].number;
    std::vector<Reading> readings = ReadingsOf(hex, first, final);
    for (Reading& reading : apart) readings.push_back(std::move(reading));
    return {{std::move(readings), first, final, {}}, begin, end};
  }

  std::vector<Line>& lines_;
};

// GiveNamesAndAlgorithms sets what the text around them says of the digests found on line: the
// file they are given for and the algorithm, when the line says it.
void GiveNamesAndAlgorithms(std::string_view line, std::vector<Found>& found) {
  for (std::size_t k = 0; k < found.size(); ++k) {
    Found& f = found[k];
    const std::size_t from = k == 0 ? 0 : found[k - 1].end;
    std::string said(line.substr(from, f.begin - from));
    if (found.size() == 1) {
      std::string_view after = line.substr(f.end);
      const std::size_t gap = after.find_first_not_of(" \t");
      const std::string_view blanks = after.substr(0, std::min(gap, after.size()));
      std::string_view rest = TrimBlanks(after);
      if (rest.starts_with('*')) rest = TrimBlanks(rest.substr(1));
      const bool column =
          blanks.size() >= 2 || blanks.find('\t') != std::string_view::npos ||
          (blanks.size() == 1 && rest.find_first_of(" \t") == std::string_view::npos);
      const bool word = std::any_of(rest.begin(), rest.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
      });
      if (f.digest.lastLine == f.digest.line && word && column &&
          std::string_view("([{<\"',;:=)|").find(rest[0]) == std::string_view::npos) {
        f.digest.name = std::string(rest);
      } else {
        said += after;
        f.digest.name = FileToken(line.substr(0, f.begin));
        if (f.digest.name.empty()) f.digest.name = FileToken(after);
      }
    } else if (k + 1 == found.size()) {
      said += line.substr(f.end);
    }
    if (!f.exact) f.named = Narrow(f.digest.readings, NamedIn(said), true);
  }
}

}  // namespace

std::vector<Algorithm> Candidates(std::size_t size) {
  std::vector<Algorithm> candidates;
  for (const AlgorithmFacts& facts : kAlgorithms) {
    if (facts.size == size) candidates.push_back(facts.algorithm);
  }
  return candidates;
}

std::set<Algorithm> Named(std::string_view word) {
  const std::string spelled = Spelled(word);
  std::set<Algorithm> named = NamedOnlyBy(spelled);
  for (const auto& [name, algorithms] : kWords) {
    if (name == spelled) named.insert(algorithms.begin(), algorithms.end());
  }
  return named;
}

std::string_view AlgorithmName(Algorithm algorithm) {
  if (const NamedAlgorithm* named = OnlyNamed(algorithm)) return named->name;
  return kAlgorithms[static_cast<std::size_t>(algorithm)].name;
}

std::size_t DigestSize(Algorithm algorithm) {
  if (const NamedAlgorithm* named = OnlyNamed(algorithm)) return named->size;
  return kAlgorithms[static_cast<std::size_t>(algorithm)].size;
}

Scan ScanText(std::string_view text) {
  std::vector<Line> lines = Lines(text);
  Scan scan;
  std::vector<Found> found;
  LineReader reader(lines);
  const bool sfv = SfvText(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (line.used) continue;
    ListLine listed = ReadListLine(line.text, line.number);
    if (sfv && listed.form == ListLine::Form::Other) listed = SfvLine(line.text, line.number);
    if (listed.form == ListLine::Form::Listed) {
      line.used = true;
      listed.digest.paragraph = line.paragraph;
      found.push_back({std::move(listed.digest), 0, 0});
      continue;
    }
    if (listed.form == ListLine::Form::Foreign) {
      line.used = true;
      if (scan.foreign == 0) scan.foreign = line.number;
      continue;
    }
    std::vector<Found> here = reader.Read(i);
    if (here.empty()) continue;
    line.used = true;
    GiveNamesAndAlgorithms(line.text, here);
    for (Found& f : here) {
      f.digest.paragraph = line.paragraph;
      found.push_back(std::move(f));
    }
  }
  // The lines of a paragraph that give no digest say what its digests are: the file they are
  // given for (the nearest name before them, else after them) and the algorithm.
  struct Paragraph {
    std::vector<std::pair<std::size_t, std::string>> names;  // by line number
    std::string said;
    std::set<Algorithm> named;
  };
  std::vector<Paragraph> paragraphs(lines.empty() ? 1 : lines.back().paragraph + 1);
  for (const Line& line : lines) {
    if (line.used || AllBlank(line.text)) continue;
    Paragraph& paragraph = paragraphs[line.paragraph];
    paragraph.said += line.text + ' ';
    if (std::string name = FileToken(line.text); !name.empty())
      paragraph.names.emplace_back(line.number, std::move(name));
  }
  for (Paragraph& paragraph : paragraphs) paragraph.named = NamedIn(paragraph.said);
  for (Found& f : found) {
    const Paragraph& paragraph = paragraphs[f.digest.paragraph];
    if (f.digest.name.empty() && !paragraph.names.empty()) {
      auto after = std::find_if(paragraph.names.begin(), paragraph.names.end(),
                                [&](const auto& name) { return name.first > f.digest.line; });
      f.digest.name = after == paragraph.names.begin() ? after->second : std::prev(after)->second;
    }
    if (!f.exact) Narrow(f.digest.readings, paragraph.named, !f.named);
    scan.digests.push_back(std::move(f.digest));
  }
  return scan;
}

std::vector<PublishedDigest> FindDigests(std::string_view text) {
  return ScanText(text).digests;
}

}  // namespace zelvar::verify
