#pragma once

// Checking a file against the digests its publisher gives: the digests a text holds (bare
// hexadecimal digests, integrity strings, checksum-list lines), the ones that count for the file
// chosen, the algorithms to compute for them, and the verdict once they are computed. Pure: no
// files, no widgets, no threads; the window makes a DigestCheck when "calc" starts, so that later
// edits of the text do not change what the file is checked against, and judges when it ends.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::verify {

// Algorithm is a digest the publishers of downloads give, the strongest last: a sentence names
// the last of those it speaks of.
enum class Algorithm { Md5, Sha1, Sha256, Sha384, Sha512 };

// AlgorithmName is the algorithm's name in a sentence: "MD5", "SHA-1", "SHA-256", "SHA-384" or
// "SHA-512".
std::string_view AlgorithmName(Algorithm algorithm);

// DigestSize is the number of bytes of a digest by algorithm; its text has twice as many digits.
std::size_t DigestSize(Algorithm algorithm);

// PublishedDigest is one digest found in a text.
struct PublishedDigest {
  Algorithm algorithm;
  std::string hex;   // the digest as lower-case hexadecimal digits
  std::size_t line;  // the 1-based line of the text it stands on
  std::string name;  // the file its checksum-list line names, as the line gives it; else empty
};

// FindDigests gives the digests text holds, in order. Lines end with LF, a CR before it being
// no part of the line. A checksum-list line gives one digest and the file it names:
// "DIGEST  NAME" or "DIGEST *NAME" (as md5sum and sha256sum write them) or "TAG (NAME) = DIGEST"
// (their BSD style: TAG is MD5, SHA1, SHA256, SHA384 or SHA512 in any case, with or without
// hyphens, as in OpenSSL's "SHA2-256(NAME)= DIGEST"). A leading backslash says that the name is
// escaped ("\\", "\n", "\r"), as the tools write a name holding one of those. Blanks at the end
// of a line are not part of a name: a paste often adds them. A BSD-style line whose tag is
// another algorithm (SHA3-256 digests have SHA-256's length), or disagrees with the digest's
// length, gives nothing. On any other line, a digest is a word of 32, 40, 64, 96 or 128
// hexadecimal digits in either case (MD5, SHA-1, SHA-256, SHA-384, SHA-512), a word being a run
// of ASCII letters, digits, underscores and bytes from 128 up; or an integrity string:
// "sha256-", "sha384-" or "sha512-" starting a word, followed by the padded Base64 of exactly
// the digest's bytes and no other word byte. A string that is not one is read by the word rule
// like any other text.
std::vector<PublishedDigest> FindDigests(std::string_view text);

// Verdict is what a check of a file against a text decided: None when the text gives no digest
// that was computed.
enum class Verdict { None, Match, Mismatch };

// Judgement is a verdict and the one-line sentence that says it, starting with a mark ("✓" for
// a match, "✗" for a mismatch); the sentence is empty for None.
struct Judgement {
  Verdict verdict = Verdict::None;
  std::string sentence;  // UTF-8
};

// ComputedDigests holds the file's digests by algorithm, as lower-case hexadecimal digits.
using ComputedDigests = std::map<Algorithm, std::string>;

// DigestCheck is what a text asks of one file. When lines of the text name the file (the base
// name of the name on the line is the file's base name), only their digests count and all of
// them must match; otherwise every digest in the text counts and one match is enough, the text
// being a digest pasted alone or a list of other files' digests.
class DigestCheck {
 public:
  // DigestCheck finds the digests of text that count for the file fileName; only its base name
  // (after the last "/") counts, and an empty one names no file.
  DigestCheck(std::string_view text, std::string_view fileName);

  // counted is the digests that count, in the text's order.
  const std::vector<PublishedDigest>& counted() const { return counted_; }
  // namesFile tells whether lines of the text name the file.
  bool namesFile() const { return namesFile_; }

  // Algorithms is the set of algorithms of the digests that count, those the file's digests are
  // needed by; empty when nothing counts. The window computes MD5 whether it is here or not.
  std::set<Algorithm> Algorithms() const;

  // Judge decides on the file whose digests are computed; a digest that counts but whose
  // algorithm was not computed is left out. The sentence names the strongest algorithm the
  // verdict rests on, and its line with the name the line gives:
  //   "✓ SHA-256 matches line 3 (dl.iso)", "✓ SHA-256 matches line 1" (no name on the line),
  //   "✗ SHA-256 differs from line 3 (dl.iso)" (the strongest of those that differ);
  // or, of several digests none of which names the file, whether any matches:
  //   "✓ MD5 matches one of 12 digests; none names this file",
  //   "✗ none of 12 digests matches; none names this file".
  Judgement Judge(const ComputedDigests& computed) const;

 private:
  std::vector<PublishedDigest> counted_;
  bool namesFile_ = false;
};

}  // namespace zelvar::verify
