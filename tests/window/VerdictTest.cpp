// "calc" on a file checked against a digest pasted in the source text: the verdict on the result
// memo, in its colour, tooltip and accessible description, and when it goes away.

#include <QCheckBox>
#include <QLineEdit>

#include "WindowFixture.h"
#include "support/TempDir.h"

using testing_support::TempDir;
using window_testing::ScriptedWindow;

namespace {

const std::string kAbc = "900150983cd24fb0d6963f7d28e17f72";    // MD5 of "abc"
const std::string kEmpty = "d41d8cd98f00b204e9800998ecf8427e";  // MD5 of nothing
const char kMatches[] = "matches the digest in the source text";
const char kDiffers[] = "differs from the digest in the source text";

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
      // A quarter of a strong colour mixed in moves its channel well away from the base's.
      const bool match = said == kMatches;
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
      {"a bare digest", kAbc, kMatches},
      {"upper case", "900150983CD24FB0D6963F7D28E17F72", kMatches},
      {"an md5sum line", kAbc + "  abc.txt\r\n", kMatches},
      {"an md5sum line of a binary file", kAbc + " *abc.txt", kMatches},
      {"a BSD-style line", "MD5 (abc.txt) = " + kAbc, kMatches},
      {"a wrong digest", kEmpty, kDiffers},
      {"two digests, one matching", kEmpty + "  empty\r\n" + kAbc + "  abc.txt", kMatches},
      {"two digests, neither matching", kEmpty + "\r\n" + std::string(32, 'f'), kDiffers},
      {"31 digits", kAbc.substr(0, 31), ""},
      {"33 digits", kAbc + "0", ""},
      {"inside a longer hex run", "00" + kAbc + "ff", ""},
      {"glued to a word", "md5" + kAbc, ""},
      {"32 digits that are not all hexadecimal", std::string(31, 'a') + "g", ""},
      {"no digest", "the published digest", ""},
      {"an empty text", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcOnTheFile(c.text);
    EXPECT_EQ(Said(), c.said);
    // The verdict is the note over the memo, which a screen reader reads as its description.
    EXPECT_EQ(Memo("resultText")->accessibleDescription().toStdString(), c.said);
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
      {"an edit of the source text", [&] { Memo("sourceText")->appendPlainText("x"); }},
      {"another file name", [&] { Find<QLineEdit>("fileName")->setText("other"); }},
      {"the file box unticked", [&] { Find<QCheckBox>("fileCheck")->setChecked(false); }},
      {"another command", [&] { Click("encode"); }},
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
            "saved to " + dir.Path("saved"));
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

}  // namespace
