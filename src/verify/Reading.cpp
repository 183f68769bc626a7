// Reading a publisher's text into records: the lines made plain, the forms a digest takes on
// them, and, by the text's structure (list lines, rows and tables, entries and paragraphs, arrays
// paired by index, JSON), the name each digest is tied to and the algorithm the text names for it.

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "base64/Base64.h"
#include "md5/Md5.h"
#include "verify/Reader.h"

namespace zelvar::verify {

namespace {

using enum Algorithm;

// WordByte tells whether c belongs to a word: ASCII letters, digits and the underscore, and every
// byte of a character outside ASCII, so that a digest glued to other text is not taken for one.
bool WordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || u == '_' || u >= 0x80;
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

}  // namespace

std::optional<std::string> HexOf(std::string_view word) {
  if (!AllHex(word) || !DigestLength(word.size())) return std::nullopt;
  return Lower(word);
}

namespace {

// Unprefixed is word without the "0x" that some write before hexadecimal digits.
std::string_view Unprefixed(std::string_view word) {
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    word.remove_prefix(2);
  return word;
}

// Unpaired is the digits of hexadecimal pairs parted by colons ("a9:48:90", as "openssl dgst -c"
// writes), or word as it is when it is not of that form.
std::string Unpaired(std::string_view word) {
  if (word.size() < 5 || word[2] != ':') return std::string(word);
  std::string digits;
  for (std::size_t at = 0; at < word.size(); at += 3) {
    if (at + 2 > word.size() || (at + 2 < word.size() && word[at + 2] != ':'))
      return std::string(word);
    digits += word.substr(at, 2);
  }
  return digits;
}

}  // namespace

std::optional<std::string> DigitsOf(std::string_view word) {
  return HexOf(Unpaired(Unprefixed(word)));
}

std::optional<std::string> Base64Of(std::string_view word) {
  if (word.empty() || word.size() % 4 != 0) return std::nullopt;
  for (char c : word) {
    if (base64::kAlphabet.find(c) == std::string_view::npos && c != '=') return std::nullopt;
  }
  const base64::Decoded decoded = base64::Decode(word);
  if (!decoded || Candidates(decoded.bytes().size()).empty()) return std::nullopt;
  return md5::Hex(decoded.bytes());
}

bool LooseDigits(std::string_view word) {
  word = Unprefixed(word);
  if (word.size() >= 8 && AllHex(word)) return true;
  return word.size() >= 16 && std::all_of(word.begin(), word.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '/' ||
                  c == '=';
         });
}

std::vector<Meaning> MeaningsOf(const std::string& hex, std::size_t first, std::size_t last) {
  std::vector<Meaning> meanings;
  for (Algorithm algorithm : Candidates(hex.size() / 2))
    meanings.push_back({algorithm, hex, first, last, meanings.empty()});
  return meanings;
}

namespace {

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

}  // namespace

std::optional<std::string> Base32Hex(std::string_view text) {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
  std::string bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const std::size_t at =
        kAlphabet.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (at == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 5) | static_cast<unsigned>(at);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  std::string hex;
  for (unsigned char byte : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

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

std::string FileToken(std::string_view text) {
  for (std::string_view token : Tokens(text)) {
    if (std::string name = FileName(token); !name.empty()) return name;
  }
  return {};
}

std::vector<Said> WordsSaid(std::string_view text) {
  std::vector<Said> said;
  auto inWord = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '/';
  };
  auto take = [&](std::string_view word) {
    if (word.empty()) return;
    Said one;
    one.naming = NameOf(word);
    if (!one.naming.Names()) one.id = IdWord(word, &one.strong);
    if (one.naming.Names() || one.id) return said.push_back(std::move(one));
    // A compound that names nothing whole says what its parts say: "git-tree-sha1" is a tree's
    // id, "checksum_sha256" a SHA-256.
    std::vector<Said> parts;
    for (std::size_t k = 0; k < word.size();) {
      const std::size_t end = std::min(word.find_first_of("-_", k), word.size());
      Said part;
      part.naming = NameOf(word.substr(k, end - k));
      if (!part.naming.Names()) part.id = IdWord(word.substr(k, end - k), &part.strong);
      if (part.id) {
        part.strong = true;
        return said.push_back(std::move(part));
      }
      if (part.naming.Names()) parts.push_back(std::move(part));
      k = end + 1;
    }
    if (!parts.empty()) said.push_back(std::move(parts.back()));
  };
  for (std::string_view token : Tokens(text)) {
    if (!FileName(token).empty()) continue;
    for (std::size_t i = 0; i < token.size();) {
      std::size_t j = i;
      while (j < token.size() && inWord(token[j])) ++j;
      const std::string_view word = token.substr(i, j - i);
      // "SHA-512/256" names one algorithm; "md5/sha1", two.
      if (word.find('/') != std::string_view::npos && !NameOf(word).Names()) {
        for (std::size_t k = 0; k <= word.size();) {
          const std::size_t slash = std::min(word.find('/', k), word.size());
          take(word.substr(k, slash - k));
          k = slash + 1;
        }
      } else {
        take(word);
      }
      i = j + 1;
    }
  }
  return said;
}

Said Last(const std::vector<Said>& said) {
  const auto strong =
      std::find_if(said.begin(), said.end(), [](const Said& s) { return s.strong; });
  if (strong != said.end()) return *strong;
  return said.empty() ? Said{} : said.back();
}

namespace {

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

// kInvisible are the characters that show as nothing and that a copy from a web page may leave
// inside a digest: zero-width spaces and joiners, the soft hyphen, the word joiner, direction
// marks and byte-order marks.
constexpr std::string_view kInvisible[] = {
    "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x81\xA0",
    "\xC2\xAD",     "\xEF\xBB\xBF", "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD",
    "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"};

// kSpaces are the characters read as a space: the no-break spaces, the en and em spaces and
// their kin, the ideographic space.
constexpr std::string_view kSpaces[] = {
    "\xC2\xA0",     "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Cleaned is a line without its CR, without invisible characters and with spaces of every kind
// made spaces.
std::string Cleaned(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (static_cast<unsigned char>(raw[i]) < 0x80) {
      text += raw[i] == '\r' ? ' ' : raw[i];
      ++i;
      continue;
    }
    const std::string_view rest = raw.substr(i);
    auto found = [&](const auto& list) {
      return std::find_if(std::begin(list), std::end(list),
                          [&](std::string_view c) { return rest.starts_with(c); });
    };
    if (auto it = found(kInvisible); it != std::end(kInvisible)) {
      i += it->size();
    } else if (auto space = found(kSpaces); space != std::end(kSpaces)) {
      text += ' ';
      i += space->size();
    } else {
      text += raw[i++];
    }
  }
  return text;
}

// kCommands are the tools whose command lines name files that are the arguments, not what the
// digests after them are of once the output is cut.
bool CommandLine(std::string_view text) {
  text = TrimBlanks(text);
  while (!text.empty() && (text[0] == '$' || text[0] == '#' || text[0] == '%' || text[0] == '>'))
    text = TrimBlanks(text.substr(1));
  const std::string_view first = text.substr(0, std::min(text.find(' '), text.size()));
  if (first.empty()) return false;
  static constexpr std::string_view kTools[] = {
      "rhash",   "hashdeep", "md5deep",  "sha1deep", "sha256deep", "openssl",      "gpg",
      "gpg2",    "b3sum",    "xxhsum",   "shasum",   "cksum",      "certutil",     "7z",
      "7za",     "sudo",     "curl",     "wget",     "nix-hash",   "Get-FileHash", "signify",
      "busybox", "sha3sum",  "xxh64sum", "xxh128sum"};
  if (std::find(std::begin(kTools), std::end(kTools), first) != std::end(kTools)) return true;
  return first.ends_with("sum") && first.size() <= 12;
}

}  // namespace

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t paragraph = 0;
  bool parted = true;
  // A clearsigned message: its header and signature are no part of what was signed, and a
  // line of its body that starts with a dash is written after "- ".
  enum class Armor { None, Header, Body, Signature } armor = Armor::None;
  for (std::size_t start = 0, number = 1; start <= text.size(); ++number) {
    // "md5sum -z" ends its lines with a zero byte, and old Mac programs with a CR alone.
    std::size_t end = text.find_first_of(std::string_view("\n\0\r", 3), start);
    while (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() &&
           text[end + 1] == '\n')
      end = text.find_first_of(std::string_view("\n\0\r", 3), end + 1);
    if (end == std::string_view::npos) end = text.size();
    Line line;
    line.number = number;
    line.text = Cleaned(text.substr(start, end - start));
    start = end + 1;
    const std::string_view trimmed = TrimBlanks(line.text);
    if (trimmed == "-----BEGIN PGP SIGNED MESSAGE-----") {
      armor = Armor::Header;
      line.text.clear();
    } else if (armor == Armor::Header) {
      if (trimmed.empty()) armor = Armor::Body;
      line.text.clear();
    } else if (trimmed.starts_with("-----BEGIN PGP ")) {
      armor = Armor::Signature;
      line.text.clear();
    } else if (armor == Armor::Signature) {
      if (trimmed.starts_with("-----END PGP ")) armor = Armor::None;
      line.text.clear();
    } else if (armor == Armor::Body && line.text.starts_with("- ")) {
      line.text.erase(0, 2);
    }
    const std::string_view shown = TrimBlanks(line.text);
    line.comment = shown.starts_with('#') || shown.starts_with(';') || shown.starts_with("%%%%");
    line.command = CommandLine(shown) || shown.starts_with("##") || shown.starts_with("%%%%");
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

namespace {

ListLine Listed(std::vector<Meaning> meanings, std::size_t number, std::string name, Known known) {
  PublishedDigest digest{std::move(meanings), number, number, std::move(name)};
  digest.tie = Tie::Row;
  digest.known = known;
  return {ListLine::Form::Listed, std::move(digest), {}};
}

}  // namespace

bool Number(std::string_view field) {
  return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == ',' || c == '.' || c == '-' ||
           c == ':';
  });
}

namespace {

// Size tells that field is a file's size with its unit ("6151 bytes", "6 KB", "5.9 KiB").
bool Size(std::string_view field) {
  const std::size_t blank = field.find(' ');
  if (blank == std::string_view::npos || !Number(field.substr(0, blank))) return false;
  std::string unit;
  for (const char c : TrimBlanks(field.substr(blank)))
    unit += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::string_view kUnits[] = {"b",   "bytes", "byte", "kb", "kib", "mb",
                                                "mib", "gb",    "gib",  "k",  "m",   "g"};
  return std::find(std::begin(kUnits), std::end(kUnits), unit) != std::end(kUnits);
}

}  // namespace

std::string_view FieldName(std::string_view rest) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t end = at;
    while (end < rest.size() && rest[end] != '\t' && rest.substr(end, 2) != "  ") ++end;
    if (end > at) fields.push_back(TrimBlanks(rest.substr(at, end - at)));
    while (end < rest.size() && Blank(rest[end])) ++end;
    at = end;
  }
  if (fields.size() < 2) {
    // "6151 dl.iso": a size before the name, parted by one blank, as Debian's Release writes.
    const std::size_t blank = rest.find(' ');
    if (blank != std::string_view::npos && blank > 0 &&
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(blank),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
      const std::string_view name = TrimBlanks(rest.substr(blank));
      if (!FileName(name).empty() && name.find(' ') == std::string_view::npos) return name;
    }
    return rest;
  }
  std::string_view name;
  for (std::string_view field : fields) {
    if (Number(field) || Size(field)) continue;
    if (!name.empty()) return rest;  // two fields that are no numbers: one name with blanks
    name = field;
  }
  return name.empty() ? rest : name;
}

namespace {

// GnuLine reads "DIGEST  NAME", "DIGEST *NAME", "DIGEST<TAB>NAME" or "DIGEST NAME" (one word, or
// any name in a paragraph of such lines, spaced), the digest in hexadecimal or Base64 (line
// without its leading blanks and backslash). shasum's marks ("U", "^") may stand before a name
// after one space.
ListLine GnuLine(std::string_view line, bool escaped, std::size_t number, bool spaced) {
  std::size_t end = 0;
  while (end < line.size() && !Blank(line[end])) ++end;
  const std::string_view word = line.substr(0, end);
  std::optional<std::string> hex = DigitsOf(word);
  if (!hex) hex = Base64Of(word);
  std::string_view rest = line.substr(end);
  if (!hex || rest.empty()) return {};
  std::string_view written;
  bool marked = false;
  if (rest.starts_with("  ") || rest.starts_with(" *")) {
    written = FieldName(TrimBlanks(rest.substr(2)));
  } else if (rest[0] == '\t') {
    written = FieldName(TrimBlanks(rest.substr(1)));
    if (written.starts_with('*')) written.remove_prefix(1);
  } else {
    // One space: a name of one word, not a parenthesis or the like after a digest in prose; in
    // a list of such lines, any name.
    written = rest.substr(1);
    if (written.empty() ||
        std::string_view("([{<\"',;:=").find(written[0]) != std::string_view::npos)
      return {};
    if (written.find_first_of(" \t") != std::string_view::npos &&
        (!spaced || FileName(TrimBlanks(written)).empty()))
      return {};
    marked = written.size() > 1 && (written[0] == 'U' || written[0] == '#');
    // shasum's "^" says the digest is of the bits the file's text spells, not of its bytes.
    if (written.size() > 1 && written[0] == '^') {
      ListLine bits{ListLine::Form::Foreign, {}, "shasum's BITS mode"};
      bits.digest.name = std::string(TrimBlanks(written.substr(1)));
      return bits;
    }
  }
  written = TrimBlanks(written);
  // Another digest after the first ("SHA1<TAB>MD5<TAB>File" rows) makes a row of several
  // digests, not a list line whose name starts with digits.
  const std::string_view next =
      written.substr(0, std::min(written.find_first_of(" \t"), written.size()));
  if (next.size() < written.size() && DigitsOf(next)) return {};
  std::optional<std::string> name =
      escaped ? Unescape(written) : std::optional<std::string>(written);
  if (!name || name->empty()) return {};
  ListLine listed =
      Listed(MeaningsOf(*hex, number, number), number, std::move(*name), Known::Length);
  listed.digest.marked = marked;
  return listed;
}

// BsdLine reads "TAG (NAME) = DIGEST", the spaces around "(NAME)" and after "=" optional, the tag
// padded with spaces as rhash pads it (line without its leading blanks and backslash). The name
// runs to the last ")" before the digest: a name may hold parentheses.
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
  while (tagEnd < head.size() &&
         (std::isalnum(static_cast<unsigned char>(head[tagEnd])) != 0 || head[tagEnd] == '-' ||
          head[tagEnd] == '/' || head[tagEnd] == '_')) {
    ++tagEnd;
  }
  std::size_t open = tagEnd;
  while (open < head.size() && head[open] == ' ') ++open;
  if (tagEnd == 0 || open >= head.size() || head[open] != '(') return {};
  const std::string_view written = head.substr(open + 1);
  std::optional<std::string> name =
      escaped ? Unescape(written) : std::optional<std::string>(written);
  if (!name || name->empty()) return {};
  std::optional<std::string> hex = DigitsOf(word);
  if (!hex) hex = Base64Of(word);
  const Naming naming = NameOf(head.substr(0, tagEnd));
  // A tag that names a digest of no length read alone (CRC32, XXH64, Tiger) takes its digits.
  if (std::vector<Meaning> brought; !hex && Bring(brought, word, naming.checked, number, number))
    hex = brought.front().hex;
  // "rhash --bsd --base32" writes the tagged digest in Base32 of exactly its bytes.
  for (Algorithm algorithm : naming.checked) {
    if (!hex && word.size() == (DigestSize(algorithm) * 8 + 4) / 5) hex = Base32Hex(word);
  }
  std::optional<Algorithm> tagged;
  for (Algorithm algorithm : naming.checked) {
    if (hex && DigestSize(algorithm) * 2 == hex->size()) tagged = algorithm;
  }
  if (!tagged) {
    // A tag of another algorithm, or whose digest does not have its length: set aside.
    if (!hex && !LooseDigits(word)) return {};
    ListLine foreign{ListLine::Form::Foreign, {}, std::string(naming.notChecked)};
    foreign.digest.name = std::move(*name);
    return foreign;
  }
  return Listed({{*tagged, std::move(*hex), number, number, true}}, number, std::move(*name),
                Known::Tag);
}

}  // namespace

ListLine ReadListLine(std::string_view line, std::size_t number, bool spaced) {
  while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
  const bool escaped = line.starts_with('\\');
  if (escaped) line.remove_prefix(1);
  ListLine listed = GnuLine(line, escaped, number, spaced);
  if (listed.form == ListLine::Form::Other) listed = BsdLine(line, escaped, number);
  listed.digest.line = listed.digest.lastLine = number;
  return listed;
}

namespace {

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

// NextWord is the next run of word bytes in line from at.
std::optional<Span> NextWord(std::string_view line, std::size_t at) {
  while (at < line.size() && !WordByte(line[at])) ++at;
  if (at == line.size()) return std::nullopt;
  std::size_t end = at;
  while (end < line.size() && WordByte(line[end])) ++end;
  return Span{at, end};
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

// Base64Run is the end of the run of Base64 that starts at line[at], its padding included.
std::size_t Base64Run(std::string_view line, std::size_t at) {
  std::size_t end = at;
  while (end < line.size() && base64::kAlphabet.find(line[end]) != std::string_view::npos) ++end;
  while (end < line.size() && line[end] == '=') ++end;
  return end;
}

// Base64Found is a digest read from Base64 on line number, standing from begin to end.
Found Base64Found(const std::string& hex, std::size_t number, std::size_t begin, std::size_t end) {
  Found digest{{MeaningsOf(hex, number, number), number, number, {}}, begin, end};
  digest.base64 = true;
  return digest;
}

}  // namespace

std::vector<Found> LineReader::Read(std::size_t i, bool base64) {
  std::vector<Found> found;
  const std::string& line = lines_[i].text;
  const std::size_t number = lines_[i].number;
  for (std::size_t at = 0; auto word = NextWord(line, at);) {
    at = word->end;
    if (auto integrity = Integrity(i, word->begin)) {
      at = integrity->end;
      found.push_back(std::move(*integrity));
      continue;
    }
    const std::string_view text =
        std::string_view(line).substr(word->begin, word->end - word->begin);
    // Hexadecimal pairs parted by colons.
    if (text.size() == 2 && AllHex(text) && word->end < line.size() && line[word->end] == ':') {
      std::size_t end = word->end;
      while (end + 2 < line.size() && line[end] == ':' && AllHex(line.substr(end + 1, 2)) &&
             (end + 3 == line.size() || !WordByte(line[end + 3])))
        end += 3;
      if (auto hex = DigitsOf(line.substr(word->begin, end - word->begin));
          hex && (end == line.size() || !WordByte(line[end]))) {
        at = end;
        found.push_back({{MeaningsOf(*hex, number, number), number, number, {}}, word->begin, end});
        continue;
      }
    }
    // Base64 under a label that names it or its algorithm: a word holding a letter that no
    // hexadecimal digest has, or padding.
    if (base64) {
      const std::size_t end = Base64Run(line, word->begin);
      const std::string_view run = std::string_view(line).substr(word->begin, end - word->begin);
      if ((end == line.size() || !WordByte(line[end])) && !AllHex(run) &&
          (word->begin == 0 ||
           base64::kAlphabet.find(line[word->begin - 1]) == std::string_view::npos)) {
        if (auto hex = Base64Of(run)) {
          at = end;
          found.push_back(Base64Found(*hex, number, word->begin, end));
          continue;
        }
      }
    }
    // URL-safe Base64 without its pad as a label's value ("sha256=…", as a wheel's RECORD
    // writes it), which counts under a label that fits only.
    if (base64) {
      std::size_t end = word->begin;
      while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) != 0 ||
                                   line[end] == '-' || line[end] == '_'))
        ++end;
      const std::string_view run = std::string_view(line).substr(word->begin, end - word->begin);
      if (!AllHex(run) && run.size() % 4 != 0 && word->begin > 0 && line[word->begin - 1] == '=' &&
          (end == line.size() || !WordByte(line[end]))) {
        std::string standard(run);
        std::replace(standard.begin(), standard.end(), '-', '+');
        std::replace(standard.begin(), standard.end(), '_', '/');
        while (standard.size() % 4 != 0) standard += '=';
        if (auto hex = Base64Of(standard)) {
          at = end;
          found.push_back(Base64Found(*hex, number, word->begin, end));
          continue;
        }
      }
    }
    if (auto hex = HexOf(Unprefixed(text)); hex && Unprefixed(text).size() < text.size()) {
      found.push_back(
          {{MeaningsOf(*hex, number, number), number, number, {}}, word->begin, word->end});
      continue;
    }
    if (!AllHex(text)) {
      // A Base32 run (a TTH, an AICH) counts only where a label names its algorithm.
      if (text.size() >= 16 && LooseDigits(text) &&
          std::any_of(text.begin(), text.end(),
                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        Found loose{{{}, number, number, {}}, word->begin, word->end};
        loose.loose = true;
        found.push_back(std::move(loose));
      }
      continue;
    }
    if (auto groups = Groups(i, *word)) {
      at = groups->end;
      found.push_back(std::move(*groups));
    } else if (auto wrapped = Wrapped(i, *word)) {
      found.push_back(std::move(*wrapped));
    } else if (auto hex = HexOf(text)) {
      found.push_back(
          {{MeaningsOf(*hex, number, number), number, number, {}}, word->begin, word->end});
    } else if (text.size() >= 8) {
      Found loose{{{}, number, number, {}}, word->begin, word->end};
      loose.loose = true;
      found.push_back(std::move(loose));
    }
  }
  return found;
}

std::optional<Found> LineReader::Integrity(std::size_t i, std::size_t at) {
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
      found.digest.meanings.push_back({strongest, std::move(string.hex), number, number, true});
  }
  found.digest.known = Known::Tag;
  return found;
}

std::optional<Found> LineReader::Groups(std::size_t i, Span word) {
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

std::optional<Found> LineReader::Wrapped(std::size_t i, Span word) {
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
  std::vector<Meaning> apart;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (!DigestLength(pieces[k].size()))
      return Take(i, last, Lower(digits), {}, word.begin, word.end);
    const std::size_t number = lines_[i + k].number;
    for (Meaning& meaning : MeaningsOf(Lower(pieces[k]), number, number))
      apart.push_back(std::move(meaning));
  }
  return Take(i, last, Lower(digits), std::move(apart), word.begin, word.end);
}

Found LineReader::Take(std::size_t i, std::size_t last, const std::string& hex,
                       std::vector<Meaning> apart, std::size_t begin, std::size_t end) {
  for (std::size_t k = i + 1; k <= last; ++k) lines_[k].used = true;
  const std::size_t first = lines_[i].number, final = lines_[last].number;
  std::vector<Meaning> meanings = MeaningsOf(hex, first, final);
  for (Meaning& meaning : apart) meanings.push_back(std::move(meaning));
  return {{std::move(meanings), first, final, {}}, begin, end};
}

bool Narrow(std::vector<Meaning>& meanings, const std::set<Algorithm>& named) {
  const bool fits = std::any_of(meanings.begin(), meanings.end(),
                                [&](const Meaning& r) { return named.contains(r.algorithm); });
  if (!fits) return false;
  std::erase_if(meanings, [&](const Meaning& r) { return !named.contains(r.algorithm); });
  std::set<std::string> seen;
  for (Meaning& meaning : meanings) meaning.first = seen.insert(meaning.hex).second;
  return true;
}

bool Bring(std::vector<Meaning>& meanings, std::string_view written,
           const std::set<Algorithm>& named, std::size_t first, std::size_t last) {
  std::string hex;
  if (!meanings.empty()) {
    hex = meanings.front().hex;
    first = meanings.front().line;
    last = meanings.front().lastLine;
  } else {
    const std::string digits = Unpaired(Unprefixed(written));
    if (!AllHex(digits)) return false;
    hex = Lower(digits);
  }
  bool brought = false;
  for (Algorithm algorithm : named) {
    if (ByLength(algorithm) || DigestSize(algorithm) * 2 != hex.size()) continue;
    meanings.push_back({algorithm, hex, first, last, true});
    brought = true;
  }
  return brought;
}

std::string Unescaped(std::string_view part) {
  std::string out;
  auto value = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0
               ? c - '0'
               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
  };
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '%' && i + 2 < part.size() &&
        std::isxdigit(static_cast<unsigned char>(part[i + 1])) != 0 &&
        std::isxdigit(static_cast<unsigned char>(part[i + 2])) != 0) {
      out += static_cast<char>(value(part[i + 1]) * 16 + value(part[i + 2]));
      i += 2;
    } else {
      out += part[i];
    }
  }
  return out;
}

}  // namespace zelvar::verify
