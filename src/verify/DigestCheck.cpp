#include "verify/DigestCheck.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base64/Base64.h"
#include "md5/Md5.h"

namespace zelvar::verify {

namespace {

struct AlgorithmFacts {
  Algorithm algorithm;
  std::string_view name;       // in a sentence
  std::size_t size;            // bytes of a digest
  std::string_view integrity;  // the word before "-" in an integrity string; empty: none
};

constexpr AlgorithmFacts kAlgorithms[] = {
    {Algorithm::Md5, "MD5", 16, ""},
    {Algorithm::Sha1, "SHA-1", 20, ""},
    {Algorithm::Sha256, "SHA-256", 32, "sha256"},
    {Algorithm::Sha384, "SHA-384", 48, "sha384"},
    {Algorithm::Sha512, "SHA-512", 64, "sha512"},
};

// kListTags are the tags of a BSD-style list line, as Tag normalises them: SHA2256 is OpenSSL's
// SHA2-256.
constexpr std::pair<std::string_view, Algorithm> kListTags[] = {
    {"MD5", Algorithm::Md5},        {"SHA1", Algorithm::Sha1},      {"SHA256", Algorithm::Sha256},
    {"SHA384", Algorithm::Sha384},  {"SHA512", Algorithm::Sha512},  {"SHA2256", Algorithm::Sha256},
    {"SHA2384", Algorithm::Sha384}, {"SHA2512", Algorithm::Sha512},
};

const AlgorithmFacts& Facts(Algorithm algorithm) {
  return kAlgorithms[static_cast<std::size_t>(algorithm)];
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

std::string_view TrimBlanksAtEnd(std::string_view s) {
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view BaseName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// HexDigest is the digest word stands for when it is all hexadecimal digits of a digest's
// length.
std::optional<std::pair<Algorithm, std::string>> HexDigest(std::string_view word) {
  for (const AlgorithmFacts& facts : kAlgorithms) {
    if (word.size() != 2 * facts.size) continue;
    std::string hex;
    for (char c : word) {
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
      hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::pair{facts.algorithm, std::move(hex)};
  }
  return std::nullopt;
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

// ListLine is what a line gives as a checksum-list line: nothing of the kind (Other), a digest
// with the name of its file (Listed), or a line of another algorithm, which gives no digest
// (Foreign).
struct ListLine {
  enum class Form { Other, Listed, Foreign } form = Form::Other;
  PublishedDigest digest{};
};

// GnuLine reads "DIGEST  NAME" or "DIGEST *NAME" (line without its leading blanks and
// backslash).
ListLine GnuLine(std::string_view line, bool escaped, std::size_t number) {
  std::size_t end = 0;
  while (end < line.size() && WordByte(line[end])) ++end;
  auto hex = HexDigest(line.substr(0, end));
  const std::string_view rest = line.substr(end);
  if (!hex || rest.size() < 3 || rest[0] != ' ' || (rest[1] != ' ' && rest[1] != '*')) return {};
  std::string_view written = TrimBlanksAtEnd(rest.substr(2));
  std::optional<std::string> name =
      escaped ? Unescape(written) : std::optional<std::string>(written);
  if (!name || name->empty()) return {};
  return {ListLine::Form::Listed, {hex->first, std::move(hex->second), number, std::move(*name)}};
}

// Tag is the algorithm a BSD-style tag names, in any case, with or without hyphens ("SHA-256",
// OpenSSL's "SHA2-256"); nullopt for another algorithm.
std::optional<Algorithm> Tag(std::string_view tag) {
  std::string plain;
  for (char c : tag) {
    if (c != '-') plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const auto& [spelled, algorithm] : kListTags) {
    if (spelled == plain) return algorithm;
  }
  return std::nullopt;
}

// BsdLine reads "TAG (NAME) = DIGEST", the spaces around "(NAME)" optional (line without its
// leading blanks and backslash). The name runs to the last ")" before the digest: a name may
// hold parentheses.
ListLine BsdLine(std::string_view line, bool escaped, std::size_t number) {
  line = TrimBlanksAtEnd(line);
  std::size_t tagEnd = 0;
  while (tagEnd < line.size() && (std::isalnum(static_cast<unsigned char>(line[tagEnd])) != 0 ||
                                  line[tagEnd] == '-' || line[tagEnd] == '/')) {
    ++tagEnd;
  }
  std::size_t open = tagEnd;
  if (open < line.size() && line[open] == ' ') ++open;
  std::size_t digestAt = line.size();
  while (digestAt > 0 && WordByte(line[digestAt - 1])) --digestAt;
  // close is where ")" stands, before " = " or OpenSSL's "= ".
  std::size_t close = digestAt;
  if (close > 0 && line[close - 1] == ' ') --close;
  if (close == 0 || line[close - 1] != '=') return {};
  --close;
  if (close > 0 && line[close - 1] == ' ') --close;
  if (close == 0 || line[close - 1] != ')') return {};
  --close;
  if (tagEnd == 0 || open >= close || line[open] != '(') return {};
  auto hex = HexDigest(line.substr(digestAt));
  const std::optional<Algorithm> tagged = Tag(line.substr(0, tagEnd));
  if (!hex || tagged != hex->first) return {ListLine::Form::Foreign};
  const std::string_view written = line.substr(open + 1, close - (open + 1));
  std::optional<std::string> name =
      escaped ? Unescape(written) : std::optional<std::string>(written);
  if (!name || name->empty()) return {};
  return {ListLine::Form::Listed, {hex->first, std::move(hex->second), number, std::move(*name)}};
}

ListLine ReadListLine(std::string_view line, std::size_t number) {
  while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) line.remove_prefix(1);
  ListLine listed = GnuLine(line, escaped, number);
  return listed.form == ListLine::Form::Other ? BsdLine(line, escaped, number) : listed;
}

struct IntegrityString {
  Algorithm algorithm;
  std::string hex;
  std::size_t end;  // where the string ends in line
};

// ReadIntegrity reads the integrity string that starts with word when word, which ends at
// line[at], is "sha256", "sha384" or "sha512" and line[at] is the "-" after it; nullopt when that
// is not an integrity string.
std::optional<IntegrityString> ReadIntegrity(std::string_view line, std::string_view word,
                                             std::size_t at) {
  const auto facts = std::find_if(std::begin(kAlgorithms), std::end(kAlgorithms),
                                  [&](const auto& f) { return f.integrity == word; });
  if (facts == std::end(kAlgorithms) || at >= line.size() || line[at] != '-') return std::nullopt;
  std::size_t end = ++at;
  while (end < line.size() && base64::kAlphabet.find(line[end]) != std::string_view::npos) ++end;
  while (end < line.size() && line[end] == '=') ++end;
  if (end < line.size() && WordByte(line[end])) return std::nullopt;
  const base64::Decoded decoded = base64::Decode(line.substr(at, end - at));
  if (!decoded || decoded.bytes().size() != facts->size) return std::nullopt;
  return IntegrityString{facts->algorithm, md5::Hex(decoded.bytes()), end};
}

// ScanWords appends the bare digests and integrity strings of a line that is not a list line.
void ScanWords(std::string_view line, std::size_t number, std::vector<PublishedDigest>& found) {
  for (std::size_t at = 0; at < line.size();) {
    if (!WordByte(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && WordByte(line[end])) ++end;
    const std::string_view word = line.substr(at, end - at);
    at = end;
    if (auto integrity = ReadIntegrity(line, word, end)) {
      found.push_back({integrity->algorithm, std::move(integrity->hex), number, {}});
      at = integrity->end;
    } else if (auto hex = HexDigest(word)) {
      found.push_back({hex->first, std::move(hex->second), number, {}});
    }
  }
}

// Where is the line a sentence names for digest, with the name the line gives.
std::string Where(const PublishedDigest& digest) {
  std::string where = "line " + std::to_string(digest.line);
  if (!digest.name.empty()) where += " (" + digest.name + ")";
  return where;
}

std::string Name(const PublishedDigest& digest) {
  return std::string(AlgorithmName(digest.algorithm));
}

constexpr char kNoName[] = "; none names this file";

// Strongest is the first of the digests with the strongest algorithm; digests is not empty.
const PublishedDigest& Strongest(const std::vector<const PublishedDigest*>& digests) {
  return **std::max_element(digests.begin(), digests.end(), [](const auto* a, const auto* b) {
    return a->algorithm < b->algorithm;
  });
}

}  // namespace

std::string_view AlgorithmName(Algorithm algorithm) {
  return Facts(algorithm).name;
}

std::size_t DigestSize(Algorithm algorithm) {
  return Facts(algorithm).size;
}

std::vector<PublishedDigest> FindDigests(std::string_view text) {
  std::vector<PublishedDigest> found;
  std::size_t number = 1;
  for (std::size_t start = 0; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    ListLine listed = ReadListLine(line, number);
    if (listed.form == ListLine::Form::Listed) {
      found.push_back(std::move(listed.digest));
    } else if (listed.form == ListLine::Form::Other) {
      ScanWords(line, number, found);
    }
  }
  return found;
}

DigestCheck::DigestCheck(std::string_view text, std::string_view fileName) {
  std::vector<PublishedDigest> found = FindDigests(text);
  const std::string_view base = BaseName(fileName);
  for (const PublishedDigest& digest : found) {
    if (!base.empty() && BaseName(digest.name) == base) counted_.push_back(digest);
  }
  namesFile_ = !counted_.empty();
  if (!namesFile_) counted_ = std::move(found);
}

std::set<Algorithm> DigestCheck::Algorithms() const {
  std::set<Algorithm> algorithms;
  for (const PublishedDigest& digest : counted_) algorithms.insert(digest.algorithm);
  return algorithms;
}

Judgement DigestCheck::Judge(const ComputedDigests& computed) const {
  std::vector<const PublishedDigest*> matching, differing;
  for (const PublishedDigest& digest : counted_) {
    const auto it = computed.find(digest.algorithm);
    if (it == computed.end()) continue;
    (it->second == digest.hex ? matching : differing).push_back(&digest);
  }
  const std::size_t judged = matching.size() + differing.size();
  if (judged == 0) return {};
  if (!namesFile_ && judged > 1) {
    const std::string among = std::to_string(judged) + " digests";
    if (matching.empty()) return {Verdict::Mismatch, "✗ none of " + among + " matches" + kNoName};
    return {Verdict::Match,
            "✓ " + Name(Strongest(matching)) + " matches one of " + among + kNoName};
  }
  if (!differing.empty()) {
    const PublishedDigest& worst = Strongest(differing);
    return {Verdict::Mismatch, "✗ " + Name(worst) + " differs from " + Where(worst)};
  }
  const PublishedDigest& best = Strongest(matching);
  return {Verdict::Match, "✓ " + Name(best) + " matches " + Where(best)};
}

}  // namespace zelvar::verify
