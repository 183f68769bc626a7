// Checking a file against the digests a text gives: what is read as a digest, which digests count
// for the file, what is computed, and the verdict with its sentence, against OpenSSL's digests of
// the files and against the lists md5sum and sha256sum write.

#include <gtest/gtest.h>

#include "support/OpenSsl.h"
#include "support/Run.h"
#include "support/TempDir.h"
#include "verify/DigestCheck.h"

using namespace zelvar::verify;
using testing_support::OpenSslDigestHex;
using testing_support::OpenSslMime;
using testing_support::RandomBytes;
using testing_support::RunProgram;
using testing_support::TempDir;
using enum Algorithm;

namespace {

const std::string kAbc = "abc";
const std::string kRandom = RandomBytes(1000, 1000);

std::string Digest(Algorithm algorithm, const std::string& bytes) {
  static const std::map<Algorithm, std::string> kOpenSslNames = {
      {Md5, "MD5"}, {Sha1, "SHA1"}, {Sha256, "SHA256"}, {Sha384, "SHA384"}, {Sha512, "SHA512"}};
  return OpenSslDigestHex(kOpenSslNames.at(algorithm), bytes);
}
std::string A(Algorithm algorithm) {
  return Digest(algorithm, kAbc);
}
std::string R(Algorithm algorithm) {
  return Digest(algorithm, kRandom);
}

std::string Upper(std::string hex) {
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Bytes are the bytes hexadecimal digits stand for.
std::string Bytes(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Base64 is OpenSSL's Base64 of bytes on one line.
std::string Base64(const std::string& bytes) {
  std::string text = OpenSslMime(bytes);
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// Integrity is the integrity string of a digest: its prefix and the Base64 of its bytes.
std::string Integrity(const char* prefix, const std::string& hex) {
  return std::string(prefix) + "-" + Base64(Bytes(hex));
}

// Computed is what the window computes for check on a file of bytes: the algorithms check asks
// for, and MD5.
ComputedDigests Computed(const DigestCheck& check, const std::string& bytes) {
  ComputedDigests computed = {{Md5, Digest(Md5, bytes)}};
  for (Algorithm algorithm : check.Algorithms()) computed[algorithm] = Digest(algorithm, bytes);
  return computed;
}

// VerdictOf is the verdict a sentence says by its mark.
Verdict VerdictOf(const std::string& sentence) {
  if (sentence.empty()) return Verdict::None;
  return sentence.starts_with("✓") ? Verdict::Match : Verdict::Mismatch;
}

TEST(DigestCheck, FindsEachDigestWithItsLineAndName) {
  const std::string lines[] = {
      "# release 2.1",
      "\tSHA256 (./pub/dl (final).iso) = " + Upper(R(Sha256)) + "  ",
      "\\" + A(Md5) + " *a\\\\b\\nc.txt",
      "md5: " + A(Md5) + ", sha1: " + R(Sha1),
      "<link integrity=\"" + Integrity("sha384", A(Sha384)) + "\">",
      R(Sha512) + "  " + A(Md5) + ".iso",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const std::vector<PublishedDigest> expected = {
      {Sha256, R(Sha256), 2, "./pub/dl (final).iso"},
      {Md5, A(Md5), 3, "a\\b\nc.txt"},
      {Md5, A(Md5), 4, ""},
      {Sha1, R(Sha1), 4, ""},
      {Sha384, A(Sha384), 5, ""},
      {Sha512, R(Sha512), 6, A(Md5) + ".iso"},
  };
  const std::vector<PublishedDigest> found = FindDigests(text);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(found[i].algorithm, expected[i].algorithm);
    EXPECT_EQ(found[i].hex, expected[i].hex);
    EXPECT_EQ(found[i].line, expected[i].line);
    EXPECT_EQ(found[i].name, expected[i].name);
  }
}

TEST(DigestCheck, JudgesTextsAgainstTheFile) {
  struct Case {
    const char* what;
    std::string text;
    std::string file;  // the file chosen, holding "abc" when it is abc.txt, else kRandom
    std::set<Algorithm> calledFor;
    std::string sentence;  // says the verdict, by its mark
  } cases[] = {
      // Bare digests, of every length, in either case.
      {"a bare MD5", A(Md5), "abc.txt", {Md5}, "✓ MD5 matches line 1"},
      {"a bare SHA-1 in upper case", Upper(A(Sha1)), "abc.txt", {Sha1}, "✓ SHA-1 matches line 1"},
      {"a labelled SHA-256",
       "SHA-256: " + A(Sha256) + "\r\n",
       "abc.txt",
       {Sha256},
       "✓ SHA-256 matches line 1"},
      {"a SHA-384 on line 3, half in upper case",
       "Checksum\r\n\r\n" + Upper(R(Sha384).substr(0, 48)) + R(Sha384).substr(48),
       "dl.iso",
       {Sha384},
       "✓ SHA-384 matches line 3"},
      {"a bare SHA-512", R(Sha512), "dl.iso", {Sha512}, "✓ SHA-512 matches line 1"},
      {"another file's SHA-256", A(Sha256), "dl.iso", {Sha256}, "✗ SHA-256 differs from line 1"},
      {"another file's MD5", R(Md5), "abc.txt", {Md5}, "✗ MD5 differs from line 1"},
      // Integrity strings.
      {"a sha256 integrity string",
       Integrity("sha256", R(Sha256)),
       "dl.iso",
       {Sha256},
       "✓ SHA-256 matches line 1"},
      {"a sha384 integrity attribute",
       "<script src=\"dl.js\" integrity=\"" + Integrity("sha384", R(Sha384)) +
           "\" crossorigin=\"anonymous\"></script>",
       "dl.iso",
       {Sha384},
       "✓ SHA-384 matches line 1"},
      {"a sha512 integrity in a lock file",
       "{\n  \"node_modules/dl\": {\n    \"resolved\": \"https://example.org/dl.tgz\",\n"
       "    \"integrity\": \"" +
           Integrity("sha512", R(Sha512)) + "\"\n  }\n}\n",
       "dl.iso",
       {Sha512},
       "✓ SHA-512 matches line 4"},
      {"another file's integrity string",
       Integrity("sha512", A(Sha512)),
       "dl.iso",
       {Sha512},
       "✗ SHA-512 differs from line 1"},
      {"two integrity strings, one matching",
       "integrity=\"" + Integrity("sha384", A(Sha384)) + " " + Integrity("sha512", R(Sha512)) +
           "\"",
       "dl.iso",
       {Sha384, Sha512},
       "✓ SHA-512 matches one of 2 digests; none names this file"},
      // GNU lists: the lines that name the file are the ones that count.
      {"a GNU list naming the file",
       A(Sha256) + "  ./pub/abc.txt\n" + R(Sha256) + "  ./pub/dl.iso\n" + std::string(64, 'f') +
           "  ./pub/other.iso\n",
       "dl.iso",
       {Sha256},
       "✓ SHA-256 matches line 2 (./pub/dl.iso)"},
      {"a GNU list naming the file with another file's digest",
       A(Sha256) + "  dl.iso\n" + R(Sha256) + "  dl.iso.part\n",
       "dl.iso",
       {Sha256},
       "✗ SHA-256 differs from line 1 (dl.iso)"},
      {"a binary-mode list with CR LF",
       A(Sha1) + " *abc.txt\r\n" + R(Sha1) + " *dl.iso\r\n",
       "dl.iso",
       {Sha1},
       "✓ SHA-1 matches line 2 (dl.iso)"},
      {"a list line naming a file that only ends like it",
       R(Md5) + "  old-dl.iso",
       "dl.iso",
       {Md5},
       "✓ MD5 matches line 1 (old-dl.iso)"},
      {"a digest in a list line's name is no digest",
       R(Sha512) + "  " + A(Md5) + ".iso",
       "dl.iso",
       {Sha512},
       "✓ SHA-512 matches line 1 (" + A(Md5) + ".iso)"},
      // BSD lists.
      {"a BSD list naming the file with MD5 and SHA-512",
       "MD5 (dl.iso) = " + R(Md5) + "\nSHA512 (dl.iso) = " + R(Sha512) +
           "\nSHA512 (abc.txt) = " + A(Sha512) + "\n",
       "dl.iso",
       {Md5, Sha512},
       "✓ SHA-512 matches line 2 (dl.iso)"},
      {"OpenSSL's form",
       "SHA2-256(dl.iso)= " + R(Sha256),
       "dl.iso",
       {Sha256},
       "✓ SHA-256 matches line 1 (dl.iso)"},
      {"a BSD line of another algorithm of SHA-256's length",
       "SHA3-256 (dl.iso) = " + A(Sha256),
       "dl.iso",
       {},
       ""},
      {"a BSD line whose tag disagrees with the length",
       "SHA256 (dl.iso) = " + R(Md5),
       "dl.iso",
       {},
       ""},
      // Lists that do not name the file: one match is enough.
      {"a list of other files, one matching",
       A(Md5) + "  one.iso\n" + R(Sha256) + "  two.iso\n" + A(Sha1) + "  three.iso\n",
       "dl.iso",
       {Md5, Sha1, Sha256},
       "✓ SHA-256 matches one of 3 digests; none names this file"},
      {"a list of other files, none matching",
       A(Md5) + "  one.iso\n" + A(Sha256) + "  two.iso\n" + A(Sha1) + "  three.iso\n",
       "dl.iso",
       {Md5, Sha1, Sha256},
       "✗ none of 3 digests matches; none names this file"},
      {"two bare MD5s, one matching",
       A(Md5) + "\n" + R(Md5),
       "dl.iso",
       {Md5},
       "✓ MD5 matches one of 2 digests; none names this file"},
      // Several lines naming the file: all of them must match.
      {"MD5 and SHA-256 lines naming the file",
       R(Md5) + "  dl.iso\n" + R(Sha256) + "  dl.iso\n",
       "dl.iso",
       {Md5, Sha256},
       "✓ SHA-256 matches line 2 (dl.iso)"},
      {"MD5 and SHA-256 lines naming the file, the SHA-256 wrong",
       R(Md5) + "  dl.iso\n" + A(Sha256) + "  dl.iso\n",
       "dl.iso",
       {Md5, Sha256},
       "✗ SHA-256 differs from line 2 (dl.iso)"},
      {"MD5 and SHA-256 lines naming the file, the MD5 wrong",
       A(Md5) + "  dl.iso\n" + R(Sha256) + "  dl.iso\n",
       "dl.iso",
       {Md5, Sha256},
       "✗ MD5 differs from line 1 (dl.iso)"},
      {"two SHA-256 lines naming the file with different digests",
       R(Sha256) + "  dl.iso\n" + A(Sha256) + "  ./dl.iso\n",
       "dl.iso",
       {Sha256},
       "✗ SHA-256 differs from line 2 (./dl.iso)"},
      // Near misses: no digest.
      {"33 hexadecimal digits", R(Md5) + "0", "dl.iso", {}, ""},
      {"31 hexadecimal digits", R(Md5).substr(1), "dl.iso", {}, ""},
      {"a SHA-1 inside a longer run of digits", "00" + R(Sha1) + "ff", "dl.iso", {}, ""},
      {"a SHA-256 glued to a word", "id_" + R(Sha256), "dl.iso", {}, ""},
      {"128 digits that are not all hexadecimal", R(Sha512).substr(1) + "g", "dl.iso", {}, ""},
      {"a sha256 integrity string of 31 bytes",
       "sha256-" + Base64(Bytes(R(Sha256)).substr(1)),
       "dl.iso",
       {},
       ""},
      {"a sha256 integrity string without its pad",
       Integrity("sha256", R(Sha256)).substr(0, 7 + 43),  // the "=" cut
       "dl.iso",
       {},
       ""},
      {"an integrity string glued to a word",
       "x" + Integrity("sha256", R(Sha256)),
       "dl.iso",
       {},
       ""},
      {"an integrity string running on into a word",
       Integrity("sha256", R(Sha256)) + "x",
       "dl.iso",
       {},
       ""},
      {"no digest", "the published digest", "dl.iso", {}, ""},
      {"an empty text", "", "dl.iso", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DigestCheck check(c.text, "/home/user/Downloads/" + c.file);
    EXPECT_EQ(check.Algorithms(), c.calledFor);
    const Judgement judged = check.Judge(Computed(check, c.file == "abc.txt" ? kAbc : kRandom));
    EXPECT_EQ(judged.sentence, c.sentence);
    EXPECT_EQ(judged.verdict, VerdictOf(c.sentence));
  }
}

TEST(DigestCheck, DigestsOfAlgorithmsNotComputedAreLeftOut) {
  const DigestCheck check(A(Sha256) + "  dl.iso\n" + R(Md5) + "  dl.iso\n", "dl.iso");
  EXPECT_EQ(check.Judge({{Md5, R(Md5)}}).sentence, "✓ MD5 matches line 2 (dl.iso)");
  EXPECT_EQ(check.Judge({}).verdict, Verdict::None);
}

TEST(DigestCheck, ListsTheToolsWriteNameEachFile) {
  TempDir dir;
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
      args.insert(args.end(), names.begin(), names.end());
      const testing_support::RunResult list = RunProgram("/usr/bin/env", args, {.cwd = dir.path()});
      ASSERT_EQ(list.status, 0) << list.err;
      for (std::size_t i = 0; i < std::size(files); ++i) {
        const auto& [name, bytes] = files[i];
        SCOPED_TRACE(name);
        const DigestCheck check(list.out, dir.Path(name));
        const std::string where = " line " + std::to_string(i + 1) + " (" + name + ")";
        const Judgement same = check.Judge(Computed(check, bytes));
        EXPECT_EQ(same.sentence, "✓ " + std::string(tool.said) + " matches" + where);
        const Judgement other = check.Judge(Computed(check, bytes + "!"));
        EXPECT_EQ(other.sentence, "✗ " + std::string(tool.said) + " differs from" + where);
      }
    }
  }
}

}  // namespace
