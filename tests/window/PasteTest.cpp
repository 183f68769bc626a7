// "decode" in the window decodes what people paste: the Base64 a wrapping holds, said in the note,
// and decoded bytes that are a picture shown as one; "save" keeps exactly the decoded bytes.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "support/Support.h"
#include "window/WindowFixture.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"

namespace {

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
  EXPECT_EQ(ReadFile(dir.Path("picture.png")), png.toStdString());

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
      {.format = "JPEG", .note = "JPEG image, 16 × 12, %1 bytes; save keeps every byte"},
      {.format = "BMP", .note = "BMP image, 16 × 12, %1 bytes; save keeps every byte"},
      {.format = "WEBP", .note = "WEBP image, 16 × 12, %1 bytes; save keeps every byte"},
      // A format whose reader takes any bytes that start with two zero bytes (and so much binary
      // that is no picture) is not tried.
      {.format = "WBMP", .note = ""},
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
      {.pasted = "Basic dXNlcjpwYXNz",
       .bytes = "user:pass",
       .note = QStringLiteral("HTTP Basic credentials: 9 bytes decoded")},
      {.pasted = "Authorization: Basic dXNlcjpwYXNz\r\n",
       .bytes = "user:pass",
       .note = QStringLiteral("HTTP Basic credentials: 9 bytes decoded")},
      {.pasted = "SGVsbG8", .bytes = "Hello", .note = QStringLiteral("Base64 without padding")},
      {.pasted = "\"SGVsbG8=\"",
       .bytes = "Hello",
       .note = QStringLiteral("text in quotes: 5 bytes decoded")},
      {.pasted = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln",
       .bytes = "header: {\"alg\":\"HS256\"}\npayload: {\"sub\":\"1\"}",
       .note = QStringLiteral("JWT: header and payload decoded; the signature is not checked")},
      // A clean text is decoded as it was, with nothing said.
      {.pasted = "SGVsbG8=", .bytes = "Hello", .note = QString()},
      // The decoder's own lenient rule still holds, and is said.
      {.pasted = "AAAAAAAAAAAAAAAAAAAA............",
       .bytes = std::string(15, '\0') + std::string(9, '\xff'),
       .note = QStringLiteral(
           "12 characters outside the Base64 alphabet (first: '.' at 21) were read as "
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
    EXPECT_EQ(ReadFile(saved), c.bytes);
  }
}

// Several values are shown as one text, a line each by name, and "save" keeps that text; text in
// UTF-16 is shown as its text while "save" keeps its bytes; a text that holds no Base64 is decoded
// as it stands, and what it looks like is said, in the note or in the box that refuses it.
TEST_F(PastedWindow, ValuesTextsInOtherEncodingsAndTextsWithNoBase64) {
  std::string kOneToThirtyTwo;
  for (char c = 1; c <= 32; ++c) kOneToThirtyTwo.push_back(c);
  const std::string utf16("G\0e\0t\0-\0P\0r\0o\0c\0e\0s\0s\0", 22);
  struct Case {
    const char* pasted;
    const char* shown;  // the memo's text; not looked at when null
    std::string kept;   // what "save" writes
    QString note;
  };
  const Case cases[] = {
      {.pasted =
           "apiVersion: v1\nkind: Secret\ndata:\n  username: YWRtaW4=\n  password: czNjcjN0\n",
       .shown = "username: admin\npassword: s3cr3t",
       .kept = "username: admin\npassword: s3cr3t",
       .note = QStringLiteral("2 values, each decoded on its line: username, password")},
      {.pasted = "powershell -EncodedCommand RwBlAHQALQBQAHIAbwBjAGUAcwBzAA==",
       .shown = "Get-Process",
       .kept = utf16,
       .note = QStringLiteral("value of -EncodedCommand: 22 bytes decoded; UTF-16LE text")},
      {.pasted =
           "> ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g "
           "ann@build-host.example.org\n",
       .shown = "",
       .kept = std::string("\0\0\0\x0bssh-ed25519\0\0\0\x20", 19) + kOneToThirtyTwo,
       .note = QStringLiteral(
           "quote marks left out; ssh-ed25519 public key: 51 bytes decoded; not text")},
      {.pasted = "Please send the file again!!",
       .shown = nullptr,
       .kept =
           "\x3e\x57\x9a\xb1\xef\xec\x7a\x77\x7f\xb6\x17\xbf\x7e\x29\x5e\xfd\xa8\x1a\x8a\x7f\xff",
       .note = QStringLiteral(
           "this looks like English text, not Base64: 6 of 28 characters are outside "
           "the alphabet")},
      {.pasted = "d41d8cd98f00b204e9800998ecf8427e",
       .shown = nullptr,
       .kept = std::string("\x77\x8d\x5d\xf1\xc7\x7d\xf1\xfd\x34\x6f\x6d\x38\x7b\xdf\x34\xd3\xdf"
                           "\x7c\x79\xc7\xfc\xe3\x6e\xde"),
       .note = QStringLiteral("this is a 32-digit hex number; read as Base64 it gives 24 bytes")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    Type(QString::fromUtf8(c.pasted));
    Click("decode");
    EXPECT_EQ(Note(), c.note.toStdString());
    // The note shows whole, on the lines the note line has, with no ellipsis.
    Settle();
    EXPECT_EQ(Memo("resultText")->noteLine()->shown().replace(u'\n', u' ').toStdString(),
              c.note.toStdString());
    if (c.shown != nullptr) {
      EXPECT_EQ(Memo("resultText")->toPlainText().toStdString(), c.shown);
    }
    EXPECT_EQ(ResultBytes(), c.kept);
  }
  EXPECT_TRUE(script->boxes.empty());

  Type(QStringLiteral("please send the file again"));
  Click("decode");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].text,
            "source text: not valid Base64 (its length without line breaks is not a multiple of "
            "4); this looks like English text, not Base64: 4 of 26 characters are outside the "
            "alphabet");
}

// A picture larger than the window keeps whole is said to be one, with its size, and not shown.
TEST_F(PastedWindow, APictureTooLargeToShowIsSaidToBeOne) {
  QImage made(1200, 1000, QImage::Format_RGB32);
  std::mt19937 random(40);
  for (int y = 0; y < made.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(made.scanLine(y));
    for (int x = 0; x < made.width(); ++x) line[x] = random() | 0xFF000000u;
  }
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(made.save(&buffer, "PNG"));
  ASSERT_GT(png.size(), 1 << 20);
  Memo("sourceText")->setBytes(png.toBase64().toStdString());
  Click("decode");
  EXPECT_EQ(Note(), QStringLiteral("PNG image, 1200 × 1000, too large to show here (%1 MB)")
                        .arg(static_cast<double>(png.size()) / 1e6, 0, 'f', 1)
                        .toStdString());
  EXPECT_EQ(ResultBytes(), png.toStdString());
}

}  // namespace
