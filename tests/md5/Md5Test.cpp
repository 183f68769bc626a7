#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include "Md5.h"
#include "TempDir.h"

namespace {

using testing_support::RandomBytes;
using testing_support::TempDir;

std::string OpenSslMd5(const std::string& bytes) {
  unsigned char digest[16];
  EVP_Digest(bytes.data(), bytes.size(), digest, nullptr, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::string DigestInPieces(const std::string& bytes, std::size_t piece) {
  Md5Init();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    Md5Update(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  Md5Final();
  return Md5DigestText();
}

TEST(Md5, Rfc1321TestSuite) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Md5OfText(text), digest);
  }
}

TEST(Md5, EveryLengthUpTo1100AgreesWithOpenSsl) {
  const std::string bytes = RandomBytes(1100, 1);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    std::string prefix = bytes.substr(0, n);
    ASSERT_EQ(Md5OfText(prefix), OpenSslMd5(prefix)) << "length " << n;
  }
}

TEST(Md5, PiecesOfAnySizeGiveOneDigest) {
  for (std::size_t n : {55u, 56u, 63u, 64u, 1024u, 1025u, 4099u}) {
    const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::string whole = Md5OfText(bytes);
    for (std::size_t piece : {1u, 7u, 64u, 65u}) {
      EXPECT_EQ(DigestInPieces(bytes, piece), whole) << "length " << n << ", pieces of " << piece;
    }
  }
}

TEST(Md5, ZeroByteInsideTextIsDigested) {
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(Md5OfText(text), OpenSslMd5(text));
  EXPECT_NE(Md5OfText(text), Md5OfText("ab"));
}

TEST(Md5, TransformIsTheBlockCompression) {
  // One padded block holding "abc" compressed from the initial value is the digest of "abc".
  std::uint32_t words[16] = {0x80636261};
  words[14] = 24;
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  Md5Transform(state, words);
  EXPECT_EQ(state[0], 0x98500190u);
  EXPECT_EQ(state[3], 0x727fe128u);
}

TEST(Md5, InitRewritesPadBlockAndFinalKeepsTheContext) {
  Md5PadBlock[5] = 0x55;
  Md5Init();
  EXPECT_EQ(Md5PadBlock[0], 0x80);
  EXPECT_EQ(std::count(Md5PadBlock + 1, Md5PadBlock + 64, 0), 63);
  Md5Update("abc", 3);
  EXPECT_EQ(Md5Ctx.BitCount[0], 24u);
  Md5Final();
  const Md5Context finished = Md5Ctx;
  EXPECT_EQ(Md5DigestText(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(std::memcmp(&finished, &Md5Ctx, sizeof finished), 0);
}

TEST(Md5, BitCountCarriesIntoTheHighWord) {
  Md5Init();
  Md5Ctx.BitCount[0] = 0xFFFFFFF8u;
  Md5Update("x", 1);
  EXPECT_EQ(Md5Ctx.BitCount[0], 0u);
  EXPECT_EQ(Md5Ctx.BitCount[1], 1u);
}

TEST(Md5File, AgreesWithTextDigestOverTheSameBytes) {
  TempDir dir;
  std::vector<std::string> contents;
  for (std::size_t n : {0u, 255u, 256u, 257u, 512u, 1024u, 1025u, 2048u, 300000u}) {
    contents.push_back(RandomBytes(n, static_cast<std::uint32_t>(n) + 7));
  }
  contents.push_back(std::string("line\r\nnext\x1a\r\n\x1a\0tail", 17));
  for (std::size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE("file of " + std::to_string(contents[i].size()) + " bytes");
    std::string name = dir.Write("f" + std::to_string(i), contents[i]);
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(Md5OfFile(name, &error), Md5OfText(contents[i]));
    EXPECT_FALSE(error);
  }
  EXPECT_EQ(Md5OfFile(dir.Write("empty", "")), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5File, UnreadableNamesGiveTheEmptyStringAndAReason) {
  TempDir dir;
  const std::pair<std::string, std::errc> cases[] = {
      {dir.Path("missing"), std::errc::no_such_file_or_directory},
      {dir.path(), std::errc::is_a_directory},
      {"", std::errc::no_such_file_or_directory},
      {dir.Write("cut", "x") + std::string("\0tail", 5), std::errc::invalid_argument},
      // Opening works but every read fails with EIO: a read error is never taken as the end.
      {"/proc/self/mem", std::errc::io_error},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    std::error_code error;
    EXPECT_EQ(Md5OfFile(name, &error), "");
    EXPECT_EQ(error, std::make_error_code(reason));
  }
}

TEST(Md5File, FailedOpenLeavesTheContextAndLaterCallsAlone) {
  Md5OfText("abc");
  const Md5Context before = Md5Ctx;
  EXPECT_EQ(Md5OfFile("/nonexistent/zelvar"), "");
  EXPECT_EQ(std::memcmp(&before, &Md5Ctx, sizeof before), 0);
  EXPECT_EQ(Md5OfText("a"), "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace
