#include "verify/Json.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

namespace zelvar::verify {

namespace {

using Json = nlohmann::ordered_json;

// KeyWords is a key's words: parted by "_", "-", "." and where a lower-case letter meets an
// upper-case one ("fileSha256" is "file" and "Sha256").
std::vector<std::string> KeyWords(std::string_view key) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c == '_' || c == '-' || c == '.' || c == ' ') {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    if (std::isupper(c) != 0 && i > 0 &&
        std::islower(static_cast<unsigned char>(key[i - 1])) != 0 && !words.back().empty())
      words.emplace_back();
    words.back() += static_cast<char>(c);
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// KeySaid is what a key says of the digits under it: the whole key, else its last word that
// names an algorithm or an id.
Said KeySaid(std::string_view key) {
  Said said;
  said.naming = NameOf(key);
  if (said.naming.Names()) return said;
  said.id = IdWord(key);
  if (said.id) return said;
  const std::vector<std::string> words = KeyWords(key);
  // "version", "productVersion": digits under it are a version control's revision.
  if (!words.empty()) {
    std::string last = words.back();
    for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (last == "version") return {{}, Aside::Id};
  }
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    said.naming = NameOf(*it);
    if (said.naming.Names()) return said;
    said.id = IdWord(*it);
    if (said.id) return said;
  }
  return {};
}

// kNameKeys are the keys whose values name an object's file, the likeliest first.
constexpr std::string_view kNameKeys[] = {
    "name",         "filename", "file_name", "fileName", "file",    "path",
    "filepath",     "asset",    "artifact",  "archive",  "key",     "browser_download_url",
    "download_url", "url",      "href",      "resolved", "tarball", "source",
    "src",          "location", "uri",       "link",     "dist",    "apkName"};

// kAlgorithmKeys are the keys whose values name the algorithm of the digest beside them.
constexpr std::string_view kAlgorithmKeys[] = {"algorithm",
                                               "algo",
                                               "alg",
                                               "type",
                                               "hash_algorithm",
                                               "hashAlgorithm",
                                               "hashType",
                                               "hash_type",
                                               "digest_algorithm",
                                               "digestAlgorithm",
                                               "checksum_type",
                                               "checksumType"};

// kCommitKeys are the keys beside a "sha" that say it is a commit's or a tree's, as version
// control hosts answer.
constexpr std::string_view kCommitKeys[] = {"url",     "html_url", "node_id", "commit",  "tree",
                                            "parents", "ref",      "author",  "message", "type"};

// WholePadded tells that f, Base64, is the whole of the string s, padded: a field's value that is
// a digest by its length alone ("contentHash": "…==").
bool WholePadded(const Found& f, std::string_view s) {
  return f.begin == 0 && f.end == s.size() && s.ends_with('=');
}

// AllNames tells whether v is an array of files' names and nothing else.
bool AllNames(const Json& v) {
  if (!v.is_array() || v.empty()) return false;
  return std::all_of(v.begin(), v.end(), [](const Json& e) {
    return e.is_string() && !FileName(e.get<std::string>()).empty();
  });
}

// NamesArray is the names of the one array of files' names among object's fields; empty when
// it has none, or several.
std::vector<std::string> NamesArray(const Json& object) {
  std::vector<std::string> names;
  std::size_t arrays = 0;
  for (const auto& item : object.items()) {
    const Json& v = item.value();
    if (!AllNames(v)) continue;
    ++arrays;
    names.clear();
    for (const Json& e : v) names.push_back(FileName(e.get<std::string>()));
  }
  return arrays == 1 ? names : std::vector<std::string>{};
}

class JsonReader {
 public:
  JsonReader(std::string_view text, std::size_t firstLine, Scan& scan, std::size_t& records)
      : text_(text), firstLine_(firstLine), scan_(scan), records_(records) {}

  void Walk(const Json& value, std::string_view key, const std::string& name, std::size_t record,
            const Said& algorithm, bool commit) {
    if (value.is_object()) {
      std::string own = NameIn(value);
      if (own.empty()) own = FileName(key).empty() ? name : FileName(key);
      Said named;
      // A version control host's object under a commit's, or named as one, is a commit's.
      bool commits = commit || IdWord(key) == Aside::Commit;
      for (const auto& [k, v] : value.items()) {
        if (v.is_string() && std::find(std::begin(kAlgorithmKeys), std::end(kAlgorithmKeys), k) !=
                                 std::end(kAlgorithmKeys)) {
          named.naming = NameOf(v.get<std::string>());
        }
        commits |=
            std::find(std::begin(kCommitKeys), std::end(kCommitKeys), k) != std::end(kCommitKeys);
      }
      const std::size_t own_record = ++records_;
      // An array of files' names beside arrays of sums pairs them by index, as a shell script's
      // arrays do: each index is one file's record.
      const std::vector<std::string> names = NamesArray(value);
      std::vector<std::size_t> byIndex;
      for (const auto& [k, v] : value.items()) {
        if (names.empty() || !v.is_array() || v.size() != names.size() || AllNames(v)) {
          Walk(v, k, own, own_record, named, commits);
          continue;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
          if (byIndex.size() <= i) byIndex.push_back(++records_);
          Walk(v[i], k, names[i], byIndex[i], named, commits);
        }
      }
      return;
    }
    if (value.is_array()) {
      for (const Json& element : value) Walk(element, key, name, record, algorithm, commit);
      return;
    }
    if (!value.is_string()) return;
    const std::string s = value.get<std::string>();
    const std::size_t line = LineOf(s);
    std::vector<Line> lines(1);
    lines[0].text = s;
    lines[0].number = line;
    LineReader reader(lines);
    std::vector<Found> found = reader.Read(0, true);
    // A key that is a file's name ("dl.iso": "HEX") names the digest under it.
    const std::string digestName = FileName(key).empty() ? name : FileName(key);
    Said keySaid = key == "sha" && commit ? Said{{}, Aside::Commit} : KeySaid(key);
    for (std::size_t k = 0; k < found.size(); ++k) {
      Found& f = found[k];
      const std::size_t from = k == 0 ? 0 : found[k - 1].end;
      Said said = Last(WordsSaid(std::string_view(s).substr(from, f.begin - from)));
      if (!said.naming.Names() && !said.id) said = keySaid;
      if (!said.naming.Names() && !said.id) said = algorithm;
      PublishedDigest& digest = f.digest;
      digest.name = digestName;
      digest.tie = digestName.empty() ? Tie::None : Tie::Object;
      digest.record = record;
      if (said.id) {
        Aside(*said.id, "", digest);
        continue;
      }
      if (Bring(digest.meanings, std::string_view(s).substr(f.begin, f.end - f.begin),
                said.naming.checked, digest.line, digest.lastLine))
        f.loose = false;
      const bool fits =
          std::any_of(digest.meanings.begin(), digest.meanings.end(),
                      [&](const Meaning& r) { return said.naming.checked.contains(r.algorithm); });
      if (f.exact) {
        digest.known = Known::Tag;
      } else if (!fits && !said.naming.notChecked.empty()) {
        Aside(Aside::NotChecked, said.naming.notChecked, digest);
        continue;
      } else if (f.loose || (f.base64 && !fits && !WholePadded(f, s))) {
        continue;
      } else if (fits) {
        Narrow(digest.meanings, said.naming.checked);
        digest.known = Known::Tag;
      }
      scan_.digests.push_back(std::move(digest));
    }
  }

 private:
  // NameIn is the file an object's fields name, by the likeliest key whose value is a file's
  // name; a URL's last part names its file.
  static std::string NameIn(const Json& object) {
    for (std::string_view key : kNameKeys) {
      const auto it = object.find(std::string(key));
      if (it == object.end() || !it->is_string()) continue;
      if (std::string name = FileName(it->get<std::string>()); !name.empty()) return name;
    }
    // "packageName", "installer_file": a key whose last word names a file.
    for (const auto& [key, value] : object.items()) {
      const std::vector<std::string> words = KeyWords(key);
      if (words.empty() || !value.is_string()) continue;
      std::string last = words.back();
      for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (last != "name" && last != "file" && last != "url" && last != "path") continue;
      if (std::string name = FileName(value.get<std::string>()); !name.empty()) return name;
    }
    return {};
  }

  void Aside(enum Aside what, std::string_view algorithm, const PublishedDigest& digest) {
    scan_.aside.push_back(
        {what, std::string(algorithm), digest.line, digest.lastLine, digest.name, digest.record});
  }

  // LineOf is the line the string s stands on: where it is found next in the text, in the
  // document's order.
  std::size_t LineOf(const std::string& s) {
    const std::size_t at = s.empty() ? std::string_view::npos : text_.find(s, cursor_);
    if (at != std::string_view::npos) {
      line_ += static_cast<std::size_t>(
          std::count(text_.begin() + static_cast<std::ptrdiff_t>(cursor_),
                     text_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      cursor_ = at;
    }
    return firstLine_ + line_;
  }

  std::string_view text_;
  std::size_t firstLine_;
  Scan& scan_;
  std::size_t& records_;
  std::size_t cursor_ = 0, line_ = 0;
};

}  // namespace

void ReadJson(std::string_view text, std::vector<Line>& lines, Scan& scan, std::size_t& records) {
  // The block: from the first line that opens an object or an array to the last that closes one.
  std::size_t first = lines.size(), last = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view shown = TrimBlanks(lines[i].text);
    if (first == lines.size() && (shown.starts_with('{') || shown.starts_with('['))) first = i;
    if (first != lines.size() && (shown.ends_with('}') || shown.ends_with(']'))) last = i;
  }
  if (first == lines.size() || last == lines.size()) return;
  // The lines' offsets in text: each line ends with a line feed.
  std::size_t begin = 0, end = text.size();
  for (std::size_t i = 0, at = 0; i < lines.size(); ++i) {
    if (i == first) begin = at;
    const std::size_t feed = text.find('\n', at);
    if (i == last) {
      end = feed == std::string_view::npos ? text.size() : feed;
      break;
    }
    if (feed == std::string_view::npos) return;
    at = feed + 1;
  }
  const std::string_view block = text.substr(begin, end - begin);
  Json json = Json::parse(block, nullptr, false, true);
  if (json.is_discarded() || (!json.is_object() && !json.is_array())) return;
  for (std::size_t i = first; i <= last; ++i) lines[i].used = true;
  JsonReader reader(block, lines[first].number, scan, records);
  reader.Walk(json, "", "", 0, {}, false);
}

}  // namespace zelvar::verify
