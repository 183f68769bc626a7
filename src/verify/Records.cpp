// The records of a text: what its structure ties each digest to. A list line, a table's row or a
// line of several digests is one row; the lines of a YAML item or a TOML table are one entry; a
// shell array of sums is paired with the array of sources by index; a paragraph ties what its
// rows leave unnamed to the name nearest before it. The algorithm is the one its tag, its
// column's header, the word before it, the label line over it or its block's heading names; a
// word that says it is an id sets it aside.

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "verify/Json.h"
#include "verify/Reader.h"

namespace zelvar::verify {

namespace {

// Item is a digest being read: where it stands, the word that says what it is, and how its name
// was found.
struct Item {
  Found found;
  std::size_t line = 0;  // index of its first line
  Said label;            // the word that says what it is, on its row or over its column
  Known labelKnown = Known::Length;
  bool labelled = false;
  // aside is what the item is when it is set aside, with the name of its algorithm.
  std::optional<std::pair<Aside, std::string>> aside;

  bool hexRun = false;  // a loose run of hexadecimal digits

  Item(Found f, std::size_t at) : found(std::move(f)), line(at) {}
};

// Column is a table's column as its header names it.
struct Column {
  std::size_t begin = 0;  // where its header starts on the header's line
  Naming naming;
  bool name = false;       // it holds the files' names
  bool algorithm = false;  // it names each row's algorithm ("Algorithm  Hash  Path")
};

// Table is the header over some rows: its columns and how cells are parted.
struct Table {
  char parted = ' ';  // '|', '\t', ',', or ' ' for columns aligned by position
  std::vector<Column> columns;
};

bool Word(std::string_view cell, std::initializer_list<std::string_view> words) {
  std::string spelled;
  for (char c : cell) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
      spelled += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::find(words.begin(), words.end(), spelled) != words.end();
}

bool NameHeader(std::string_view cell) {
  return Word(cell, {"file", "filename", "files", "name", "path", "asset", "artifact", "download",
                     "package", "archive", "image", "iso", "binary", "fullname", "filepath"});
}

bool HashHeader(std::string_view cell) {
  return Word(cell, {"hash", "digest", "checksum", "checksums", "sum", "value"});
}

// Cells is where the cells of line start and end, parted as a table parts them.
std::vector<Span> Cells(std::string_view line, char parted) {
  std::vector<Span> cells;
  std::size_t at = 0;
  if (parted == '|') {
    while (at < line.size() && Blank(line[at])) ++at;
    if (at < line.size() && line[at] == '|') ++at;
  }
  while (at < line.size()) {
    std::size_t end = at;
    if (parted == ' ') {
      while (at < line.size() && Blank(line[at])) ++at;
      end = at;
      while (end < line.size() && !Blank(line[end])) ++end;
      if (end > at) cells.push_back({at, end});
      at = end;
      continue;
    }
    while (end < line.size() && line[end] != parted) ++end;
    cells.push_back({at, end});
    at = end + 1;
  }
  if (parted == '|' && !cells.empty() && AllBlank(line.substr(cells.back().begin)))
    cells.pop_back();
  return cells;
}

// HeaderOf reads line as a table's header: cells that name files and algorithms, or that say
// they hold digests, a hash column or an algorithm's among them. Cells are parted by "|", TAB or
// a comma, else by blanks, the columns' places then being where the header's words start.
std::optional<Table> HeaderOf(std::string_view line) {
  std::string_view shown = TrimBlanks(line);
  while (shown.starts_with('%') || shown.starts_with('#')) shown = TrimBlanks(shown.substr(1));
  const std::size_t skipped = static_cast<std::size_t>(shown.data() - line.data());
  Table table;
  for (char parted : {'|', '\t', ','}) {
    if (shown.find(parted) != std::string_view::npos) {
      table.parted = parted;
      break;
    }
  }
  bool digests = false, names = false;
  std::size_t algorithms = 0;
  for (const Span& cell : Cells(shown, table.parted)) {
    const std::string_view text = TrimBlanks(shown.substr(cell.begin, cell.end - cell.begin));
    Column column;
    column.begin = cell.begin + skipped;
    if (text.empty() || text.find_first_not_of("-:=+") == std::string_view::npos) {
      table.columns.push_back(column);
      continue;
    }
    column.naming = NameOf(text);
    column.name = NameHeader(text);
    column.algorithm = Word(text, {"algorithm", "algo", "type", "hashtype", "hashalgorithm"});
    const bool known = column.naming.Names() || column.name || column.algorithm ||
                       HashHeader(text) ||
                       Word(text, {"size", "bytes", "date", "modified", "version", "arch",
                                   "platform", "os", "sig", "signature", "url", "link", "release",
                                   "kind", "description", "notes", "mtime", "length", "sha"});
    // A header parted by blanks is all header words; one parted by marks may have any, one
    // naming an algorithm or holding digests.
    if (!known && table.parted == ' ') return std::nullopt;
    digests |= column.naming.Names() || HashHeader(text);
    names |= column.name;
    algorithms += column.naming.Names() ? 1 : 0;
    table.columns.push_back(column);
  }
  // Words parted by single blanks are a header only with a column of names or of several
  // algorithms: "SHA-256 checksums" is a heading.
  if (!digests || table.columns.size() < 2 || (table.parted == ' ' && !names && algorithms < 2))
    return std::nullopt;
  return table;
}

// ColumnAt is the column of table that the cell at column at of line stands in.
std::optional<std::size_t> ColumnAt(const Table& table, std::string_view line, std::size_t at) {
  if (table.parted == ' ') {
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      if (table.columns[k].begin <= at) found = k;
    }
    return found;
  }
  std::size_t index = 0;
  const std::vector<Span> cells = Cells(line, table.parted);
  for (const Span& cell : cells) {
    if (at >= cell.begin && at < cell.end)
      return index < table.columns.size() ? std::optional(index) : std::nullopt;
    ++index;
  }
  return std::nullopt;
}

// CellOf is the text of line in column k of table.
std::string_view CellOf(const Table& table, std::string_view line, std::size_t k) {
  if (table.parted == ' ') {
    const std::size_t begin = table.columns[k].begin;
    if (begin >= line.size()) return {};
    const std::size_t end = k + 1 < table.columns.size()
                                ? std::min(table.columns[k + 1].begin, line.size())
                                : line.size();
    // A cell of aligned columns may start before its header's word (right-aligned numbers) or
    // run past it: it is the words that start in the column's place.
    std::size_t from = begin;
    while (from > 0 && !Blank(line[from - 1])) --from;
    return TrimBlanks(line.substr(from, end - from));
  }
  const std::vector<Span> cells = Cells(line, table.parted);
  if (k >= cells.size()) return {};
  return TrimBlanks(line.substr(cells[k].begin, cells[k].end - cells[k].begin));
}

// NamesRowOf reads line as a table's row of files' names, where the table lies on its side: its
// first cell a name header ("File"), the others the names of the columns' files.
struct NamesRow {
  char parted = 0;  // 0: none
  std::vector<std::string> names;
};
std::optional<NamesRow> NamesRowOf(std::string_view line) {
  for (char parted : {'\t', '|'}) {
    if (line.find(parted) == std::string_view::npos) continue;
    const std::vector<Span> cells = Cells(line, parted);
    if (cells.size() < 2) return std::nullopt;
    NamesRow row{parted, {}};
    std::size_t files = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      std::string_view cell =
          TrimBlanks(line.substr(cells[c].begin, cells[c].end - cells[c].begin));
      if (c == 0 && !NameHeader(cell)) return std::nullopt;
      std::string name = c == 0 ? std::string() : FileName(cell);
      files += name.empty() ? 0 : 1;
      row.names.push_back(std::move(name));
    }
    if (files == 0) return std::nullopt;
    return row;
  }
  return std::nullopt;
}

// Separator tells that line only rules a table ("|---|:--|", "-------- ----").
bool Separator(std::string_view line) {
  line = TrimBlanks(line);
  return !line.empty() && line.find_first_not_of("-|:+= \t") == std::string_view::npos &&
         line.find('-') != std::string_view::npos;
}

// Indent is how many blanks line starts with.
std::size_t Indent(std::string_view line) {
  std::size_t indent = 0;
  while (indent < line.size() && Blank(line[indent])) ++indent;
  return indent;
}

// EntryStart tells that line starts an entry of a YAML list ("- name: ..."), a TOML table
// ("[[package]]") or a lock file's mapping ("dl@^2.1:", "/dl/2.1:"). items is the indent of the
// outermost list's items in its paragraph: a list inside an entry ("urls:" and its "- ...") is
// part of it.
// Bullet tells that a line, its blanks trimmed, starts a list's item: "- ", as YAML and Markdown
// write it, or "* " and "+ ", as Markdown and reStructuredText's list tables do ("* - dl.iso"
// and its cells "  - DIGITS" below it being one row).
bool Bullet(std::string_view shown) {
  return shown == "-" || shown.starts_with("- ") || shown.starts_with("* ") ||
         shown.starts_with("+ ");
}

bool EntryStart(std::string_view line, std::size_t items) {
  const std::string_view shown = TrimBlanks(line);
  if (Bullet(shown)) return Indent(line) == items;
  if (shown.starts_with('[') && shown.ends_with(']')) return true;
  return !line.empty() && !Blank(line[0]) && shown.ends_with(':') &&
         shown.find(' ') == std::string_view::npos;
}

// Arrays pairs a shell script's arrays of sums with its array of sources by index, as PKGBUILD
// and APKBUILD-like files write them ("sha256sums=('…' 'SKIP')" with "source=(…)").
class Arrays {
 public:
  struct Element {
    std::string text;
    std::size_t line = 0;  // index
  };
  explicit Arrays(std::vector<Line>& lines) : lines_(lines) {
    for (std::size_t i = 0; i < lines_.size(); ++i) Collect(i);
  }
  std::map<std::string, std::vector<Element>> arrays;
  std::map<std::string, std::vector<std::size_t>> lines;  // the lines each array stands on
  std::map<std::string, std::string> variables;           // "pkgver=1.1"

 private:
  void Collect(std::size_t i) {
    std::string_view text = TrimBlanks(lines_[i].text);
    const std::size_t equals = text.find("=(");
    if (equals == std::string_view::npos || equals == 0) {
      Variable(text);
      return;
    }
    const std::string key(text.substr(0, equals));
    if (!std::all_of(key.begin(), key.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        }))
      return;
    std::vector<Element>& elements = arrays[key];
    std::vector<std::size_t>& at = lines[key];
    text.remove_prefix(equals + 2);
    for (std::size_t k = i; k < lines_.size(); ++k) {
      if (k > i) text = lines_[k].text;
      at.push_back(k);
      bool closed = false;
      for (std::size_t c = 0; c < text.size();) {
        if (Blank(text[c])) {
          ++c;
        } else if (text[c] == ')') {
          closed = true;
          break;
        } else if (text[c] == '#') {
          break;
        } else if (text[c] == '\'' || text[c] == '"') {
          const std::size_t end = text.find(text[c], c + 1);
          if (end == std::string_view::npos) return;
          elements.push_back({std::string(text.substr(c + 1, end - c - 1)), k});
          c = end + 1;
        } else {
          std::size_t end = c;
          while (end < text.size() && !Blank(text[end]) && text[end] != ')') ++end;
          elements.push_back({std::string(text.substr(c, end - c)), k});
          c = end;
        }
      }
      if (closed) return;
    }
  }
  // Variable keeps a shell variable that text sets to a plain value ("pkgver=1.1").
  void Variable(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return;
    const std::string_view key = text.substr(0, equals);
    if (!std::all_of(key.begin(), key.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        }))
      return;
    std::string_view value = text.substr(equals + 1);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    if (value.find_first_of(" \t$`(") != std::string_view::npos) return;
    variables[std::string(key)] = std::string(value);
  }
  std::vector<Line>& lines_;
};

// SfvText tells whether lines are an SFV file's, whose rows give a file's CRC32 after its name:
// a line is a comment starting with ";", as every SFV tool writes its header, or a word names
// CRC32 or SFV.
bool SfvText(const std::vector<Line>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const Line& line) {
    if (TrimBlanks(line.text).starts_with(';')) return true;
    const std::vector<Said> said = WordsSaid(line.text);
    return std::any_of(said.begin(), said.end(), [](const Said& word) {
      return word.naming.checked.contains(Algorithm::Crc32);
    });
  });
}

// Expanded is text with the shell variables of variables put in ("$pkgname-${pkgver}.tar.gz").
std::string Expanded(std::string_view text, const std::map<std::string, std::string>& variables) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '$') {
      out += text[i++];
      continue;
    }
    const bool braced = i + 1 < text.size() && text[i + 1] == '{';
    std::size_t from = i + (braced ? 2 : 1), end = from;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '_'))
      ++end;
    const auto it = variables.find(std::string(text.substr(from, end - from)));
    if (it == variables.end() || (braced && (end >= text.size() || text[end] != '}'))) {
      out += text[i++];
      continue;
    }
    out += it->second;
    i = end + (braced ? 1 : 0);
  }
  return out;
}

class Recorder {
 public:
  explicit Recorder(std::vector<Line>& lines)
      : lines_(lines), reader_(lines), sfv_(SfvText(lines)) {}

  Scan Read() {
    Magnets();
    PairArrays();
    TablesAndRows();
    Paragraphs();
    for (Item& item : items_) {
      if (item.aside) {
        SetAside(item.aside->first, item.aside->second, item.found.digest);
      } else if (!item.found.digest.meanings.empty()) {
        scan_.digests.push_back(std::move(item.found.digest));
      }
    }
    std::stable_sort(
        scan_.digests.begin(), scan_.digests.end(),
        [](const PublishedDigest& a, const PublishedDigest& b) { return a.line < b.line; });
    return std::move(scan_);
  }

  std::size_t& records() { return records_; }
  Scan& scan() { return scan_; }

 private:
  void SetAside(Aside what, std::string_view algorithm, const PublishedDigest& digest) {
    scan_.aside.push_back(
        {what, std::string(algorithm), digest.line, digest.lastLine, digest.name, digest.record});
  }

  // Magnets reads magnet links, each a record of the file its "dn" names: its "xt" parameters
  // say what each run is by their URN ("urn:sha1:" a SHA-1 in Base32 or hexadecimal, "urn:md5:",
  // "urn:ed2k:"; "urn:btih:" and "urn:btmh:" a torrent's info hash; "urn:tree:tiger:" a TTH,
  // "urn:aich:" an AICH, which are not checked here).
  void Magnets() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      Line& line = lines_[i];
      if (line.used) continue;
      const std::string_view text = line.text;
      for (std::size_t at = text.find("magnet:?"); at != std::string_view::npos;
           at = text.find("magnet:?", at + 1)) {
        std::size_t end = at + 8;
        while (end < text.size() && !Blank(text[end]) &&
               std::string_view("\"'<>`)").find(text[end]) == std::string_view::npos)
          ++end;
        Magnet(i, text.substr(at + 8, end - at - 8));
        line.used = true;
      }
    }
  }

  void Magnet(std::size_t i, std::string_view query) {
    std::string name;
    std::vector<std::string> topics;
    for (std::size_t from = 0; from <= query.size();) {
      std::size_t amp = query.find('&', from);
      if (amp == std::string_view::npos) amp = query.size();
      const std::string_view param = query.substr(from, amp - from);
      from = amp + 1;
      const std::size_t equals = param.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string_view key = param.substr(0, equals);
      // A query writes a space as "+" or "%20".
      std::string value(param.substr(equals + 1));
      std::replace(value.begin(), value.end(), '+', ' ');
      value = Unescaped(value);
      if (key == "dn") {
        name = value;
      } else if (key == "xt" || key.starts_with("xt.")) {
        topics.push_back(value);
      }
    }
    const std::size_t number = lines_[i].number;
    PublishedDigest base{{}, number, number, name, lines_[i].paragraph};
    base.record = ++records_;
    base.tie = name.empty() ? Tie::None : Tie::Row;
    base.known = Known::Tag;
    for (const std::string& topic : topics) {
      std::string lower = topic;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      PublishedDigest digest = base;
      if (lower.starts_with("urn:btih:") || lower.starts_with("urn:btmh:")) {
        SetAside(Aside::InfoHash, "", digest);
        continue;
      }
      if (lower.starts_with("urn:tree:tiger:")) {
        SetAside(Aside::NotChecked, "TTH", digest);
        continue;
      }
      // "urn:NAME:RUN": NAME names the algorithm as rhash and the file-sharing tools write it
      // ("sha1", "md5", "ed2k", "sha256", "gost12-256"); a bitprint is a SHA-1 and a TTH.
      std::string urn = lower.starts_with("urn:") ? topic.substr(4) : std::string();
      const std::size_t colon = urn.find(':');
      if (colon == std::string::npos) continue;
      std::string run = urn.substr(colon + 1);
      std::string kind = urn.substr(0, colon);
      if (Spelled(kind) == "bitprint") {
        if (run.find('.') != std::string::npos) SetAside(Aside::NotChecked, "TTH", digest);
        run = run.substr(0, run.find('.'));
        kind = "sha1";
      }
      const Naming naming = NameOf(kind);
      std::optional<std::string> hex = DigitsOf(run);
      if (!hex) hex = Base32Hex(run);
      if (!hex && !LooseDigits(run)) continue;
      std::vector<Meaning> meanings;
      if (hex) meanings = MeaningsOf(*hex, number, number);
      Bring(meanings, run, naming.checked, number, number);
      if (!Narrow(meanings, naming.checked)) {
        if (naming.Names()) SetAside(Aside::NotChecked, naming.notChecked, digest);
        continue;
      }
      digest.meanings = std::move(meanings);
      items_.emplace_back(Found{std::move(digest), 0, 0}, i);
    }
  }

  void PairArrays() {
    Arrays arrays(lines_);
    for (const auto& [key, sums] : arrays.arrays) {
      // "sha256sums", "b2sums_x86_64": the sums of the sources of the same suffix.
      const std::size_t sums_at = key.find("sums");
      if (sums_at == std::string::npos || sums_at == 0) continue;
      const std::string suffix = key.substr(sums_at + 4);
      const auto sources = arrays.arrays.find("source" + suffix);
      if (sources == arrays.arrays.end()) continue;
      const Naming naming = NameOf(key.substr(0, sums_at));
      for (std::size_t k : arrays.lines[key]) lines_[k].used = true;
      for (std::size_t n = 0; n < sums.size() && n < sources->second.size(); ++n) {
        const Arrays::Element& sum = sums[n];
        std::string source = Expanded(sources->second[n].text, arrays.variables);
        const std::size_t pair = source.find("::");
        std::string name = pair == std::string::npos ? FileName(source) : source.substr(0, pair);
        if (name.empty()) {
          const std::size_t slash = source.find_last_of('/');
          name = slash == std::string::npos ? source : source.substr(slash + 1);
        }
        const std::size_t number = lines_[sum.line].number;
        PublishedDigest digest{{}, number, number, name, lines_[sum.line].paragraph};
        digest.record = ++records_;
        digest.tie = Tie::Entry;
        digest.known = Known::Tag;
        const std::optional<std::string> hex = HexOf(sum.text);
        if (!naming.notChecked.empty() && (hex || LooseDigits(sum.text))) {
          SetAside(Aside::NotChecked, naming.notChecked, digest);
          continue;
        }
        if (hex) digest.meanings = MeaningsOf(*hex, number, number);
        Bring(digest.meanings, sum.text, naming.checked, number, number);
        if (digest.meanings.empty()) continue;
        if (!Narrow(digest.meanings, naming.checked)) digest.known = Known::Length;
        items_.emplace_back(Found{std::move(digest), 0, 0}, sum.line);
      }
    }
  }

  // ListedIn counts, by paragraph, the lines that are a checksum list's, so that a name after
  // one space may hold blanks among them.
  std::vector<std::size_t> ListedIn() const {
    std::vector<std::size_t> listed(lines_.empty() ? 1 : lines_.back().paragraph + 1);
    for (const Line& line : lines_) {
      if (!line.used && ReadListLine(line.text, line.number, false).form == ListLine::Form::Listed)
        ++listed[line.paragraph];
    }
    return listed;
  }

  void TablesAndRows() {
    const std::vector<std::size_t> listed = ListedIn();
    std::optional<Table> table;
    std::size_t tableParagraph = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      Line& line = lines_[i];
      if (table && line.paragraph != tableParagraph && !AllBlank(line.text)) table.reset();
      if (line.used) continue;
      if (line.comment) {
        // A list's commented-out line is skipped, as the list's own tool skips it.
        std::string_view rest = TrimBlanks(line.text);
        while (!rest.empty() && (rest[0] == '#' || rest[0] == ';'))
          rest = TrimBlanks(rest.substr(1));
        if (ReadListLine(rest, line.number, false).form != ListLine::Form::Other) {
          line.used = true;
          continue;
        }
      }
      if (Separator(line.text)) continue;
      if (Rewrapped(i)) continue;
      ListLine listed_line =
          ReadListLine(line.text, line.number, listed[line.paragraph] > 0 || AloneInList(i));
      if (listed_line.form == ListLine::Form::Foreign) {
        line.used = true;
        listed_line.digest.record = ++records_;
        SetAside(Aside::NotChecked, listed_line.notChecked, listed_line.digest);
        continue;
      }
      if (listed_line.form == ListLine::Form::Listed) {
        line.used = true;
        PublishedDigest& digest = listed_line.digest;
        digest.paragraph = line.paragraph;
        digest.record = ++records_;
        items_.emplace_back(Found{std::move(digest), 0, 0}, i);
        continue;
      }
      std::vector<Found> here = reader_.Read(i, true);
      if (here.empty()) {
        if (auto names = NamesRowOf(line.text)) {
          namesRow_ = std::move(*names);
          namesParagraph_ = line.paragraph;
        }
        if (auto header = HeaderOf(line.text)) {
          table = std::move(header);
          tableParagraph = line.paragraph;
        }
        continue;
      }
      line.used = true;
      if (namesRow_.parted != 0 && namesParagraph_ != line.paragraph) namesRow_ = {};
      Row(i, std::move(here), table ? &*table : nullptr);
    }
  }

  // AloneInList tells that line i, alone in its paragraph, may be a list's line whose name after
  // one blank holds blanks ("HEX my dl.iso"): a short name, not a sentence about the digest.
  bool AloneInList(std::size_t i) const {
    const bool alone = (i == 0 || AllBlank(lines_[i - 1].text)) &&
                       (i + 1 == lines_.size() || AllBlank(lines_[i + 1].text));
    if (!alone) return false;
    const std::string_view text = TrimBlanks(lines_[i].text);
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    std::size_t words = 0;
    for (std::string_view rest = text.substr(blank + 1); !rest.empty();) {
      rest = TrimBlanks(rest);
      const std::size_t end = std::min(rest.find(' '), rest.size());
      const std::string_view word = rest.substr(0, end);
      static constexpr std::string_view kProse[] = {"is", "of",   "the", "for", "and", "to",
                                                    "in", "from", "a",   "an",  "was", "with"};
      if (std::find(std::begin(kProse), std::end(kProse), word) != std::end(kProse)) return false;
      ++words;
      rest = rest.substr(end);
    }
    return words <= 3 && WordsSaid(text.substr(blank + 1)).empty();
  }

  // Rewrapped reads a list's line that a mail wrapped: line i holds only hexadecimal digits, of
  // no digest's length, and the line after it the rest of them and the name.
  bool Rewrapped(std::size_t i) {
    const std::string_view head = TrimBlanks(lines_[i].text);
    if (i + 1 >= lines_.size() || head.size() < 16 || HexOf(head) ||
        !std::all_of(head.begin(), head.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
      return false;
    const std::string joined = std::string(head) + std::string(TrimBlanks(lines_[i + 1].text));
    ListLine listed = ReadListLine(joined, lines_[i].number, false);
    if (listed.form != ListLine::Form::Listed ||
        listed.digest.meanings.front().hex.size() <= head.size())
      return false;
    lines_[i].used = lines_[i + 1].used = true;
    PublishedDigest& digest = listed.digest;
    digest.lastLine = lines_[i + 1].number;
    for (Meaning& meaning : digest.meanings) meaning.lastLine = digest.lastLine;
    digest.paragraph = lines_[i].paragraph;
    digest.record = ++records_;
    items_.emplace_back(Found{std::move(digest), 0, 0}, i);
    return true;
  }

  // Row ties the digests found on line i: the names on the row, the words before each, the
  // columns of the table over it.
  void Row(std::size_t i, std::vector<Found> found, const Table* table) {
    const std::string& text = lines_[i].text;
    const Line& line = lines_[i];
    std::string rowName;
    std::optional<std::size_t> algorithmColumn;
    // whole tells that rowName is all of a field that names the file, blanks and all ("my
    // dl.iso" in a table's name column, before an SFV line's digests or in a column before the
    // digest that ends its line): no word of it is the name.
    bool whole = false;
    if (table != nullptr) {
      for (std::size_t k = 0; k < table->columns.size(); ++k) {
        if (table->columns[k].name && rowName.empty()) {
          rowName = std::string(CellOf(*table, text, k));
          whole = WholeName(rowName);
          // A cell of aligned columns that runs over the row's digests holds its name among
          // them, as a word.
          if (!whole && DigitsIn(rowName)) rowName = FileToken(rowName);
        }
        if (table->columns[k].algorithm) algorithmColumn = k;
      }
    } else if (!found.empty() && AllBlank(std::string_view(text).substr(found.back().end)) &&
               (sfv_ || ColumnBefore(text, found[0].begin)) && OnlyBlanksBetween(text, found)) {
      rowName = std::string(TrimBlanks(std::string_view(text).substr(0, found[0].begin)));
      whole = WholeName(rowName);
      if (!whole) rowName.clear();
    }
    // The row's text outside its digests, where its name is.
    std::string outside;
    for (std::size_t k = 0, from = 0; k <= found.size(); ++k) {
      const std::size_t to = k < found.size() ? found[k].begin : text.size();
      outside += text.substr(from, to - from) + ' ';
      if (k < found.size()) from = found[k].end;
    }
    if (rowName.empty() && !line.command) rowName = FileToken(outside);
    if (!rowName.empty()) rowNames_[i] = rowName;
    std::map<std::string, std::size_t> records;
    const std::vector<std::string> following =
        table == nullptr && !line.command ? NamesAfter(text, found) : std::vector<std::string>{};
    for (std::size_t k = 0; k < found.size(); ++k) {
      Found& f = found[k];
      Item item(std::move(f), i);
      item.hexRun =
          item.found.loose &&
          std::all_of(text.begin() + static_cast<std::ptrdiff_t>(item.found.begin),
                      text.begin() + static_cast<std::ptrdiff_t>(item.found.end),
                      [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
      const std::size_t from = k == 0 ? 0 : found[k - 1].end;
      const std::size_t to = k + 1 < found.size() ? found[k + 1].begin : text.size();
      const std::string_view before = std::string_view(text).substr(from, item.found.begin - from);
      const std::string_view after =
          std::string_view(text).substr(item.found.end, to - item.found.end);
      std::string name = table == nullptr ? SingleName(text, item.found, found.size() == 1) : "";
      // "my dl.iso: DIGITS", as gpg writes: the name is all of the line before the colon.
      if (k == 0 && name.empty() && TrimBlanks(before).ends_with(':')) {
        std::string_view head = TrimBlanks(before);
        head = TrimBlanks(head.substr(0, head.size() - 1));
        // A list's bullet or number ("1.", "2)") is no part of the name.
        while (head.size() > 2 && std::string_view("-*+").find(head[0]) != std::string_view::npos &&
               head[1] == ' ')
          head = TrimBlanks(head.substr(2));
        head = Unnumbered(head);
        if (!FileName(head).empty() && FileName(head).size() == head.size() &&
            WordsSaid(head).empty())
          name = std::string(head);
      }
      // A name after the digest that is no file's gives way to a file's before it.
      if (!line.command && !whole && (name.empty() || FileName(name).empty()) &&
          !FileToken(before).empty() && FileName(name).empty())
        name = FileToken(before);
      if (!following.empty()) name = following[k];
      if (namesRow_.parted != 0 && text.find(namesRow_.parted) != std::string::npos) {
        const std::vector<Span> cells = Cells(text, namesRow_.parted);
        for (std::size_t c = 0; c < cells.size() && c < namesRow_.names.size(); ++c) {
          if (item.found.begin >= cells[c].begin && item.found.begin < cells[c].end)
            name = namesRow_.names[c];
        }
      }
      if (name.empty()) name = rowName;
      if (table != nullptr) {
        if (auto column = ColumnAt(*table, text, item.found.begin)) {
          const Column& c = table->columns[*column];
          if (c.naming.Names()) {
            item.label.naming = c.naming;
            item.labelKnown = Known::Column;
            item.labelled = true;
          }
        }
        if (!item.labelled && algorithmColumn) {
          item.label.naming = NameOf(CellOf(*table, text, *algorithmColumn));
          if (item.label.naming.Names()) {
            item.labelKnown = Known::Column;
            item.labelled = true;
          }
        }
      }
      // "example/dl@sha256:DIGITS" refers to a container image by its digest: no file's.
      if (!item.labelled && before.find('@') != std::string_view::npos &&
          before.substr(before.rfind('@')).find_first_of(" \t") == std::string_view::npos &&
          before.ends_with(':')) {
        item.label.id = Aside::Id;
        item.labelKnown = Known::Label;
        item.labelled = true;
      }
      if (!item.labelled) {
        Said said = Last(WordsSaid(before));
        if (!said.naming.Names() && !said.id && found.size() == 1) {
          const std::vector<Said> later = WordsSaid(after);
          if (!later.empty()) said = later.front();
        }
        if (said.naming.Names() || said.id) {
          item.label = said;
          item.labelKnown = Known::Label;
          item.labelled = true;
        }
      }
      PublishedDigest& digest = item.found.digest;
      digest.paragraph = line.paragraph;
      if (!name.empty()) {
        digest.name = name;
        digest.tie = Tie::Row;
        const auto [at, added] = records.try_emplace(name, records_ + 1);
        if (added) ++records_;
        digest.record = at->second;
      } else if (found.size() > 1) {
        // Several digests on one row without a name are still one file's.
        const auto [at, added] = records.try_emplace("", records_ + 1);
        if (added) ++records_;
        digest.record = at->second;
      }
      items_.push_back(std::move(item));
    }
  }

  // ColumnBefore tells that the text before at ends with a column's gap, a TAB or two blanks,
  // as a name's column before its digest's ends ("my dl.iso  DIGITS").
  static bool ColumnBefore(std::string_view text, std::size_t at) {
    const std::string_view before = text.substr(0, at);
    return !AllBlank(before) && (before.ends_with('\t') || before.ends_with("  "));
  }

  // Unnumbered is head without a numbered list's marker before it ("1. ", "12) ").
  static std::string_view Unnumbered(std::string_view head) {
    std::size_t digits = 0;
    while (digits < head.size() && std::isdigit(static_cast<unsigned char>(head[digits])) != 0)
      ++digits;
    if (digits == 0 || digits + 1 >= head.size() || (head[digits] != '.' && head[digits] != ')') ||
        head[digits + 1] != ' ')
      return head;
    return TrimBlanks(head.substr(digits + 2));
  }

  // NamesAfter is, for a line of several digests where the names follow their digests ("X for
  // dl.iso, and Y for dl-1.0.iso"), the name after each, up to the next digest; empty where no
  // name stands after each, or one stands before the first.
  static std::vector<std::string> NamesAfter(std::string_view text,
                                             const std::vector<Found>& found) {
    if (found.size() < 2 || !FileToken(text.substr(0, found[0].begin)).empty()) return {};
    std::vector<std::string> names;
    for (std::size_t k = 0; k < found.size(); ++k) {
      const std::size_t to = k + 1 < found.size() ? found[k + 1].begin : text.size();
      std::string name = FileToken(text.substr(found[k].end, to - found[k].end));
      if (name.empty()) return {};
      names.push_back(std::move(name));
    }
    return names;
  }

  // OnlyBlanksBetween tells that the digests found on text stand side by side, parted by blanks.
  static bool OnlyBlanksBetween(std::string_view text, const std::vector<Found>& found) {
    for (std::size_t k = 1; k < found.size(); ++k) {
      if (!AllBlank(text.substr(found[k - 1].end, found[k].begin - found[k - 1].end))) return false;
    }
    return true;
  }

  // WholeName tells whether a field is one file's name as a whole, its code marks ("`dl.iso`")
  // taken off, and no words that say what digits are; it then keeps just the name.
  static bool WholeName(std::string& field) {
    std::string_view shown = TrimBlanks(field);
    while (shown.size() > 2 && shown.front() == shown.back() &&
           std::string_view("`*_\"'").find(shown.front()) != std::string_view::npos)
      shown = TrimBlanks(shown.substr(1, shown.size() - 2));
    const std::string name = FileName(shown);
    if (name.empty() || name.size() != shown.size() || !WordsSaid(shown).empty() || DigitsIn(shown))
      return false;
    field = name;
    return true;
  }

  // DigitsIn tells that a word of field, parted by blanks, is a digest's digits: no name's part.
  static bool DigitsIn(std::string_view field) {
    for (std::size_t at = 0; at < field.size();) {
      const std::size_t end = std::min(field.find_first_of(" \t", at), field.size());
      if (end > at && HexOf(field.substr(at, end - at))) return true;
      at = end + 1;
    }
    return false;
  }

  // SingleName is the name after the one digest of a line, when it stands in a column of its
  // own ("HEX  C:\\dist\\dl.iso", "dl.iso<TAB>HEX"'s other way round is FileToken's).
  static std::string SingleName(std::string_view line, const Found& f, bool single) {
    if (!single || f.digest.lastLine != f.digest.line) return {};
    std::string_view after = line.substr(f.end);
    // A line quoted whole ("echo 'HEX  dl.iso' | sha256sum -c"): the name ends with the quote.
    if (f.begin > 0 && (line[f.begin - 1] == '"' || line[f.begin - 1] == '\'')) {
      const std::size_t quote = after.find(line[f.begin - 1]);
      if (quote != std::string_view::npos) after = after.substr(0, quote);
    }
    const std::size_t gap = after.find_first_not_of(" \t");
    const std::string_view blanks = after.substr(0, std::min(gap, after.size()));
    std::string_view rest = TrimBlanks(after);
    if (rest.starts_with('*')) rest = TrimBlanks(rest.substr(1));
    // A comment after the digest that is a file's name names it without its mark ("# dl.iso").
    for (std::string_view mark : {"#", "//", ";"}) {
      const std::string_view said = TrimBlanks(rest.substr(std::min(mark.size(), rest.size())));
      if (rest.starts_with(mark) && !said.empty() && FileName(said).size() == said.size())
        return std::string(said);
    }
    const bool column = blanks.size() >= 2 || blanks.find('\t') != std::string_view::npos ||
                        (blanks.size() == 1 && rest.find_first_of(" \t") == std::string_view::npos);
    const bool word = std::any_of(rest.begin(), rest.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
    if (!word || !column ||
        std::string_view("([{<\"',;:=)|").find(rest[0]) != std::string_view::npos)
      return {};
    return std::string(FieldName(rest));
  }

  // Paragraphs ties what the rows leave open: the name nearest before a digest in its entry,
  // else after it; the algorithm of the label line over it, else of its paragraph's words, else
  // of a heading alone in the paragraph before.
  void Paragraphs() {
    const std::size_t count = lines_.empty() ? 1 : lines_.back().paragraph + 1;
    std::vector<std::vector<std::size_t>> lines(count);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!AllBlank(lines_[i].text)) lines[lines_[i].paragraph].push_back(i);
    }
    // Each paragraph's entries: an entry starts at a line that starts one, where the paragraph
    // has several.
    std::vector<std::size_t> entry(lines_.size(), 0);
    std::size_t entries = 0;
    for (const std::vector<std::size_t>& paragraph : lines) {
      std::size_t items = std::string::npos;
      for (std::size_t i : paragraph) {
        if (Bullet(TrimBlanks(lines_[i].text))) items = std::min(items, Indent(lines_[i].text));
      }
      const std::size_t starts = static_cast<std::size_t>(
          std::count_if(paragraph.begin(), paragraph.end(),
                        [&](std::size_t i) { return EntryStart(lines_[i].text, items); }));
      ++entries;
      for (std::size_t i : paragraph) {
        if (starts > 1 && EntryStart(lines_[i].text, items) && i != paragraph.front()) ++entries;
        entry[i] = entries;
      }
    }
    // The words each paragraph's unused lines say, and its names.
    std::vector<Naming> named(count);
    for (std::size_t p = 0; p < count; ++p) {
      for (std::size_t i : lines[p]) {
        if (lines_[i].used) continue;
        for (const Said& said : SaidOn(i)) {
          named[p].checked.insert(said.naming.checked.begin(), said.naming.checked.end());
          if (named[p].notChecked.empty()) named[p].notChecked = said.naming.notChecked;
        }
      }
    }
    std::vector<bool> digestsIn(count, false);
    for (const Item& item : items_) digestsIn[lines_[item.line].paragraph] = true;
    std::map<std::pair<std::size_t, std::string>, std::size_t> records;
    std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>> given;
    for (std::size_t n = 0; n < items_.size(); ++n) {
      Item& item = items_[n];
      PublishedDigest& digest = item.found.digest;
      const std::size_t p = lines_[item.line].paragraph;
      if (!item.labelled && digest.known != Known::Tag) Label(item, lines[p], named, digestsIn);
      // An id is no digest of the file, even where its paragraph names one.
      if ((!Classify(item) && (!item.aside || item.aside->first != Aside::NotChecked)) ||
          !digest.name.empty())
        continue;
      // The nearest name before it in its entry, else after it; in an entry whose first digest
      // comes before its first name, the names follow their digests, and the nearest after it.
      std::string name;
      std::size_t from = 0;  // the line the name stands on
      const bool following =
          FirstDigest(item.line, entry) < FirstName(lines[p], entry[item.line], entry);
      for (std::size_t i : lines[p]) {
        if (entry[i] != entry[item.line]) continue;
        const std::string& here = NameAt(i);
        if (here.empty()) continue;
        if (following && i > item.line) {
          name = here;
          from = i;
          break;
        }
        if (i < item.line || name.empty()) {
          name = here;
          from = i;
        }
        if (i > item.line) break;
      }
      // A digest alone in its paragraph under a paragraph that is a file's name alone (a table
      // copied one cell a paragraph, a heading naming the file) is that file's.
      if (name.empty()) name = NameAbove(p, lines, lines[p].size() == 1);
      if (name.empty()) digest.package = PackageOf(lines[p], entry, item.line);
      if (name.empty()) continue;
      digest.name = name;
      digest.tie = Tie::Paragraph;
      const auto key = std::pair(entry[item.line], name);
      const auto [at, added] = records.try_emplace(key, records_ + 1);
      if (added) ++records_;
      digest.record = at->second;
      if (!item.aside) given[{entry[item.line], from}].push_back(n);
    }
    // Two digests of one algorithm given one name, written once, by their paragraph alone are
    // two versions' or two files': the name is neither's. The same digest written twice is one.
    for (const auto& [key, members] : given) {
      std::map<std::string, std::string> kinds;
      bool twice = false;
      for (std::size_t n : members) {
        const PublishedDigest& digest = items_[n].found.digest;
        const std::string kind =
            digest.known == Known::Length
                ? std::to_string(digest.meanings.front().hex.size())
                : std::string(AlgorithmName(digest.meanings.front().algorithm));
        const auto [at, added] = kinds.try_emplace(kind, digest.meanings.front().hex);
        twice |= !added && at->second != digest.meanings.front().hex;
      }
      if (!twice) continue;
      for (std::size_t n : members) {
        items_[n].found.digest.name.clear();
        items_[n].found.digest.tie = Tie::None;
        items_[n].found.digest.record = 0;
      }
    }
  }

  // Label finds what the lines over item say it is: the nearest line before it in its paragraph
  // that names an algorithm or, right over it, says it is an id; else the paragraph's words;
  // else a heading that stands alone in the paragraph before.
  void Label(Item& item, const std::vector<std::size_t>& paragraph,
             const std::vector<Naming>& named, const std::vector<bool>& digestsIn) {
    const std::size_t p = lines_[item.line].paragraph;
    for (auto it = paragraph.rbegin(); it != paragraph.rend(); ++it) {
      const std::size_t i = *it;
      if (i >= item.line || lines_[i].used) continue;
      const Said said = Last(SaidOn(i));
      if (said.id && (said.strong || i + 1 == item.line) && !said.naming.Names()) {
        item.label = said;
        item.labelled = true;
        item.labelKnown = Known::Label;
        return;
      }
      if (said.naming.Names()) {
        item.label = said;
        item.labelled = true;
        item.labelKnown = Known::Label;
        return;
      }
    }
    if (named[p].Names()) {
      item.label.naming = named[p];
      item.labelled = true;
      item.labelKnown = Known::Heading;
      return;
    }
    // A heading alone in the paragraph before ("## SHA-256", then the list).
    if (p > 1 && !digestsIn[p - 1] && named[p - 1].Names()) {
      item.label.naming = named[p - 1];
      item.labelled = true;
      item.labelKnown = Known::Heading;
    }
  }

  // Classify settles what item is by its label: an id or a digest of an algorithm not checked,
  // set aside; digits the label names the algorithm of, read by it alone. It tells whether item
  // is a digest that counts.
  bool Classify(Item& item) {
    PublishedDigest& digest = item.found.digest;
    const Said& label = item.label;
    const bool line = item.labelKnown != Known::Heading;
    if (item.found.exact || digest.known == Known::Tag) return true;
    if (item.labelled && label.id && line) {
      item.aside = {*label.id, ""};
      return false;
    }
    const std::string_view written =
        std::string_view(lines_[item.line].text)
            .substr(item.found.begin, item.found.end - item.found.begin);
    if (Bring(digest.meanings, written, label.naming.checked, digest.line, digest.lastLine))
      item.found.loose = false;
    const bool fits =
        std::any_of(digest.meanings.begin(), digest.meanings.end(),
                    [&](const Meaning& r) { return label.naming.checked.contains(r.algorithm); });
    if (item.labelled && !fits && !label.naming.notChecked.empty() &&
        (line || label.naming.checked.empty())) {
      item.aside = {Aside::NotChecked, std::string(label.naming.notChecked)};
      return false;
    }
    // Digits of no length checked here on a file's row, under no label, are a digest of an
    // algorithm not checked: eight are the CRC32 of an SFV file's line.
    if (item.found.loose && !item.labelled && digest.tie == Tie::Row && item.hexRun) {
      const bool crc = item.found.end - item.found.begin == 8;
      // In an SFV file (its ";" comments, or a word naming CRC32 or SFV) they are the CRC32.
      if (crc && sfv_ &&
          Bring(digest.meanings, written, {Algorithm::Crc32}, digest.line, digest.lastLine)) {
        item.found.loose = false;
        digest.known = Known::Tag;
        return true;
      }
      item.aside = {Aside::NotChecked, crc ? "CRC32" : ""};
      return false;
    }
    // Padded Base64 on a file's row, or alone on its line, is a digest, as "rhash --printf %B"
    // and "openssl dgst -binary | base64" write it.
    const std::string_view text = lines_[item.line].text;
    const bool padded = item.found.base64 && text[item.found.end - 1] == '=' &&
                        (digest.tie == Tie::Row || (AllBlank(text.substr(0, item.found.begin)) &&
                                                    AllBlank(text.substr(item.found.end))));
    if (item.found.loose || (item.found.base64 && !fits && !padded && !Base64Said(item))) {
      digest.meanings.clear();
      return false;
    }
    if (fits) {
      Narrow(digest.meanings, label.naming.checked);
      if (digest.known == Known::Length) digest.known = item.labelKnown;
    }
    return true;
  }

  // PackageOf is the package and version an entry of a lock file or manifest names for the
  // digest on line, as "name-version": by its fields ("name = \"dl\"", "version: 1.1.0"), or by
  // the form its row or first line writes ("dl==1.1.0", "dl (1.1)", "/dl@1.1.0:"); empty when
  // it names none.
  std::string PackageOf(const std::vector<std::size_t>& paragraph,
                        const std::vector<std::size_t>& entry, std::size_t line) {
    std::string name, version;
    auto field = [](std::string_view text, std::string_view key) -> std::string {
      text = TrimBlanks(text);
      if (text.starts_with("- ")) text = TrimBlanks(text.substr(2));
      if (!text.starts_with(key)) return {};
      text = TrimBlanks(text.substr(key.size()));
      if (text.empty() || (text[0] != '=' && text[0] != ':')) return {};
      text = TrimBlanks(text.substr(1));
      while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
      while (!text.empty() && (text.back() == '"' || text.back() == '\'' || text.back() == ','))
        text.remove_suffix(1);
      return text.find_first_of(" \t") == std::string_view::npos ? std::string(text)
                                                                 : std::string();
    };
    std::optional<std::size_t> first;
    for (std::size_t i : paragraph) {
      if (entry[i] != entry[line]) continue;
      if (!first) first = i;
      if (name.empty()) name = field(lines_[i].text, "name");
      if (version.empty()) version = field(lines_[i].text, "version");
    }
    if (!name.empty() && !version.empty()) return name + "-" + version;
    // "dl==1.1.0", "dl (1.1)", "/dl@1.1.0:", "dl@^1.1:" on the digest's row or the entry's head.
    for (std::size_t i : {line, first.value_or(line)}) {
      std::string_view text = TrimBlanks(lines_[i].text);
      while (!text.empty() && (text.front() == '/' || text.front() == '"')) text.remove_prefix(1);
      std::size_t end = 0;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 ||
                                   text[end] == '-' || text[end] == '_' || text[end] == '.'))
        ++end;
      if (end == 0 || end == text.size()) continue;
      std::string_view rest = text.substr(end);
      std::size_t skip = rest.starts_with("==")   ? 2
                         : rest.starts_with(" (") ? 2
                         : rest.starts_with('@')  ? 1
                                                  : 0;
      if (skip == 0) continue;
      rest = rest.substr(skip);
      std::size_t v = 0;
      while (v < rest.size() &&
             (std::isalnum(static_cast<unsigned char>(rest[v])) != 0 || rest[v] == '.'))
        ++v;
      if (v > 0 && std::isdigit(static_cast<unsigned char>(rest[0])) != 0)
        return std::string(text.substr(0, end)) + "-" + std::string(rest.substr(0, v));
    }
    return {};
  }

  // NameAbove is the name that a paragraph before p is, when it is one line of a file's name
  // alone (a heading, "### dl.iso"); where p is one cell of a table copied a cell a paragraph,
  // short cells between them ("1 MB") are passed over.
  std::string NameAbove(std::size_t p, const std::vector<std::vector<std::size_t>>& lines,
                        bool cells) {
    for (std::size_t q = p; q-- > 1 && (cells || q + 1 == p);) {
      if (lines[q].size() != 1) return {};
      const std::size_t i = lines[q].front();
      if (lines_[i].used) return {};
      std::string_view shown = TrimBlanks(lines_[i].text);
      while (!shown.empty() &&
             std::string_view("`*_:").find(shown.back()) != std::string_view::npos)
        shown.remove_suffix(1);
      while (!shown.empty() &&
             std::string_view("`*_#").find(shown.front()) != std::string_view::npos)
        shown = TrimBlanks(shown.substr(1));
      std::string name = FileName(shown);
      if (!name.empty() && name.size() == shown.size()) return name;
      // A short cell of no name ("1 MB", "2024-01-02") stands between a row's name and digest.
      if (!name.empty() || !FileToken(shown).empty() || shown.size() > 16) return {};
    }
    return {};
  }

  // NameAt is the name line i gives a paragraph: a row's, or the first on a line of no digest;
  // none on a command's line.
  const std::string& NameAt(std::size_t i) {
    static const std::string kNone;
    const std::string_view shown = TrimBlanks(lines_[i].text);
    // A TOML table's header of bare keys ("[[dl.download]]") names a table, not a file; a
    // quoted key may be a file's name ("[\"dl.iso\"]").
    if (lines_[i].command ||
        (shown.starts_with('[') && shown.ends_with(']') &&
         shown.find_first_of("\"'") == std::string_view::npos && !IniSection(i)))
      return kNone;
    if (!lines_[i].used) return NameOn(i);
    const auto row = rowNames_.find(i);
    return row == rowNames_.end() ? kNone : row->second;
  }
  // IniSection tells that line i is an INI file's section named by a file ("[dl.iso]" over
  // "sha256=DIGITS"): a header of one bare key, a file's name whole, over lines of "key=value"
  // none of whose values is quoted, as a TOML table's digest, a string, always is.
  bool IniSection(std::size_t i) const {
    const std::string_view shown = TrimBlanks(lines_[i].text);
    if (shown.size() < 3 || shown.starts_with("[[")) return false;
    const std::string_view key = shown.substr(1, shown.size() - 2);
    if (FileName(key).size() != key.size()) return false;
    std::size_t values = 0;
    for (std::size_t k = i + 1; k < lines_.size() && lines_[k].paragraph == lines_[i].paragraph;
         ++k) {
      const std::string_view next = TrimBlanks(lines_[k].text);
      if (next.empty() || next.starts_with('[')) break;
      const std::size_t equals = next.find('=');
      if (equals == std::string_view::npos || equals == 0 ||
          TrimBlanks(next.substr(0, equals)).find_first_of(" \t") != std::string_view::npos ||
          next.find_first_of("\"'") != std::string_view::npos)
        return false;
      ++values;
    }
    return values > 0;
  }

  // FirstName is the first line of entry that gives a name, in paragraph; npos: none.
  std::size_t FirstName(const std::vector<std::size_t>& paragraph, std::size_t of,
                        const std::vector<std::size_t>& entry) {
    for (std::size_t i : paragraph) {
      if (entry[i] == of && !NameAt(i).empty()) return i;
    }
    return std::string::npos;
  }
  // FirstDigest is the first line of line's entry that holds a digest its row leaves unnamed.
  std::size_t FirstDigest(std::size_t line, const std::vector<std::size_t>& entry) const {
    std::size_t first = line;
    for (const Item& item : items_) {
      if (entry[item.line] == entry[line] && item.found.digest.tie != Tie::Row)
        first = std::min(first, item.line);
    }
    return first;
  }

  // SaidOn is the words of line i that say what digits are, read once.
  const std::vector<Said>& SaidOn(std::size_t i) {
    auto [at, added] = said_.try_emplace(i);
    if (added) at->second = WordsSaid(lines_[i].text);
    return at->second;
  }
  // NameOn is the first name of a file on line i, read once.
  const std::string& NameOn(std::size_t i) {
    auto [at, added] = names_.try_emplace(i);
    if (added) at->second = FileToken(lines_[i].text);
    return at->second;
  }

  // Base64Said tells that the words around a Base64 digest say it is one: "base64" on its line or
  // in its paragraph.
  bool Base64Said(const Item& item) const {
    for (const Line& line : lines_) {
      if (line.paragraph != lines_[item.line].paragraph) continue;
      std::string lower;
      for (char c : line.text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find("base64") != std::string::npos) return true;
    }
    return false;
  }

  std::vector<Line>& lines_;
  LineReader reader_;
  bool sfv_;  // the text is an SFV file's, whose rows give a file's CRC32
  std::vector<Item> items_;
  std::map<std::size_t, std::string> rowNames_;
  NamesRow namesRow_;  // the names over the columns of a table on its side
  std::size_t namesParagraph_ = 0;
  std::map<std::size_t, std::vector<Said>> said_;
  std::map<std::size_t, std::string> names_;  // the name each row of digests gives, by line
  std::size_t records_ = 0;
  Scan scan_;
};

}  // namespace

// Unquoted is text with a quoted-printable mail's soft line breaks ("=" at a line's end) and
// escapes ("=3D") undone, where the text says it is quoted-printable; else text as it is.
std::string Unquoted(std::string text) {
  std::string lower;
  for (char c : text.substr(0, 4096))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("quoted-printable") == std::string::npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool escape = text[i] == '=' && i + 2 < text.size() &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0;
    if (text[i] == '=' && text.compare(i + 1, 2, "\r\n") == 0) {
      i += 2;
    } else if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '\n') {
      i += 1;
    } else if (escape) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Scan ScanText(std::string_view text) {
  const std::string plain = Unquoted(PlainText(text));
  std::vector<Line> lines = Lines(plain);
  Scan json;
  std::size_t records = 0;
  ReadJson(plain, lines, json, records);
  Recorder recorder(lines);
  recorder.records() = records;
  Scan scan = recorder.Read();
  scan.digests.insert(scan.digests.end(), std::make_move_iterator(json.digests.begin()),
                      std::make_move_iterator(json.digests.end()));
  scan.aside.insert(scan.aside.end(), json.aside.begin(), json.aside.end());
  std::stable_sort(
      scan.digests.begin(), scan.digests.end(),
      [](const PublishedDigest& a, const PublishedDigest& b) { return a.line < b.line; });
  return scan;
}

std::vector<PublishedDigest> FindDigests(std::string_view text) {
  return ScanText(text).digests;
}

}  // namespace zelvar::verify
