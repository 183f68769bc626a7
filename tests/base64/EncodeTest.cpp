/*
 * Checks the encoder's text and its size: groups of four characters, 76 to a line, with CR LF
 * between lines and none after the last. The size comes first, then fixed texts, then EncodeTo
 * writing into a buffer measured by EncodedSize, and last a sweep over lengths that compares
 * Encode with OpenSslMime and decodes the text back.
 */
#include <gtest/gtest.h>

#include <string>

#include "base64/Base64.h"
#include "support/Support.h"

namespace {

namespace base64 = zelvar::base64;

TEST(Base64EncodedSize, CountsGroupsAndTheBreaksBetweenLines) {
  // 58 bytes take a full line of 76, a CR LF and one more group, 82 in all. The last row is
  // 5726623064 characters and 75350303 breaks of two, a sum past 32 bits.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 0},   {1, 4},   {2, 4},     {3, 4},     {4, 8},
      {57, 76}, {58, 82}, {114, 154}, {115, 160}, {(std::uint64_t{1} << 32) + 1, 5877323670},
  };
  for (const auto& [length, size] : cases) {
    EXPECT_EQ(base64::EncodedSize(length), size) << length << " bytes";
  }
}

TEST(Base64Encode, RfcVectorsAndShortGroups) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff", "/w=="},
      {"\xff\xff", "//8="},
      {std::string("a\0b", 3), "YQBi"},
      {std::string(57, '\0'), std::string(76, 'A')},
      {std::string(58, '\0'), std::string(76, 'A') + "\r\nAA=="},
      {std::string(114, '\0'), std::string(76, 'A') + "\r\n" + std::string(76, 'A')},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64::Encode(bytes), text) << testing::PrintToString(bytes);
  }
}

TEST(Base64EncodeTo, WritesExactlyTheTextWithoutTerminator) {
  const std::string bytes = RandomBytes(115, 3);
  for (std::size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 114u, 115u}) {
    SCOPED_TRACE(n);
    const std::size_t size = base64::EncodedSize(n);
    // The four spare characters show up a write past size, a terminating zero included.
    std::string out(size + 4, '#');
    EXPECT_EQ(base64::EncodeTo(bytes.data(), n, out.data()), size);
    EXPECT_EQ(out.substr(size), "####");
    EXPECT_EQ(out.substr(0, size), base64::Encode(bytes.substr(0, n)));
  }
  EXPECT_EQ(base64::EncodeTo(nullptr, 0, nullptr), 0u);
}

TEST(Base64Encode, EveryLengthUpTo2000MatchesOpenSslAndDecodesBack) {
  const std::string bytes = RandomBytes(2000, 11);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::string input = bytes.substr(0, n);
    const std::string text = base64::Encode(input);
    // The round trip below would still pass if Encode and Decode shared a mistake.
    ASSERT_EQ(text, OpenSslMime(input)) << "length " << n;
    const base64::Decoded back = base64::Decode(text);
    ASSERT_TRUE(back.ok()) << "length " << n;
    ASSERT_EQ(back.bytes(), input) << "length " << n;
  }
}

}  // namespace
