// The check of every file a checksum list names: against sha256sum -c on the same folder, and a
// hostile list's names that would lead out of the folder, block the check or read a device.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <filesystem>

#include "WindowFixture.h"
#include "support/Support.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"
#include "window/work/ListCheck.h"

namespace {

std::string Sha256(const std::string& bytes) {
  return OpenSslDigestHex("SHA256", bytes);
}

TEST(ListCheck, SaysWhatSha256sumSaysOfEachFile) {
  TempDir dir;
  dir.Write("dl.iso", "abc");
  dir.Write("other.iso", "abd");
  std::filesystem::create_directory(dir.Path("sub"));
  dir.Write("sub/deep.iso", "deep");
  // A file of the same name in another folder is judged by its own line, not by its name's.
  dir.Write("sub/dl.iso", "zzz");
  const std::string list = Sha256("abc") + "  dl.iso\n" + Sha256("abc") + "  other.iso\n" +
                           Sha256("deep") + "  sub/deep.iso\n" + Sha256("x") + "  gone.iso\n" +
                           Sha256("abc") + "  sub/dl.iso\n";
  dir.Write("SHA256SUMS", list);
  const zelvar::window::ListChecked checked = zelvar::window::CheckListed(list, dir.path(), {});
  EXPECT_FALSE(checked.cancelled);
  EXPECT_EQ(zelvar::window::ListReport(checked),
            "dl.iso: OK\nother.iso: FAILED\nsub/deep.iso: OK\n"
            "gone.iso: FAILED open or read: No such file or directory\nsub/dl.iso: FAILED\n");
  // sha256sum -c gives the same words for each file that both read.
  RunOptions options;
  options.cwd = dir.path();
  const auto run = RunProgram("/usr/bin/sha256sum", {"-c", "SHA256SUMS"}, options);
  EXPECT_EQ(run.out,
            "dl.iso: OK\nother.iso: FAILED\nsub/deep.iso: OK\ngone.iso: FAILED open or "
            "read\nsub/dl.iso: FAILED\n");
}

TEST(ListCheck, ReadsNothingOutsideTheFolderNorWhatWouldBlock) {
  TempDir outside;
  outside.Write("x", "abc");
  TempDir top;
  std::filesystem::create_directory(top.Path("dir"));
  const std::string dir = top.Path("dir");
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder");
  std::filesystem::create_symlink(outside.Path("x"), dir + "/link");
  std::filesystem::create_directory_symlink(outside.path(), dir + "/away");
  top.Write("x", "abc");
  const std::string abc = Sha256("abc");
  const std::string list = abc + "  ../x\n" + abc + "  /etc/passwd\n" + abc + "  fifo\n" + abc +
                           "  folder\n" + abc + "  /dev/zero\n" + abc + "  link\n" + abc +
                           "  away/x\n" + abc + "  folder/../../x\n";
  const zelvar::window::ListChecked checked = zelvar::window::CheckListed(list, dir, {});
  EXPECT_EQ(zelvar::window::ListReport(checked),
            "../x: FAILED open or read: outside the list's folder, not read\n"
            "/etc/passwd: FAILED open or read: outside the list's folder, not read\n"
            "fifo: FAILED open or read: a FIFO, not read\n"
            "folder: FAILED open or read: a folder, not read\n"
            "/dev/zero: FAILED open or read: outside the list's folder, not read\n"
            "link: FAILED open or read: a symbolic link, not followed\n"
            "away/x: FAILED open or read: a link or no folder on the way, not read\n"
            "folder/../../x: FAILED open or read: outside the list's folder, not read\n");
}

TEST(ListCheck, ACancelStopsTheCheck) {
  TempDir dir;
  dir.Write("a", std::string(std::size_t{4} << 20, 'a'));
  dir.Write("b", "b");
  const std::string list = Sha256("x") + "  a\n" + Sha256("b") + "  b\n";
  std::atomic<bool> cancel{true};
  zelvar::ops::Progress progress;
  progress.cancel = &cancel;
  const zelvar::window::ListChecked checked =
      zelvar::window::CheckListed(list, dir.path(), progress);
  EXPECT_TRUE(checked.cancelled);
}

// A list chosen as the file offers to check the files it names; Ctrl+K, or Tab to the offer and
// Enter, checks them, the report the result that "save" writes and the note its sum.
TEST_F(ScriptedWindow, AChosenListOffersToCheckEveryFileItNames) {
  TempDir dir;
  dir.Write("dl.iso", "abc");
  dir.Write("other.iso", "abd");
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  const std::string abc = Sha256("abc");
  const std::string list = abc + "  dl.iso\n" + abc + "  other.iso\n" + abc + "  gone.iso\n" + abc +
                           "  ../x\n" + abc + "  /etc/passwd\n" + abc + "  fifo\n";
  const std::string listFile = dir.Write("SHA256SUMS", list);
  const std::string report =
      "dl.iso: OK\nother.iso: FAILED\n"
      "gone.iso: FAILED open or read: No such file or directory\n"
      "../x: FAILED open or read: outside the list's folder, not read\n"
      "/etc/passwd: FAILED open or read: outside the list's folder, not read\n"
      "fifo: FAILED open or read: a FIFO, not read\n";
  const char summary[] = "\u2717 1 of 6 match \u00b7 1 differs \u00b7 4 not found";
  zelvar::window::NoteLine* note = Memo("resultText")->noteLine();

  SetFile(true, listFile);
  Click("calc");
  EXPECT_EQ(ShownBytes(), OpenSslMd5Hex(list));
  EXPECT_EQ(note->offer().toStdString(), "check the 6 files it names");
  Shoot("list-offer.png");
  QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(ShownBytes(), report);
  EXPECT_EQ(note->note().toStdString(), summary);
  EXPECT_EQ(Memo("resultText")->toolTip().toStdString(), summary);
  Shoot("list-report.png");
  Save(dir.Path("report.txt"));
  EXPECT_EQ(ReadFile(dir.Path("report.txt")), report);

  // The list in the source text, a file of its folder chosen: the file is judged, and the offer
  // is taken from the keyboard.
  dir.Write("dl.iso", "abd");
  Memo("sourceText")->setBytes(list);
  SetFile(true, dir.Path("dl.iso"));
  Click("calc");
  EXPECT_EQ(note->note().toStdString(), "\u2717 SHA-256 differs from line 1 (dl.iso)");
  auto* offer = note->findChild<QPushButton*>("offer");
  ASSERT_NE(offer, nullptr);
  Memo("resultText")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), offer);
  QTest::keyClick(offer, Qt::Key_Return);
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(ShownBytes().substr(0, 29), "dl.iso: FAILED\nother.iso: FAI");
  EXPECT_EQ(note->note().toStdString(), "\u2717 0 of 6 match \u00b7 2 differ \u00b7 4 not found");
}

}  // namespace
