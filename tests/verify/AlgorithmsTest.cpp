// The algorithms checked only where a text names them, each against the real tool that computes
// it (rhash, xxhsum, openssl dgst, b3sum) on the same bytes; BLAKE3 on the lengths around each of
// its boundaries, fed in the pieces a read gives; and a file checked against the lines those tools
// write.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "support/Support.h"
#include "verify/Blake3.h"
#include "verify/DigestCheck.h"
#include "verify/FileCheck.h"
#include "verify/FileDigests.h"
#include "window/work/Messages.h"

using namespace zelvar::verify;
using enum Algorithm;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// ToolHex is the digest a tool printed for one file: the digits after "= " in a tagged line
// ("TAG (NAME) = DIGEST", "TAG(NAME)= DIGEST"), else the line's first word.
std::string ToolHex(const std::string& out) {
  const std::string line = out.substr(0, out.find('\n'));
  const std::size_t equals = line.rfind("= ");
  if (equals != std::string::npos) return Lower(line.substr(equals + 2));
  return Lower(line.substr(0, line.find_first_of(" \t")));
}

// Tool is what the tool command (found on the PATH) prints, in folder; the test fails when the
// tool does.
std::string Tool(const std::vector<std::string>& command, const std::string& folder = "") {
  const RunResult run = RunProgram("/usr/bin/env", command, {.cwd = folder});
  EXPECT_EQ(run.status, 0) << command.front() << ": " << run.err;
  return run.out;
}

// ToolDigest is a tool's digest of the file path.
std::string ToolDigest(std::vector<std::string> tool, const std::string& path) {
  tool.push_back(path);
  return ToolHex(Tool(tool));
}

// Uneven feeds bytes in pieces of 1, 4, 13, 40, ... bytes.
void Uneven(FileDigests& digests, const std::string& bytes) {
  for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
    digests.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
}

TEST(Algorithms, EachIsTheToolsDigestOfTheSameBytes) {
  const struct {
    Algorithm algorithm;
    std::vector<std::string> tool;
  } algorithms[] = {
      {Crc32, {"rhash", "--crc32", "--bsd"}},
      {Crc32c, {"rhash", "--crc32c", "--bsd"}},
      {Md4, {"rhash", "--md4", "--bsd"}},
      {Ed2k, {"rhash", "--ed2k", "--bsd"}},
      {Ripemd160, {"rhash", "--ripemd160", "--bsd"}},
      {Tiger, {"rhash", "--tiger", "--bsd"}},
      {Whirlpool, {"rhash", "--whirlpool", "--bsd"}},
      {Gost94, {"rhash", "--gost94", "--bsd"}},
      {Gost94CryptoPro, {"rhash", "--gost94-cryptopro", "--bsd"}},
      {Streebog256, {"rhash", "--gost12-256", "--bsd"}},
      {Streebog512, {"rhash", "--gost12-512", "--bsd"}},
      {Sm3, {"openssl", "dgst", "-sm3"}},
      {Sha512_224, {"openssl", "dgst", "-sha512-224"}},
      {Sha512_256, {"openssl", "dgst", "-sha512-256"}},
      {Shake128, {"openssl", "dgst", "-shake128"}},
      {Shake256, {"openssl", "dgst", "-shake256"}},
      {Xxh32, {"xxhsum", "-H0"}},
      {Xxh64, {"xxhsum", "-H1"}},
      {Xxh3, {"xxhsum", "-H3"}},
      {Xxh128, {"xxhsum", "-H2"}},
      {Blake3, {"b3sum"}},
      {Blake2b256, {"b2sum", "-l", "256"}},
  };
  // ED2K changes its way past 9,728,000 bytes, its chunk; XXH3 past 240 bytes.
  const std::string inputs[] = {"", "abc", RandomBytes(1000, 36), RandomBytes(9728000 + 1000, 37)};
  TempDir dir;
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    const std::string path = dir.Write("in" + std::to_string(i), inputs[i]);
    std::set<Algorithm> all;
    for (const auto& a : algorithms) all.insert(a.algorithm);
    FileDigests digests(all);
    Uneven(digests, inputs[i]);
    const ComputedDigests computed = digests.Final();
    for (const auto& a : algorithms) {
      SCOPED_TRACE(std::string(AlgorithmName(a.algorithm)) + " of " +
                   std::to_string(inputs[i].size()) + " bytes");
      const std::string expected = ToolDigest(a.tool, path);
      ASSERT_TRUE(computed.contains(a.algorithm));
      EXPECT_EQ(computed.at(a.algorithm), expected);
      EXPECT_EQ(expected.size(), DigestSize(a.algorithm) * 2);
    }
  }
}

// Hex is a BLAKE3 hash as b3sum prints it.
std::string Hex(const std::array<unsigned char, 32>& hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : hash) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

TEST(Algorithms, Blake3IsB3sumsHashAroundEveryBoundary) {
  // A block is 64 bytes, a chunk 1024; the tree gains a level at each power of two chunks, and
  // a window's read comes in pieces of 256 KiB.
  const std::size_t lengths[] = {0,
                                 1,
                                 63,
                                 64,
                                 65,
                                 1023,
                                 1024,
                                 1025,
                                 2048,
                                 2049,
                                 3072,
                                 3073,
                                 4096,
                                 8192,
                                 31744,
                                 102400,
                                 262144 - 1,
                                 262144,
                                 262144 + 1,
                                 3 * 1048576 + 5,
                                 8 * 1048576,
                                 8 * 1048576 + 1024,
                                 8 * 1048576 + 1025};
  TempDir dir;
  std::vector<std::string> files;
  std::vector<std::string> args = {"b3sum", "--no-names"};
  for (std::size_t length : lengths) {
    files.push_back(RandomBytes(length, static_cast<std::uint32_t>(length)));
    args.push_back(dir.Write(std::to_string(length), files.back()));
  }
  const std::string b3sum = Tool(args);
  std::vector<std::string> expected;
  for (std::size_t at = 0; at < b3sum.size();) {
    const std::size_t end = b3sum.find('\n', at);
    expected.push_back(b3sum.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(expected.size(), std::size(lengths));
  // The pieces: the whole at once, a read's pieces, pieces that cross every boundary, and bytes
  // one by one (short lengths only).
  const std::size_t pieces[] = {0, 262144, 1000, 1024, 64, 1};
  for (std::size_t i = 0; i < std::size(lengths); ++i) {
    const std::string& bytes = files[i];
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t piece : pieces) {
      if (piece == 1 && bytes.size() > 102400) continue;
      for (bool shared : {true, false}) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in pieces of " + std::to_string(piece) +
                     (shared ? ", shared" : ", alone"));
        Blake3Hash hash(shared);
        const std::size_t step = piece == 0 ? std::max<std::size_t>(bytes.size(), 1) : piece;
        for (std::size_t at = 0; at < bytes.size(); at += step)
          hash.Update(data + at, std::min(step, bytes.size() - at));
        EXPECT_EQ(Hex(hash.Final()), expected[i]);
      }
    }
  }
}

TEST(Algorithms, Blake3IsB3sumsHashWithEveryKernel) {
  // The kernel is chosen once a process: the test above runs again with each one forced.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  for (const char* kernel : {"scalar", "avx2", "avx512"}) {
    SCOPED_TRACE(kernel);
    const RunResult run = RunProgram(
        "/usr/bin/env", {std::string("ZELVAR_KERNEL=") + kernel, self,
                         "--gtest_filter=Algorithms.Blake3IsB3sumsHashAroundEveryBoundary"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
  }
}

// Checked is the sentence the window says of a check of the file name holding bytes against
// text, fed in one read, and whether it took one read.
struct Checked {
  std::string sentence;
  std::set<Algorithm> first;
  std::size_t reads = 1;
};
Checked Check(const std::string& text, const std::string& name, const std::string& bytes) {
  FileCheck check(text, name);
  Checked checked{.sentence = {}, .first = check.computing()};
  check.Feed(bytes.data(), bytes.size());
  for (bool again = check.PassEnded(OpenSslDigestHex("MD5", bytes)); again;
       again = check.PassEnded()) {
    ++checked.reads;
    check.Feed(bytes.data(), bytes.size());
  }
  checked.sentence = zelvar::window::messages::Verdict(check.Judge()).toStdString();
  return checked;
}

TEST(Algorithms, AFileMatchesTheLinesTheToolsWrite) {
  TempDir dir;
  const std::string bytes = RandomBytes(300000, 38);
  std::string changed = bytes;
  changed[123456] ^= 1;
  dir.Write("dl.iso", bytes);
  auto made = [&](const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return Tool(args, dir.path());
  };
  const struct {
    std::string text;
    std::set<Algorithm> first;
    std::string matches, differs;
  } cases[] = {
      {"BLAKE3 checksums:\n" + made("b3sum", {"dl.iso"}),
       {Blake3},
       "✓ BLAKE3 matches line 2 (dl.iso)",
       "✗ BLAKE3 differs from line 2 (dl.iso)"},
      {"b3sum:\n" + made("b3sum", {"dl.iso"}),
       {Blake3},
       "✓ BLAKE3 matches line 2 (dl.iso)",
       "✗ BLAKE3 differs from line 2 (dl.iso)"},
      {made("rhash", {"--crc32", "--bsd", "dl.iso"}),
       {Crc32},
       "✓ CRC32 matches line 1 (dl.iso) · CRC32 finds damage, not tampering",
       "✗ CRC32 differs from line 1 (dl.iso)"},
      // rhash pads its tags; every digest of the file must match, and the strongest is named.
      {made("rhash", {"--crc32", "--md4", "--ripemd160", "--whirlpool", "--bsd", "dl.iso"}),
       {Crc32, Md4, Ripemd160, Whirlpool},
       "✓ Whirlpool matches line 3 (dl.iso)",
       "✗ Whirlpool differs from line 3 (dl.iso)"},
      {made("xxhsum", {"--tag", "-H2", "dl.iso"}) + made("xxhsum", {"--tag", "-H3", "dl.iso"}),
       {Xxh128, Xxh3},
       "✓ XXH128 matches line 1 (dl.iso) · XXH128 finds damage, not tampering",
       "✗ XXH128 differs from line 1 (dl.iso)"},
      {made("openssl", {"dgst", "-sha512-256", "dl.iso"}),
       {Sha512_256},
       "✓ SHA-512/256 matches line 1 (dl.iso)",
       "✗ SHA-512/256 differs from line 1 (dl.iso)"},
      {made("openssl", {"dgst", "-shake256", "dl.iso"}),
       {Shake256},
       "✓ SHAKE256 matches line 1 (dl.iso)",
       "✗ SHAKE256 differs from line 1 (dl.iso)"},
      // A label names the algorithm of the digits after it: these are not MD5's or SHA-1's.
      {"ed2k: " + made("rhash", {"--ed2k", "--simple", "dl.iso"}),
       {Ed2k},
       "✓ ED2K matches line 1 (dl.iso)",
       "✗ ED2K differs from line 1 (dl.iso)"},
      {"RIPEMD-160: " + made("rhash", {"--ripemd160", "--simple", "dl.iso"}),
       {Ripemd160},
       "✓ RIPEMD-160 matches line 1 (dl.iso)",
       "✗ RIPEMD-160 differs from line 1 (dl.iso)"},
      // SHA-256 and BLAKE3 are computed in the one read, and both must match.
      {made("sha256sum", {"dl.iso"}) + "BLAKE3: " + made("b3sum", {"dl.iso"}),
       {Sha256, Blake3},
       "✓ BLAKE3 matches line 2 (dl.iso)",
       "✗ BLAKE3 differs from line 2 (dl.iso)"},
      {made("cksum", {"-a", "blake2b", "-l", "256", "dl.iso"}),
       {Blake2b256},
       "✓ BLAKE2b-256 matches line 1 (dl.iso)",
       "✗ BLAKE2b-256 differs from line 1 (dl.iso)"},
      {"b2sum -l 256:\n" + made("b2sum", {"-l", "256", "dl.iso"}),
       {Blake2b256},
       "✓ BLAKE2b-256 matches line 2 (dl.iso)",
       "✗ BLAKE2b-256 differs from line 2 (dl.iso)"},
      // An SFV file: the CRC32 after each name, under the header's comments.
      {made("rhash", {"--sfv", "dl.iso"}),
       {Crc32},
       "✓ CRC32 matches line 5 (dl.iso) · CRC32 finds damage, not tampering",
       "✗ CRC32 differs from line 5 (dl.iso)"},
      {"CRC32 of the release:\nREADME.txt 0000abcd\ndist/dl.iso " +
           made("rhash", {"--crc32", "--simple", "dl.iso"}).substr(0, 8) + "\n",
       {Crc32},
       "✓ CRC32 matches line 3 (dist/dl.iso) · CRC32 finds damage, not tampering",
       "✗ CRC32 differs from line 3 (dist/dl.iso)"},
      // The paragraph's "b3sum" does not overrule the line's own "SHA-256:".
      {"Checksums of dl.iso (b3sum)\nSHA-256: " + ToolHex(made("sha256sum", {"dl.iso"})) +
           "\nBLAKE3: " + made("b3sum", {"dl.iso"}),
       {Sha256, Blake3},
       "✓ BLAKE3 matches line 3 (dl.iso)",
       "✗ BLAKE3 differs from line 3 (dl.iso)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Checked right = Check(c.text, dir.Path("dl.iso"), bytes);
    EXPECT_EQ(right.first, c.first);
    EXPECT_EQ(right.reads, 1U);
    EXPECT_EQ(right.sentence, c.matches);
    EXPECT_EQ(Check(c.text, dir.Path("dl.iso"), changed).sentence, c.differs);
  }
}

TEST(Algorithms, EightDigitsAfterANameAreACrcOnlyInAnSfvText) {
  EXPECT_TRUE(FindDigests("dl.iso 1a2b3c4d\n").empty());
  EXPECT_TRUE(FindDigests("; made by hand\nrelease 1a2b3c4d\n").empty());
  const std::vector<PublishedDigest> found = FindDigests("; made by hand\ndl.iso  1A2B3C4D\n");
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].name, "dl.iso");
  ASSERT_EQ(found[0].meanings.size(), 1U);
  EXPECT_EQ(found[0].meanings[0].algorithm, Crc32);
  EXPECT_EQ(found[0].meanings[0].hex, "1a2b3c4d");
}

TEST(Algorithms, DigitsUnderNoNameAreNeverReadAsTheOthers) {
  // The lengths of BLAKE3 (SHA-256's), XXH128 (MD5's) and Whirlpool (SHA-512's) under no name.
  const std::string text = std::string(64, 'a') + "\n\n" + std::string(32, 'b') + "\n\n" +
                           std::string(128, 'c') + "\n\n" + std::string(8, 'd') + "  dl.sfv\n";
  const std::vector<PublishedDigest> found = FindDigests(text);
  ASSERT_EQ(found.size(), 3U);
  const std::vector<std::vector<Algorithm>> expected = {
      {Sha256, Sha3_256, Blake2s256}, {Md5}, {Sha512, Blake2b512, Sha3_512}};
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::vector<Algorithm> algorithms;
    for (const Meaning& meaning : found[i].meanings) algorithms.push_back(meaning.algorithm);
    EXPECT_EQ(algorithms, expected[i]);
  }
}

}  // namespace
