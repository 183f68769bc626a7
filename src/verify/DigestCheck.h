#pragma once

// Checking a file against the digests its publisher gives: the digests a text holds, in every
// form the tools and publishers write them, the ones that count for the file chosen, the
// algorithms to compute for them, and the verdict once they are computed. Pure: no files, no
// widgets, no threads; the window makes a DigestCheck when "calc" starts, so that later edits of
// the text do not change what the file is checked against, and judges when the passes end.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::verify {

// Algorithm is a digest the publishers of downloads give. The first twelve are read by the length
// of their digest alone; the others only where the text names them (see Names.cpp). A
// judgement names the strongest of those it rests on.
enum class Algorithm {
  Md5,
  Sha1,
  Sha224,
  Sha3_224,
  Sha256,
  Sha3_256,
  Blake2s256,
  Sha384,
  Sha3_384,
  Sha512,
  Blake2b512,
  Sha3_512,
  Crc32,
  Crc32c,
  Md4,
  Ed2k,
  Ripemd160,
  Tiger,
  Whirlpool,
  Gost94,
  Gost94CryptoPro,
  Streebog256,
  Streebog512,
  Sm3,
  Sha512_224,
  Sha512_256,
  Shake128,
  Shake256,
  Xxh32,
  Xxh64,
  Xxh3,
  Xxh128,
  Blake3,
  Blake2b256,
};

// AlgorithmName is the algorithm's name in a sentence: "MD5", "SHA-1", "SHA-224", "SHA3-224",
// "SHA-256", "SHA3-256", "BLAKE2s-256", "SHA-384", "SHA3-384", "SHA-512", "BLAKE2b-512",
// "SHA3-512", then "CRC32", "CRC32C", "MD4", "ED2K", "RIPEMD-160", "Tiger", "Whirlpool",
// "GOST R 34.11-94", "GOST R 34.11-94 CryptoPro", "Streebog-256", "Streebog-512", "SM3",
// "SHA-512/224", "SHA-512/256", "SHAKE128", "SHAKE256", "XXH32", "XXH64", "XXH3", "XXH128",
// "BLAKE3", "BLAKE2b-256".
std::string_view AlgorithmName(Algorithm algorithm);

// DigestSize is the number of bytes of a digest by algorithm; its text has twice as many digits.
// SHAKE128 and SHAKE256 are taken at the lengths the tools print: 16 and 32 bytes.
std::size_t DigestSize(Algorithm algorithm);

// Weak tells a digest that is no cryptographic hash (CRC32, CRC32C and the XXH family): its match
// finds damage in a file, not tampering with it.
bool Weak(Algorithm algorithm);

// Known is how a digest's algorithm is known: by its length alone, or by a word the text puts
// with it (a tag, a label on its line, its column's header, a heading over its block).
enum class Known { Length, Tag, Label, Column, Heading };

// Tie is how a digest's name is tied to it: not at all, on its row (a list line, a table's row),
// in its object or entry (JSON, YAML, an array paired by index), or in its paragraph.
enum class Tie { None, Row, Object, Entry, Paragraph };

// Aside is what a run of digits set aside is: a digest of an algorithm not checked here, or an
// id of something other than a file (a commit, a key's fingerprint, a torrent's info hash, an
// ETag, an id), as the words beside it say.
enum class Aside { NotChecked, Commit, Fingerprint, InfoHash, ETag, Id };

// SetAside is a run of digits the reading set aside, where it stands, and the name it is tied to.
struct SetAside {
  Aside what = Aside::NotChecked;
  std::string algorithm;  // the name of the algorithm not checked, in a sentence
  std::size_t line = 0, lastLine = 0;
  std::string name;
  std::size_t record = 0;
};

// Meaning is one way to take a digest of the text: as the digest of this algorithm, of these
// digits, standing on these lines.
struct Meaning {
  Algorithm algorithm;
  std::string hex;  // lower-case hexadecimal digits
  std::size_t line = 0, lastLine = 0;
  // first tells that the digest is computed on the first pass through the file: the algorithm the
  // text names, or the commonest of those of the digest's length. The others are computed on
  // later passes, the likeliest first, only while none matches.
  bool first = true;
};

// PublishedDigest is one digest found in a text: the meanings it may have, any one of which
// matching makes it match. It has several when the text does not name the algorithm and others
// share its length (64 digits: SHA-256, SHA3-256 or BLAKE2s-256), when digits wrapped over lines
// may be one digest or one for each line, and for the strings of one integrity attribute, whose
// strongest algorithm alone counts (as a browser checks them).
struct PublishedDigest {
  std::vector<Meaning> meanings;
  std::size_t line = 0, lastLine = 0;  // the 1-based lines it stands on
  // name is the file the text gives it for, as the text writes it: the name on a checksum-list
  // line, in a table's row, before gpg's digits, or else a file name on its line or in its
  // paragraph; empty when there is none.
  std::string name;
  std::size_t paragraph = 0;  // lines not parted by an empty line are one paragraph
  // record tells which of the text's records the digest is in: the digests of one row, object,
  // entry or paragraph are one file's (1-based; 0: none).
  std::size_t record = 0;
  Tie tie = Tie::None;
  Known known = Known::Length;
  // marked tells that name's first byte may be a mark the tool puts before a name ("U" or "^"
  // of shasum), no part of it.
  bool marked = false;
  // package is, for a digest its text gives no file's name for, the package and version its
  // entry names ("dl-1.1.0" in a lock file); a file of that name ("dl-1.1.0.crate") is its.
  std::string package = {};
};

// FindDigests gives the digests of algorithms checked here that text holds, in the order of
// their lines, each in its record. The text is read as UTF-8, or as UTF-16 where it starts with
// a byte-order mark or its zero bytes say so; lines end with LF, CR LF, a CR alone or a zero
// byte; invisible characters (zero-width spaces, soft hyphens, byte-order marks, direction
// marks) are read as nothing and every kind of space as a space; a clearsigned message is read
// by its body, dash-escapes undone, and a quoted-printable mail with its soft breaks undone.
// What is read:
//  - checksum-list lines: "DIGEST  NAME", "DIGEST *NAME", "DIGEST<TAB>NAME", "DIGEST NAME" (a
//    name without blanks, or any name among such lines, shasum's "U" before it), as md5sum,
//    sha256sum, b2sum, "cksum -a ... --untagged", shasum and "openssl dgst -r" write them, the
//    digest in hexadecimal or Base64, a size or date beside the name no part of it; "TAG (NAME)
//    = DIGEST" and OpenSSL's "TAG(NAME)= DIGEST", TAG naming the algorithm, padded or not (one
//    checked only where named, CRC32, XXH64, GOST12-256, takes digits of its own length). A
//    leading backslash says that the name is escaped ("\\", "\n", "\r"). A tagged line of an
//    algorithm not checked, or whose digest does not have its length, and shasum's BITS mode
//    ("^NAME") are set aside; a list's line commented out with "#" or ";" is skipped;
//  - in an SFV file (a line starts with ";", or a word names CRC32 or SFV), "NAME CRC32": a file's
//    name and eight hexadecimal digits that end the line;
//  - integrity strings ("sha256-", "sha384-" or "sha512-" and the padded Base64 of the digest);
//    strings parted only by blanks are one attribute, of which the strongest algorithm counts;
//  - on any other line, a word of 32, 40, 56, 64, 96 or 128 hexadecimal digits in either case (a
//    word being a run of ASCII letters, digits, underscores and bytes from 128 up), after "0x"
//    or in pairs parted by colons ("openssl dgst -c"), or groups of 2, 4, 8 or 16 digits parted
//    by blanks, running on over lines that hold only such groups (certutil's older output, gpg
//    --print-md), or a digest wrapped over lines that hold only its digits; Base64 of a digest's
//    length where a label fits it, where "base64" is said, padded on a file's row or alone on
//    its line;
//  - JSON (the whole text, or a block of its lines): each object is a record, named by the
//    field that holds a file's name or the key it stands under; a field's key, or a field beside
//    it ("alg", "hashType"), names the algorithm;
//  - shell arrays of sums ("sha256sums=(…)") paired by index with the array of sources.
// Each digest's record and name come from its row (a list line, a table's row under its header
// in any copied shape, a line of several digests), else from its entry (a YAML item, a TOML
// table, a lock file's mapping) or paragraph: the name nearest before it, or after it where the
// names follow their digests. Its algorithm is the one its tag, its column's header, the word
// nearest before it on its line, the label line over it or its block's heading names (one
// checked only where named, "BLAKE3:", "b3sum", "XXH128", reads digits of its length as its own,
// and no length alone stands for it); a word naming an algorithm not checked here sets it aside,
// and so does one that says it is an id (a commit, a key's fingerprint or certificate, a torrent's
// info hash, an ETag, a UUID, pieces).
std::vector<PublishedDigest> FindDigests(std::string_view text);

// Verdict is what a check of a file against a text decided: None when the text gives no digest.
enum class Verdict { None, Match, Mismatch };

// LineRange is the 1-based lines a digest stands on, first to last; one line when they are equal.
struct LineRange {
  std::size_t first = 0, last = 0;
};

// Finding is what a judgement tells, each with its own parameters in Judgement; the window words
// it.
enum class Finding {
  Unsaid,           // nothing to tell: the text is blank, or no digest counted was computed
  NoDigest,         // the text gives no digest
  UnknownKind,      // the text gives digests only of algorithms not checked, the first on lines
  IdsOnly,          // the text gives no digest, only runs of digits that are ids
  Matches,          // the digest on lines matches by algorithm
  Differs,          // the digest on lines differs by algorithm
  DiffersBothWays,  // the digits on lines differ, read as one digest and line by line
  NoneMatches,      // none of the digests counted matches
};

// Judgement is a verdict and what it rests on, in parameters and no words: the digest it names
// (its algorithm, lines and the name given for it), and what else is told of the others.
struct Judgement {
  Finding finding = Finding::Unsaid;
  Algorithm algorithm = Algorithm::Md5;
  LineRange lines;
  std::string name;      // the name the text gives the digest for, as written; empty: none
  bool forFile = false;  // name is the file's: the digests given for it are the ones that count
  // others is how many other folders' names of the file have digests (forFile); with one,
  // otherLines and otherName say where it stands and how it is written. base is the file's base
  // name.
  std::size_t others = 0;
  LineRange otherLines;
  std::string otherName;
  std::string base;
  // digests is how many digests count, where that is told: by a match without a name among
  // several sets, and by NoneMatches; anyNamed tells, for NoneMatches, that some digest names a
  // file (none this one).
  std::size_t digests = 0;
  bool anyNamed = false;
  // notChecked is, for UnknownKind, the name of the algorithm not checked here, where the text
  // names it; name and lines are then its digest's.
  std::string notChecked;
  // ids is, for IdsOnly, how many runs were set aside as ids; idKind is theirs when they are of
  // one kind, else Aside::Id.
  std::size_t ids = 0;
  Aside idKind = Aside::Id;

  // verdict is the verdict the finding gives: Match for Matches, Mismatch for the three that
  // differ, else None.
  Verdict verdict() const;
};

// ComputedDigests holds the file's digests by algorithm, as lower-case hexadecimal digits.
using ComputedDigests = std::map<Algorithm, std::string>;

// DigestCheck is what a text asks of one file. When digests of the text are given for the file
// (the base name of the name they are given for, after the last "/" or "\", is the file's base
// name), only they count; they are taken by the name's folder, and every digest given for one
// name must match. Otherwise every digest counts: those given for one name, or following one
// another without a name until a length repeats, are taken together and must all match; one such
// set matching is enough.
class DigestCheck {
 public:
  // DigestCheck finds the digests of text that count for the file fileName; only its base name
  // (after the last "/") counts, and an empty one names no file.
  DigestCheck(std::string_view text, std::string_view fileName);

  // counted is the digests that count, in the text's order.
  const std::vector<PublishedDigest>& counted() const { return counted_; }
  // namesFile tells whether digests of the text are given for the file.
  bool namesFile() const { return namesFile_; }

  // Algorithms is the set of algorithms to compute on the first pass through the file; empty when
  // nothing counts. The window computes MD5 whether it is here or not.
  std::set<Algorithm> Algorithms() const;
  // More is the set of algorithms to compute on another pass, once computed holds those of the
  // passes before: of each digest not matched yet, the likeliest algorithm not yet computed; empty
  // when computed decides already (a match), or there is nothing else to try.
  std::set<Algorithm> More(const ComputedDigests& computed) const;

  // Judge decides on the file whose digests are computed; a meaning whose algorithm was not
  // computed is left out. The judgement names the algorithm, and the lines, of the digest the
  // verdict rests on: the strongest match, or the strongest of those that differ; when digests
  // are given for the file, their name and the other folders' names of it; else the name given
  // for the digest, if any, or how many digests count.
  Judgement Judge(const ComputedDigests& computed) const;

 private:
  std::vector<PublishedDigest> counted_;
  std::vector<std::string> groups_;  // for each digest counted, the set it is taken with
  bool namesFile_ = false;
  bool blank_ = true;            // the text holds nothing but blanks
  std::vector<SetAside> aside_;  // of the file's records where any names it, else all
  std::string base_;             // the file's base name
  std::string copied_;           // the name it is a browser's copy of ("dl(1).iso": dl.iso)
};

}  // namespace zelvar::verify
