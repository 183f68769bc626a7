// Text crossing between the window's bytes and a widget's string.

#include <gtest/gtest.h>

#include "window/work/Text.h"

using namespace zelvar::window;

namespace {

TEST(WindowText, BytesAndStringsConvertLineBreaksAndKeepCharacters) {
  struct Case {
    std::string bytes;
    QString text;
  };
  const Case cases[] = {
      {.bytes = "", .text = ""},
      {.bytes = "a\r\nb\r\n", .text = "a\nb\n"},
      {.bytes = "\xC2\xA0\xE6\x97\xA5\xF0\x9F\x98\x80",
       .text = QString::fromUtf8("\xC2\xA0\xE6\x97\xA5\xF0\x9F\x98\x80")},
      {.bytes = std::string("a\0b", 3), .text = QString::fromUtf8("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ToQString(c.bytes), c.text);
    EXPECT_EQ(FromQString(c.text), c.bytes);
  }
  // A document's paragraph separator is a line break too.
  EXPECT_EQ(FromQString(QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + u'b'), "a\r\nb");
  // A lone CR is no line break of ours: it is kept as it is.
  EXPECT_EQ(ToQString("a\rb"), QStringLiteral("a\rb"));
  EXPECT_EQ(ToQString("\xFF"), QString(QChar::ReplacementCharacter));
}

TEST(WindowText, LargeTextIsCutAtACharacterBoundary) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    QString shownStart;  // what is shown
  };
  const Case cases[] = {
      {.bytes = "abcdefgh", .limit = 5, .shownStart = "abcde"},
      {.bytes = "abcd\xC3\xA9xyz", .limit = 5, .shownStart = "abcd"},      // é would be split
      {.bytes = "ab\xF0\x9F\x98\x80xyz", .limit = 5, .shownStart = "ab"},  // a four-byte character
      {.bytes = "ab\xF0\x9F\x98\x80xyz",
       .limit = 6,
       .shownStart = QString::fromUtf8("ab\xF0\x9F\x98\x80")},
      {.bytes = "abcd\r\nxyz", .limit = 5, .shownStart = "abcd"},  // CR LF is not parted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + " at " + std::to_string(c.limit));
    std::size_t shownBytes = 0;
    QString shown = ShownText(c.bytes, c.bytes.size(), c.limit, &shownBytes);
    EXPECT_EQ(shownBytes, static_cast<std::size_t>(c.shownStart.toUtf8().size()));
    EXPECT_EQ(shown, c.shownStart);
  }
  std::size_t shownBytes = 0;
  EXPECT_EQ(ShownText("abcde", 5, 5, &shownBytes), "abcde");
  EXPECT_EQ(shownBytes, 5u);
  // Only the start of a longer text at hand.
  EXPECT_EQ(ShownText("abcdefgh", 5000000000, 5, &shownBytes), "abcde");
  EXPECT_EQ(shownBytes, 5u);
}

}  // namespace
