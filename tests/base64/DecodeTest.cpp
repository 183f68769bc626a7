/*
 * Pins down the lenient rules of the base64 decoder with fixed inputs and expected bytes. One
 * table drives Decode over accepted and refused texts; further tests take whole 76-character
 * lines, the difference between a refusal and an empty result, and the bound on the decoded size.
 * The last two look at one white-space rule from both sides: Piece gives the text that is left to
 * decode, and Characters counts it.
 */
#include <gtest/gtest.h>

#include <string>

#include "base64/Base64.h"

namespace {

namespace base64 = zelvar::base64;

// Takes a list of bytes because a plain literal would end at a zero byte, and in "\xffabc" the hex
// escape would run on into abc.
std::string B(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

struct DecodeCase {
  const char* what;
  std::string text;
  bool refused;
  // Empty for a refused text, since the loop compares it there too.
  std::string bytes;
};

// Each character carries 6 bits: YQ==YWJj starts with 24, 16, 63, 63, which give 0x61, 0x0f, 0xff,
// for pads drop bytes only in the last group. There a pad in third place drops the second byte and
// a pad in fourth place the third, each by itself, so YQ=j keeps 0x61 and 0xe3. A space counts
// towards the multiple of 4, so YWJj with a space after it has five characters and is refused.
const DecodeCase kCases[] = {
    {.what = "empty", .text = "", .refused = false, .bytes = ""},
    {.what = "line breaks alone", .text = "\r\n\n\r", .refused = false, .bytes = ""},
    {.what = "one group", .text = "YWJj", .refused = false, .bytes = "abc"},
    {.what = "one pad", .text = "YWI=", .refused = false, .bytes = "ab"},
    {.what = "two pads", .text = "YQ==", .refused = false, .bytes = "a"},
    {.what = "two groups over a line break",
     .text = "YWJj\r\nZA==",
     .refused = false,
     .bytes = "abcd"},
    {.what = "a line break after every character",
     .text = "Y\nW\r\nJ\rj",
     .refused = false,
     .bytes = "abc"},
    {.what = "pads inside the text count as 63",
     .text = "YQ==YWJj",
     .refused = false,
     .bytes = B({0x61, 0x0f, 0xff, 'a', 'b', 'c'})},
    {.what = "pad third and a character fourth",
     .text = "YQ=j",
     .refused = false,
     .bytes = B({0x61, 0xe3})},
    {.what = "space counts as 63",
     .text = "YW J",
     .refused = false,
     .bytes = B({0x61, 0x6f, 0xc9})},
    {.what = "tab counts as 63", .text = "\tWJj", .refused = false, .bytes = B({0xfd, 0x62, 0x63})},
    {.what = "zero byte counts as 63",
     .text = std::string("YW\0j", 4),
     .refused = false,
     .bytes = B({0x61, 0x6f, 0xe3})},
    {.what = "bytes from 128 count as 0",
     .text = "\x80\xff\xc3\xa9",
     .refused = false,
     .bytes = B({0, 0, 0})},
    {.what = "AAAA gives three zero bytes",
     .text = "AAAA",
     .refused = false,
     .bytes = B({0, 0, 0})},
    {.what = "unused bits of the last group are dropped",
     .text = "YR==",
     .refused = false,
     .bytes = "a"},
    {.what = "three characters are refused", .text = "YWJ", .refused = true, .bytes = ""},
    {.what = "five characters are refused", .text = "YWJjZ", .refused = true, .bytes = ""},
    {.what = "a valid text with a space added is refused",
     .text = "YWJj ",
     .refused = true,
     .bytes = ""},
    {.what = "one pad short is refused", .text = "YQ=", .refused = true, .bytes = ""},
    {.what = "one character among line breaks is refused",
     .text = "\r\nY\r\n",
     .refused = true,
     .bytes = ""},
};

TEST(Base64Decode, LenientRules) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const base64::Decoded decoded = base64::Decode(c.text);
    EXPECT_EQ(decoded.ok(), !c.refused);
    EXPECT_EQ(static_cast<bool>(decoded), !c.refused);
    EXPECT_EQ(decoded.bytes(), c.bytes);
    // Holds for refusals too, as their bytes are empty.
    EXPECT_LE(decoded.bytes().size(), base64::DecodedSizeBound(c.text.size()));
  }
}

TEST(Base64Decode, FullLinesWithTheirBreaks) {
  // 76 characters are 19 groups, so 57 bytes; the CR LF adds none.
  const std::string line = std::string(76, 'A') + "\r\n";
  EXPECT_EQ(base64::Decode(line).bytes(), std::string(57, '\0'));
  EXPECT_EQ(base64::Decode(line + line + "QQ==").bytes(), std::string(114, '\0') + "A");
}

TEST(Base64Decoded, TellsARefusalFromAnEmptyResult) {
  const base64::Decoded empty = base64::Decoded::Bytes({});
  const base64::Decoded refused = base64::Decoded::Refused();
  EXPECT_TRUE(empty.ok());
  EXPECT_FALSE(refused.ok());
  // The bytes alone cannot tell the two apart, so a caller has to ask ok().
  EXPECT_EQ(empty.bytes(), refused.bytes());
  EXPECT_EQ(base64::Decode("YWJj").bytes(), "abc");
  EXPECT_EQ(std::string(base64::Decode("YWJj").bytes()), "abc");  // taken from a temporary
}

TEST(Base64DecodedSizeBound, IsThreeQuartersRoundedDown) {
  // The bound is count * 3 / 4 with the fraction dropped: 79 gives 59.25, so 59. Whole groups are
  // not required: 3 gives 2, though Decode refuses three characters. The last two counts do not
  // fit in 32 bits.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 0},
      {1, 0},
      {2, 1},
      {3, 2},
      {4, 3},
      {78, 58},
      {79, 59},
      {std::uint64_t{1} << 34, std::uint64_t{3} << 32},
      {(std::uint64_t{1} << 32) + 3, (std::uint64_t{3} << 30) + 2},
  };
  for (const auto& [count, size] : cases) {
    EXPECT_EQ(base64::DecodedSizeBound(count), size) << count << " characters";
  }
}

// A file's piece loses the six white-space bytes, and no other, where one of them is not CR or
// LF; a piece with CR and LF alone stays as it is, for the decoder skips them.
TEST(Base64Piece, AFilesPieceLosesTheSixSpaceBytesOnly) {
  // In the third row 0x08, 0x0e and 0x1f border the white-space bytes, and 0x8a and 0x8d are LF
  // and CR with the top bit set, so only the space goes.
  const struct {
    std::string bytes, text;
  } cases[] = {
      {" YW\tJj\r\n\v\fZA==\x80\xa0 ", "YWJjZA==\x80\xa0"},
      {"YWJj\r\nZA==\r\n", "YWJj\r\nZA==\r\n"},
      {"\x08\x0e\x1f\x8a\x8d \x85", "\x08\x0e\x1f\x8a\x8d\x85"},
      {" \t", ""},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    EXPECT_EQ(base64::Piece(bytes, base64::LeftOut::WhiteSpace).text(), c.text) << c.bytes;
    // Filled afresh so that the second reading starts from the original bytes, whatever the first
    // did to them.
    bytes = c.bytes;
    EXPECT_EQ(base64::Piece(bytes, base64::LeftOut::LineBreaks).text(), c.bytes);
  }
}

// A text's length without its line breaks, or without all its white space (the six bytes, and
// no byte from 128), is what must be a multiple of 4.
TEST(Base64Characters, LeavesOutTheBreaksOrTheSixSpaceBytes) {
  // The fourth text has 17 bytes: 15 are left without its CR and LF, 10 without all seven
  // white-space bytes.
  const struct {
    std::string_view text;
    std::size_t withoutSpace, withoutBreaks;
  } cases[] = {
      {"", 0, 0},
      {"YWJj", 4, 4},
      {"YWJj\r\nZA==\r\n", 8, 8},
      {" YW\tJj\r\n\v\fZA==\x80\xa0 ", 10, 15},
      {"\x08\x0e\x1f\x8a\x8d", 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64::Characters(c.text, base64::LeftOut::WhiteSpace), c.withoutSpace) << c.text;
    EXPECT_EQ(base64::Characters(c.text, base64::LeftOut::LineBreaks), c.withoutBreaks) << c.text;
  }
}

}  // namespace
