#include <locale.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "io/Failure.h"

namespace zelvar::io {

namespace {

// Kind is what one character of a name asks of its quoting.
struct Kind {
  bool quote = false;    // the name must be quoted
  bool escape = false;   // not printable: written as $'\ooo' or $'\n'
  bool inDouble = true;  // the same between double quotes as between single ones
};

// AsciiKind is the kind of the one-byte character c at position at of a name of size bytes.
Kind AsciiKind(unsigned char c, std::size_t at, std::size_t size) {
  if (c < 0x20 || c == 0x7f) return {true, true, false};
  switch (c) {
    case '{':
    case '}':
      // A brace alone is a shell word of its own.
      if (size != 1) return {false, false, false};
      [[fallthrough]];
    case '#':
    case '~':
      // Special where a word begins.
      if (at != 0) return {false, false, false};
      [[fallthrough]];
    case ' ':
    case '\'':
    case ':':  // the separator of the message's own parts
      return {true, false, true};
    case '!':
    case '"':
    case '$':
    case '&':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case '^':
    case '`':
    case '|':
    case '?':
    case '\\':
      return {true, false, false};
    default:
      return {};
  }
}

// Characters splits a name into its characters as the user's locale reads them: a byte that
// starts no valid printable character there stands alone and is escaped.
class Characters {
 public:
  explicit Characters(std::string_view name) : name_(name) {
    for (unsigned char c : name) {
      if (c >= 0x80) {
        // Only a name with bytes past ASCII needs the locale, so the common name costs nothing.
        locale_ = ::newlocale(LC_CTYPE_MASK, "", nullptr);
        break;
      }
    }
  }
  ~Characters() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  Characters(const Characters&) = delete;
  Characters& operator=(const Characters&) = delete;

  // Next is the length of the character that starts at offset at, and sets kind to its kind.
  std::size_t Next(std::size_t at, Kind& kind) const {
    const auto c = static_cast<unsigned char>(name_[at]);
    if (c < 0x80) {
      kind = AsciiKind(c, at, name_.size());
      return 1;
    }
    kind = {true, true, false};
    if (locale_ == nullptr || MostBytes(locale_) == 1) return 1;
    const locale_t previous = ::uselocale(locale_);
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, name_.data() + at, name_.size() - at, &state);
    std::size_t taken = 1;
    if (length != static_cast<std::size_t>(-1) && length != static_cast<std::size_t>(-2) &&
        length != 0 && std::iswprint(static_cast<wint_t>(wide))) {
      kind = {};
      taken = length;
    }
    ::uselocale(previous);
    return taken;
  }

 private:
  static std::size_t MostBytes(locale_t locale) {
    const locale_t previous = ::uselocale(locale);
    const std::size_t most = MB_CUR_MAX;
    ::uselocale(previous);
    return most;
  }

  std::string_view name_;
  locale_t locale_ = nullptr;
};

void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kLetters[] = "\a\b\f\n\r\t\v";
  static constexpr char kNames[] = "abfnrtv";
  if (c != 0) {
    if (const char* letter = std::strchr(kLetters, c)) {
      out += '\\';
      out += kNames[letter - kLetters];
      return;
    }
  }
  out += '\\';
  out += static_cast<char>('0' + ((c >> 6) & 7));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string QuotedName(std::string_view name) {
  const Characters characters(name);
  bool quote = name.empty(), singleQuote = false, doubleQuotesDo = true, endsEscaped = false;
  for (std::size_t at = 0; at < name.size();) {
    Kind kind;
    at += characters.Next(at, kind);
    quote = quote || kind.quote;
    singleQuote = singleQuote || name[at - 1] == '\'';
    doubleQuotesDo = doubleQuotesDo && kind.inDouble;
    endsEscaped = kind.escape;
  }
  if (!quote) return std::string(name);
  if (singleQuote && doubleQuotesDo) return '"' + std::string(name) + '"';
  // Between single quotes; a single quote as '\'', what is not printable as $'...'. Where the
  // name holds a single quote, coreutils writes it in a second pass that starts in the state the
  // first one ended in: after a last character escaped, as within $'...'. Its messages are what
  // ours are read beside, so this does the same.
  std::string out = "'";
  bool inEscape = singleQuote && endsEscaped;
  for (std::size_t at = 0; at < name.size();) {
    Kind kind;
    const std::size_t length = characters.Next(at, kind);
    if (kind.escape) {
      if (!inEscape) out += "'$'";
      inEscape = true;
      for (std::size_t i = 0; i < length; ++i)
        AppendEscape(out, static_cast<unsigned char>(name[at + i]));
    } else if (name[at] == '\'') {
      out += "'\\''";
      inEscape = false;
    } else {
      if (inEscape) out += "''";
      inEscape = false;
      out.append(name.substr(at, length));
    }
    at += length;
  }
  out += '\'';
  return out;
}

}  // namespace zelvar::io
