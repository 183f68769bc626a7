// "calc" on a file checked against a digest pasted in the source text: the verdict on the result
// memo, in its colour, tooltip and accessible description, and when it goes away; and the two
// tints, told apart by their lightness as well as their hue.

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "WindowFixture.h"
#include "support/Support.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"

using zelvar::window::TintsFor;
using zelvar::window::VerdictTints;

namespace {

const std::string kAbc = kMd5OfAbc;
const std::string kEmpty = kMd5OfEmpty;
const char kMatches[] = "\u2713 MD5 matches line 1";
const char kDiffers[] = "\u2717 MD5 differs from line 1";

// Sha is OpenSSL's digest of "abc" by algorithm, in hexadecimal; Integrity, its integrity string.
std::string Upper(std::string hex) {
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}
std::string Sha(const char* algorithm) {
  return OpenSslDigestHex(algorithm, "abc");
}
std::string Integrity(const char* prefix, const char* algorithm) {
  const std::string hex = Sha(algorithm);
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return prefix + OpenSslMime(bytes);
}

class VerdictWindow : public ScriptedWindow {
 protected:
  void SetUp() override {
    ScriptedWindow::SetUp();
    file = dir.Write("abc.txt", "abc");
  }

  // CalcOnTheFile presses "calc" on the file with text in the source text.
  void CalcOnTheFile(const std::string& text) {
    Memo("sourceText")->setBytes(text);
    SetFile(true, file);
    Click("calc");
    ASSERT_EQ(ShownBytes(), kAbc);
  }

  // Said is the verdict the result memo says, checking that its tint goes with it: green for a
  // match, red for a mismatch, none without a verdict.
  std::string Said() const {
    QWidget* memo = Memo("resultText");
    const std::string said = memo->toolTip().toStdString();
    const QColor plain = window->palette().color(QPalette::Base);
    const QColor tint = memo->palette().color(QPalette::Base);
    if (said.empty()) {
      EXPECT_EQ(tint, plain);
    } else {
      // The verdict's hue shows in its channel's lead over the other two.
      const bool match = said.rfind("\u2713", 0) == 0;
      const int strong = match ? tint.green() : tint.red();
      const int weak = match ? tint.red() : tint.green();
      EXPECT_GE(strong - weak, 40) << said;
      EXPECT_LT(std::abs(tint.blue() - weak), 10) << said;
    }
    return said;
  }

  TempDir dir;
  std::string file;
};

TEST_F(VerdictWindow, CalcOnAFileJudgesTheDigestsInTheSourceText) {
  struct Case {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {.what = "a bare digest", .text = kAbc, .said = kMatches},
      {.what = "upper case", .text = "900150983CD24FB0D6963F7D28E17F72", .said = kMatches},
      {.what = "an md5sum line",
       .text = kAbc + "  abc.txt\r\n",
       .said = "\u2713 MD5 matches line 1 (abc.txt)"},
      {.what = "an md5sum line of a binary file",
       .text = kAbc + " *abc.txt",
       .said = "\u2713 MD5 matches line 1 (abc.txt)"},
      {.what = "a BSD-style line",
       .text = "MD5 (abc.txt) = " + kAbc,
       .said = "\u2713 MD5 matches line 1 (abc.txt)"},
      {.what = "a wrong digest", .text = kEmpty, .said = kDiffers},
      {.what = "a list: the line naming the file counts",
       .text = kEmpty + "  empty\r\n" + kAbc + "  abc.txt",
       .said = "\u2713 MD5 matches line 2 (abc.txt)"},
      {.what = "a list: another file's line does not",
       .text = kAbc + "  other.txt\r\n" + kEmpty + "  abc.txt",
       .said = "\u2717 MD5 differs from line 2 (abc.txt)"},
      {.what = "two digests, neither matching",
       .text = kEmpty + "\r\n\r\n" + std::string(32, 'f'),
       .said = "\u2717 none of 2 digests matches"},
      {.what = "another file's line",
       .text = kAbc + "  other.txt",
       .said = "\u2713 MD5 matches line 1, which names other.txt"},
      {.what = "a b2sum line, read again for BLAKE2b",
       .text = Sha("BLAKE2B-512") + "  abc.txt",
       .said = "\u2713 BLAKE2b-512 matches line 1 (abc.txt)"},
      {.what = "an integrity attribute whose strongest hash is wrong",
       .text = "integrity=\"" + Integrity("sha384-", "SHA384") + " sha512-" + std::string(86, 'A') +
               "==\"",
       .said = "\u2717 SHA-512 differs from line 1"},
      {.what = "gpg's wrapped SHA-512",
       .text = "abc.txt: " + Upper(Sha("SHA512").substr(0, 64)) + "\n         " +
               Upper(Sha("SHA512").substr(64)),
       .said = "\u2713 SHA-512 matches lines 1\u20132 (abc.txt)"},
      {.what = "a table of a TAB, the old release's digest on the file's line",
       .text = "File\tSHA-256\nabc.txt\t" + OpenSslDigestHex("SHA256", "abd") + "\nabc-0.9.txt\t" +
               Sha("SHA256"),
       .said = "\u2717 SHA-256 differs from line 2 (abc.txt)"},
      {.what = "a bare SHA-1", .text = Sha("SHA1"), .said = "\u2713 SHA-1 matches line 1"},
      {.what = "a bare SHA-256, upper case",
       .text = QString::fromStdString(Sha("SHA256")).toUpper().toStdString(),
       .said = "\u2713 SHA-256 matches line 1"},
      {.what = "a SHA-384 integrity string",
       .text = Integrity("sha384-", "SHA384"),
       .said = "\u2713 SHA-384 matches line 1"},
      {.what = "a sha256sum list",
       .text = Sha("SHA256") + "  abc.txt\n" + std::string(64, '0') + "  b.iso\n",
       .said = "\u2713 SHA-256 matches line 1 (abc.txt)"},
      {.what = "a sha256sum list of other bytes",
       .text =
           std::string(64, '0') + "  b.iso\n" + OpenSslDigestHex("SHA256", "abd") + "  abc.txt\n",
       .said = "\u2717 SHA-256 differs from line 2 (abc.txt)"},
      {.what = "a BSD SHA512 line",
       .text = "SHA512 (abc.txt) = " + Sha("SHA512"),
       .said = "\u2713 SHA-512 matches line 1 (abc.txt)"},
      {.what = "a wrong SHA-256",
       .text = std::string(64, 'a'),
       .said = "\u2717 SHA-256 differs from line 1"},
      {.what = "31 digits", .text = kAbc.substr(0, 31), .said = ""},
      {.what = "33 digits", .text = kAbc + "0", .said = ""},
      {.what = "inside a longer hex run", .text = "00" + kAbc + "ff", .said = ""},
      {.what = "glued to a word", .text = "md5" + kAbc, .said = ""},
      {.what = "32 digits that are not all hexadecimal",
       .text = std::string(31, 'a') + "g",
       .said = ""},
      {.what = "no digest", .text = "the published digest", .said = ""},
      {.what = "an empty text", .text = "", .said = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcOnTheFile(c.text);
    EXPECT_EQ(Said(), c.said);
    // The README shows a SHA256SUMS list that matches and one that differs.
    if (std::string(c.what) == "a sha256sum list") Shoot("verdict-match.png");
    if (std::string(c.what) == "a sha256sum list of other bytes") Shoot("verdict-mismatch.png");
    // The verdict is the note over the memo, which a screen reader reads as its description; a
    // text without a digest is said to have none, with no tint.
    EXPECT_EQ(Memo("resultText")->accessibleDescription().toStdString(),
              c.said[0] != '\0' || c.text.empty() ? c.said : "no digest in the source text");
    EXPECT_EQ(ResultBytes(), kAbc) << "the result is the digest alone";
  }
  // Only "calc" on a file is judged: not a text source, nor another command on the file.
  SetFile(false, file);
  Memo("sourceText")->setBytes(kAbc);
  Click("calc");
  EXPECT_EQ(Said(), "");
  SetFile(true, file);
  Click("encode");
  EXPECT_EQ(Said(), "");
}

TEST_F(VerdictWindow, VerdictGoesWithAChangeOfResultTextOrFile) {
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {.what = "an edit of the source text",
       .change = [&] { Memo("sourceText")->appendPlainText("x"); }},
      {.what = "another file name",
       .change = [&] { Find<QLineEdit>("fileName")->setText("other"); }},
      {.what = "the file box unticked",
       .change = [&] { Find<QCheckBox>("fileCheck")->setChecked(false); }},
      {.what = "another command", .change = [&] { Click("encode"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcOnTheFile(kEmpty);
    ASSERT_EQ(Said(), kDiffers);
    c.change();
    EXPECT_EQ(Said(), "");
  }
  // Saving keeps the memo as it is, and so its verdict; the note then says where it went.
  CalcOnTheFile(kAbc);
  Save(dir.Path("saved"));
  EXPECT_EQ(Said(), kMatches);
  EXPECT_EQ(Memo("resultText")->accessibleDescription().toStdString(),
            "\u2713 MD5 matches line 1 \u00b7 saved to " + dir.Path("saved"));
}

TEST_F(VerdictWindow, TheWholeVerdictShowsAndIsHeard) {
  const struct {
    std::string text;
    const char* said;
  } cases[] = {
      {kAbc + "  linux/abc.txt\n" + kEmpty + "  mac/abc.txt",
       "\u2713 MD5 matches line 1 (linux/abc.txt); line 2 names mac/abc.txt"},
      {kEmpty + "  one.txt\n\n" + kEmpty + "  two.txt",
       "\u2717 none of 2 digests matches; none names this file"},
      {kAbc + "  other.txt", "\u2713 MD5 matches line 1, which names other.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    CalcOnTheFile(c.text);
    ASSERT_EQ(Said(), c.said);
    // Every word of the sentence is on screen: the note takes the lines it needs.
    const auto* label = Memo("resultText")->noteLine()->findChild<QLabel*>(QStringLiteral("note"));
    ASSERT_NE(label, nullptr);
    const QRect area = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, area.width(), 1000),
                                                           Qt::TextWordWrap, label->text());
    EXPECT_LE(needed.height(), area.height()) << label->text().toStdString();
    EXPECT_LE(needed.width(), area.width());
    if (&c == &cases[0]) Shoot("verdict-two-lines.png");
    // To a screen reader the note is a notification named by the verdict, shown anew when it comes
    // (Qt's offscreen platform has no bridge that would pass that event on to a test).
    QAccessibleInterface* line =
        QAccessible::queryAccessibleInterface(Memo("resultText")->noteLine());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::Notification);
    EXPECT_EQ(line->text(QAccessible::Name).toStdString(), c.said);
  }
  // After a save, the verdict still leads the note.
  Save(dir.Path("saved"));
  EXPECT_EQ(
      Memo("resultText")->noteLine()->note().toStdString(),
      "\u2713 MD5 matches line 1, which names other.txt \u00b7 saved to " + dir.Path("saved"));
}

TEST_F(VerdictWindow, ProgressIsDescribedAtMostOnceASecondAndACancelKeepsTheVerdict) {
  // Work of about two seconds that reports its progress a hundred times a second.
  ShowScripted([](zelvar::ops::Operation operation, const zelvar::ops::Source& source,
                  zelvar::ops::Sink& sink, const zelvar::ops::Progress& progress) {
    for (int i = 0; i < 200; ++i) {
      if (progress.report) progress.report(static_cast<std::uint64_t>(i) << 20, 200 << 20);
      QThread::msleep(10);
    }
    return zelvar::ops::Run(operation, source, sink, progress);
  });
  // The description as it changes, looked at far more often than progress comes.
  QWidget* memo = Memo("resultText");
  int described = 0;
  QString last = memo->accessibleDescription();
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (memo->accessibleDescription() != last) ++described;
    last = memo->accessibleDescription();
  });
  look.start(2);
  CalcOnTheFile(kAbc);
  look.stop();
  EXPECT_EQ(Said(), kMatches);
  // The start, about one a second, and the verdict.
  EXPECT_GE(described, 2);
  EXPECT_LE(described, 5);
  EXPECT_EQ(Memo("resultText")->accessibleDescription().toStdString(), kMatches);
  // A command cancelled leaves the verdict on the result before it standing.
  Press("calc");
  window->cancel();
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(Said(), kMatches);
  EXPECT_EQ(Memo("resultText")->accessibleDescription().toStdString(),
            "\u2713 MD5 matches line 1 \u00b7 cancelled");
}

TEST_F(VerdictWindow, TintShowsOnADarkThemeToo) {
  QPalette dark = window->palette();
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  window->setPalette(dark);
  for (const auto& [text, said] : {std::pair{kAbc, kMatches}, std::pair{kEmpty, kDiffers}}) {
    CalcOnTheFile(text);
    EXPECT_EQ(Said(), said);
    EXPECT_EQ(Memo("resultText")->palette().color(QPalette::Text), QColor(230, 230, 230));
  }
}

// Luminance is the relative luminance Y of an sRGB colour: each channel back to linear light,
// weighed as the eye weighs it.
double Luminance(const QColor& colour) {
  double y = 0;
  for (auto [channel, weight] : {std::pair{colour.red(), 0.2126}, std::pair{colour.green(), 0.7152},
                                 std::pair{colour.blue(), 0.0722}}) {
    const double c = channel / 255.0;
    y += weight * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return y;
}

// LStar is the CIE lightness L* of an sRGB colour, 0 for black to 100 for white.
double LStar(const QColor& colour) {
  const double y = Luminance(colour);
  return y > std::pow(6.0 / 29, 3) ? 116 * std::cbrt(y) - 16 : y * std::pow(29.0 / 3, 3);
}

// Contrast is WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
  const double ya = Luminance(a), yb = Luminance(b);
  return (std::max(ya, yb) + 0.05) / (std::min(ya, yb) + 0.05);
}

TEST(VerdictTints, DifferInLightnessAndKeepTheTextReadable) {
  // WithBase is Qt's palette for a window of colour window, with the memo's colours given.
  auto withBase = [](QColor window, QColor base, QColor text) {
    QPalette palette(window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
  };
  const struct {
    const char* what;
    QPalette palette;
  } palettes[] = {
      {"Qt's palette for a light window", QPalette(QColor(239, 239, 239))},
      {"Qt's palette for a dark window", QPalette(QColor(42, 42, 42))},
      {"a dark desktop's", withBase(QColor(50, 50, 50), QColor(42, 42, 42), QColor(240, 240, 240))},
      {"a dimmer dark one",
       withBase(QColor(50, 50, 50), QColor(30, 30, 30), QColor(230, 230, 230))},
  };
  for (const auto& [what, palette] : palettes) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const VerdictTints tints = TintsFor(base, text);
    SCOPED_TRACE(testing::Message()
                 << what << ": match " << tints.match.name().toStdString() << " L* "
                 << LStar(tints.match) << ", mismatch " << tints.mismatch.name().toStdString()
                 << " L* " << LStar(tints.mismatch) << ", base L* " << LStar(base));
    // Told apart without telling green from red.
    EXPECT_GE(std::abs(LStar(tints.match) - LStar(tints.mismatch)), 20);
    for (const QColor& tint : {tints.match, tints.mismatch}) {
      EXPECT_GE(Contrast(tint, text), 4.5) << "the text stays readable";
      EXPECT_GE(std::abs(LStar(tint) - LStar(base)), 5) << "a tint shows on the plain memo";
    }
    EXPECT_GT(tints.match.green(), std::max(tints.match.red(), tints.match.blue()) + 20);
    EXPECT_GT(tints.mismatch.red(), std::max(tints.mismatch.green(), tints.mismatch.blue()) + 20);
  }
}

}  // namespace

TEST_F(VerdictWindow, AVerdictOnLongNamesShowsWholeOverWhatFollowsIt) {
  // The names a verdict rests on run over three lines of the note: every word of them shows, and
  // a note after the verdict gives way to it.
  const std::string linux = "releases/2027/stable/linux-x86_64-glibc/abc.txt";
  const std::string mac = "releases/2027/stable/macos-arm64-universal/abc.txt";
  CalcOnTheFile(kAbc + "  " + linux + "\n" + kEmpty + "  " + mac + "\n");
  const std::string said = "\u2713 MD5 matches line 1 (" + linux + "); line 2 names " + mac;
  ASSERT_EQ(Said(), said);
  zelvar::window::NoteLine* line = Memo("resultText")->noteLine();
  // What shows, read without its line breaks and blanks, which a break takes.
  auto plain = [](QString text) {
    text.remove(u'\n');
    text.remove(u' ');
    return text.toStdString();
  };
  EXPECT_EQ(plain(line->shown()), plain(QString::fromStdString(said)));
  EXPECT_GE(line->height(), 3 * line->fontMetrics().lineSpacing());
  Save(dir.Path("saved"));
  const std::string shown = plain(line->shown());
  EXPECT_EQ(shown.rfind(plain(QString::fromStdString(said)), 0), 0u) << shown;
  EXPECT_NE(shown, plain(QString::fromStdString(said))) << "something of the save shows";
}

TEST_F(VerdictWindow, AListPastedAsUtf16IsJudgedWhole) {
  // A Windows program puts UTF-16 on the clipboard, each ASCII character followed by a zero byte;
  // the list's line for the file comes after many such bytes.
  const std::string list = std::string(32, '0') + "  other.txt\r\n" + kAbc + "  abc.txt\r\n";
  for (const char* type : {"text/plain", "text/plain;charset=utf-16le"}) {
    SCOPED_TRACE(type);
    QByteArray units;
    for (char c : list) units.append(c).append('\0');
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(type), units);
    QGuiApplication::clipboard()->setMimeData(data);
    Memo("sourceText")->setBytes("");
    Memo("sourceText")->paste();
    SetFile(true, file);
    Click("calc");
    EXPECT_EQ(Said(), "\u2713 MD5 matches line 2 (abc.txt)")
        << testing::PrintToString(Memo("sourceText")->bytes());
  }
}

TEST_F(VerdictWindow, ATextOfAlgorithmsNotCheckedHereSaysWhich) {
  const struct {
    std::string text;
    const char* note;
  } cases[] = {
      {"HAS-160 (abc.txt) = " + std::string(40, 'a'),
       "no digest of a known kind (line 1) \u00b7 HAS-160 is not checked here"},
      {"commit " + Sha("SHA1") + "\n", "no digest of this file in the text: 1 commit id set aside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    CalcOnTheFile(c.text);
    EXPECT_EQ(Said(), "") << "no tint, no verdict";
    EXPECT_EQ(Memo("resultText")->noteLine()->note().toStdString(), c.note);
  }
}
