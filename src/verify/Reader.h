#pragma once

// The pieces the reading of a text is made of: its lines made plain, the words that say what a
// run of digits is, a list's line, and the digests a line holds. Shared by the reading of lines
// and that of the structures they make (Records.cpp, Json.cpp).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verify/Scan.h"

namespace zelvar::verify {

inline bool Blank(char c) {
  return c == ' ' || c == '\t';
}

inline std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

inline bool AllBlank(std::string_view s) {
  return TrimBlanks(s).empty();
}

// HexOf is word in lower case when it is the hexadecimal digits of a digest.
std::optional<std::string> HexOf(std::string_view word);
// DigitsOf is the digest word stands for in hexadecimal, "0x" before it or its pairs parted by
// colons.
std::optional<std::string> DigitsOf(std::string_view word);
// Base32Hex is the hexadecimal digits of the RFC 4648 Base32 text (either case, unpadded), as a
// magnet link writes a SHA-1; nullopt for any other text.
std::optional<std::string> Base32Hex(std::string_view text);

// Base64Of is the digits of the digest word is the padded Base64 of, as "cksum --base64" writes.
std::optional<std::string> Base64Of(std::string_view word);
// LooseDigits tells whether word may be the digits of a digest of an algorithm not checked here:
// 8 hexadecimal digits or more (a CRC32, an XXH64), or 16 characters of Base32 or Base64 or more
// (a TTH, an AICH).
bool LooseDigits(std::string_view word);
// MeaningsOf is the meanings of digits standing on lines first to last, one for each algorithm
// of their length: the commonest is computed on the first pass.
std::vector<Meaning> MeaningsOf(const std::string& hex, std::size_t first, std::size_t last);
// Number tells that a field is a number, a size or a date ("1,048,576", "2024-01-02").
bool Number(std::string_view field);
// FieldName is the name in the fields of a row after its digest, parted by two blanks or more or
// by TABs: a size or a date beside the name is no part of it ("1048576  dl.iso"). One field is
// the name as written.
std::string_view FieldName(std::string_view rest);

// FileName is the name token gives when it looks like a file's name ("dl.iso",
// "C:\\dist\\dl-2.1.tar.gz", the last part of a URL): a dot followed by 2 to 8 letters and
// digits, a letter among them; empty when it does not.
std::string FileName(std::string_view token);

// FileToken is the first name of a file in text; empty when there is none.
std::string FileToken(std::string_view text);

// Said is a word of a text that says what digits are: it names an algorithm, or says they are an
// id.
struct Said {
  Naming naming;
  std::optional<Aside> id;
  bool strong = false;  // the id word says so from anywhere before the digits
};
// WordsSaid is the words of text that say what digits are, in order, leaving out the names of
// files ("sha256sum.txt").
std::vector<Said> WordsSaid(std::string_view text);
// Last is what said says of the digits after it: a strong id anywhere, else its last word.
Said Last(const std::vector<Said>& said);

// Line is one line of the text as it is read: without its CR, invisible characters, and the
// armor of a clearsigned message, spaces of every kind made spaces.
struct Line {
  std::string text;
  std::size_t number = 0;
  std::size_t paragraph = 0;
  bool used = false;     // it gave a digest, or continued one, or gave one set aside
  bool comment = false;  // it starts with "#", ";" or "%%%%", as a list's comments do
  bool command = false;  // a command line or a tool's header: the names on it are its arguments
};
std::vector<Line> Lines(std::string_view text);

// ListLine is what a line gives as a checksum-list line: nothing of the kind (Other), a digest
// with the name of its file (Listed), or a digest of an algorithm not checked (Foreign), with the
// name of the algorithm where the tag names one.
struct ListLine {
  enum class Form { Other, Listed, Foreign } form = Form::Other;
  PublishedDigest digest{};
  std::string notChecked;
};
// ReadListLine reads line number as a checksum list's line; spaced tells that it stands among
// such lines, so that a name after one space may hold blanks.
ListLine ReadListLine(std::string_view line, std::size_t number, bool spaced);

// Found is a digest found on a line that is no list line, with where it stands on its first line.
struct Found {
  PublishedDigest digest;
  std::size_t begin = 0, end = 0;
  bool exact = false;   // its algorithm is given with it (an integrity string)
  bool loose = false;   // digits of no checked length, a digest only where a label names one
  bool base64 = false;  // Base64, a digest only where a label names it or its algorithm
};

// Span is where a run of a line starts and ends.
struct Span {
  std::size_t begin, end;
};

// LineReader reads the digests on the lines of a text that are no list lines: words of
// hexadecimal digits ("0x" before them, or in pairs parted by colons), groups of them, digests
// wrapped over lines, integrity strings and, where asked, Base64.
class LineReader {
 public:
  explicit LineReader(std::vector<Line>& lines) : lines_(lines) {}

  // Read gives the digests that start on line i, reading Base64 words too when base64.
  std::vector<Found> Read(std::size_t i, bool base64);

 private:
  // Integrity reads the integrity strings that start at line i's column at, parted only by
  // blanks: one attribute, whose strongest algorithm alone counts.
  std::optional<Found> Integrity(std::size_t i, std::size_t at);
  // Groups reads digits in groups of 2, 4, 8 or 16 parted by blanks, starting with word, and
  // running on over the lines after it that hold nothing but such groups.
  std::optional<Found> Groups(std::size_t i, Span word);
  // Wrapped reads a digest whose digits word begins at the end of line i and that the lines
  // after it, each holding one word of digits and no longer than the one before, go on with.
  // Each line may also be a digest of its own, when it has a digest's length.
  std::optional<Found> Wrapped(std::size_t i, Span word);
  Found Take(std::size_t i, std::size_t last, const std::string& hex, std::vector<Meaning> apart,
             std::size_t begin, std::size_t end);

  std::vector<Line>& lines_;
};

// Narrow keeps, of meanings, those of the algorithms named, when the text names one that fits:
// digits that the name fits are taken as its digest alone, and other meanings of the same lines
// (the lines of a wrapped digest taken apart) go. The first meaning kept of each digits is the one
// computed on the first pass. It tells whether a name fits.
bool Narrow(std::vector<Meaning>& meanings, const std::set<Algorithm>& named);

// Bring adds to meanings, of the algorithms named, those that no length stands for (BLAKE3,
// CRC32, XXH64, GOST) whose digests have the digits' length, so that a named algorithm is read as
// that algorithm and never as another of its length. The digits are those of meanings, or, when
// it has none, written as the text writes them ("0x" before them, or pairs parted by colons);
// they stand on lines first to last. It tells whether it added one.
bool Bring(std::vector<Meaning>& meanings, std::string_view written,
           const std::set<Algorithm>& named, std::size_t first, std::size_t last);

}  // namespace zelvar::verify
