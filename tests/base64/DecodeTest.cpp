#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Base64.h"
#include "TempDir.h"

namespace {

struct DecodeCase {
  const char* what;
  std::string text;
  std::size_t count;  // what Base64Decode returns
  std::string bytes;  // what it writes
};

std::string B(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const DecodeCase kCases[] = {
    {"empty", "", 0, ""},
    {"line breaks alone", "\r\n\n\r", 0, ""},
    {"one group", "YWJj", 3, "abc"},
    {"one pad", "YWI=", 2, "ab"},
    {"two pads", "YQ==", 1, "a"},
    {"two groups over a line break", "YWJj\r\nZA==", 4, "abcd"},
    {"a line break after every character", "Y\nW\r\nJ\rj", 3, "abc"},
    {"pads inside the text count as 63", "YQ==YWJj", 6, B({0x61, 0x0f, 0xff, 'a', 'b', 'c'})},
    {"pad third and a character fourth", "YQ=j", 2, B({0x61, 0xe3})},
    {"space counts as 63", "YW J", 3, B({0x61, 0x6f, 0xc9})},
    {"tab counts as 63", "\tWJj", 3, B({0xfd, 0x62, 0x63})},
    {"zero byte counts as 63", std::string("YW\0j", 4), 3, B({0x61, 0x6f, 0xe3})},
    {"bytes from 128 count as 0", "\x80\xff\xc3\xa9", 3, B({0, 0, 0})},
    {"AAAA gives three zero bytes", "AAAA", 3, B({0, 0, 0})},
    {"unused bits of the last group are dropped", "YR==", 1, "a"},
    {"three characters are refused", "YWJ", 0, ""},
    {"five characters are refused", "YWJjZ", 0, ""},
    {"a valid text with a space added is refused", "YWJj ", 0, ""},
    {"one pad short is refused", "YQ=", 0, ""},
};

TEST(Base64Decode, LenientRules) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::size_t size = Base64Decode(nullptr, c.text.size(), nullptr);
    ASSERT_GE(size, c.count);
    std::string out(size + 8, '#');
    EXPECT_EQ(Base64Decode(c.text.data(), c.text.size(), out.data()), c.count);
    EXPECT_EQ(out.substr(0, c.count), c.bytes);
    EXPECT_EQ(out.substr(c.count), std::string(size + 8 - c.count, '#')) << "wrote past the count";
  }
}

TEST(Base64Decode, SizeQuery) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 0},   {2, 1},  {3, 2},
                                                       {4, 3}, {78, 58}, {79, 59}};
  char out[1];
  for (const auto& [count, size] : cases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Base64Decode(nullptr, count, nullptr), size);
    EXPECT_EQ(Base64Decode("YWJj", count, nullptr), size);
    EXPECT_EQ(Base64Decode(nullptr, count, out), size);
  }
  // No 32-bit wrap: 3 * count / 4 for counts of 2^32 and more.
  EXPECT_EQ(Base64Decode(nullptr, std::size_t{1} << 34, nullptr), std::size_t{3} << 32);
  EXPECT_EQ(Base64Decode(nullptr, (std::size_t{1} << 32) + 3, nullptr), (std::size_t{3} << 30) + 2);
}

TEST(Base64Decode, OneFullLineWithItsBreakWritesFiftySevenBytes) {
  std::string line(76, 'A');
  line += "\r\n";
  std::string out(Base64Decode(nullptr, line.size(), nullptr), '#');
  EXPECT_EQ(out.size(), 58u);
  EXPECT_EQ(Base64Decode(line.data(), line.size(), out.data()), 57u);
  EXPECT_EQ(out[57], '#');
}

TEST(Base64StripSpace, RemovesTheSixSpaceBytesOnly) {
  std::string text = " YW\tJj\r\n\v\fZA==\x80\xa0 ";
  text.resize(Base64StripSpace(text.data(), text.size()));
  EXPECT_EQ(text, "YWJjZA==\x80\xa0");
}

}  // namespace

namespace {

// Pieces of any sizes, cut anywhere (inside groups, between CR and LF), give the bytes of the
// whole text; the texts end in each kind of last group.
TEST(Base64PieceDecoder, PiecesGiveTheBytesOfTheWholeText) {
  std::mt19937 generator(5);
  const std::string bytes = testing_support::RandomBytes(3000, 9);
  for (std::string text :
       {Base64EncodeText(bytes), Base64EncodeText(bytes.substr(0, 2999)),
        Base64EncodeText(bytes.substr(0, 2998)), std::string("YQ==YWJj\nYQ=j")}) {
    std::string whole(Base64Decode(nullptr, text.size(), nullptr), '\0');
    whole.resize(Base64Decode(text.data(), text.size(), whole.data()));
    for (std::size_t maxPiece : {1u, 3u, 5u, 77u, 4000u}) {
      SCOPED_TRACE(maxPiece);
      Base64PieceDecoder decoder(Base64CharacterCount(text.data(), text.size()));
      std::string out;
      for (std::size_t at = 0; at < text.size();) {
        std::size_t n = std::min<std::size_t>(1 + generator() % maxPiece, text.size() - at);
        std::string piece(3 * (n + 3) / 4, '#');
        piece.resize(decoder.Feed(text.data() + at, n, piece.data()));
        out += piece;
        at += n;
      }
      EXPECT_TRUE(decoder.Done());
      EXPECT_EQ(out, whole);
    }
  }
}

}  // namespace
