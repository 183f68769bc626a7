#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "Base64.h"
#include "TempDir.h"

namespace {

using testing_support::RandomBytes;
using testing_support::TempDir;

// OpenSslMime is OpenSSL's unwrapped Base64 of bytes cut into 76-character CR LF lines.
std::string OpenSslMime(const std::string& bytes) {
  std::string flat(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  flat.resize(static_cast<std::size_t>(n));
  std::string wrapped;
  for (std::size_t at = 0; at < flat.size(); at += 76) {
    if (at != 0) wrapped += "\r\n";
    wrapped += flat.substr(at, 76);
  }
  return wrapped;
}

TEST(Base64Encode, SizeQuery) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 9}, {57, 77}, {58, 83}, {114, 155}, {115, 161}};
  for (const auto& [length, size] : cases) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Base64Encode(nullptr, length, nullptr), size);
    char out[1];
    EXPECT_EQ(Base64Encode("abc", length, nullptr), size);  // a null output only asks
    EXPECT_EQ(Base64Encode(nullptr, length, out), size);
  }
  // Sizes past 32 bits are exact too: 2^32 + 1 bytes.
  std::size_t groups = ((std::size_t{1} << 32) + 3) / 3;
  EXPECT_EQ(Base64Encode(nullptr, (std::size_t{1} << 32) + 1, nullptr),
            4 * groups + 2 * ((groups - 1) / 19) + 1);
}

TEST(Base64Encode, WritesTextAndTerminatorAndLineStructure) {
  const std::string bytes = RandomBytes(115, 3);
  for (std::size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 114u, 115u}) {
    SCOPED_TRACE(n);
    std::size_t size = Base64Encode(nullptr, n, nullptr);
    std::string out(size + 4, '#');
    EXPECT_EQ(Base64Encode(bytes.data(), n, out.data()), size);
    EXPECT_EQ(out[size - 1], '\0');
    EXPECT_EQ(out.substr(size), "####");
    std::string text = out.substr(0, size - 1);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_NE(text.substr(text.size() >= 2 ? text.size() - 2 : 0), "\r\n");
    for (std::size_t line = 0; line + 76 < text.size(); line += 78) {
      EXPECT_EQ(text.substr(line + 76, 2), "\r\n");
    }
  }
  EXPECT_EQ(Base64EncodeText(bytes.substr(0, 57)).size(), 76u);
  EXPECT_EQ(Base64EncodeText(bytes.substr(0, 58)).substr(76, 2), "\r\n");
  EXPECT_EQ(Base64EncodeText(bytes.substr(0, 58)).substr(80), "==");
}

TEST(Base64Encode, ShortGroupsPadAndIgnoreBytesPastTheEnd) {
  EXPECT_EQ(Base64EncodeText("abc"), "YWJj");
  EXPECT_EQ(Base64EncodeText(std::string("\xff", 1)), "/w==");
  EXPECT_EQ(Base64EncodeText(std::string("\xff\xff", 2)), "//8=");
  EXPECT_EQ(Base64EncodeText(std::string("a\0b", 3)), "YQBi");
  const char input[] = "\xff\xff\xff";
  char out[8];
  Base64Encode(input, 1, out);
  EXPECT_STREQ(out, "/w==");
  Base64Encode(input, 2, out);
  EXPECT_STREQ(out, "//8=");
}

TEST(Base64Encode, EveryLengthUpTo2000MatchesOpenSslAndDecodesBack) {
  const std::string bytes = RandomBytes(2000, 11);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::string input = bytes.substr(0, n);
    const std::string text = Base64EncodeText(input);
    ASSERT_EQ(text, OpenSslMime(input)) << "length " << n;
    std::string back(Base64Decode(nullptr, text.size(), nullptr), '\0');
    ASSERT_EQ(Base64Decode(text.data(), text.size(), back.data()), n) << "length " << n;
    back.resize(n);
    ASSERT_EQ(back, input) << "length " << n;
  }
}

TEST(Base64EncodeFile, AgreesWithTextEncodingOverTheSameBytes) {
  TempDir dir;
  for (std::size_t n : {0u, 255u, 256u, 257u, 512u, 1024u, 1025u, 2048u}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n) + 5);
    const std::string name = dir.Write("f" + std::to_string(n), bytes);
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(Base64EncodeFile(name, true, &error), Base64EncodeText(bytes));
    EXPECT_FALSE(error);
    EXPECT_EQ(Base64EncodeFile(name, false), Base64EncodeText(bytes));
  }
  const std::string special("a\r\nb\x1a\r\n\x1a\0z", 10);
  EXPECT_EQ(Base64EncodeFile(dir.Write("special", special), true), Base64EncodeText(special));
}

TEST(Base64EncodeFile, UnreadableNamesGiveTheEmptyStringAndAReason) {
  TempDir dir;
  const std::pair<std::string, std::errc> cases[] = {
      {dir.Path("missing"), std::errc::no_such_file_or_directory},
      {dir.path(), std::errc::is_a_directory},
      {"", std::errc::no_such_file_or_directory},
      {"/proc/self/mem", std::errc::io_error},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    std::error_code error;
    EXPECT_EQ(Base64EncodeFile(name, true, &error), "");
    EXPECT_EQ(error, std::make_error_code(reason));
  }
}

}  // namespace
