// "decode" in the window decodes what people paste: the Base64 a wrapping holds, said in the note,
// and decoded bytes that are a picture shown as one; "save" keeps exactly the decoded bytes.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "window/WindowFixture.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"

namespace {

using testing_support::TempDir;
using window_testing::ScriptedWindow;

class PastedWindow : public ScriptedWindow {
 protected:
  std::string Note() const { return Memo("resultText")->noteLine()->text().toStdString(); }
  // Seen is the result memo's text area as it is drawn.
  QImage Seen() const { return Memo("resultText")->viewport()->grab().toImage(); }
  TempDir dir;
};

// kFill is the picture's colour, which nothing else in the window has.
const QColor kFill(32, 128, 192);

TEST_F(PastedWindow, DataUrlOfAPictureIsShownAsThePictureAndSavedByteForByte) {
  QImage made(64, 32, QImage::Format_RGB32);
  made.fill(kFill);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(made.save(&buffer, "PNG"));
  ASSERT_LT(png.size(), 1000);  // the sizes below are then plain counts of bytes

  Type(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
  Click("decode");
  EXPECT_EQ(Note(), QStringLiteral("data: URL, image/png: %1 bytes decoded; PNG image, 64 × 32, "
                                   "%1 bytes; save keeps every byte")
                        .arg(png.size())
                        .toStdString());
  const QImage seen = Seen();
  // The picture fills the middle; kept at its aspect, it leaves the memo's white at the sides.
  EXPECT_EQ(QColor(seen.pixel(seen.width() / 2, seen.height() / 2)), kFill);
  EXPECT_NE(QColor(seen.pixel(3, seen.height() / 2)), kFill);
  Shoot("decoded-picture.png");

  Save(dir.Path("picture.png"));
  EXPECT_EQ(testing_support::ReadFile(dir.Path("picture.png")), png.toStdString());

  // The next result that is no picture shows its text again.
  Type(QStringLiteral("SGVsbG8="));
  Click("decode");
  EXPECT_EQ(ShownBytes(), "Hello");
  const QImage text = Seen();
  EXPECT_NE(QColor(text.pixel(text.width() / 2, text.height() / 2)), kFill);
}

// Encoded is a picture of kFill, width by height, written by Qt as format, or nothing when this Qt
// writes no such format.
QByteArray Encoded(const char* format, int width, int height) {
  QImage made(width, height, QImage::Format_RGB32);
  made.fill(kFill);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !made.save(&buffer, format)) return {};
  return bytes;
}

TEST_F(PastedWindow, PicturesAreThoseWhoseBytesSayWhatTheyAre) {
  struct Case {
    const char* format;
    const char* note;  // %1 the count of bytes; empty: shown as the picture is not
  };
  const Case cases[] = {
      {"JPEG", "JPEG image, 16 × 12, %1 bytes; save keeps every byte"},
      {"BMP", "BMP image, 16 × 12, %1 bytes; save keeps every byte"},
      {"WEBP", "WEBP image, 16 × 12, %1 bytes; save keeps every byte"},
      // A format whose reader takes any bytes that start with two zero bytes (and so much binary
      // that is no picture) is not tried.
      {"WBMP", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QByteArray bytes = Encoded(c.format, 16, 12);
    if (bytes.isEmpty()) continue;  // no writer of that format here (a plugin not installed)
    ASSERT_LT(bytes.size(), 1024);
    Type(QString::fromLatin1(bytes.toBase64()));
    Click("decode");
    const QImage seen = Seen();
    // JPEG keeps the colour only nearly.
    const QColor middle(seen.pixel(seen.width() / 2, seen.height() / 2));
    const bool shown = std::abs(middle.red() - kFill.red()) < 8 &&
                       std::abs(middle.green() - kFill.green()) < 8 &&
                       std::abs(middle.blue() - kFill.blue()) < 8;
    if (*c.note == '\0') {
      EXPECT_FALSE(shown);
      EXPECT_EQ(Note().find("image"), std::string::npos) << Note();
    } else {
      EXPECT_TRUE(shown);
      EXPECT_EQ(Note(), QString::fromUtf8(c.note).arg(bytes.size()).toStdString());
    }
    EXPECT_EQ(ResultBytes(), bytes.toStdString());
  }
}

// Heard collects the messages Qt writes, for as long as it lives, in place of the terminal.
class Heard {
 public:
  Heard() { previous_ = qInstallMessageHandler(Take); }
  ~Heard() { qInstallMessageHandler(previous_); }
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
  static std::vector<std::string> Take() {
    std::lock_guard guard(lock_);
    return std::exchange(messages_, {});
  }

 private:
  static void Take(QtMsgType, const QMessageLogContext& context, const QString& text) {
    std::lock_guard guard(lock_);
    messages_.push_back(std::string(context.category ? context.category : "") + ": " +
                        text.toStdString());
  }
  QtMessageHandler previous_;
  static inline std::mutex lock_;
  static inline std::vector<std::string> messages_;
};

// Bytes that start as a gzip stream and go on as none make Qt's SVG reader, which takes a
// compressed SVG by its first bytes, complain; trying them as a picture says nothing on the
// terminal, and what is said elsewhere still gets there.
TEST_F(PastedWindow, TryingBytesAsAPictureSaysNothingOnTheTerminal) {
  const QByteArray broken =
      QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + QByteArray(40, '\xa5');
  const Heard heard;
  {
    QBuffer buffer;
    buffer.setData(broken);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) GTEST_SKIP() << "no reader here takes a compressed SVG";
    EXPECT_TRUE(reader.read().isNull());
  }
  const std::vector<std::string> complaints = Heard::Take();
  ASSERT_FALSE(complaints.empty()) << "Qt's reader said nothing of the broken bytes";
  EXPECT_EQ(complaints[0].rfind("qt.svg: ", 0), 0u) << complaints[0];

  for (const bool onTheWorker : {false, true}) {
    SCOPED_TRACE(onTheWorker ? "a file's decode" : "a text's decode");
    if (onTheWorker) {
      SetFile(true, dir.Write("broken.b64", broken.toBase64().toStdString()));
    } else {
      SetFile(false, "");
      Type(QString::fromLatin1(broken.toBase64()));
    }
    Click("decode");
    EXPECT_EQ(ResultBytes(), broken.toStdString());
    EXPECT_EQ(Heard::Take(), std::vector<std::string>{});
  }
  qWarning("after the decode");
  EXPECT_EQ(Heard::Take(), std::vector<std::string>{"default: after the decode"});
}

TEST_F(PastedWindow, WrappedTextsDecodeWhatTheyWrapAndCleanOnesAsBefore) {
  struct Case {
    const char* pasted;
    std::string bytes;  // shown, kept and saved
    QString note;
  };
  const Case cases[] = {
      {"Basic dXNlcjpwYXNz", "user:pass",
       QStringLiteral("HTTP Basic credentials: 9 bytes decoded")},
      {"Authorization: Basic dXNlcjpwYXNz\r\n", "user:pass",
       QStringLiteral("HTTP Basic credentials: 9 bytes decoded")},
      {"SGVsbG8", "Hello", QStringLiteral("Base64 without padding")},
      {"\"SGVsbG8=\"", "Hello", QStringLiteral("text in quotes: 5 bytes decoded")},
      {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln",
       "header: {\"alg\":\"HS256\"}\npayload: {\"sub\":\"1\"}",
       QStringLiteral("JWT: header and payload decoded; the signature is not checked")},
      // A clean text is decoded as it was, with nothing said.
      {"SGVsbG8=", "Hello", QString()},
      // The decoder's own lenient rule still holds, and is said.
      {"AAAAAAAAAAAAAAAAAAAA............", std::string(15, '\0') + std::string(9, '\xff'),
       QStringLiteral("12 characters outside the Base64 alphabet (first: '.' at 21) were read as "
                      "'/'; 24 bytes decoded: not text, shown up to the first zero byte; save "
                      "keeps every byte")},
  };
  int saves = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    Type(QString::fromUtf8(c.pasted));
    Click("decode");
    EXPECT_EQ(Note(), c.note.toStdString());
    EXPECT_EQ(ResultBytes(), c.bytes);
    const std::string saved = dir.Path("saved" + std::to_string(++saves));
    Save(saved);
    EXPECT_EQ(testing_support::ReadFile(saved), c.bytes);
  }
}

}  // namespace
