// "calc" on a file with no source text: the checksum lists that lie beside the file are found in
// its folder and judged as if pasted, and the note says which list and line the verdict rests on.

#include <sys/stat.h>
#include <unistd.h>

#include <QPalette>
#include <filesystem>

#include "WindowFixture.h"
#include "support/Support.h"
#include "window/widgets/MemoEdit.h"
#include "window/work/Beside.h"

namespace {

std::string Sha256(const std::string& bytes) {
  return OpenSslDigestHex("SHA256", bytes);
}
std::string Sha512(const std::string& bytes) {
  return OpenSslDigestHex("SHA512", bytes);
}

class BesideWindow : public ScriptedWindow {
 protected:
  // CalcBeside presses "calc" on the file dl.iso of dir, the source text empty, and gives the
  // note, checking that its tint goes with its mark: green for ✓, red for ✗, none without.
  std::string CalcBeside(const TempDir& dir, const std::string& text = "") {
    Memo("sourceText")->setBytes(text);
    SetFile(true, dir.Path("dl.iso"));
    Click("calc");
    EXPECT_EQ(ShownBytes(), OpenSslMd5Hex("abc")) << "the result is the MD5";
    QWidget* memo = Memo("resultText");
    const std::string said = memo->toolTip().toStdString();
    const QColor tint = memo->palette().color(QPalette::Base);
    if (said.rfind("\u2713", 0) == 0) {
      EXPECT_GT(tint.green(), tint.red() + 40) << said;
    } else if (said.rfind("\u2717", 0) == 0) {
      EXPECT_GT(tint.red(), tint.green() + 40) << said;
    } else {
      EXPECT_EQ(tint, window->palette().color(QPalette::Base)) << said;
    }
    return said;
  }
};

// SumsSays is what sha256sum -c says of dl.iso, checked against list in dir.
std::string SumsSays(const TempDir& dir, const char* tool, const std::string& list) {
  RunOptions options;
  options.cwd = dir.path();
  auto run = RunProgram(tool, {"--ignore-missing", "-c", list}, options);
  return run.out;
}

TEST_F(BesideWindow, TheListsBesideTheFileAreJudgedAsIfPasted) {
  const std::string abc = Sha256("abc"), abd = Sha256("abd");
  const std::string zeros(64, '0');
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> lists;  // name, text
    const char* said;
  } cases[] = {
      {.what = "SHA256SUMS naming the file on line 3",
       .lists = {{"SHA256SUMS", zeros + "  a.iso\n" + zeros + "  b.iso\n" + abc + "  dl.iso\n"}},
       .said = "\u2713 SHA-256 matches SHA256SUMS line 3 (beside the file)"},
      {.what = "SHA256SUMS of other bytes",
       .lists = {{"SHA256SUMS", abd + " *dl.iso\n"}},
       .said = "\u2717 SHA-256 differs from SHA256SUMS line 1 (beside the file)"},
      {.what = "two lists that disagree",
       .lists = {{"SHA256SUMS", abc + "  dl.iso\n"}, {"SHA512SUMS", Sha512("abd") + "  dl.iso\n"}},
       .said = "\u2717 the lists beside the file disagree: SHA-512 differs from SHA512SUMS line 1, "
               "SHA-256 matches SHA256SUMS line 1"},
      {.what = "two lists that agree: the stronger one is named",
       .lists = {{"SHA256SUMS", abc + "  dl.iso\n"}, {"SHA512SUMS", Sha512("abc") + "  dl.iso\n"}},
       .said = "\u2713 SHA-512 matches SHA512SUMS line 1 (beside the file)"},
      {.what = "a browser's copy",
       .lists = {{"SHA256SUMS (1)", zeros + "  a.iso\n" + abc + "  dl.iso\n"}},
       .said = "\u2713 SHA-256 matches SHA256SUMS (1) line 2 (beside the file)"},
      {.what = "a browser's copy with .txt",
       .lists = {{"sha256sums(2).txt", abc + "  dl.iso\n"}},
       .said = "\u2713 SHA-256 matches sha256sums(2).txt line 1 (beside the file)"},
      {.what = "a CHECKSUM file in BSD form",
       .lists = {{"Distro-39-x86_64-CHECKSUM", "SHA256 (dl.iso) = " + abc}},
       .said = "\u2713 SHA-256 matches Distro-39-x86_64-CHECKSUM line 1 (beside the file)"},
      {.what = "the sidecar holding a bare digest, in upper case",
       .lists = {{"DL.ISO.SHA256", abc + "\n"}},
       .said = "\u2713 SHA-256 matches DL.ISO.SHA256 line 1 (beside the file)"},
      {.what = "MD5SUMS",
       .lists = {{"MD5SUMS", OpenSslMd5Hex("abc") + "  dl.iso\n"}},
       .said = "\u2713 MD5 matches MD5SUMS line 1 (beside the file)"},
      {.what = "a list naming other files only",
       .lists = {{"SHA256SUMS", abc + "  other.iso\n"}},
       .said = ""},
      {.what = "a bare digest in a list not named after the file",
       .lists = {{"SHA256SUMS", abc + "\n"}},
       .said = ""},
      {.what = "another file's sidecar", .lists = {{"other.iso.sha256", abc + "\n"}}, .said = ""},
      {.what = "a signature is no list", .lists = {{"dl.iso.sha256.asc", abc + "\n"}}, .said = ""},
      {.what = "a name no publisher ships",
       .lists = {{"digests.md", abc + "  dl.iso\n"}},
       .said = ""},
      {.what = "a list past 1 MiB",
       .lists = {{"SHA256SUMS", abc + "  dl.iso\n" + std::string(std::size_t{1} << 20, '\n')}},
       .said = ""},
      {.what = "nothing beside the file", .lists = {}, .said = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("dl.iso", "abc");
    for (const auto& [name, text] : c.lists) dir.Write(name, text);
    EXPECT_EQ(CalcBeside(dir), c.said);
    // sha256sum reads the same lists the same way.
    if (c.lists.size() == 1 && c.lists[0].first == "SHA256SUMS" && c.said[0] != '\0') {
      const bool match = std::string(c.said).rfind("\u2713", 0) == 0;
      EXPECT_EQ(SumsSays(dir, "/usr/bin/sha256sum", "SHA256SUMS"),
                match ? "dl.iso: OK\n" : "dl.iso: FAILED\n");
    }
  }
}

// Only regular files are lists: a link to one is followed, while a FIFO, which would hold an open
// for reading until a writer came, and a folder are passed over; a pasted text is judged alone.
TEST_F(BesideWindow, OnlyRegularFilesAreReadAndAPastedTextIsJudgedAlone) {
  TempDir dir;
  dir.Write("dl.iso", "abc");
  ASSERT_EQ(::mkfifo(dir.Path("SHA256SUMS").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.Path("SHA512SUMS"));
  EXPECT_EQ(CalcBeside(dir), "");
  TempDir elsewhere;
  const std::string list = elsewhere.Write("real-list", Sha256("abd") + "  dl.iso\n");
  std::filesystem::create_symlink(list, dir.Path("B2SUMS.txt"));
  EXPECT_EQ(CalcBeside(dir), "\u2717 SHA-256 differs from B2SUMS.txt line 1 (beside the file)");
  EXPECT_EQ(CalcBeside(dir, Sha256("abc")), "\u2713 SHA-256 matches line 1");
}

TEST(BesideListKind, TakesThePublishersNamesInAnyCaseAndBrowserCopies) {
  using zelvar::window::BesideListKind;
  const std::pair<const char*, int> names[] = {
      {"SHA256SUMS", 1},
      {"sha512sums", 1},
      {"SHA1SUMS.txt", 1},
      {"MD5SUMS (3)", 1},
      {"B2SUMS(12).txt", 1},
      {"CHECKSUMS", 1},
      {"checksums.txt", 1},
      {"sha256sums.txt", 1},
      {"Fedora-39-CHECKSUM", 1},
      {"dl.iso.sha256sum", 2},
      {"dl.iso.SHA512", 2},
      {"dl.iso.sha1 (1)", 2},
      {"dl.iso.md5.txt", 2},
      {"dl.iso.b2", 2},
      {"dl.iso.DIGESTS", 2},
      {"dl.iso.CHECKSUM", 2},
      {"dl.iso", 0},
      {"SHA256SUMS.gpg", 0},
      {"SHA256SUMS.sign", 0},
      {"dl.iso.sha256.sig", 0},
      {"xsha256sums", 0},
      {"dl.iso.sha384", 0},
      {"other.iso.md5", 0},
      {"SHA256SUMS (x)", 0},
      {"(1)", 0},
      {"dl.isoo.sha256", 0},
      {"README.txt", 0},
  };
  for (const auto& [name, kind] : names) EXPECT_EQ(BesideListKind(name, "dl.iso"), kind) << name;
}

}  // namespace
