#pragma once

// Recognising what people paste to be decoded: the Base64 inside a data: URL, a PEM block or an
// OpenPGP armor, a mail part, an HTTP Basic header, quotes or a JSON string, URL-safe and unpadded
// Base64, and the two readable parts of a JWT; and, when no wrapping holds the whole text, the
// Base64 its structure holds (see Structure.h): the fields of its lines, the values of its maps,
// its markup, its table, its encoded words, with the marks around its lines left out. Unwrap
// gives the Base64 text to decode in place of the pasted one and what was read, in parameters and
// no words (the window words it); the decode itself stays the codec's. Pure: no Qt, no files, no
// state.
//
// A text with no Base64 found is handed on exactly as it is, and the decoder's lenient rule holds
// for it; the note then says what the text looks like instead (a hex number, a UUID, a path,
// English text) or counts the characters that rule reads as something else. A clean Base64 text
// costs one fast pass over its bytes and no copy, whatever its size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvar::unwrap {

// Wrapping is what the pasted text was recognised as.
enum class Wrapping {
  None,      // no wrapping: the text itself is decoded
  Unpadded,  // standard Base64 whose "=" padding was left off
  UrlSafe,   // Base64 with "-" and "_" for "+" and "/", padded or not
  Quoted,    // Base64 in double or single quotes, a JSON string's escapes read
  DataUrl,   // data:[type][;param]*;base64,payload
  Pem,       // -----BEGIN LABEL----- ... -----END LABEL-----, the first such block
  MailPart,  // headers with Content-Transfer-Encoding: base64, a blank line, the body
  Basic,     // [Proxy-]Authorization: Basic token, or Basic token
  Jwt,       // header.payload.signature, URL-safe segments; or the five segments of a JWE
  Trimmed,   // the text itself, Base64 once what stands around or inside its lines is left out
  Value,     // one value a structure holds (a field, a key's value, an element's text, a cell)
  Values,    // several values a structure holds, each decoded and named, as one text
  Words,     // MIME encoded words (=?charset?B?...?=), decoded and joined
};

// Place is where in a structure a value stood, which names it.
enum class Place {
  None,
  Field,      // a field of a line, name its 1-based number
  Option,     // the field after a command line's option, name the option
  SshKey,     // the key blob of an ssh public key line, name its type, comment the rest
  Key,        // the value of a key in a map (YAML, JSON, INI, headers), name the key
  Element,    // an element's text in markup, name the element (and a plist's key)
  Attribute,  // an attribute's value or a CSS url(), name the attribute
  Cell,       // a cell of a table, name its column and row
  Lines,      // a block of Base64 lines among others, name the lines
};

// LeftOut is what was left out of a text around its Base64, bits of a mask.
enum LeftOut : unsigned {
  kByteOrderMark = 1,  // the mark a text in UTF-8 may start with
  kQuoteMarks = 2,     // the "> " of a quoted mail reply
  kCurlMarks = 4,      // the "> ", "< " and "* " of curl -v
  kSpaces = 8,         // white space inside or after the Base64
  kUrlEscapes = 16,    // a URL's %XX escapes, read
};

// Looks is what a text that holds no Base64 looks like instead.
enum class Looks {
  Unknown,
  English,          // words of English
  Words,            // words of text
  Hex,              // a hexadecimal number, as digests are written
  Uuid,             // 8-4-4-4-12 hexadecimal digits
  Path,             // a file path
  Url,              // a URL with no Base64 in it
  QuotedPrintable,  // text with =XX escapes and soft line breaks
};

// Checksum is what an OpenPGP armor's "=XXXX" line says of its body.
enum class Checksum {
  None,     // no such line
  Matches,  // the CRC-24 of the body is the one written
  Differs,
};

// Findings is what the reading of a pasted text found, for the note on its decode.
struct Findings {
  Findings() = default;
  explicit Findings(Wrapping of) : kind(of) {}

  Wrapping kind = Wrapping::None;
  // type is a data: URL's or a mail part's media type, or a PEM block's label; empty: none.
  std::string type;
  bool json = false;  // Quoted: a JSON string, its escapes read
  // Pem: an encrypted key, with cipher, as its DEK-Info names it; Jwt: a JWE, of which only the
  // header is decoded.
  bool encrypted = false;
  std::string cipher;
  std::uint64_t blocks = 1;            // Pem: the blocks in the text, of which the first is decoded
  Checksum checksum = Checksum::None;  // Pem: an OpenPGP armor's checksum line
  // MailPart: the parts in Base64 the text holds, of which the first is decoded.
  std::uint64_t parts = 1;
  // charset is what a mail part, a data: URL or encoded words name as their text's encoding;
  // empty: none named.
  std::string charset;
  // Value, Values, and any wrapping that stood as a value: where it stood, its name (see Place),
  // and the comment of an ssh key line. names are the names of Values in order; others how many
  // values the structure holds besides the one decoded, which was chosen among them.
  Place where = Place::None;
  std::string name;
  std::string comment;
  std::vector<std::string> names;
  std::uint64_t others = 0;
  unsigned leftOut = 0;  // LeftOut bits
  // None: what the text looks like instead of Base64, its characters (counted as characters, not
  // bytes), and for Hex its digits.
  Looks looks = Looks::Unknown;
  std::uint64_t characters = 0;
  std::uint64_t digits = 0;
  // The payload's alphabet: URL-safe, and without its padding.
  bool urlSafe = false;
  bool unpadded = false;
  // bytes is how many bytes a wrapping's payload decodes to, where the note tells it (every
  // wrapping but the bare alphabets and a JWT); for None with Looks, what the text gives read as
  // Base64, when the decoder takes it as it stands.
  std::optional<std::uint64_t> bytes;
  // None: the characters outside the alphabet, as Outside counts them, the first of them as a note
  // quotes it ("'.'", "'\t'", "'\x01'") and its 1-based place in the text.
  std::uint64_t ascii = 0;
  std::uint64_t beyond = 0;
  std::string first;
  std::uint64_t place = 0;

  // Says tells whether there is anything to tell: a wrapping or a value found, what the text looks
  // like instead, or characters outside the alphabet.
  bool Says() const {
    return kind != Wrapping::None || ascii + beyond != 0 || looks != Looks::Unknown;
  }
};

// Unwrapped is Unwrap's answer. Its text may be a part of the pasted text itself, so that text
// must outlive it.
class Unwrapped {
 public:
  Unwrapped(std::string_view slice, Findings findings)
      : slice_(slice), findings_(std::move(findings)) {}
  Unwrapped(std::string rewritten, Findings findings)
      : rewritten_(std::move(rewritten)), findings_(std::move(findings)) {}

  Wrapping kind() const { return findings_.kind; }
  // text is the Base64 text to decode: the pasted text itself for Wrapping::None, its wrapped
  // part where that needs no change, else the part rewritten into the standard alphabet with
  // padding and without white space. For a JWT it is the Base64 of "header: " and the header's
  // JSON, a line feed, "payload: " and the payload's JSON, so that one decode gives the two
  // named parts and "save" keeps exactly what was shown; for Values, likewise, the Base64 of each
  // value's name, ": " and its text, a line each.
  std::string_view text() const { return rewritten_ ? std::string_view(*rewritten_) : slice_; }
  // findings is what the reading found; it says nothing for a clean Base64 text with no wrapping.
  const Findings& findings() const { return findings_; }

 private:
  std::string_view slice_;
  std::optional<std::string> rewritten_;
  Findings findings_;
};

// Unwrap recognises the wrapping of pasted, the text as the window's source memo gives it (UTF-8
// bytes). Time and extra memory are linear in its size, and nothing is copied for a text with
// no wrapping.
Unwrapped Unwrap(std::string_view pasted);

// Utf16 is how decoded bytes are text in UTF-16.
struct Utf16 {
  bool bigEndian = false;
  bool mark = false;  // they start with the byte order mark
};

// Utf16Text tells whether bytes are text in UTF-16, as PowerShell's -EncodedCommand holds (little
// endian, no mark): they start with the byte order mark and are whole code units, or, without it,
// every other byte is zero and the rest are printable ASCII. Nothing for any other bytes.
std::optional<Utf16> Utf16Text(std::string_view bytes);

// GroupedCount writes n with a comma between groups of three digits, as the notes give counts:
// "12,345".
std::string GroupedCount(unsigned long long n);

}  // namespace zelvar::unwrap
