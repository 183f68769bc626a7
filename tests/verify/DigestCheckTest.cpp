// Checking a file against the digests a text gives: what is read as a digest, which digests count
// for the file, what is computed on the first read and on a second, and the verdict with its
// sentence; against the forms the real tools write (made here by sha*sum, b2sum, cksum, openssl
// and gpg) and the layouts publishers paste, each matching and with one digit changed.

#include <gtest/gtest.h>

#include <functional>

#include "support/Support.h"
#include "verify/DigestCheck.h"
#include "verify/FileCheck.h"
#include "window/work/Messages.h"

using namespace zelvar::verify;
using enum Algorithm;

namespace {

// The bytes of abc.txt and other.iso. In the later tests they also stand for the release before: a
// check fed kAbc while the text's line for dl.iso carries a digest of kRandom has to end in a ✗.
const std::string kAbc = "abc";
// The 1000 bytes dl.iso holds, the length some of the texts below print in their size columns. The
// lists made by real tools and the texts built by hand both describe these same bytes, so one
// changed digit is enough to tell a ✓ from a ✗.
const std::string kRandom = RandomBytes(1000, 1000);

// Digest is OpenSSL's digest of bytes, the reference ours are checked against.
std::string Digest(Algorithm algorithm, const std::string& bytes) {
  // Built once, on the first call, and shared by the later ones. It holds the twelve algorithms
  // this file takes from OpenSSL by name; an Algorithm used here for the first time, such as Crc32
  // or Blake3, needs an entry before A, R or C can be called with it.
  static const std::map<Algorithm, std::string> kOpenSslNames = {{Md5, "MD5"},
                                                                 {Sha1, "SHA1"},
                                                                 {Sha224, "SHA224"},
                                                                 {Sha3_224, "SHA3-224"},
                                                                 {Sha256, "SHA256"},
                                                                 {Sha3_256, "SHA3-256"},
                                                                 {Blake2s256, "BLAKE2S-256"},
                                                                 {Sha384, "SHA384"},
                                                                 {Sha3_384, "SHA3-384"},
                                                                 {Sha512, "SHA512"},
                                                                 {Blake2b512, "BLAKE2B-512"},
                                                                 {Sha3_512, "SHA3-512"}};
  // at() throws for an algorithm the table lacks, so the test fails there rather than going on
  // with the digest of an empty name. The digits are taken to be in lower case throughout this
  // file: Upper makes the other spelling, and ChangeOneDigit searches for them as they come.
  return OpenSslDigestHex(kOpenSslNames.at(algorithm), bytes);
}
// A is a digest of kAbc. In a text it plays another file's digest or the old release's, and it is
// the right one only where the file checked holds kAbc.
std::string A(Algorithm algorithm) {
  return Digest(algorithm, kAbc);
}
// R is a digest of kRandom, the right one for dl.iso. A text that gives R while the check is fed
// kAbc describes a new release that the file on hand is not.
std::string R(Algorithm algorithm) {
  return Digest(algorithm, kRandom);
}

// Meant for runs of digits alone; applied to a whole line it would change the file's name as well.
// The cast to unsigned char is needed because toupper is undefined for a negative char.
std::string Upper(std::string hex) {
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Bytes are the bytes hexadecimal digits stand for.
std::string Bytes(const std::string& hex) {
  // Takes two digits at a time, so "0a1f" becomes the two bytes 0x0a and 0x1f. The digits must be
  // even in number: with an odd count the last digit would be read alone, as a byte below 16.
  // Integrity, Base64 and Base32 texts are made from this, because those spellings encode the
  // digest's bytes and not its digits.
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // stoi throws when the pair does not begin with a hexadecimal digit, so text that is not a
    // digest stops the test here. It takes either case.
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Base32 is the RFC 4648 Base32 of bytes, unpadded, as magnet links write a SHA-1.
std::string Base32(const std::string& bytes) {
  // The alphabet's index is the value of five bits, so the order of the characters is the
  // encoding: A is 0, Z is 25, and the digits 2 to 7 are 26 to 31.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string text;
  // Bits gather at the low end of buffer, and bits counts those not yet written. Older ones shift
  // off the top of the unsigned, which is harmless: at most 12 are waiting at a time, and the mask
  // with 31 drops what lies above the five wanted.
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    // Writes the topmost five waiting bits for as long as there are five. For the byte 'a' (0x61)
    // bits becomes 8, 0x61 >> 3 is 12, which writes 'M', and 3 bits are left for the next byte or
    // for the end.
    for (bits += 8; bits >= 5; bits -= 5) text += kAlphabet[(buffer >> (bits - 5)) & 31];
  }
  // Fills the last bits with zeros on the right: after the lone byte 'a' the 3 left give (0x61 <<
  // 2) & 31 = 4, so the text is "ME". A SHA-1 never gets here with bits left, as its 160 bits make
  // exactly 32 characters.
  if (bits > 0) text += kAlphabet[(buffer << (5 - bits)) & 31];
  return text;
}

// Base64 is OpenSSL's Base64 of bytes on one line.
std::string Base64(const std::string& bytes) {
  // OpenSslMime may break its output into lines, and a digest has to stand unbroken in an
  // integrity string or a list, so both line-end characters are taken out. The '=' pad stays: 32
  // bytes give 44 characters, the last one a pad. Tests that want the pad gone cut it off
  // themselves.
  std::string text = OpenSslMime(bytes);
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// Integrity is the integrity string of a digest: its prefix and the Base64 of its bytes.
std::string Integrity(const char* prefix, const std::string& hex) {
  // For "sha256" the result is 7 characters of prefix and dash and then 44 of Base64. The case
  // without a pad relies on this when it keeps the first 7 + 43.
  return std::string(prefix) + "-" + Base64(Bytes(hex));
}

// Reads is how a check of a file of bytes goes, as the window's worker runs it: the digests of
// the first read (with MD5, which "calc" makes), those of the later reads while the ones before do
// not decide, and the judgement; the bytes are fed in uneven pieces.
struct Reads {
  // first is what was being computed before any byte was fed; later is the union over all the
  // reads after it, so it does not tell which read computed what. count does: an algorithm reached
  // on the third read gives 3.
  std::set<Algorithm> first, later;
  std::size_t count = 1;
  Judgement judgement;
};
// The pieces are 1, 4, 13, 40, ... bytes, so block boundaries fall inside pieces and not only
// between them. For the 1000 bytes of kRandom six pieces cover 543 bytes, and the seventh, 1093 by
// the rule, is cut to the 457 left. The order in the loop's step matters: at moves by the piece
// just fed before piece grows. Empty bytes feed nothing.
void Feed(FileCheck& check, const std::string& bytes) {
  for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
    check.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
}
// Runs a whole check without touching the disk: the file's name comes from file and its content
// from bytes, and nothing ties the two together. Tests use this to judge a name with content other
// than what stands under it in the temporary folder.
Reads Check(const std::string& text, const std::string& file, const std::string& bytes) {
  FileCheck check(text, file);
  // computing() must be asked before the first PassEnded, which moves the check on to what the
  // next read is to compute.
  Reads reads{.first = check.computing(), .later = {}, .judgement = {}};
  Feed(check, bytes);
  // The MD5 is handed over once, at the end of the first read; later calls pass nothing. As long
  // as PassEnded returns true the same bytes must be fed again from the start, as the check then
  // computes other algorithms over the whole file.
  for (bool again = check.PassEnded(Digest(Md5, bytes)); again; again = check.PassEnded()) {
    ++reads.count;
    // Read after PassEnded has said there is another pass, so computing() now names the algorithms
    // of the pass about to be fed.
    reads.later.insert(check.computing().begin(), check.computing().end());
    Feed(check, bytes);
  }
  // Only asked once PassEnded has returned false; before that a digest of several possible
  // meanings may still have some not computed.
  reads.judgement = check.Judge();
  return reads;
}

// Said is the sentence the window says of judgement.
std::string Said(const Judgement& judgement) {
  return zelvar::window::messages::Verdict(judgement).toStdString();
}

// VerdictOf is the verdict a sentence says by its mark.
Verdict VerdictOf(const std::string& sentence) {
  // The mark ✓ or ✗ at the front decides. Any other sentence, such as "no digest in the source
  // text" or the empty one for a blank text, is None. The tables below therefore need to spell out
  // only the sentence, and the verdict is checked to agree with its mark.
  if (sentence.starts_with("\u2713")) return Verdict::Match;
  return sentence.starts_with("\u2717") ? Verdict::Mismatch : Verdict::None;
}

// Looks at FindDigests alone, with no file involved: which runs of characters are taken for
// digests, the meanings each may have, the line it stands on and the name that goes with it.
TEST(DigestCheck, FindsEachDigestWithItsLineAndName) {
  // Each line holds a trap: a comment with no digest; a tag after a TAB, with parentheses in the
  // name, upper-case digits and trailing blanks; the leading backslash by which the sum tools mark
  // an escaped name; two labelled digests on one line; an integrity attribute; and a name that
  // itself begins with 32 hexadecimal digits and must not be read as an MD5.
  const std::string lines[] = {
      "# release 2.1",
      "\tSHA256 (./pub/dl (final).iso) = " + Upper(R(Sha256)) + "  ",
      "\\" + A(Md5) + " *a\\\\b\\nc.txt",
      "md5: " + A(Md5) + ", sha1: " + R(Sha1),
      "<link integrity=\"" + Integrity("sha384", A(Sha384)) + "\">",
      R(Sha512) + "  " + A(Md5) + ".iso",
  };
  std::string text;
  // CR LF line ends, so a CR left on a line would show up at the end of a name, as in the third
  // and sixth lines.
  for (const std::string& line : lines) text += line + "\r\n";
  const struct {
    // In the order FindDigests must give them. A label, tag or prefix leaves one algorithm; 128
    // digits with nothing to name them may be any of three, SHA-512 first. The MD5 and SHA-1
    // lengths have a single meaning here, even where no label names them.
    std::vector<Algorithm> algorithms;
    std::string hex;
    std::size_t line;
    std::string name;
  } expected[] = {
      {{Sha256}, R(Sha256), 2, "./pub/dl (final).iso"},
      {{Md5}, A(Md5), 3, "a\\b\nc.txt"},
      {{Md5}, A(Md5), 4, ""},
      {{Sha1}, R(Sha1), 4, ""},
      {{Sha384}, A(Sha384), 5, ""},
      {{Sha512, Blake2b512, Sha3_512}, R(Sha512), 6, A(Md5) + ".iso"},
  };
  const std::vector<PublishedDigest> found = FindDigests(text);
  // Stops the test on a different count, because the loop below uses found's index in expected.
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<Algorithm> algorithms;
    for (const Meaning& meaning : found[i].meanings) {
      algorithms.push_back(meaning.algorithm);
      // Always in lower case, also for the second line, whose digits are written in upper case,
      // and in hexadecimal for the integrity string, which is Base64 in the text.
      EXPECT_EQ(meaning.hex, expected[i].hex);
      // first marks the meaning computed on the first read, and just one of a digest's meanings
      // has it. For the 128 digits on the sixth line that is SHA-512; BLAKE2b-512 and SHA3-512
      // must have it unset, or all three would be computed at once.
      EXPECT_EQ(meaning.first, meaning.algorithm == expected[i].algorithms.front());
    }
    EXPECT_EQ(algorithms, expected[i].algorithms);
    EXPECT_EQ(found[i].line, expected[i].line);
    EXPECT_EQ(found[i].name, expected[i].name);
  }
}

// Each row runs a text through a whole check and compares what was computed, on which read, and
// the sentence. A change to the reading of texts often keeps the sentence and alters the reads, or
// the reverse, so a row states both.
TEST(DigestCheck, JudgesTextsAgainstTheFile) {
  // The rows go from bare digests to integrity strings, lists that name the file, lists that do
  // not, several digests for one file, and near misses. The rule changes between the groups:
  // digests that belong to the file must all match, while among digests of which none is tied to
  // it one match is enough, and the sentence then says whose line it was.
  struct Case {
    const char* what;
    std::string text;
    std::string file;  // the file chosen, holding "abc" when it is abc.txt, else kRandom
    // Left out where the text holds no digest that can be checked; the check must then compute
    // nothing. Two bare MD5s on neighbouring lines give {Md5, Sha256}, because 32 + 32 digits may
    // also be one SHA-256 wrapped over two lines, and both readings are tried on the same read.
    std::set<Algorithm> first = {};  // computed on the first read
    // Filled only when the first read leaves a doubt. 64 digits with no name that are not the
    // file's SHA-256 may still be its SHA3-256 or BLAKE2s-256, so those follow. A labelled digest,
    // or one of a length with a single meaning such as MD5, is settled by the first read, and so
    // is a pair whose MD5 differs and whose SHA-256 matches.
    std::set<Algorithm> later = {};  // computed on later reads
    // When several digests match, the strongest is named: MD5 and SHA-512 lines for dl.iso give
    // the SHA-512 line. When one differs, that one is named, even if it is the weaker. A text of
    // blanks or of nothing gives an empty sentence, not the one for a text without digests.
    std::string sentence;
  } cases[] = {
      // Bare digests, of every length, in either case.
      {.what = "a bare MD5",
       .text = A(Md5),
       .file = "abc.txt",
       .first = {Md5},
       .sentence = "✓ MD5 matches line 1"},
      {.what = "a bare SHA-1 in upper case",
       .text = Upper(A(Sha1)),
       .file = "abc.txt",
       .first = {Sha1},
       .sentence = "✓ SHA-1 matches line 1"},
      {.what = "a labelled SHA-256",
       .text = "SHA-256: " + A(Sha256) + "\r\n",
       .file = "abc.txt",
       .first = {Sha256},
       .sentence = "✓ SHA-256 matches line 1"},
      {.what = "a SHA-384 on line 3, half in upper case",
       .text = "Checksum\r\n\r\n" + Upper(R(Sha384).substr(0, 48)) + R(Sha384).substr(48),
       .file = "dl.iso",
       .first = {Sha384},
       .sentence = "✓ SHA-384 matches line 3"},
      {.what = "a bare SHA-512",
       .text = R(Sha512),
       .file = "dl.iso",
       .first = {Sha512},
       .sentence = "✓ SHA-512 matches line 1"},
      {.what = "another file's SHA-256",
       .text = A(Sha256),
       .file = "dl.iso",
       .first = {Sha256},
       .later = {Sha3_256, Blake2s256},
       .sentence = "✗ SHA-256 differs from line 1"},
      {.what = "another file's MD5",
       .text = R(Md5),
       .file = "abc.txt",
       .first = {Md5},
       .sentence = "✗ MD5 differs from line 1"},
      // Integrity strings: of one attribute, the strongest algorithm alone counts.
      {.what = "a sha256 integrity string",
       .text = Integrity("sha256", R(Sha256)),
       .file = "dl.iso",
       .first = {Sha256},
       .sentence = "✓ SHA-256 matches line 1"},
      {.what = "a sha512 integrity in a lock file",
       .text = "{\n  \"node_modules/dl\": {\n    \"resolved\": \"https://example.org/dl.tgz\",\n"
               "    \"integrity\": \"" +
               Integrity("sha512", R(Sha512)) + "\"\n  }\n}\n",
       .file = "dl.iso",
       .first = {Sha512},
       .sentence = "✓ SHA-512 matches line 4, which names dl.tgz"},
      {.what = "another file's integrity string",
       .text = Integrity("sha512", A(Sha512)),
       .file = "dl.iso",
       .first = {Sha512},
       .sentence = "✗ SHA-512 differs from line 1"},
      {.what = "an attribute of a right SHA-384 and a wrong SHA-512",
       .text = "integrity=\"" + Integrity("sha384", R(Sha384)) + " " +
               Integrity("sha512", A(Sha512)) + "\"",
       .file = "dl.iso",
       .first = {Sha512},
       .sentence = "✗ SHA-512 differs from line 1"},
      {.what = "an attribute of a wrong SHA-384 and a right SHA-512",
       .text = "integrity=\"" + Integrity("sha384", A(Sha384)) + " " +
               Integrity("sha512", R(Sha512)) + "\"",
       .file = "dl.iso",
       .first = {Sha512},
       .sentence = "✓ SHA-512 matches line 1"},
      {.what = "an attribute of two SHA-512s, one right",
       .text = Integrity("sha512", A(Sha512)) + " " + Integrity("sha512", R(Sha512)),
       .file = "dl.iso",
       .first = {Sha512},
       .sentence = "✓ SHA-512 matches line 1"},
      // Lists: the lines that name the file are the ones that count.
      {.what = "a GNU list naming the file",
       .text = A(Sha256) + "  ./pub/abc.txt\n" + R(Sha256) + "  ./pub/dl.iso\n" +
               std::string(64, 'f') + "  ./pub/other.iso\n",
       .file = "dl.iso",
       .first = {Sha256},
       .sentence = "✓ SHA-256 matches line 2 (./pub/dl.iso)"},
      {.what = "a GNU list naming the file with another file's digest",
       .text = A(Sha256) + "  dl.iso\n" + R(Sha256) + "  dl.iso.part\n",
       .file = "dl.iso",
       .first = {Sha256},
       .later = {Sha3_256, Blake2s256},
       .sentence = "✗ SHA-256 differs from line 1 (dl.iso)"},
      {.what = "a list line naming a file that only ends like it",
       .text = R(Md5) + "  old-dl.iso",
       .file = "dl.iso",
       .first = {Md5},
       .sentence = "✓ MD5 matches line 1, which names old-dl.iso"},
      {.what = "a BSD list naming the file with MD5 and SHA-512",
       .text = "MD5 (dl.iso) = " + R(Md5) + "\nSHA512 (dl.iso) = " + R(Sha512) +
               "\nSHA512 (abc.txt) = " + A(Sha512) + "\n",
       .file = "dl.iso",
       .first = {Md5, Sha512},
       .sentence = "✓ SHA-512 matches line 2 (dl.iso)"},
      {.what = "a BSD line of SHA3-256",
       .text = "SHA3-256 (dl.iso) = " + R(Sha3_256),
       .file = "dl.iso",
       .first = {Sha3_256},
       .sentence = "✓ SHA3-256 matches line 1 (dl.iso)"},
      {.what = "a BSD line whose tag disagrees with the length",
       .text = "SHA256 (dl.iso) = " + R(Md5),
       .file = "dl.iso",
       .sentence = "no digest of a known kind (line 1)"},
      {.what = "a BSD line of an algorithm not checked",
       .text = "KECCAK-256 (dl.iso) = " + R(Sha256),
       .file = "dl.iso",
       .sentence = "no digest of a known kind (line 1)"},
      // Lists that do not name the file: one file's digests matching is enough, and said.
      {.what = "a list of other files, one matching",
       .text = A(Md5) + "  one.iso\n" + R(Sha256) + "  two.iso\n" + A(Sha1) + "  three.iso\n",
       .file = "dl.iso",
       .first = {Md5, Sha1, Sha256},
       .sentence = "✓ SHA-256 matches line 2, which names two.iso"},
      {.what = "a list of other files, none matching",
       .text = A(Md5) + "  one.iso\n" + A(Sha256) + "  two.iso\n" + A(Sha1) + "  three.iso\n",
       .file = "dl.iso",
       .first = {Md5, Sha1, Sha256},
       .later = {Sha3_256, Blake2s256},
       .sentence = "✗ none of 3 digests matches; none names this file"},
      {.what = "two bare MD5s, one matching: one SHA-256 wrapped, or two MD5s",
       .text = A(Md5) + "\n" + R(Md5),
       .file = "dl.iso",
       .first = {Md5, Sha256},
       .sentence = "✓ MD5 matches line 2"},
      {.what = "two bare MD5s, neither matching",
       .text = A(Md5) + "\n" + A(Md5),
       .file = "dl.iso",
       .first = {Md5, Sha256},
       .later = {Sha3_256, Blake2s256},
       .sentence = "✗ lines 1–2 differ, as one digest and line by line"},
      {.what = "two bare SHA-1s, one matching",
       .text = A(Sha1) + "\n\n" + R(Sha1),
       .file = "dl.iso",
       .first = {Sha1},
       .sentence = "✓ SHA-1 matches line 3, one of 2 digests"},
      // Several digests given for the file: all of them must match.
      {.what = "MD5 and SHA-256 lines naming the file",
       .text = R(Md5) + "  dl.iso\n" + R(Sha256) + "  dl.iso\n",
       .file = "dl.iso",
       .first = {Md5, Sha256},
       .sentence = "✓ SHA-256 matches line 2 (dl.iso)"},
      {.what = "MD5 and SHA-256 lines naming the file, the SHA-256 wrong",
       .text = R(Md5) + "  dl.iso\n" + A(Sha256) + "  dl.iso\n",
       .file = "dl.iso",
       .first = {Md5, Sha256},
       .later = {Sha3_256, Blake2s256},
       .sentence = "✗ SHA-256 differs from line 2 (dl.iso)"},
      {.what = "MD5 and SHA-256 lines naming the file, the MD5 wrong",
       .text = A(Md5) + "  dl.iso\n" + R(Sha256) + "  dl.iso\n",
       .file = "dl.iso",
       .first = {Md5, Sha256},
       .sentence = "✗ MD5 differs from line 1 (dl.iso)"},
      {.what = "two SHA-256 lines naming the file with different digests",
       .text = R(Sha256) + "  dl.iso\n" + A(Sha256) + "  ./dl.iso\n",
       .file = "dl.iso",
       .first = {Sha256},
       .later = {Sha3_256, Blake2s256},
       .sentence = "✗ SHA-256 differs from line 2 (./dl.iso)"},
      // Near misses: no digest.
      {.what = "33 hexadecimal digits",
       .text = R(Md5) + "0",
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "31 hexadecimal digits",
       .text = R(Md5).substr(1),
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "a SHA-1 inside a longer run of digits",
       .text = "00" + R(Sha1) + "ff",
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "a SHA-256 glued to a word",
       .text = "id_" + R(Sha256),
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "128 digits that are not all hexadecimal",
       .text = R(Sha512).substr(1) + "g",
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "a sha256 integrity string of 31 bytes",
       .text = "sha256-" + Base64(Bytes(R(Sha256)).substr(1)),
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "a sha256 integrity string without its pad",
       .text = Integrity("sha256", R(Sha256)).substr(0, 7 + 43),
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "an integrity string glued to a word",
       .text = "x" + Integrity("sha256", R(Sha256)),
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "no digest",
       .text = "the published digest",
       .file = "dl.iso",
       .sentence = "no digest in the source text"},
      {.what = "blanks", .text = " \r\n\t\n", .file = "dl.iso", .sentence = ""},
      {.what = "an empty text", .text = "", .file = "dl.iso", .sentence = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No such folder is needed, since only the last part of the path is compared with the names in
    // the text and the bytes are passed in. The content follows from the name: kAbc for abc.txt,
    // kRandom for any other.
    const Reads reads =
        Check(c.text, "/home/user/Downloads/" + c.file, c.file == "abc.txt" ? kAbc : kRandom);
    EXPECT_EQ(reads.first, c.first);
    EXPECT_EQ(reads.later, c.later);
    EXPECT_EQ(Said(reads.judgement), c.sentence);
    // Compares the judgement's own verdict with the mark of the expected sentence, so the two
    // cannot drift apart: a sentence without a mark must come with Verdict::None.
    EXPECT_EQ(reads.judgement.verdict(), VerdictOf(c.sentence));
  }
}

// Calls DigestCheck directly, without FileCheck's passes, to give it fewer digests than the text
// asks for. Both lines name dl.iso, and the SHA-256 line would not match it.
TEST(DigestCheck, DigestsOfAlgorithmsNotComputedAreLeftOut) {
  const DigestCheck check(A(Sha256) + "  dl.iso\n" + R(Md5) + "  dl.iso\n", "dl.iso");
  EXPECT_EQ(Said(check.Judge({{Md5, R(Md5)}})), "✓ MD5 matches line 2 (dl.iso)");
  // With nothing computed the answer has to be None: no digest having differed must not count as a
  // match.
  EXPECT_EQ(check.Judge({}).verdict(), Verdict::None);
}

// ChangeOneDigit is text with the first digit of the digest hex changed, where it stands as the
// tools write it: in lower case, or in gpg's upper-case groups of 8, 4 or 2 after "NAME: ".
std::string ChangeOneDigit(std::string text, const std::string& hex) {
  // Finds the digest where it stands as one run of lower-case digits. If that fails, at is npos
  // and the loop tries the grouped spelling.
  std::size_t at = text.find(hex);
  for (std::size_t group : {8, 4, 2}) {
    // The blank after the group makes each size fit only its own spelling: in a text of pairs, ":
    // " and eight digits in a row are not found, nor are four, and the search goes down to 2. Once
    // one is found the later sizes are skipped.
    if (at == std::string::npos) at = text.find(": " + Upper(hex.substr(0, group)) + " ");
    // Moves from the colon to the first digit. On the next turns of the loop text[at] is a digit,
    // so the step is not taken twice.
    if (at != std::string::npos && text[at] == ':') at += 2;
  }
  // When no spelling is found the test fails here and the text goes back unchanged, so that the
  // comparison of the "differs" sentence fails as well instead of reading outside the text.
  EXPECT_NE(at, std::string::npos) << text;
  // A 0 becomes 1 and any other digit 0. The result always differs from the original and is still
  // a hexadecimal digit, so the text keeps its form and length and only the value is another.
  if (at != std::string::npos) text[at] = text[at] == '0' ? '1' : '0';
  return text;
}

// The files of the tools' lists: dl.iso is the one chosen.
class PublishedForms : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so each has its own folder with both files. They are
  // really written because the tools read them from there; the checks themselves are fed from
  // kRandom and kAbc.
  void SetUp() override {
    // Write gives back the path, which the checks then use as the name of the file chosen.
    dl = dir.Write("dl.iso", kRandom);
    dir.Write("other.iso", kAbc);
  }
  // Sentences are the two sentences of a check of dl.iso against text and against text with one
  // digit of dl.iso's digest hex changed, and the reads each took.
  struct Sentences {
    std::string matches, differs;
    // A text whose digest matches may stop early, while one that differs must go through every
    // meaning; only the first count is kept, as it shows how soon the right algorithm is tried.
    std::size_t reads = 0;  // of the matching one
  };
  // The file's bytes are the same in both checks and only the text differs. The changed text must
  // give the same line and name as the right one, just with a ✗, which shows that the verdict
  // follows the digits and not the layout.
  Sentences Judged(const std::string& text, const std::string& changed) {
    const Reads same = Check(text, dl, kRandom);
    const Reads other = Check(changed, dl, kRandom);
    return {Said(same.judgement), Said(other.judgement), same.count};
  }
  TempDir dir;
  std::string dl;
};

// Runs each tool on the files in the folder and reads its real output, so a new version of a tool
// that writes another form is noticed here. The tools must be installed: one that cannot run ends
// the test.
TEST_F(PublishedForms, WhatTheToolsWrite) {
  const struct {
    std::vector<std::string> run;  // in the files' folder
    // Must be the algorithm the command computes, since the digits to change are found by taking
    // this digest of kRandom and searching for it in the output.
    Algorithm algorithm;           // of the digest to change
    const char* matches;
    // May name another algorithm than the matching sentence. b2sum writes 128 digits and no tag,
    // so a match is known to be BLAKE2b-512, but when nothing matches the digest is called by the
    // first meaning of its length, SHA-512. With --tag both sentences say BLAKE2b-512.
    const char* differs;
    // The place of the algorithm among those its length allows, when the output does not name it:
    // for 64 digits SHA-256, SHA3-256, BLAKE2s-256, for 128 SHA-512, BLAKE2b-512, SHA3-512, one a
    // read. So "-sha3-512 -r" takes 3 reads, while the same command without -r names the algorithm
    // and takes 1.
    std::size_t reads;  // of the matching text
  } tools[] = {
      {{"md5sum", "other.iso", "dl.iso"},
       Md5,
       "✓ MD5 matches line 2 (dl.iso)",
       "✗ MD5 differs from line 2 (dl.iso)",
       1},
      {{"sha1sum", "dl.iso", "other.iso"},
       Sha1,
       "✓ SHA-1 matches line 1 (dl.iso)",
       "✗ SHA-1 differs from line 1 (dl.iso)",
       1},
      {{"sha224sum", "dl.iso"},
       Sha224,
       "✓ SHA-224 matches line 1 (dl.iso)",
       "✗ SHA-224 differs from line 1 (dl.iso)",
       1},
      {{"sha256sum", "other.iso", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 2 (dl.iso)",
       "✗ SHA-256 differs from line 2 (dl.iso)",
       1},
      {{"sha256sum", "--binary", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       1},
      {{"sha256sum", "--tag", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       1},
      {{"sha384sum", "dl.iso"},
       Sha384,
       "✓ SHA-384 matches line 1 (dl.iso)",
       "✗ SHA-384 differs from line 1 (dl.iso)",
       1},
      {{"sha512sum", "dl.iso", "other.iso"},
       Sha512,
       "✓ SHA-512 matches line 1 (dl.iso)",
       "✗ SHA-512 differs from line 1 (dl.iso)",
       1},
      {{"b2sum", "other.iso", "dl.iso"},
       Blake2b512,
       "✓ BLAKE2b-512 matches line 2 (dl.iso)",
       "✗ SHA-512 differs from line 2 (dl.iso)",
       2},
      {{"b2sum", "--tag", "dl.iso"},
       Blake2b512,
       "✓ BLAKE2b-512 matches line 1 (dl.iso)",
       "✗ BLAKE2b-512 differs from line 1 (dl.iso)",
       1},
      {{"cksum", "-a", "sha256", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       1},
      {{"cksum", "-a", "sha512", "--untagged", "dl.iso"},
       Sha512,
       "✓ SHA-512 matches line 1 (dl.iso)",
       "✗ SHA-512 differs from line 1 (dl.iso)",
       1},
      {{"cksum", "-a", "blake2b", "dl.iso"},
       Blake2b512,
       "✓ BLAKE2b-512 matches line 1 (dl.iso)",
       "✗ BLAKE2b-512 differs from line 1 (dl.iso)",
       1},
      {{"cksum", "-a", "blake2b", "--untagged", "dl.iso"},
       Blake2b512,
       "✓ BLAKE2b-512 matches line 1 (dl.iso)",
       "✗ SHA-512 differs from line 1 (dl.iso)",
       2},
      {{"cksum", "-a", "md5", "dl.iso"},
       Md5,
       "✓ MD5 matches line 1 (dl.iso)",
       "✗ MD5 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha256", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha256", "-r", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha1", "-r", "dl.iso"},
       Sha1,
       "✓ SHA-1 matches line 1 (dl.iso)",
       "✗ SHA-1 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha224", "dl.iso"},
       Sha224,
       "✓ SHA-224 matches line 1 (dl.iso)",
       "✗ SHA-224 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha3-224", "-r", "dl.iso"},
       Sha3_224,
       "✓ SHA3-224 matches line 1 (dl.iso)",
       "✗ SHA-224 differs from line 1 (dl.iso)",
       2},
      {{"openssl", "dgst", "-sha3-256", "-r", "dl.iso"},
       Sha3_256,
       "✓ SHA3-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       2},
      {{"openssl", "dgst", "-sha3-256", "dl.iso"},
       Sha3_256,
       "✓ SHA3-256 matches line 1 (dl.iso)",
       "✗ SHA3-256 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha3-384", "-r", "dl.iso"},
       Sha3_384,
       "✓ SHA3-384 matches line 1 (dl.iso)",
       "✗ SHA-384 differs from line 1 (dl.iso)",
       2},
      {{"openssl", "dgst", "-sha3-512", "dl.iso"},
       Sha3_512,
       "✓ SHA3-512 matches line 1 (dl.iso)",
       "✗ SHA3-512 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha3-512", "-r", "dl.iso"},
       Sha3_512,
       "✓ SHA3-512 matches line 1 (dl.iso)",
       "✗ SHA-512 differs from line 1 (dl.iso)",
       3},
      {{"openssl", "dgst", "-blake2s256", "-r", "dl.iso"},
       Blake2s256,
       "✓ BLAKE2s-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       3},
      {{"openssl", "dgst", "-blake2s256", "dl.iso"},
       Blake2s256,
       "✓ BLAKE2s-256 matches line 1 (dl.iso)",
       "✗ BLAKE2s-256 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-blake2b512", "dl.iso"},
       Blake2b512,
       "✓ BLAKE2b-512 matches line 1 (dl.iso)",
       "✗ BLAKE2b-512 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-sha512", "-r", "dl.iso"},
       Sha512,
       "✓ SHA-512 matches line 1 (dl.iso)",
       "✗ SHA-512 differs from line 1 (dl.iso)",
       1},
      {{"openssl", "dgst", "-md5", "dl.iso"},
       Md5,
       "✓ MD5 matches line 1 (dl.iso)",
       "✗ MD5 differs from line 1 (dl.iso)",
       1},
      // gpg writes upper-case groups after the name, wrapped for the longer digests.
      {{"gpg", "--print-md", "SHA256", "dl.iso"},
       Sha256,
       "✓ SHA-256 matches line 1 (dl.iso)",
       "✗ SHA-256 differs from line 1 (dl.iso)",
       1},
      {{"gpg", "--print-md", "SHA512", "dl.iso"},
       Sha512,
       "✓ SHA-512 matches lines 1–2 (dl.iso)",
       "✗ SHA-512 differs from lines 1–2 (dl.iso)",
       1},
      {{"gpg", "--print-md", "MD5", "dl.iso"},
       Md5,
       "✓ MD5 matches line 1 (dl.iso)",
       "✗ MD5 differs from line 1 (dl.iso)",
       1},
      {{"gpg", "--print-md", "SHA1", "dl.iso"},
       Sha1,
       "✓ SHA-1 matches line 1 (dl.iso)",
       "✗ SHA-1 differs from line 1 (dl.iso)",
       1},
  };
  for (const auto& tool : tools) {
    std::string said;
    for (const std::string& word : tool.run) said += word + " ";
    SCOPED_TRACE(said);
    // env takes assignments before the command, so this must stay the first argument. It gives gpg
    // the temporary folder as its home, and the test neither reads nor alters the user's own; the
    // other tools have no use for it.
    std::vector<std::string> args = {"GNUPGHOME=" + dir.path()};
    args.insert(args.end(), tool.run.begin(), tool.run.end());
    // Run inside the folder, so that the output names the bare dl.iso the expected sentences quote
    // and not a temporary path.
    const RunResult made = RunProgram("/usr/bin/env", args, {.cwd = dir.path()});
    // ASSERT and not EXPECT: without output there is no digest to change, and the comparisons
    // after it would only add noise.
    ASSERT_EQ(made.status, 0) << made.err;
    const Sentences sentences =
        Judged(made.out, ChangeOneDigit(made.out, Digest(tool.algorithm, kRandom)));
    EXPECT_EQ(sentences.matches, tool.matches) << made.out;
    EXPECT_EQ(sentences.differs, tool.differs) << made.out;
    EXPECT_EQ(sentences.reads, tool.reads);
  }
}

// Hex gives dl.iso's digests, right or with one digit changed.
using Hex = std::function<std::string(Algorithm)>;

// Layouts that cannot be made by running a tool here are built from functions. Each is built
// twice, once with the right digests and once with changed ones, so the two texts differ in
// nothing but dl.iso's digests.
TEST_F(PublishedForms, WhatPublishersPaste) {
  // Goes through the digest's bytes, so a digit changed in hex gives a Base64 text of the same
  // length that still decodes to a digest of the right size: it must be judged a mismatch, not
  // passed over as no digest.
  auto b64 = [](const Hex& hex, Algorithm algorithm) { return Base64(Bytes(hex(algorithm))); };
  // Cuts digits into groups of size, perLine of them to a line, with indent at the start of every
  // line but the first. A perLine larger than the number of groups, such as 99, keeps all on one
  // line: a SHA-1 has 20 pairs.
  auto groups = [](const std::string& digits, std::size_t size, std::size_t perLine,
                   const std::string& indent) {
    std::string text;
    for (std::size_t i = 0; i < digits.size(); i += size) {
      // Puts the separator before each group but the first. For 128 digits with size 8 and perLine
      // 8, i = 64 gives 64 / 8 % 8 = 0 and so a line break, which makes two lines of eight groups;
      // at the other steps the remainder is not 0 and a blank is written.
      if (i > 0) text += i / size % perLine == 0 ? "\n" + indent : " ";
      text += digits.substr(i, size);
    }
    return text;
  };
  // Digests of the other file, the same in both builds of a layout. They belong to other names or
  // to hashes that do not count, so they must neither spoil the right text nor rescue the changed
  // one.
  const std::string other256 = A(Sha256), other512 = A(Sha512);
  const struct {
    const char* what;
    // Called once with the right and once with the changed digests. Digests that must stay as they
    // are, such as the MD5 of the announcement without names, are written with R or A and not
    // through the argument; there the SHA-256 alone turns the verdict.
    std::function<std::string(const Hex&)> text;
    const char* matches;
    const char* differs;
  } layouts[] = {
      // cksum 9.2 and later writes Base64 (cksum 9.1, here, has no --base64): written by hand.
      {"cksum -a sha256 --base64",
       [&](const Hex& h) { return "SHA256 (dl.iso) = " + b64(h, Sha256) + "\n"; },
       "✓ SHA-256 matches line 1 (dl.iso)", "✗ SHA-256 differs from line 1 (dl.iso)"},
      {"cksum -a sha512 --base64 --untagged",
       [&](const Hex& h) { return b64(h, Sha512) + "  dl.iso\n"; },
       "✓ SHA-512 matches line 1 (dl.iso)", "✗ SHA-512 differs from line 1 (dl.iso)"},
      {"certutil -hashfile",
       [&](const Hex& h) {
         // The name stands on the line above the digest, in a Windows path with backslashes, while
         // the file chosen lies elsewhere under a Unix path. The last part of both is dl.iso, and
         // this ties them; the sentence still quotes the path as written.
         return "SHA256 hash of C:\\Users\\me\\Downloads\\dl.iso:\r\n" + h(Sha256) +
                "\r\nCertUtil: -hashfile command completed successfully.\r\n";
       },
       "✓ SHA-256 matches line 2 (C:\\Users\\me\\Downloads\\dl.iso)",
       "✗ SHA-256 differs from line 2 (C:\\Users\\me\\Downloads\\dl.iso)"},
      {"certutil of older Windows, hex pairs",
       [&](const Hex& h) {
         // Twenty pairs parted by blanks must be joined into one SHA-1 of 40 digits, and the name
         // again taken from the line above. The closing line of CertUtil holds no digest and must
         // not be read as a name.
         return "SHA1 hash of file dl.iso:\r\n" + groups(h(Sha1), 2, 99, "") +
                "\r\nCertUtil: -hashfile command completed successfully.\r\n";
       },
       "✓ SHA-1 matches line 2 (dl.iso)", "✗ SHA-1 differs from line 2 (dl.iso)"},
      {"Get-FileHash as a table",
       [&](const Hex& h) {
         return "\r\nAlgorithm       Hash                                                          "
                "         Path\r\n---------       ----                                           "
                "                        ----\r\nSHA256          " +
                Upper(h(Sha256)) + "       C:\\Users\\me\\Downloads\\dl.iso\r\n\r\n";
       },
       "✓ SHA-256 matches line 4 (C:\\Users\\me\\Downloads\\dl.iso)",
       "✗ SHA-256 differs from line 4 (C:\\Users\\me\\Downloads\\dl.iso)"},
      {"Get-FileHash as a list",
       [&](const Hex& h) {
         return "\r\nAlgorithm : SHA512\r\nHash      : " + Upper(h(Sha512)) +
                "\r\nPath      : C:\\Users\\me\\Downloads\\dl.iso\r\n";
       },
       "✓ SHA-512 matches line 3 (C:\\Users\\me\\Downloads\\dl.iso)",
       "✗ SHA-512 differs from line 3 (C:\\Users\\me\\Downloads\\dl.iso)"},
      {"docker's digest", [&](const Hex& h) { return "Digest: sha256:" + h(Sha256) + "\n"; },
       "✓ SHA-256 matches line 1", "✗ SHA-256 differs from line 1"},
      {"a URL's #sha256=",
       [&](const Hex& h) { return "https://example.org/files/dl.iso#sha256=" + h(Sha256); },
       "✓ SHA-256 matches line 1 (dl.iso)", "✗ SHA-256 differs from line 1 (dl.iso)"},
      {"Maven's .sha1", [&](const Hex& h) { return h(Sha1); }, "✓ SHA-1 matches line 1",
       "✗ SHA-1 differs from line 1"},
      {"an SRI of one hash",
       [&](const Hex& h) {
         // The tag names dl.js while the file is dl.iso. As it is the only digest in the text it
         // is still compared, and the sentence adds the other name so that the reader can judge
         // whether it is the same file.
         return "<script src=\"dl.js\" integrity=\"sha384-" + b64(h, Sha384) +
                "\" crossorigin=\"anonymous\"></script>";
       },
       "✓ SHA-384 matches line 1, which names dl.js",
       "✗ SHA-384 differs from line 1, which names dl.js"},
      {"an SRI of several hashes: the strongest counts",
       [&](const Hex& h) {
         // The SHA-256 is another file's and still the right text matches, since only the
         // strongest algorithm of an attribute counts. Of the two SHA-512s one match is enough;
         // with the first changed, neither matches.
         return "integrity=\"sha256-" + Base64(Bytes(other256)) + " sha512-" + b64(h, Sha512) +
                " sha512-" + Base64(Bytes(other512)) + "\"";
       },
       "✓ SHA-512 matches line 1", "✗ SHA-512 differs from line 1"},
      {"an announcement's block",
       [&](const Hex& h) {
         return "dl 2.1 is out.\n\ndl.iso (1000 bytes)\nMD5: " + h(Md5) +
                "\nSHA-256: " + h(Sha256) + "\n\ndl-2.1.tar.gz\nMD5: " + A(Md5) +
                "\nSHA-256: " + other256 + "\n";
       },
       "✓ SHA-256 matches line 5 (dl.iso)", "✗ SHA-256 differs from line 5 (dl.iso)"},
      {"an announcement without names: every digest of the block must match",
       [&](const Hex& h) { return "MD5: " + R(Md5) + "\nSHA-256: " + h(Sha256) + "\n"; },
       "✓ SHA-256 matches line 2", "✗ SHA-256 differs from line 2"},
      {"a web table with TABs, the name first",
       [&](const Hex& h) {
         // The heading says both which column holds the digest and of what algorithm it is. The
         // row for dl-0.9.iso must not be taken for dl.iso's.
         return "File\tSHA-256\ndl.iso\t" + h(Sha256) + "\ndl-0.9.iso\t" + other256 + "\n";
       },
       "✓ SHA-256 matches line 2 (dl.iso)", "✗ SHA-256 differs from line 2 (dl.iso)"},
      {"a Markdown table",
       [&](const Hex& h) {
         return "| file | SHA-256 |\n|---|---|\n| dl-0.9.iso | " + other256 + " |\n| dl.iso | " +
                h(Sha256) + " |\n";
       },
       "✓ SHA-256 matches line 4 (dl.iso)", "✗ SHA-256 differs from line 4 (dl.iso)"},
      {"a list with TABs, the digest first",
       [&](const Hex& h) { return other256 + "\tdl-0.9.iso\n" + h(Sha256) + "\tdl.iso\n"; },
       "✓ SHA-256 matches line 2 (dl.iso)", "✗ SHA-256 differs from line 2 (dl.iso)"},
      {"the same name in two folders",
       [&](const Hex& h) { return other256 + "  mac/dl.iso\n" + h(Sha256) + "  linux/dl.iso\n"; },
       "✓ SHA-256 matches line 2 (linux/dl.iso); line 1 names mac/dl.iso",
       "✗ SHA-256 differs from line 1 (mac/dl.iso) and line 2 (linux/dl.iso)"},
      {"a SHA-256 wrapped over two lines",
       [&](const Hex& h) {
         return "SHA-256:\n" + h(Sha256).substr(0, 32) + "\n" + h(Sha256).substr(32);
       },
       "✓ SHA-256 matches lines 2–3", "✗ SHA-256 differs from lines 2–3"},
      {"a SHA-512 wrapped over two lines, unlabelled",
       [&](const Hex& h) { return h(Sha512).substr(0, 64) + "\n" + h(Sha512).substr(64) + "\n"; },
       "✓ SHA-512 matches lines 1–2", "✗ lines 1–2 differ, as one digest and line by line"},
      {"a SHA-512 in groups of 8 over two lines",
       [&](const Hex& h) { return "sha512: " + groups(h(Sha512), 8, 8, "        "); },
       "✓ SHA-512 matches lines 1–2", "✗ SHA-512 differs from lines 1–2"},
      {"two files joined with cat, byte-order marks at the lines' starts",
       [&](const Hex& h) {
         // A byte-order mark in the middle of a text is what joining two files leaves. Had it
         // stayed attached to the digits, the second line would not be read as a digest at its
         // start.
         return "\xEF\xBB\xBF" + other256 + "  dl-0.9.iso\n\xEF\xBB\xBF" + h(Sha256) + "  dl.iso\n";
       },
       "✓ SHA-256 matches line 2 (dl.iso)", "✗ SHA-256 differs from line 2 (dl.iso)"},
      {"CR LF and a Windows path",
       [&](const Hex& h) { return h(Sha1) + " *dist\\dl.iso\r\n" + A(Sha1) + " *dist\\a.iso\r\n"; },
       "✓ SHA-1 matches line 1 (dist\\dl.iso)", "✗ SHA-1 differs from line 1 (dist\\dl.iso)"},
      {"a no-break space before the name",
       [&](const Hex& h) {
         // The literals are parted on purpose: a hexadecimal escape takes all the hexadecimal
         // digits after it, so "\xA0dl.iso" in one piece would take the d of the name into the
         // escape, and "\xA0a.iso" the a.
         return h(Sha256) +
                "\xC2\xA0"
                "dl.iso\n" +
                other256 +
                "\xC2\xA0"
                "a.iso";
       },
       "✓ SHA-256 matches line 1 (dl.iso)", "✗ SHA-256 differs from line 1 (dl.iso)"},
      {"a name after one space",
       [&](const Hex& h) { return other256 + " dl-0.9.iso\n" + h(Sha256) + " dl.iso\n"; },
       "✓ SHA-256 matches line 2 (dl.iso)", "✗ SHA-256 differs from line 2 (dl.iso)"},
      {"gpg's MD5 pasted with its name",
       [&](const Hex& h) { return "dl.iso: " + groups(Upper(h(Md5)), 2, 99, ""); },
       "✓ MD5 matches line 1 (dl.iso)", "✗ MD5 differs from line 1 (dl.iso)"},
      {"a SHA3-256 named in its paragraph",
       [&](const Hex& h) { return "SHA3-256 checksums\n" + h(Sha3_256) + "  dl.iso\n"; },
       "✓ SHA3-256 matches line 2 (dl.iso)", "✗ SHA3-256 differs from line 2 (dl.iso)"},
      {"a b2sum line named by its command",
       [&](const Hex& h) { return "$ b2sum dl.iso\n" + h(Blake2b512) + "  dl.iso\n"; },
       "✓ BLAKE2b-512 matches line 2 (dl.iso)", "✗ BLAKE2b-512 differs from line 2 (dl.iso)"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const Hex right = [](Algorithm algorithm) { return R(algorithm); };
    // Changes the first digit of every algorithm's digest, so a layout that gives the file several
    // digests through its argument has them all changed. The sentence then shows which of them is
    // named: in the announcement's block it is the SHA-256 and not the MD5.
    const Hex changed = [](Algorithm algorithm) {
      std::string hex = R(algorithm);
      hex[0] = hex[0] == '0' ? '1' : '0';
      return hex;
    };
    const Sentences sentences = Judged(layout.text(right), layout.text(changed));
    // Prints the text that was judged, rebuilt by calling the layout again; the layouts give the
    // same text for the same digests.
    EXPECT_EQ(sentences.matches, layout.matches) << layout.text(right);
    EXPECT_EQ(sentences.differs, layout.differs) << layout.text(changed);
  }
}

// These texts contain a digest that the bytes do match, in the row of dl-0.9.iso or as the weaker
// hash of a pair. Accepting any match anywhere in the text would turn each of them into a ✓.
TEST_F(PublishedForms, WrongFileIsNeverAMatch) {
  // Texts whose every digest is another file's, pasted while the file chosen is dl.iso but holds
  // the old release (other.iso's bytes): a ✓ here would install the wrong file.
  const std::string fresh256 = R(Sha256);  // the new release's, which dl.iso should hold
  // The first two rows test that the file's own row outweighs a match in another's; the rest, that
  // a matching MD5 or SHA-384 does not cover for a stronger digest that differs, also when the two
  // are a paragraph apart.
  const struct {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {"a list with TABs naming dl.iso for the new release",
       fresh256 + "\tdl.iso\n" + A(Sha256) + "\tdl-0.9.iso\n",
       "✗ SHA-256 differs from line 1 (dl.iso)"},
      {"a web table", "File\tSHA-256\ndl.iso\t" + fresh256 + "\ndl-0.9.iso\t" + A(Sha256) + "\n",
       "✗ SHA-256 differs from line 2 (dl.iso)"},
      {"an SRI whose weaker hash is the old file's",
       "integrity=\"sha384-" + Base64(Bytes(A(Sha384))) + " sha512-" + Base64(Bytes(R(Sha512))) +
           "\"",
       "✗ SHA-512 differs from line 1"},
      {"an announcement whose MD5 is the old file's", "MD5: " + A(Md5) + "\nSHA-256: " + fresh256,
       "✗ SHA-256 differs from line 2"},
      {"an announcement's MD5 and SHA-256 a paragraph apart",
       "MD5:\n" + A(Md5) + "\n\nSHA-256:\n" + fresh256 + "\n", "✗ SHA-256 differs from line 5"},
      {"two GNU lines naming dl.iso, the MD5 the old file's",
       A(Md5) + "  dl.iso\n" + fresh256 + "  dl.iso\n", "✗ SHA-256 differs from line 2 (dl.iso)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // dl names the file and kAbc is given as its content, though SetUp wrote kRandom there: the
    // check never opens the path. With kRandom here every expected sentence would change.
    EXPECT_EQ(Said(Check(c.text, dl, kAbc).judgement), c.said);
  }
}

// Every file of a list is checked in turn against the whole list, for each tool in each of its
// three styles. This shows that the right line is chosen wherever it stands, not just that one
// known line is found.
TEST(DigestCheck, ListsTheToolsWriteNameEachFile) {
  TempDir dir;
  // Each file has its own content, so taking a neighbour's line cannot give a match. The blank
  // tests where a name ends; the backslash makes the sum tools escape the name and mark the line
  // with a leading backslash, which has to be undone before names are compared.
  const std::pair<std::string, std::string> files[] = {
      {"abc.txt", kAbc}, {"dl.iso", kRandom}, {"with space.iso", "x"}, {"back\\slash.iso", "y"}};
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    dir.Write(name, bytes);
    names.push_back(name);
  }
  const struct {
    const char* tool;
    const char* said;
  } tools[] = {
      {"md5sum", "MD5"}, {"sha1sum", "SHA-1"}, {"sha256sum", "SHA-256"}, {"sha512sum", "SHA-512"}};
  for (const auto& tool : tools) {
    for (const char* style : {"--text", "--binary", "--tag"}) {
      SCOPED_TRACE(std::string(tool.tool) + " " + style);
      std::vector<std::string> args = {tool.tool, style};
      // The names go in the order of files, and the tools write their lines in the order of their
      // arguments; the line numbers expected below depend on this.
      args.insert(args.end(), names.begin(), names.end());
      const RunResult list = RunProgram("/usr/bin/env", args, {.cwd = dir.path()});
      ASSERT_EQ(list.status, 0) << list.err;
      for (std::size_t i = 0; i < std::size(files); ++i) {
        const auto& [name, bytes] = files[i];
        SCOPED_TRACE(name);
        // The index is counted from 0 and lines from 1. The name is the plain one, so for
        // back\slash.iso the sentence must show one backslash where the list writes two.
        const std::string where = " line " + std::to_string(i + 1) + " (" + name + ")";
        EXPECT_EQ(Said(Check(list.out, dir.Path(name), bytes).judgement),
                  "✓ " + std::string(tool.said) + " matches" + where);
        // One byte more in the file and the list unchanged: the mismatch must still be reported
        // for the file's own line, not for the list as a whole.
        EXPECT_EQ(Said(Check(list.out, dir.Path(name), bytes + "!").judgement),
                  "✗ " + std::string(tool.said) + " differs from" + where);
      }
    }
  }
}

}  // namespace

// C is dl.iso's digest by algorithm with its first digit changed: the file tampered with.
std::string C(Algorithm algorithm) {
  // The same change the layouts above make, for texts where one digest of several is to differ. It
  // keeps the length and the digits valid, so it is read as a digest and found not to match,
  // unlike a damaged one, which would be passed over.
  std::string hex = R(algorithm);
  hex[0] = hex[0] == '0' ? '1' : '0';
  return hex;
}

// Colons is hex as "openssl dgst -c" writes it, in pairs parted by colons.
std::string Colons(const std::string& hex) {
  // For example "a1b2c3" becomes "a1:b2:c3". The colon goes before each pair but the first, so
  // there is none at either end.
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (i > 0) text.push_back(':');
    text.append(hex, i, 2);
  }
  return text;
}

// UrlSafe is Base64 in the URL-safe alphabet without its pad.
std::string UrlSafe(std::string text) {
  // Replaces the two characters that have another meaning in URLs. The values they stand for stay
  // the same, so the digest can be read back once the alphabet is known.
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  while (!text.empty() && text.back() == '=') text.pop_back();
  // The length without the pad is 43 for a SHA-256. A pad missing after "sha256=" in a wheel's
  // RECORD is accepted, whereas an integrity string "sha256-" without one is no digest; both are
  // tested in this file.
  return text;
}

// UTF16 is text as a Windows program puts it on the clipboard, little-endian, with a mark or not.
std::string Utf16(const std::string& text, bool mark) {
  std::string units;
  // The bytes FF FE are the mark of little-endian UTF-16. Without them the encoding can only be
  // told from the zero bytes, which is why both forms are tested.
  if (mark) units.append("\xFF\xFE");
  for (char c : text) {
    // The low byte comes first and the high byte is zero, so 'A' becomes 41 00. This holds for
    // ASCII text only: a character written in several UTF-8 bytes would be split into as many
    // units.
    units.push_back(c);
    // push_back and not append of a literal, because a literal "\0" would be taken for an empty
    // string and add nothing.
    units.push_back('\0');
  }
  return units;
}

// Each text is checked with one content. With kRandom the file is the right one, so a ✗ comes from
// a digest changed by C, one of another file, or digits under the name of another algorithm. With
// kAbc the file is the old release, and the text often holds a row that does match it, under
// another name, to tempt the check into a ✓.
TEST_F(PublishedForms, EachRecordIsOneFilesAndEveryDigestOfItMustMatch) {
  // kOld is the file that holds the release before (other.iso's bytes, abc): a downgrade.
  struct Case {
    const char* what;
    // The texts vary how a digest is tied to a name: by row, column, object, list entry, heading
    // or paired lists. Others give digits that are no digest of the file, such as commit ids,
    // fingerprints, info hashes and ETags. These carry R, which would match if compared, or a
    // length that would be read as SHA-1 or MD5, and they must be set aside.
    std::string text;
    // A reference to one of the two constants above, which live as long as the program, so the
    // table does not copy them.
    const std::string& bytes;
    // An algorithm that is named but not computed, such as Keccak-256 or HAS-160, gives "no digest
    // of a known kind", even though the digits are the file's SHA-256 or SHA-1. The name outweighs
    // the length, and such a text must neither match nor differ.
    const char* said;
  } cases[] = {
      // Several digests of one file on one row: all must match.
      {.what = "rhash's row of SHA-256 and SHA3-256",
       .text = "dl-0.9.iso  " + A(Sha256) + "  " + A(Sha3_256) + "\ndl.iso  " + R(Sha256) + "  " +
               R(Sha3_256) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA3-256 matches line 2 (dl.iso)"},
      {.what = "rhash's row, its SHA3-256 changed",
       .text = "dl.iso  " + R(Sha256) + "  " + C(Sha3_256) + "\n",
       .bytes = kRandom,
       .said = "✗ SHA-256 differs from line 1 (dl.iso)"},
      {.what = "rhash's row, the old release in the file",
       .text = "dl-0.9.iso  " + A(Sha256) + "  " + A(Sha3_256) + "\ndl.iso  " + R(Sha256) + "  " +
               R(Sha3_256) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 2 (dl.iso)"},
      {.what = "a manifest's row of BLAKE2B and SHA512, the SHA512 changed",
       .text = "DIST dl.iso 1000 BLAKE2B " + R(Blake2b512) + " SHA512 " + C(Sha512) + "\n",
       .bytes = kRandom,
       .said = "✗ SHA-512 differs from line 1 (dl.iso)"},
      {.what = "a manifest's rows, the old release in the file",
       .text = "DIST dl-0.9.iso 3 BLAKE2B " + A(Blake2b512) + " SHA512 " + A(Sha512) +
               "\nDIST dl.iso 1000 BLAKE2B " + R(Blake2b512) + " SHA512 " + R(Sha512) + "\n",
       .bytes = kAbc,
       .said = "✗ BLAKE2b-512 differs from line 2 (dl.iso)"},
      {.what = "an announcement's SHA-512 and BLAKE2b, the BLAKE2b changed",
       .text = "SHA-512: " + R(Sha512) + "\nBLAKE2b: " + C(Blake2b512) + "\n",
       .bytes = kRandom,
       .said = "✗ BLAKE2b-512 differs from line 2"},
      {.what = "hashdeep's rows",
       .text = "%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## # hashdeep\n3," + A(Md5) +
               "," + A(Sha256) + ",/pub/dl-0.9.iso\n1000," + R(Md5) + "," + C(Sha256) +
               ",/pub/dl.iso\n",
       .bytes = kRandom,
       .said = "✗ SHA-256 differs from line 5 (/pub/dl.iso)"},
      // A lock file's entry: the URL's SHA-1 and the integrity's SHA-512 are one file's.
      {.what = "a yarn entry whose integrity is the old file's",
       .text = "dl@^2.1:\n  version \"2.1\"\n  resolved \"https://r.example/dl/-/dl.iso#" +
               R(Sha1) + "\"\n  integrity " + Integrity("sha512", A(Sha512)) + "\n",
       .bytes = kRandom,
       .said = "✗ SHA-512 differs from line 4 (dl.iso)"},
      // The file's own row, however the row is laid out.
      {.what = "a size column after the digest",
       .text = A(Sha256) + "  3  dl-0.9.iso\n" + R(Sha256) + "  1000  dl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 2 (dl.iso)"},
      {.what = "a size column between name and digest",
       .text = "dl-0.9.iso   3 B   " + A(Sha256) + "\ndl.iso   1000 B   " + R(Sha256) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 2 (dl.iso)"},
      {.what = "shasum's universal mark",
       .text = A(Sha256) + " Udl-0.9.iso\n" + R(Sha256) + " Udl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 2 (dl.iso)"},
      {.what = "a name with blanks in a list of one space",
       .text = A(Sha256) + " old dl.iso\n" + R(Sha256) + " dl.iso\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2 (dl.iso)"},
      {.what = "a name with blanks after one space, alone",
       .text = R(Sha256) + " my dl.iso\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1, which names my dl.iso"},
      {.what = "a sentence after a digest",
       .text = R(Sha256) + " is the digest of dl.iso\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1 (dl.iso)"},
      {.what = "a table one cell a line",
       .text = "File\nSHA-256\ndl-0.9.iso\n" + A(Sha256) + "\ndl.iso\n" + R(Sha256) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 6 (dl.iso)"},
      {.what = "a table copied one cell a paragraph",
       .text = "Name\n\nSHA-256\n\ndl-0.9.iso\n\n" + A(Sha256) + "\n\ndl.iso\n\n1 MB\n\n" +
               R(Sha256) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 13 (dl.iso)"},
      {.what = "a Helm index, each entry's URLs a list inside it",
       .text = "entries:\n  dl:\n  - digest: " + A(Sha256) +
               "\n    urls:\n    - https://x.example/dl-0.9.iso"
               "\n  - digest: " +
               R(Sha256) + "\n    urls:\n    - https://x.example/dl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 6 (dl.iso)"},
      {.what = "pip's hashes of one requirement, one for each build",
       .text = "dl==2.1 --hash=sha256:" + A(Sha256) + " --hash=sha256:" + R(Sha256) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1"},
      {.what = "a bare Base64 digest, padded",
       .text = Base64(Bytes(R(Sha256))) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1"},
      {.what = "JSON whose objects name their files after their digests",
       .text = "[\n  {\n    \"sha256\": \"" + A(Sha256) +
               "\",\n    \"name\": \"dl-0.9.iso\"\n  },\n  {\n"
               "    \"sha256\": \"" +
               R(Sha256) + "\",\n    \"name\": \"dl.iso\"\n  }\n]\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 7 (dl.iso)"},
      {.what = "minified JSON whose objects name their files after their digests",
       .text = "[{\"sha256\":\"" + A(Sha256) + "\",\"name\":\"dl-0.9.iso\"},{\"sha256\":\"" +
               R(Sha256) + "\",\"name\":\"dl.iso\"}]",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1 (dl.iso)"},
      {.what = "a release API's assets",
       .text = "{\"assets\": [\n  {\"name\": \"dl.iso\", \"digest\": \"sha256:" + R(Sha256) +
               "\", \"browser_download_url\": \"https://x.example/dl.iso\"},\n  {\"name\": "
               "\"dl-0.9.iso\", \"digest\": \"sha256:" +
               A(Sha256) + "\"}\n]}\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2 (dl.iso)"},
      {.what = "a release API's object of md5, sha256 and blake2b, its blake2b changed",
       .text = "{\"filename\": \"dl.iso\", \"md5\": \"" + R(Md5) + "\",\n \"sha256\": \"" +
               R(Sha256) + "\",\n \"blake2b\": \"" + C(Blake2b512) + "\"}\n",
       .bytes = kRandom,
       .said = "✗ BLAKE2b-512 differs from line 3 (dl.iso)"},
      {.what = "YAML whose entry names its file after its digest",
       .text = "files:\n  - url: dl-0.9.iso\n    sha512: " + A(Sha512) +
               "\n  - sha512: " + R(Sha512) + "\n    url: dl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-512 differs from line 4 (dl.iso)"},
      {.what = "a PKGBUILD's sums paired with its sources",
       .text =
           "source=(\"dl-0.9.iso::https://x.example/0.9\"\n        \"https://x.example/dl.iso\")\n"
           "sha256sums=('" +
           A(Sha256) + "'\n            '" + R(Sha256) + "')\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 4 (dl.iso)"},
      {.what = "a TOML table per package",
       .text = "[[package]]\nname = \"dl\"\nsource = \"dl-0.9.iso\"\n"
               "checksum = \"" +
               A(Sha256) + "\"\n\n[[package]]\nchecksum = \"" + R(Sha256) +
               "\"\nsource = \"dl.iso\"\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 7 (dl.iso)"},
      {.what = "a list's commented-out line",
       .text = "# " + A(Sha256) + "  dl.iso\n" + R(Sha256) + "  dl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 2 (dl.iso)"},
      {.what = "a clearsigned list, dash-escaped",
       .text = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n- " + R(Sha256) +
               "  dl.iso\n-----BEGIN PGP SIGNATURE-----\n\niQEz\n-----END PGP "
               "SIGNATURE-----\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 4 (dl.iso)"},
      // A named algorithm is that algorithm.
      {.what = "a Markdown table's Keccak-256 column beside SHA-256",
       .text = "| File | Keccak-256 | SHA-256 |\n|---|---|---|\n| dl.iso | " + A(Sha256) + " | " +
               R(Sha256) + " |\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 3 (dl.iso)"},
      {.what = "a heading of Keccak-256 over a list",
       .text = "## Keccak-256\n\n" + R(Sha256) + "  dl.iso\n",
       .bytes = kRandom,
       .said = "no digest of a known kind (line 3)"},
      {.what = "a heading of BLAKE3 over a list",
       .text = "## BLAKE3\n\n" + R(Sha256) + "  dl.iso\n",
       .bytes = kRandom,
       .said = "✗ BLAKE3 differs from line 3 (dl.iso)"},
      {.what = "rhash's padded MD4 tag",
       .text = "MD4   (dl.iso) = " + R(Md5) + "\n",
       .bytes = kRandom,
       .said = "✗ MD4 differs from line 1 (dl.iso)"},
      {.what = "rhash's padded HAS-160 tag",
       .text = "HAS-160 (dl.iso) = " + R(Sha1) + "\n",
       .bytes = kRandom,
       .said = "no digest of a known kind (line 1)"},
      {.what = "a label of SHA-512/256",
       .text = "SHA-512/256: " + R(Sha256) + "\n",
       .bytes = kRandom,
       .said = "✗ SHA-512/256 differs from line 1"},
      {.what = "the file's BLAKE3 line beside another file's SHA-256",
       .text = "b3sum:\n" + R(Sha256) + "  dl.iso\n\nSHA256 (dl-0.9.iso) = " + R(Sha256) + "\n",
       .bytes = kRandom,
       .said = "✗ BLAKE3 differs from line 2 (dl.iso)"},
      // Ids are set aside.
      {.what = "commit ids",
       .text = "commit " + R(Sha1) + "\nAuthor: A <a@example.org>\n\ncommit " + A(Sha1) + "\n",
       .bytes = kRandom,
       .said = "no digest of this file in the text: 2 commit ids set aside"},
      {.what = "a key's fingerprint",
       .text =
           "pub   rsa3072 2024-01-01 [SC]\n      " + Upper(R(Sha1)) + "\nuid   T <t@example.org>\n",
       .bytes = kRandom,
       .said = "no digest of this file in the text: 1 key fingerprint set aside"},
      {.what = "a torrent's info hash",
       .text = "magnet:?xt=urn:btih:" + R(Sha1) + "&dn=dl.iso\n",
       .bytes = kRandom,
       .said = "no digest of this file in the text: 1 torrent info hash set aside"},
      // A magnet link's URNs say what each run is; its "dn" names the file.
      {.what = "a magnet link's SHA-1 in Base32",
       .text = "magnet:?xt=urn:sha1:" + Base32(Bytes(R(Sha1))) + "&dn=dl.iso\n",
       .bytes = kRandom,
       .said = "✓ SHA-1 matches line 1 (dl.iso)"},
      {.what = "a bitprint's SHA-1 beside its TTH, of another file's bytes",
       .text = "magnet:?xt=urn:bitprint:" + Base32(Bytes(R(Sha1))) + "." + std::string(39, 'Q') +
               "&dn=dl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-1 differs from line 1 (dl.iso)"},
      {.what = "magnet links of the release before and of the file, by MD5",
       .text = "magnet:?xt=urn:md5:" + A(Md5) +
               "&dn=dl-0.9.iso\nmagnet:?dn=dl.iso&xt=urn:md5:" + R(Md5) + "\n",
       .bytes = kAbc,
       .said = "✗ MD5 differs from line 2 (dl.iso)"},
      {.what = "a magnet link's info hash and TTH alone",
       .text = "magnet:?xt=urn:btih:" + R(Sha1) + "&xt=urn:tree:tiger:" + std::string(39, 'Q') +
               "&dn=dl%2Eiso\n",
       .bytes = kRandom,
       .said = "no digest of a known kind (line 1)"},
      {.what = "an ETag",
       .text = "ETag: \"" + R(Md5) + "\"\n",
       .bytes = kRandom,
       .said = "no digest of this file in the text: 1 ETag set aside"},
      {.what = "a commit beside the file's digest",
       .text = "Tagged at commit " + A(Sha1) + ".\nSHA-256: " + R(Sha256) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2"},
      {.what = "a signer's certificate digest beside the file's",
       .text = "Signer certificate SHA-256 digest: " + A(Sha256) +
               "\nPackage SHA-256: " + R(Sha256) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2"},
      {.what = "a container image referred to by its digest",
       .text = "Image: registry.example/dl@sha256:" + A(Sha256) +
               "\nSHA-256 of dl.iso: " + R(Sha256) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2 (dl.iso)"},
      {.what = "a Metalink's pieces beside the file's hash",
       .text = "<file name=\"dl.iso\">\n  <hash type=\"sha-256\">" + R(Sha256) +
               "</hash>\n  <pieces length=\"512\" type=\"sha-1\">\n    <hash>" + A(Sha1) +
               "</hash>\n    <hash>" + R(Sha1) + "</hash>\n  </pieces>\n</file>\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2 (dl.iso)"},
      {.what = "an SBOM's hashes named by a field, Keccak-256 among them",
       .text = "{\"name\": \"dl.iso\", \"hashes\": [\n  {\"alg\": \"Keccak-256\", \"content\": \"" +
               A(Sha256) + "\"},\n  {\"alg\": \"SHA-512\", \"content\": \"" + R(Sha512) + "\"}]}\n",
       .bytes = kRandom,
       .said = "✓ SHA-512 matches line 3 (dl.iso)"},
      {.what = "a tree's id in a compound key beside a download's digest",
       .text = "[dl]\ngit-tree-sha1 = \"" + A(Sha1) + "\"\n\n    [[dl.download]]\n    sha256 = \"" +
               R(Sha256) + "\"\n    url = \"https://x.example/dl.iso\"\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 5 (dl.iso)"},
      {.what = "the same digest written twice for one name",
       .text = "files:\n  - url: dl.iso\n    sha512: " + R(Sha512) +
               "\npath: dl.iso\nsha512: " + R(Sha512) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-512 differs from line 3 (dl.iso)"},
      // Rows in other layouts.
      {.what = "a table on its side",
       .text =
           "\tnew\told\nFile\tdl.iso\tdl-0.9.iso\nSHA-256\t" + R(Sha256) + "\t" + A(Sha256) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 3 (dl.iso)"},
      {.what = "a list line wrapped by a mail",
       .text = R(Sha512).substr(0, 70) + "\n" + R(Sha512).substr(70) + "  dl.iso\n",
       .bytes = kRandom,
       .said = "✓ SHA-512 matches lines 1–2 (dl.iso)"},
      {.what = "gpg's name with a blank, in a bulleted list",
       .text = "- old dl.iso: " + A(Md5) + "\n- dl.iso: " + R(Md5) + "\n",
       .bytes = kAbc,
       .said = "✗ MD5 differs from line 2 (dl.iso)"},
      {.what = "a README's quoted line piped into a check",
       .text = "echo \"" + R(Sha256) + "  dl.iso\" | sha256sum --check\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1 (dl.iso)"},
      {.what = "sizes before names, parted by one blank",
       .text = "SHA256:\n " + A(Sha256) + " 3 dl-0.9.iso\n " + R(Sha256) + " 1000 dl.iso\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 3 (dl.iso)"},
      {.what = "old Mac line ends",
       .text = A(Sha1) + "  dl-0.9.iso\r" + R(Sha1) + "  dl.iso\r",
       .bytes = kAbc,
       .said = "✗ SHA-1 differs from line 2 (dl.iso)"},
      {.what = "a PKGBUILD's sources named by its variables",
       .text = "pkgname=dl\nsource=(\"https://x.example/${pkgname}.iso\" "
               "\"https://x.example/old.iso\")\n"
               "md5sums=('" +
               R(Md5) + "' '" + A(Md5) + "')\n",
       .bytes = kAbc,
       .said = "✗ MD5 differs from line 3 (dl.iso)"},
      {.what = "a heading naming the block under it",
       .text = "## dl.iso\n\nMD5: " + R(Md5) + "\nSHA-1: " + R(Sha1) +
               "\n\n## dl-0.9.iso\n\nMD5: " + A(Md5) + "\nSHA-1: " + A(Sha1) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-1 differs from line 4 (dl.iso)"},
      // Other spellings of digits.
      {.what = "openssl dgst -c",
       .text = "SHA2-256(dl.iso)= " + Colons(R(Sha256)) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1 (dl.iso)"},
      {.what = "a 0x prefix",
       .text = "sha256: 0x" + R(Sha256) + "\n",
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 1"},
      {.what = "an HTTP Digest header",
       .text = "HTTP/1.1 200 OK\nDigest: sha-256=" + Base64(Bytes(R(Sha256))) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 2"},
      {.what = "a Base64 digest said to be one",
       .text = "MD5 (base64): " + Base64(Bytes(R(Md5))) + "\n",
       .bytes = kAbc,
       .said = "✗ MD5 differs from line 1"},
      {.what = "zero-width spaces and a soft hyphen in a digest",
       .text = "SHA-256: " + R(Sha256).substr(0, 20) + "\u200b" + R(Sha256).substr(20, 20) +
               "\u00ad" + R(Sha256).substr(40) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1"},
      {.what = "a quoted-printable mail's soft line break in a digest",
       .text = "Content-Transfer-Encoding: quoted-printable\n\nSHA256 (dl.iso) =3D " +
               R(Sha256).substr(0, 40) + "=\n" + R(Sha256).substr(40) + "\n",
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 3 (dl.iso)"},
      {.what = "a wheel's RECORD, URL-safe Base64 without its pad",
       .text = "dl/dl.iso,sha256=" + UrlSafe(Base64(Bytes(A(Sha256)))) + ",3\n",
       .bytes = kRandom,
       .said = "✗ SHA-256 differs from line 1 (dl/dl.iso)"},
      {.what = "UTF-16 with its mark",
       .text = Utf16("SHA256 (dl.iso) = " + R(Sha256) + "\r\n", true),
       .bytes = kRandom,
       .said = "✓ SHA-256 matches line 1 (dl.iso)"},
      {.what = "UTF-16 without a mark",
       .text = Utf16(A(Sha256) + "  dl-0.9.iso\r\n" + R(Sha256) + "  dl.iso\r\n", false),
       .bytes = kAbc,
       .said = "✗ SHA-256 differs from line 2 (dl.iso)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On a disagreement the text is printed along with the sentences, since the line numbers in
    // them can only be followed with the text at hand.
    EXPECT_EQ(Said(Check(c.text, dl, c.bytes).judgement), c.said) << c.text;
  }
  // A lock file names the package and its version, not the file: dl-1.1.0.crate is the entry of
  // dl 1.1.0, and holding 1.0.0's bytes it differs from it, whatever 1.0.0's entry says.
  const std::string lock = "[[package]]\nname = \"dl\"\nversion = \"1.0.0\"\nchecksum = \"" +
                           A(Sha256) +
                           "\"\n\n[[package]]\nname = \"dl\"\nversion = \"1.1.0\"\n"
                           "checksum = \"" +
                           R(Sha256) + "\"\n";
  EXPECT_EQ(Said(Check(lock, dir.Path("dl-1.1.0.crate"), kAbc).judgement),
            "✗ SHA-256 differs from line 9 (dl-1.1.0)");
  // The same entry with the content it describes. It shows that the ✗ above comes from the bytes
  // and not from failing to tie the entry to the file.
  EXPECT_EQ(Said(Check(lock, dir.Path("dl-1.1.0.crate"), kRandom).judgement),
            "✓ SHA-256 matches line 9 (dl-1.1.0)");
  // Here name and version stand on one line, the version in parentheses, and are joined as dl-1.1.
  // The bytes match the digest on rake's line, which belongs to another package and must not help.
  EXPECT_EQ(Said(Check("dl (1.1) sha256=" + R(Sha256) + "\nrake (13.0) sha256=" + A(Sha256) + "\n",
                       dir.Path("dl-1.1.gem"), kAbc)
                     .judgement),
            "✗ SHA-256 differs from line 1 (dl-1.1)");
  // A browser's second download of dl.iso, saved as "dl(1).iso", is judged by dl.iso's line.
  const std::string list = A(Sha256) + "  dl-0.9.iso\n" + R(Sha256) + "  dl.iso\n";
  // One copy has the number right after the name and one has a blank before it; both must lead
  // back to dl.iso. The list also holds dl-0.9.iso, so the name has to be found and not merely be
  // the only one there.
  for (const char* copy : {"dl(1).iso", "dl (2).iso"}) {
    SCOPED_TRACE(copy);
    // The sentence says "which names dl.iso" rather than giving the name in parentheses, because
    // the name in the list is not exactly that of the file.
    EXPECT_EQ(Said(Check(list, dir.Path(copy), kRandom).judgement),
              "✓ SHA-256 matches line 2, which names dl.iso");
    EXPECT_EQ(Said(Check(list, dir.Path(copy), kRandom + "!").judgement),
              "✗ SHA-256 differs from line 2, which names dl.iso");
  }
}
