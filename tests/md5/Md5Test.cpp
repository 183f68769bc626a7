/*
 * Checks MD5 against published digests and against OpenSSL's answers, compared as lower-case hex.
 * The same message goes through the one-call OfText or through a Digest fed by Update and closed
 * by Final, so the result must not depend on how the bytes were cut. Further tests cover Reset,
 * two digests alive at once, and inputs of many megabytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "md5/Md5.h"
#include "support/Support.h"

namespace {

namespace md5 = zelvar::md5;

// piece must not be 0, or the loop never advances. The last piece is cut to what is left: 55 bytes
// by 7 gives seven pieces of 7 and one of 6. Empty input calls Final with no Update before it.
std::string DigestInPieces(const std::string& bytes, std::size_t piece) {
  md5::Digest digest;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    digest.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return md5::Hex(digest.Final());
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
    EXPECT_EQ(md5::OfText(text), digest);
    EXPECT_EQ(DigestInPieces(text, 1), digest);
  }
}

TEST(Md5, HexIsLowerCaseBytesInOrder) {
  // Bytes below 0x10 show a dropped leading zero: 0x01 must give "01".
  const md5::Value value = {0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd,
                            0xef, 0xf0, 0x0f, 0x10, 0x9a, 0xbc, 0xde, 0xff};
  EXPECT_EQ(md5::Hex(value), "000123456789abcdeff00f109abcdeff");
}

TEST(Md5, EveryLengthUpTo1100AgreesWithOpenSsl) {
  const std::string bytes = RandomBytes(1100, 1);
  // Going up to 1100 meets every tail length from 0 to 63 after many different counts of whole
  // blocks.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    std::string prefix = bytes.substr(0, n);
    ASSERT_EQ(md5::OfText(prefix), OpenSslMd5Hex(prefix)) << "length " << n;
  }
}

TEST(Md5, PiecesOfAnySizeGiveOneDigest) {
  // Padding adds one byte and an 8-byte length, so a 55-byte tail still fits one block (55 + 1 + 8
  // = 64) while 56 needs a second.
  for (std::size_t n : {55u, 56u, 63u, 64u, 1024u, 1025u, 4099u}) {
    const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::string whole = OpenSslMd5Hex(bytes);
    for (std::size_t piece : {1u, 7u, 64u, 65u}) {
      EXPECT_EQ(DigestInPieces(bytes, piece), whole) << "length " << n << ", pieces of " << piece;
    }
  }
}

TEST(Md5, ZeroByteInsideTextIsDigested) {
  // The explicit length keeps the bytes after the zero; without it the string would be just "ab".
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(md5::OfText(text), OpenSslMd5Hex(text));
  EXPECT_NE(md5::OfText(text), md5::OfText("ab"));
}

// Two digests fed in turn, a byte at a time, keep to their own messages.
TEST(Md5Digest, TwoInterleavedDigestsAreIndependent) {
  const std::string first = "message digest", second = "abcdefghijklmnopqrstuvwxyz";
  md5::Digest a, b;
  for (std::size_t i = 0; i < second.size(); ++i) {
    if (i < first.size()) a.Update(first.substr(i, 1));
    b.Update(second.substr(i, 1));
  }
  // The longer message is finished first, while the other digest still holds its 14 bytes.
  EXPECT_EQ(md5::Hex(b.Final()), "c3fcd3d76192e4007dfb496cca67e13b");
  EXPECT_EQ(md5::Hex(a.Final()), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5Digest, ResetStartsAgain) {
  md5::Digest digest;
  digest.Update("something else");
  digest.Final();
  digest.Reset();
  EXPECT_EQ(md5::Hex(digest.Final()), kMd5OfEmpty);
  digest.Reset();
  digest.Update("ab");
  // Drops "ab" while it is still pending; if it stayed, the digest would be of "ababc".
  digest.Reset();
  digest.Update("abc");
  EXPECT_EQ(md5::Hex(digest.Final()), kMd5OfAbc);
}

TEST(Md5Digest, LargeInputsAgreeWithOpenSslWholeAndInPieces) {
  // Pieces of an odd size leave the buffered tail non-empty, so whole blocks are then compressed
  // from unaligned addresses inside the caller's bytes.
  constexpr std::size_t kPiece = 1000003;
  for (std::size_t size :
       {std::size_t{1} << 20, std::size_t{8 << 20} + 13, std::size_t{24 << 20} - 1}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    const std::string input = RandomBytes(size, static_cast<std::uint32_t>(size));
    const std::string expected = OpenSslMd5Hex(input);

    md5::Digest whole;
    whole.Update(input);
    EXPECT_EQ(md5::Hex(whole.Final()), expected);

    md5::Digest pieces;
    // 1000003 is 64 * 15625 + 3, so the second piece first gives 61 bytes to complete a block.
    for (std::size_t at = 0; at < size; at += kPiece) {
      pieces.Update(input.data() + at, std::min(kPiece, size - at));
    }
    EXPECT_EQ(md5::Hex(pieces.Final()), expected);
  }
}

}  // namespace
