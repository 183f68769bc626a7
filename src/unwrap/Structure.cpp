#include "unwrap/Structure.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base64/Base64.h"
#include "unwrap/Content.h"
#include "unwrap/Outside.h"
#include "unwrap/Payload.h"
#include "unwrap/Wrappings.h"

namespace zelvar::unwrap {

namespace {

// kLeast is the fewest characters of a value whose place alone does not say it is Base64: fewer
// are as often a word or a number.
constexpr std::uint64_t kLeast = 8;

// kLargestRead is the largest text whose structure is read.
constexpr std::size_t kLargestRead = std::size_t{16} << 20;

// kDeepest is the deepest a JSON value is read at.
constexpr int kDeepest = 32;

// Candidate is a value a structure holds, as it stood, and where.
struct Candidate {
  Candidate(std::string_view v, Place p, std::string n = {}, std::string c = {})
      : value(v), place(p), name(std::move(n)), comment(std::move(c)) {}
  std::string_view value;
  Place place;
  std::string name;
  std::string comment;
  bool sure = false;  // its place says it is Base64 (an ssh key's blob, a property list's data)
};

// Accepted is a value read as Base64, decoded.
struct Accepted {
  Findings findings;
  std::string bytes;
  Content content = Content::Binary;
};

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Fields are the words of a line apart by white space; quotes keep white space in a word.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsWhite(static_cast<unsigned char>(line[at]))) ++at;
    if (at == line.size()) break;
    const std::size_t begin = at;
    char quote = 0;
    for (; at < line.size(); ++at) {
      const char c = line[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (IsWhite(static_cast<unsigned char>(c))) {
        break;
      }
    }
    fields.push_back(line.substr(begin, at - begin));
  }
  return fields;
}

// Unquoted is a value without the marks of the syntax it stood in: a comma or semicolon after it,
// a call around it (CSS's url( ), JavaScript's atob( ), PowerShell's FromBase64String( ), a
// Markdown link's ( )), quotes around it, and a "base64:" that names its encoding.
std::string_view Unquoted(std::string_view value) {
  value = Trim(value);
  while (!value.empty() && (value.back() == ',' || value.back() == ';')) value.remove_suffix(1);
  if (const std::size_t open = value.find('(');
      open != std::string_view::npos && value.ends_with(')'))
    value = Trim(value.substr(open + 1, value.size() - open - 2));
  // A Python bytes literal's b'...', and its r'...' and u'...'.
  if (value.size() >= 3 && std::string_view("bBrRuU").find(value[0]) != std::string_view::npos &&
      (value[1] == '"' || value[1] == '\'') && value.back() == value[1])
    value.remove_prefix(1);
  if (value.size() >= 2 &&
      (value.front() == '"' || value.front() == '\'' || value.front() == '`') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  for (std::string_view named : {"base64:", "b64:"}) {
    if (StartsWithNoCase(value, named)) value.remove_prefix(named.size());
  }
  return Trim(value);
}

// Spaced tells whether white space other than line breaks stands inside a line of text.
bool Spaced(std::string_view text) {
  bool inLine = false;   // a character other than white space stood since the line began
  bool pending = false;  // and white space other than a line break followed it
  for (unsigned char c : text) {
    if (c == '\n' || c == '\r') {
      inLine = pending = false;
    } else if (IsWhite(c)) {
      pending = inLine;
    } else {
      if (pending) return true;
      inLine = true;
    }
  }
  return false;
}

// LikelyText tells whether decoded text is text by more than chance: three quarters of its
// bytes printable ASCII, or 24 bytes or more (UTF-16 text is told apart by its zero bytes); fewer
// than 12 bytes, plain ASCII words.
bool LikelyText(std::string_view bytes) {
  std::size_t ascii = 0, plain = 0;
  for (unsigned char c : bytes) {
    ascii += c >= 0x20 && c < 0x7F;
    plain += std::isalnum(c) != 0 || c == ' ';
  }
  // A short text is words: mostly letters, digits and spaces, and none of the rarer marks.
  if (bytes.size() < 12) {
    return ascii == bytes.size() && plain * 4 >= bytes.size() * 3 &&
           bytes.find_first_of("{}[]<>~^`|\\") == std::string_view::npos;
  }
  return ascii * 4 >= bytes.size() * 3 || bytes.size() >= 24;
}

// Evaluate reads a candidate as Base64: a wrapping that stands as the value, or a run of Base64
// that its place or what it decodes to vouches for.
std::optional<Accepted> Evaluate(const Candidate& candidate) {
  const std::string_view value = Unquoted(candidate.value);
  if (value.empty()) return std::nullopt;
  Accepted accepted;
  bool found = false;
  for (auto recognise : {DataUrl, Basic, Jwt, Pem, MailPart}) {
    if (std::optional<Unwrapped> wrapped = recognise(value)) {
      accepted.findings = wrapped->findings();
      accepted.bytes = base64::Decode(wrapped->text()).bytes();
      found = true;
      break;
    }
  }
  if (!found) {
    // A digest named by its algorithm: ssh-keygen's "SHA256:...", a web page's "sha384-...".
    if (const std::size_t mark = value.find_first_of(":-");
        !Examine(value) && mark != std::string_view::npos && mark >= 2 && mark <= 10 &&
        value.size() - mark > 16) {
      bool named = std::isalpha(static_cast<unsigned char>(value[0])) != 0;
      for (unsigned char c : value.substr(0, mark)) named &= std::isalnum(c) != 0;
      if (named) {
        Candidate digest{value.substr(mark + 1), candidate.place,
                         std::string(value.substr(0, mark))};
        if (!candidate.name.empty()) digest.name = candidate.name + " " + digest.name;
        return Evaluate(digest);
      }
    }
    const std::optional<Payload> payload = Examine(value);
    if (!payload || Canonical(value).size() < (candidate.sure ? 4 : kLeast)) return std::nullopt;
    if (!candidate.sure && (Spaced(value) || PlainWords(value))) return std::nullopt;
    // Tools pad what they write; a short run whose padding is missing is as likely a word.
    if (!candidate.sure && payload->unpadded && payload->symbols < 12) return std::nullopt;
    accepted.bytes = base64::Decode(Canonical(value)).bytes();
    accepted.findings.kind = Wrapping::Value;
    accepted.findings.urlSafe = payload->urlSafe;
    accepted.findings.unpadded = payload->unpadded;
    accepted.findings.bytes = accepted.bytes.size();
  }
  accepted.content = ContentOf(accepted.bytes);
  // A few random bytes are often UTF-8 by chance: a value its place does not vouch for is text
  // when it is mostly ASCII, or long.
  if (!found && !candidate.sure && accepted.content == Content::Text && !LikelyText(accepted.bytes))
    accepted.content = Content::Binary;
  // Bytes that are neither text nor a known format count where the run looks random, or ends in
  // the padding a word never has (a build option's "-Dname=" is words, not padding).
  const bool padded = value.ends_with('=') && !(accepted.findings.urlSafe && WordsApart(value));
  if (!found && !candidate.sure && accepted.content == Content::Binary && !padded &&
      (!LooksRandom(value) || WordsApart(value)))
    return std::nullopt;
  accepted.findings.where = candidate.place;
  accepted.findings.name = candidate.name;
  accepted.findings.comment = candidate.comment;
  return accepted;
}

void Add(const Candidate& candidate, std::vector<Accepted>& out) {
  if (std::optional<Accepted> accepted = Evaluate(candidate)) out.push_back(std::move(*accepted));
}

void ReadFields(std::string_view line, std::string& parent, std::vector<Accepted>& out,
                bool nested);

// JsonStrings gives the strings of a JSON value, each named by the path of keys to it.
void JsonStrings(const nlohmann::ordered_json& json, const std::string& path,
                 std::vector<std::string>& names, std::vector<const std::string*>& strings) {
  if (json.is_object()) {
    for (const auto& [key, value] : json.items())
      JsonStrings(value, path.empty() ? key : path + "." + key, names, strings);
  } else if (json.is_array()) {
    for (std::size_t i = 0; i < json.size(); ++i)
      JsonStrings(json[i], path + "[" + std::to_string(i) + "]", names, strings);
  } else if (json.is_string()) {
    names.push_back(path);
    strings.push_back(json.get_ptr<const std::string*>());
  }
}

// ReadJson reads the text as a JSON document, or from the first line that opens one that reads
// to the end (a JSON answer after the headers of a request). False when there is none.
bool ReadJson(std::string_view text, std::vector<Accepted>& out) {
  for (std::string_view line : SplitLines(text)) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.starts_with('{') && !trimmed.starts_with('[')) continue;
    const std::string_view document =
        text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
    // Values nested deeper than any document people paste are left out, so that reading them
    // needs no deep recursion.
    const auto shallow = [](int depth, nlohmann::ordered_json::parse_event_t,
                            nlohmann::ordered_json&) { return depth <= kDeepest; };
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(document.begin(), document.end(), shallow, false);
    if (json.is_discarded() || !json.is_structured()) continue;
    std::vector<std::string> names;
    std::vector<const std::string*> strings;
    JsonStrings(json, "", names, strings);
    std::string parent;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t before = out.size();
      Add({*strings[i], Place::Key, names[i]}, out);
      // A string that is no value itself may be a line of fields (an ssh key line).
      if (out.size() == before) ReadFields(*strings[i], parent, out, true);
    }
    return true;
  }
  return false;
}

// UrlValues adds the values of CSS url( ) in text, named by name.
void UrlValues(std::string_view text, const std::string& name, std::vector<Accepted>& out,
               Place place = Place::Attribute) {
  for (std::size_t at = text.find("url("); at != std::string_view::npos;
       at = text.find("url(", at + 4)) {
    const std::size_t end = text.find(')', at);
    if (end == std::string_view::npos) return;
    Add({text.substr(at, end + 1 - at), place, name}, out);
  }
}

// ReadMarkup reads the attribute values and element texts of XML or HTML, a property list's
// data named by its key. False for a text with no markup.
bool ReadMarkup(std::string_view text, std::vector<Accepted>& out) {
  if (text.find('<') == std::string_view::npos ||
      (text.find("</") == std::string_view::npos && text.find("/>") == std::string_view::npos))
    return false;
  const bool plist = text.find("<plist") != std::string_view::npos;
  std::string key;   // a property list's last <key>
  std::string open;  // the element last opened
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = text.find("-->", at);
      continue;
    }
    // A CDATA section is the text of the element it stands in.
    if (constexpr std::string_view kCdata = "<![CDATA["; rest.starts_with(kCdata)) {
      const std::size_t end = text.find("]]>", at);
      if (end == std::string_view::npos) break;
      Add({text.substr(at + kCdata.size(), end - at - kCdata.size()), Place::Element, open}, out);
      at = end + 3;
      continue;
    }
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) break;
    std::string_view tag = text.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with('/') || tag.starts_with('?') || tag.starts_with('!')) continue;
    const bool closed = tag.ends_with('/');
    if (closed) tag.remove_suffix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsWhite(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
    const std::string element(tag.substr(0, nameEnd));
    if (!closed) open = element;
    // Attributes: name="value", name='value' or name=value.
    for (std::size_t i = nameEnd; i < tag.size();) {
      const std::size_t equals = tag.find('=', i);
      if (equals == std::string_view::npos) break;
      const std::string attribute(Trim(tag.substr(i, equals - i)));
      std::size_t v = equals + 1;
      while (v < tag.size() && IsWhite(static_cast<unsigned char>(tag[v]))) ++v;
      std::size_t vEnd = v;
      if (v < tag.size() && (tag[v] == '"' || tag[v] == '\'')) {
        vEnd = tag.find(tag[v], v + 1);
        if (vEnd == std::string_view::npos) break;
        ++vEnd;
      } else {
        while (vEnd < tag.size() && !IsWhite(static_cast<unsigned char>(tag[vEnd]))) ++vEnd;
      }
      const std::string_view value = tag.substr(v, vEnd - v);
      if (value.find("url(") != std::string_view::npos) {
        UrlValues(value, attribute, out);
      } else {
        Add({value, Place::Attribute, attribute}, out);
      }
      i = vEnd;
    }
    if (closed) continue;
    const std::size_t next = text.find('<', at);
    const std::string_view inside =
        text.substr(at, next == std::string_view::npos ? next : next - at);
    if (Trim(inside).empty()) continue;
    if (plist && element == "key") {
      key = Trim(inside);
    } else if (inside.find("url(") != std::string_view::npos) {
      UrlValues(inside, element, out);
    } else {
      Candidate candidate{inside, Place::Element, element};
      // A property list's data is Base64 by its type, and its key names it.
      if (plist && element == "data") {
        candidate.sure = true;
        if (!key.empty()) {
          candidate.name = key;
          candidate.comment = element;
        }
      }
      Add(candidate, out);
    }
  }
  return true;
}

// Cells splits a row at separator, outside double quotes.
std::vector<std::string_view> Cells(std::string_view row, char separator) {
  std::vector<std::string_view> cells;
  bool quoted = false;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '"') quoted = !quoted;
    if (!quoted && row[i] == separator) {
      cells.push_back(row.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  cells.push_back(row.substr(begin));
  return cells;
}

// ReadTable reads a table whose rows, a line each, have as many cells apart by commas, semicolons
// or TABs; a first row that holds no Base64 names the columns.
void ReadTable(std::string_view text, std::vector<Accepted>& out) {
  std::vector<std::string_view> rows;
  for (std::string_view line : SplitLines(text)) {
    if (!Trim(line).empty()) rows.push_back(line);
  }
  if (rows.empty()) return;
  for (const char separator : {',', ';', '\t', '|'}) {
    const std::size_t columns = Cells(rows[0], separator).size();
    // One line is a table only when it is plainly a row of cells: a hashed known_hosts line's
    // "|1|salt|hash key" is none.
    bool table = columns >= 2 && (rows.size() > 1 || (separator != '|' && !Spaced(rows[0])));
    for (std::string_view row : rows) table = table && Cells(row, separator).size() == columns;
    if (!table) continue;
    std::vector<std::string_view> header = Cells(rows[0], separator);
    bool named = rows.size() > 1;
    for (std::string_view cell : header) named = named && !Evaluate({cell, Place::Cell});
    for (std::size_t r = named ? 1 : 0; r < rows.size(); ++r) {
      const std::vector<std::string_view> cells = Cells(rows[r], separator);
      for (std::size_t c = 0; c < cells.size(); ++c) {
        const std::string column =
            named ? std::string(Unquoted(header[c])) : "column " + std::to_string(c + 1);
        Add({cells[c], Place::Cell, column, "row " + std::to_string(r + 1)}, out);
      }
    }
    return;
  }
}

bool IsSshKeyType(std::string_view field) {
  return field.starts_with("ssh-") || field.starts_with("ecdsa-sha2-") ||
         field.starts_with("sk-ssh-") || field.starts_with("sk-ecdsa-");
}

bool IsKeyCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-' || c == '/' || c == '@';
}

// KeyValue splits a line of a map: "key: value" (YAML, mail and HTTP headers), "key = value" or
// "key=value" (INI, environment files), a YAML list's "- " and a shell's "export " before them.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  line = Trim(line);
  if (line.starts_with("- ")) line = Trim(line.substr(2));
  if (line.starts_with("export ")) line = Trim(line.substr(7));
  std::size_t end = 0;
  if (!line.empty() && (line[0] == '"' || line[0] == '\'')) {
    end = line.find(line[0], 1);
    if (end == std::string_view::npos) return false;
    key = line.substr(1, end - 1);
    ++end;
  } else {
    while (end < line.size() && IsKeyCharacter(static_cast<unsigned char>(line[end]))) ++end;
    key = line.substr(0, end);
  }
  std::size_t mark = end;
  while (mark < line.size() && (line[mark] == ' ' || line[mark] == '\t')) ++mark;
  if (key.empty() || mark == line.size()) return false;
  if (line[mark] == ':') {
    if (mark + 1 < line.size() && !IsWhite(static_cast<unsigned char>(line[mark + 1])))
      return false;
  } else if (line[mark] != '=') {
    return false;
  }
  value = Trim(line.substr(mark + 1));
  // "abc=" and "abc==" are Base64 with its padding, not a key with no value.
  return line[mark] == ':' || value.find_first_not_of('=') != std::string_view::npos;
}

// Parameters reads the query of a URL, "?name=value&...", each value, its %XX escapes read, named
// by its name; false when field is no URL with a query.
bool Parameters(std::string_view field, std::vector<Accepted>& out) {
  const std::size_t scheme = field.find("://");
  const std::size_t query = field.find_first_of("?#");
  if (scheme == std::string_view::npos || query == std::string_view::npos || query < scheme)
    return false;
  // The query and the fragment ("#access_token=...") are read alike.
  std::string_view rest = field.substr(query + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find_first_of("&#");
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    std::string value;
    if (!Unpercent(pair.substr(equals + 1), value)) continue;
    Add({value, Place::Key, std::string(pair.substr(0, equals))}, out);
  }
  return true;
}

// Indent is how much white space a line starts with.
std::size_t Indent(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

// IsRunLine: a line that is one run of Base64 on its own.
bool IsRunLine(std::string_view line) {
  line = Trim(line);
  return !line.empty() && !Spaced(line) && Examine(line).has_value();
}

// IsNearlyRun tells whether line is Base64 except for a stray character or two (under one in
// ten). A block of Base64 lines with such a line just before or after it is not a plain value on
// its own: it is likely part of a larger run that the stray characters break.
bool IsNearlyRun(std::string_view line) {
  line = Trim(line);
  if (line.size() < 16 || Spaced(line)) return false;
  std::size_t outside = 0;
  for (unsigned char c : line) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    outside += !letter;
  }
  return outside * 10 < line.size();
}

// ReadFields reads one line: an ssh key line, an item of a YAML list, a map's key and value (the
// value read as a line again when it is no value itself, as a quoted ssh key line is), else each
// field, named by its number or the option before it. parent is the key a list stands under.
void ReadFields(std::string_view line, std::string& parent, std::vector<Accepted>& out,
                bool nested) {
  // CSS, perhaps minified: each url( ) is a value, named by its property.
  if (const std::size_t url = line.find("url("); url != std::string_view::npos) {
    const std::size_t colon = line.rfind(':', url);
    std::size_t begin = colon == std::string_view::npos ? 0 : colon;
    while (begin > 0 && IsKeyCharacter(static_cast<unsigned char>(line[begin - 1]))) --begin;
    const std::string property(colon == std::string_view::npos ? std::string_view("url()")
                                                               : line.substr(begin, colon - begin));
    const std::size_t before = out.size();
    UrlValues(line, property, out, Place::Key);
    if (out.size() != before) return;
  }
  const std::vector<std::string_view> fields = Fields(line);
  bool key = false;
  for (std::size_t k = 0; k + 1 < fields.size() && !key; ++k) {
    if (!IsSshKeyType(fields[k])) continue;
    key = true;
    Candidate candidate{fields[k + 1], Place::SshKey, std::string(fields[k])};
    const std::optional<Payload> payload = Examine(fields[k + 1]);
    candidate.sure =
        payload && SshKeyType(base64::Decode(Canonical(fields[k + 1])).bytes()) == fields[k];
    if (k + 2 < fields.size()) {
      const char* begin = fields[k + 2].data();
      candidate.comment = Trim(line.substr(static_cast<std::size_t>(begin - line.data())));
    }
    Add(candidate, out);
  }
  if (key) return;
  std::string_view name, value;
  const std::string_view trimmed = Trim(line);
  if (trimmed.starts_with("- ") && !KeyValue(line, name, value)) {
    // An item of a YAML list, named by the key the list stands under.
    Add({trimmed.substr(2), Place::Key, parent}, out);
    return;
  }
  const std::size_t before = out.size();
  if (KeyValue(line, name, value)) {
    if (value.empty()) parent = std::string(name);
    Add({value, Place::Key, std::string(name)}, out);
    if (out.size() != before) return;
    const std::string_view inner = Unquoted(value);
    if (!nested && !inner.empty() && (inner.size() != value.size() || Fields(value).size() > 1)) {
      ReadFields(inner, parent, out, true);
      if (out.size() != before || Fields(value).size() < 2) return;
    }
    if (Fields(value).size() < 2) return;
  }
  if (fields.size() < 2) {
    if (!Parameters(Unquoted(line), out)) Add({line, Place::Field, "1"}, out);
    return;
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t had = out.size();
    // A field may be a URL whose query holds values, or a pair (a cookie's "name=value;").
    if (Parameters(Unquoted(fields[k]), out) || out.size() != had) continue;
    std::string_view pairKey, pairValue;
    if (fields[k].find('=') != std::string_view::npos && KeyValue(fields[k], pairKey, pairValue)) {
      Add({pairValue, Place::Key, std::string(pairKey)}, out);
      if (out.size() != had) continue;
    }
    // An option names the field after it, and so does an HTTP scheme of a token.
    if (k != 0 && ((fields[k - 1].size() > 1 && fields[k - 1][0] == '-') ||
                   StartsWithNoCase(fields[k - 1], "bearer"))) {
      Add({fields[k], Place::Option, std::string(fields[k - 1])}, out);
    } else {
      Add({fields[k], Place::Field, std::to_string(k + 1)}, out);
    }
  }
}

// ReadLines reads the text line by line: blocks of Base64 lines, ssh key lines, the values of
// maps (a YAML block scalar's lines with them), and the fields of other lines.
void ReadLines(std::string_view text, std::vector<Accepted>& out) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::string parent;  // the last key with no value on its line, which a map or list follows
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (Trim(line).empty()) continue;
    if (IsRunLine(line)) {
      std::size_t last = i;
      while (last + 1 < lines.size() && IsRunLine(lines[last + 1])) ++last;
      const bool plain = (i == 0 || !IsNearlyRun(lines[i - 1])) &&
                         (last + 1 == lines.size() || !IsNearlyRun(lines[last + 1]));
      if (!plain) {
        i = last;
        continue;
      }
      const char* begin = lines[i].data();
      const std::string_view block(
          begin, static_cast<std::size_t>(lines[last].data() + lines[last].size() - begin));
      std::string name = std::to_string(i + 1);
      if (last != i) name += "\u2013" + std::to_string(last + 1);
      Add({block, Place::Lines, name}, out);
      i = last;
      continue;
    }
    std::string_view name, value;
    // A YAML block scalar: the lines indented more than its key's.
    if (KeyValue(line, name, value) &&
        (value == "|" || value == "|-" || value == ">" || value == ">-")) {
      std::size_t last = i;
      while (last + 1 < lines.size() &&
             (Trim(lines[last + 1]).empty() || Indent(lines[last + 1]) > Indent(line)))
        ++last;
      if (last == i) continue;
      const char* begin = lines[i + 1].data();
      value = std::string_view(
          begin, static_cast<std::size_t>(lines[last].data() + lines[last].size() - begin));
      i = last;
      Add({value, Place::Key, std::string(name)}, out);
      continue;
    }
    ReadFields(line, parent, out, false);
  }
}

// QDecoded is the Q encoding of an encoded word read: "_" a space, "=XX" a byte.
std::string QDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      out.push_back(' ');
    } else if (text[i] == '=' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// EncodedWord is one "=?charset?B?text?=" read.
struct EncodedWord {
  std::size_t begin = 0, end = 0;  // where it stands in its line
  std::string charset;
  std::string bytes;
  bool base64 = false;
};

std::optional<EncodedWord> ReadEncodedWord(std::string_view line, std::size_t at) {
  // An encoded word is short (75 characters, RFC 2047 says; some mailers write longer ones), and
  // is looked for no further, so that a line of many "=?" is read in linear time.
  constexpr std::size_t kLongest = 256;
  line = line.substr(0, std::min(line.size(), at + kLongest));
  const std::size_t first = line.find('?', at + 2);
  if (first == std::string_view::npos || first + 3 >= line.size() || line[first + 2] != '?')
    return std::nullopt;
  const std::size_t close = line.find("?=", first + 3);
  if (close == std::string_view::npos) return std::nullopt;
  EncodedWord word{at, close + 2, std::string(line.substr(at + 2, first - at - 2)), {}, false};
  const char encoding = line[first + 1];
  const std::string_view text = line.substr(first + 3, close - first - 3);
  for (unsigned char c : text) {
    if (IsWhite(c)) return std::nullopt;
  }
  if (encoding == 'B' || encoding == 'b') {
    const std::optional<Payload> payload = Examine(text);
    if (!payload || payload->urlSafe || payload->symbols == 0) return std::nullopt;
    word.bytes = base64::Decode(Canonical(text)).bytes();
    word.base64 = true;
  } else if (encoding == 'Q' || encoding == 'q') {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '=' &&
          (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
           !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
        return std::nullopt;
    }
    word.bytes = QDecoded(text);
  } else {
    return std::nullopt;
  }
  return word;
}

// ReadEncodedWords reads the MIME encoded words of a mail's header fields (RFC 2047): each field
// that holds one in Base64 is a value, named by the field, its words decoded and the white space
// between two words left out.
void ReadEncodedWords(std::string_view text, std::vector<Accepted>& out) {
  if (text.find("=?") == std::string_view::npos) return;
  // Folded fields are unfolded first.
  std::vector<std::string> fields;
  for (std::string_view line : SplitLines(text)) {
    if (!fields.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      fields.back().append(line);
    } else {
      fields.emplace_back(line);
    }
  }
  for (const std::string& field : fields) {
    std::string_view line = field;
    std::string name;
    std::string_view key, value;
    if (KeyValue(line, key, value) && line.find(':') != std::string_view::npos) {
      name = key;
      line = value;
    }
    Accepted accepted;
    bool any = false;
    std::size_t at = 0;
    std::size_t lastEnd = std::string_view::npos;
    for (std::size_t mark = line.find("=?"); mark != std::string_view::npos;
         mark = line.find("=?", mark + 2)) {
      const std::optional<EncodedWord> word = ReadEncodedWord(line, mark);
      if (!word) continue;
      const std::string_view between = line.substr(at, mark - at);
      if (lastEnd == std::string_view::npos || !Trim(between).empty())
        accepted.bytes.append(between);
      accepted.bytes.append(word->bytes);
      any |= word->base64;
      if (accepted.findings.charset.empty()) accepted.findings.charset = word->charset;
      at = lastEnd = word->end;
      mark = word->end - 2;
    }
    if (!any) continue;
    accepted.bytes.append(line.substr(at));
    accepted.findings.kind = Wrapping::Words;
    accepted.findings.where = name.empty() ? Place::None : Place::Key;
    accepted.findings.name = name;
    accepted.findings.bytes = accepted.bytes.size();
    accepted.content = Content::Text;
    out.push_back(std::move(accepted));
  }
}

// Chosen is what the values found give: one value as it is; several that are all UTF-8 text as
// one text, a line each of the value's name, ": " and its text; else the first of a known format,
// or the largest, with how many others there are.
Unwrapped Chosen(std::vector<Accepted>& found, unsigned leftOut) {
  bool text = found.size() > 1;
  for (const Accepted& accepted : found) text = text && IsUtf8Text(accepted.bytes);
  if (text) {
    Findings findings{Wrapping::Values};
    std::string joined;
    for (const Accepted& accepted : found) {
      std::string name = accepted.findings.name;
      if (!accepted.findings.comment.empty() && accepted.findings.where == Place::Cell)
        name += " (" + accepted.findings.comment + ")";
      if (name.empty()) name = std::to_string(findings.names.size() + 1);
      if (!joined.empty()) joined += '\n';
      joined += name + ": " + accepted.bytes;
      findings.names.push_back(std::move(name));
    }
    findings.bytes = joined.size();
    findings.leftOut = leftOut;
    return Unwrapped(base64::Encode(joined), std::move(findings));
  }
  std::size_t pick = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].content == Content::Known) {
      pick = i;
      break;
    }
    if (found[i].bytes.size() > found[pick].bytes.size()) pick = i;
  }
  Findings findings = std::move(found[pick].findings);
  findings.others = found.size() - 1;
  findings.leftOut |= leftOut;
  return Unwrapped(base64::Encode(found[pick].bytes), std::move(findings));
}

// Unmark leaves out the marks of a quoted mail reply ("> ", nested) and of curl -v ("> ", "< ",
// "* ", "{ ", "} ") at the start of lines into out; 0 when the text has none, else the LeftOut bit.
unsigned Unmark(std::string_view text, std::string& out) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t quoted = 0, filled = 0, sent = 0, got = 0;
  for (std::string_view line : lines) {
    filled += !Trim(line).empty();
    quoted += line.starts_with('>');
    sent += line.starts_with("> ");
    got += line.starts_with("< ") || line.starts_with("* ");
  }
  const bool curl = sent != 0 && got != 0;
  if (!curl && (quoted == 0 || (quoted < 2 && quoted != filled))) return 0;
  for (std::string_view line : lines) {
    if (curl) {
      for (std::string_view mark : {"> ", "< ", "* ", "{ ", "} "}) {
        if (line.starts_with(mark)) {
          line.remove_prefix(2);
          break;
        }
      }
    } else {
      while (line.starts_with('>')) {
        line.remove_prefix(1);
        if (line.starts_with(' ')) line.remove_prefix(1);
      }
    }
    out.append(line).push_back('\n');
  }
  return curl ? kCurlMarks : kQuoteMarks;
}

// Grouped tells whether a run is Base64 of random bytes written in groups: each piece between
// white space but the last of a multiple of 4 characters, of 4 or more.
bool Grouped(std::string_view run) {
  if (!LooksRandom(run)) return false;
  std::size_t piece = 0, pieces = 0;
  for (unsigned char c : run) {
    if (!IsWhite(c)) {
      ++piece;
      continue;
    }
    if (piece == 0) continue;
    if (piece % 4 != 0) return false;
    ++pieces;
    piece = 0;
  }
  return pieces != 0;
}

// Whole reads text, marks around it left out, as one run of Base64 with white space around or in
// its lines; white space within a line only when what it decodes to vouches for it.
std::optional<Unwrapped> Whole(std::string_view text, unsigned leftOut) {
  const std::string_view run = Trim(text);
  const std::optional<Payload> payload = Examine(run);
  if (!payload || payload->symbols < 4) return std::nullopt;
  const std::string canonical = Canonical(run);
  const bool spaced = Spaced(run);
  // Line breaks around it are no white space left out: the decoder drops them itself.
  const std::string_view around =
      text.substr(0, static_cast<std::size_t>(run.data() - text.data()));
  const std::string_view after =
      text.substr(static_cast<std::size_t>(run.data() - text.data()) + run.size());
  const bool edges = around.find_first_not_of("\r\n") != std::string_view::npos ||
                     after.find_first_not_of("\r\n") != std::string_view::npos;
  if (spaced || edges || payload->spaced) leftOut |= kSpaces;
  // Words apart by spaces are made of the alphabet too ("ssh-ed25519 AAAA..." even looks like
  // URL-safe Base64): a run with white space inside its lines counts when it decodes to text or a
  // known format.
  if (spaced && !Grouped(run) && ContentOf(base64::Decode(canonical).bytes()) == Content::Binary)
    return std::nullopt;
  if (leftOut == 0) return std::nullopt;
  Findings findings{Wrapping::Trimmed};
  findings.leftOut = leftOut;
  findings.urlSafe = payload->urlSafe;
  findings.unpadded = payload->unpadded;
  findings.bytes = payload->Bytes();
  return Unwrapped(canonical, std::move(findings));
}

// Escaped reads one word of Base64 written with escapes: a URL's "%3D" and "%2B", or a JSON or
// C string's "\n" and "\/" without the string's quotes.
std::optional<Unwrapped> Escaped(std::string_view word, unsigned leftOut) {
  if (word.empty() || Spaced(word)) return std::nullopt;
  if (word.find('%') != std::string_view::npos) {
    std::string unescaped;
    if (!Unpercent(word, unescaped)) return std::nullopt;
    const std::optional<Payload> payload = Examine(unescaped);
    if (!payload || payload->symbols < 4) return std::nullopt;
    Findings findings{Wrapping::Trimmed};
    findings.leftOut = leftOut | kUrlEscapes;
    findings.urlSafe = payload->urlSafe;
    findings.unpadded = payload->unpadded;
    findings.bytes = payload->Bytes();
    return Unwrapped(Canonical(unescaped), std::move(findings));
  }
  if (word.find('\\') == std::string_view::npos || word.find('"') != std::string_view::npos)
    return std::nullopt;
  std::optional<Unwrapped> found = Quoted("\"" + std::string(word) + "\"");
  if (!found) return std::nullopt;
  Findings findings = found->findings();
  findings.leftOut |= leftOut;
  return Unwrapped(std::string(found->text()), std::move(findings));
}

}  // namespace

std::optional<Unwrapped> Structured(std::string_view pasted) {
  unsigned leftOut = 0;
  std::string_view text = pasted;
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
    leftOut |= kByteOrderMark;
  }
  // A text larger than any page or file people copy from is data: only the whole of it is read
  // as one run, its lines' structure is not, which would take a while for nothing.
  const bool large = text.size() > kLargestRead;
  std::string unmarked;
  if (const unsigned marks = large ? 0 : Unmark(text, unmarked); marks != 0) {
    leftOut |= marks;
    text = unmarked;
  }
  if (leftOut != 0) {
    // What the marks stood around is read as a text pasted alone.
    for (auto recognise : {Quoted, DataUrl, Basic, Jwt, Pem, MailPart, Bare}) {
      if (std::optional<Unwrapped> found = recognise(text)) {
        Findings findings = found->findings();
        findings.leftOut |= leftOut;
        return Unwrapped(std::string(found->text()), std::move(findings));
      }
    }
  }
  if (std::optional<Unwrapped> whole = Whole(text, leftOut)) return whole;
  if (large) return std::nullopt;
  if (std::optional<Unwrapped> escaped = Escaped(Trim(text), leftOut)) return escaped;
  std::vector<Accepted> found;
  ReadEncodedWords(text, found);
  if (found.empty() && !ReadJson(text, found) && !ReadMarkup(text, found)) {
    ReadTable(text, found);
    if (found.empty()) ReadLines(text, found);
  }
  if (found.empty()) return std::nullopt;
  return Chosen(found, leftOut);
}

}  // namespace zelvar::unwrap
