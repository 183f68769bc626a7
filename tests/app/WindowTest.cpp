// The window's commands, driven headless through the platform layer.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Base64.h"
#include "Main.h"
#include "Md5.h"
#include "Run.h"
#include "ScriptedBackend.h"
#include "TempDir.h"

using namespace platform;
using testing_support::ReadFile;
using testing_support::ScriptedBackend;
using testing_support::TempDir;

// TForm1Access reads the form's private result buffer.
struct TForm1Access {
  // TForm1Access stands outside the unnamed namespace below: the form must name it as a friend for
  // these reads of private fields to compile, and a friend declared in another file could not
  // refer to a type local to this one.
  static bool Ready(const TForm1& form) { return form.ResultReady; }
  static const unsigned char* Data(const TForm1& form) { return form.ResultData; }
  static std::int64_t Length(const TForm1& form) { return form.ResultLength; }
  // Bytes is the result with the terminator that a text result must carry, if there is one.
  static std::string Bytes(const TForm1& form, bool withTerminator) {
    // ResultLength does not count the terminator. withTerminator adds as 1, so the string takes
    // one byte more than the length: "YWJj" has length 4 and is read as 5 bytes. Pass true only
    // for a text result, since the buffer of a decode need not hold that byte.
    const char* data = reinterpret_cast<const char*>(form.ResultData);
    return std::string(data, static_cast<std::size_t>(form.ResultLength) + withTerminator);
  }
};

namespace {

using A = TForm1Access;
// The MD5 digest of the three bytes "abc", in lowercase hex.
const std::string kAbcDigest = "900150983cd24fb0d6963f7d28e17f72";

// Window gives each test a new form, a new scripted backend and its own temporary folder, so no
// result, queued answer or recorded box passes from one test to the next. Within a test the form
// keeps its state between steps, and several tests below depend on that.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ScriptedBackend>();
    // Taken before the move, which leaves backend empty. script only borrows the object: the
    // platform layer holds it from here on, so script must not be used after TearDown has replaced
    // the backend.
    script = backend.get();
    SetBackend(std::move(backend));
    form = std::make_unique<TForm1>(nullptr);
  }
  void TearDown() override {
    // The form goes first, while the backend is still installed. The count of drop handles is
    // checked last, so that a handle left over by any step of the test, the form's destruction
    // included, fails it.
    form->DoDestroy();
    form.reset();
    SetBackend(nullptr);
    EXPECT_EQ(LiveDropHandles(), 0);
  }
  void Drop(std::vector<std::string> names) {
    // The handle travels in the message as it would from a real drop. The test keeps no copy and
    // never frees it: the form's handler must, or the LiveDropHandles checks fail.
    TWMDropFiles message{WM_DROPFILES, NewDropHandle(std::move(names)), 0, 0};
    form->Dispatch(&message);
  }
  // Save answers the save dialog with name and presses "save".
  void Save(const std::string& name) {
    // The answer has to be queued before the click, since the dialog runs inside it and the
    // backend throws when the queue is empty. If the click opens no dialog, the answer stays
    // queued for the next one.
    script->answers.push_back(name);
    form->Button2->Click();
  }

  ScriptedBackend* script = nullptr;
  std::unique_ptr<TForm1> form;
  TempDir dir;
};

TEST_F(Window, StartsEmptyAndSaveDoesNothing) {
  EXPECT_FALSE(A::Ready(*form));
  EXPECT_EQ(A::Data(*form), nullptr);
  EXPECT_EQ(A::Length(*form), 0);
  EXPECT_EQ(form->Caption(), "ZELVAR v1.01a");
  EXPECT_EQ(form->Edit1->Text(), "");
  EXPECT_FALSE(form->Edit1->Enabled());
  EXPECT_FALSE(form->CheckBox1->Checked());
  EXPECT_TRUE(form->Memo2->ReadOnly);
  EXPECT_TRUE(form->AcceptsDroppedFiles());
  // No answer is queued, so a dialog opened here would throw as well as be recorded.
  form->Button2->Click();
  EXPECT_TRUE(script->dialogs.empty());
}

// The source rule: which input each command sees.
TEST_F(Window, SourceRule) {
  // The name with a space added, used in one case below, is a file that does not exist; were the
  // name trimmed, this file would be read in place of the memo.
  const std::string file = dir.Write("source", "file bytes");
  struct Case {
    const char* what;
    bool checked;
    std::string edit, memo;
    const char* used;  // "file", "memo" or nullptr for nothing
  } cases[] = {
      {"checked, existing file, empty memo", true, file, "", "file"},
      {"checked, existing file, memo ignored", true, file, "abc", "file"},
      {"checked, missing file falls back to the memo", true, dir.Path("missing"), "abc", "memo"},
      {"checked, folder falls back to the memo", true, dir.path(), "abc", "memo"},
      {"checked, empty name falls back to the memo", true, "", "abc", "memo"},
      {"checked, the name is not trimmed", true, file + " ", "abc", "memo"},
      {"unchecked ignores the file", false, file, "abc", "memo"},
      {"checked, missing file, empty memo: nothing", true, dir.Path("missing"), "", nullptr},
      {"unchecked, empty memo: nothing", false, file, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->CheckBox1->SetChecked(c.checked);
    form->Edit1->SetText(c.edit);
    form->Memo1->SetText(c.memo);
    // A marker that no command here produces. When there is no source it must still stand after
    // both clicks, so it is set once for each case and not before each button.
    form->Memo2->SetText("earlier");
    // Button7 is calc (MD5) and Button3 is encode, and both must choose the same source.
    for (TButton* button : {form->Button7, form->Button3}) {
      button->Click();
      std::string input = c.used == nullptr               ? ""
                          : std::string(c.used) == "file" ? "file bytes"
                                                          : c.memo;
      std::string expected = c.used == nullptr         ? "earlier"
                             : button == form->Button7 ? Md5OfText(input)
                                                       : Base64EncodeText(input);
      EXPECT_EQ(form->Memo2->Text(), expected);
    }
  }
}

// With the box unchecked and the memo empty, encode and decode have no source. They must leave
// both the shown digest and the buffer behind it alone, so the save still writes the 32 characters
// of the digest, without a terminator.
TEST_F(Window, EmptyMemoKeepsAnEarlierResultSaveable) {
  form->Memo1->SetText("abc");
  form->Button7->Click();
  form->Memo1->SetText("");
  form->Button3->Click();
  form->Button4->Click();
  EXPECT_EQ(form->Memo2->Text(), kAbcDigest);
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), kAbcDigest);
}

TEST_F(Window, CheckBoxEnablesEditKeepingItsText) {
  form->Edit1->SetText("name");
  form->CheckBox1->Click();
  EXPECT_TRUE(form->Edit1->Enabled());
  form->CheckBox1->Click();
  EXPECT_FALSE(form->Edit1->Enabled());
  EXPECT_EQ(form->Edit1->Text(), "name");
  // The edit must follow the box's state however it changes, not only on a user's click, because
  // browsing and dropping check the box too.
  form->CheckBox1->SetChecked(true);  // from code too
  EXPECT_TRUE(form->Edit1->Enabled());
}

TEST_F(Window, BrowseAndBrowseCancelled) {
  // The cancelled dialog comes first, while the edit is empty and the box unchecked, so that any
  // change it made would show.
  script->answers.push_back(std::nullopt);
  form->Button1->Click();
  EXPECT_EQ(form->Edit1->Text(), "");
  EXPECT_FALSE(form->CheckBox1->Checked());
  script->answers.push_back("/some/where.txt");
  form->Button1->Click();
  EXPECT_EQ(form->Edit1->Text(), "/some/where.txt");
  EXPECT_TRUE(form->Edit1->Enabled());
  EXPECT_TRUE(form->CheckBox1->Checked());
  // The backend records a dialog before it takes the answer, so the front entry is the cancelled
  // one.
  EXPECT_EQ(script->dialogs.front(), "open:source text|All files(*.*)|*.*|txt");
}

// What each command leaves in Memo2 and in the result buffer.
TEST_F(Window, CommandResults) {
  struct Case {
    const char* what;
    // A pointer to member names the button without a form; the loop applies it to the fixture's
    // form.
    TButton* TForm1::*button;
    std::string memo;  // the source text; a file when file is set
    bool file;
    std::string shown;
    std::string result;
    bool text;  // a text result carries a terminating zero
  } cases[] = {
      {"calc", &TForm1::Button7, "abc", false, kAbcDigest, kAbcDigest, true},
      {"calc of one line break digests CR LF", &TForm1::Button7, "\r\n", false, Md5OfText("\r\n"),
       Md5OfText("\r\n"), true},
      {"encode", &TForm1::Button3, "abc", false, "YWJj", "YWJj", true},
      {"encode an empty file", &TForm1::Button3, "", true, "", "", true},
      {"decode", &TForm1::Button4, "YWJj\r\nZA==", false, "abcd", "abcd", false},
      {"decode one pad", &TForm1::Button4, "YQ==", false, "a", "a", false},
      {"decode AAAA", &TForm1::Button4, "AAAA", false, "", std::string(3, '\0'), false},
      {"decode a zero byte in the middle", &TForm1::Button4, "YQBi", false, "a",
       std::string("a\0b", 3), false},
      {"decode a file of words", &TForm1::Button4, "YW Jj\r\n", true, "abc", "abc", false},
      {"decode an empty file", &TForm1::Button4, "", true, "", "", false},
      {"decode a file of white space", &TForm1::Button4, " \r\n\t ", true, "", "", false},
  };
  // The form is not reset between cases, so each command also has to replace the result of the one
  // before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->CheckBox1->SetChecked(c.file);
    form->Edit1->SetText(c.file ? dir.Write("in", c.memo) : "");
    // For a file case the memo holds a text that must not be read: "unused" has six characters,
    // which decode would refuse.
    form->Memo1->SetText(c.file ? "unused" : c.memo);
    (form.get()->*c.button)->Click();
    // The memo shows a decode only up to its first zero byte while the buffer holds all of it:
    // "YQBi" decodes to a, zero, b, so the memo shows "a" and the length is 3.
    EXPECT_EQ(form->Memo2->Text(), c.shown);
    EXPECT_TRUE(A::Ready(*form));
    // An empty result still has a buffer; a null pointer means that there is none. The check is an
    // ASSERT because the next line reads through the pointer.
    ASSERT_NE(A::Data(*form), nullptr);
    EXPECT_EQ(A::Bytes(*form, c.text), c.text ? c.result + '\0' : c.result);
  }
}

TEST_F(Window, SaveWritesTheResultOnce) {
  // Longer than the three bytes saved over it, so a save that did not truncate the file would
  // leave a visible tail.
  dir.Write("out", "a much longer earlier content");
  form->Memo1->SetText("YQBi");
  form->Button4->Click();
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), std::string("a\0b", 3));
  // A successful save gives up the result: the flag is cleared and the buffer is gone, which is
  // why the second click below finds nothing to save.
  EXPECT_FALSE(A::Ready(*form));
  EXPECT_EQ(A::Data(*form), nullptr);
  EXPECT_EQ(script->dialogs.back(), "save:transformed text|All files(*.*)|*.*|txt");
  form->Button2->Click();  // nothing left to save: no dialog
  EXPECT_EQ(script->dialogs.size(), 1u);
  EXPECT_TRUE(script->boxes.empty());
}

TEST_F(Window, SaveCancelledKeepsTheResult) {
  form->Memo1->SetText("abc");
  form->Button3->Click();
  script->answers.push_back(std::nullopt);
  form->Button2->Click();
  // Only a save that succeeds uses the result up, so the same result can be saved after a
  // cancelled dialog.
  EXPECT_TRUE(A::Ready(*form));
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), "YWJj");
}

TEST_F(Window, FailuresShowAnErrorAndKeepEverything) {
  form->Memo1->SetText("abc");
  form->Button3->Click();
  // Copied with its terminator, so that the comparison after each failure covers the whole buffer.
  const std::string before = A::Bytes(*form, true);
  struct Case {
    const char* what;
    // The cases run in order and share the form. The first read failure checks the box and names
    // the file, the next two click with that source still set, and the last case unchecks the box
    // to return to the memo. Moving one changes what those after it test.
    std::function<void()> act;
    std::string text;
  } cases[] = {
      {"save into a missing folder", [&] { Save(dir.Path("no/out")); },
       dir.Path("no/out") + ": No such file or directory"},
      {"save onto a folder", [&] { Save(dir.path()); }, dir.path() + ": Is a directory"},
      {"calc of a file that cannot be read",
       [&] {
         form->CheckBox1->SetChecked(true);
         // On Linux this file opens, but reading it from the start fails, because nothing is
         // mapped at address zero. It thus reaches the error path of a read, which a missing name
         // would not: that one falls back to the memo.
         form->Edit1->SetText("/proc/self/mem");
         form->Button7->Click();
       },
       "/proc/self/mem: Input/output error"},
      {"encode of a file that cannot be read", [&] { form->Button3->Click(); },
       "/proc/self/mem: Input/output error"},
      {"decode of a file that cannot be read", [&] { form->Button4->Click(); },
       "/proc/self/mem: Input/output error"},
      {"decode of a refused file",
       [&] {
         // Five characters, one more than a whole group, so the length rule refuses the file. The
         // box names the file here, while the refused memo below is called "the text".
         form->Edit1->SetText(dir.Write("bad", "YWJjZ"));
         form->Button4->Click();
       },
       dir.Path("bad") +
           ": not valid Base64 (its length without line breaks is not a multiple of 4)"},
      {"decode of a refused text",
       [&] {
         form->CheckBox1->SetChecked(false);
         form->Memo1->SetText("YWJ");
         form->Button4->Click();
       },
       "the text is not valid Base64 (its length without line breaks is not a multiple of 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that exactly one box must come from this failure.
    script->boxes.clear();
    c.act();
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].caption, "error");
    EXPECT_EQ(script->boxes[0].text, c.text);
    EXPECT_EQ(form->Memo2->Text(), "YWJj");
    EXPECT_TRUE(A::Ready(*form));
    EXPECT_EQ(A::Bytes(*form, true), before);
  }
}

TEST_F(Window, Drops) {
  const std::string one = dir.Write("one", "1");
  const std::string two = dir.Write("two", "2");
  // Each round adds 41 bytes, a slash and a folder name of 40, until the path has at least 300.
  // The path gets long while every single name stays well within a file system's limit for one.
  std::string longName = dir.path();
  while (longName.size() < 300) longName += "/" + std::string(40, 'd');
  std::filesystem::create_directories(longName);
  // Write is given a name relative to the temporary folder, so the folder's path and the slash
  // after it are cut off. The folders above the file were created just before.
  longName = dir.Write(longName.substr(dir.path().size() + 1) + "/file", "long");
  struct Case {
    const char* what;
    std::vector<std::string> names;
    // The drops build on each other: a folder, two files or no file must leave the name from the
    // case before, so these three expect the second file's name.
    std::string edit;  // Edit1 afterwards
    bool checked;
    const char* box;  // the message shown, if any
  } cases[] = {
      {"one file", {one}, one, true, nullptr},
      {"another file replaces the name", {two}, two, true, nullptr},
      {"a folder is ignored", {dir.path()}, two, true, nullptr},
      {"two files", {one, two}, two, true, "only one file can be accepted."},
      {"no file", {}, two, true, "something is wrong."},
      {"a name longer than 259 bytes is taken whole", {longName}, longName, true, nullptr},
  };
  // A result made before the drops, so that the calc after the loop has an older digest to
  // replace.
  form->Memo1->SetText("abc");
  form->Button7->Click();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script->events.clear();
    script->boxes.clear();
    Drop(c.names);
    EXPECT_EQ(form->Edit1->Text(), c.edit);
    EXPECT_EQ(form->CheckBox1->Checked(), c.checked);
    EXPECT_TRUE(form->Edit1->Enabled());
    ASSERT_FALSE(script->events.empty());
    // The window comes to the front on every drop, even a refused one, and before any box is
    // shown.
    EXPECT_EQ(script->events.front(), "front");
    if (c.box) {
      ASSERT_EQ(script->boxes.size(), 1u);
      EXPECT_EQ(script->boxes[0].text, c.box);
      EXPECT_EQ(script->boxes[0].caption, "error");
      EXPECT_EQ(script->boxes[0].flags, 0);
    } else {
      EXPECT_TRUE(script->boxes.empty());
    }
    // Checked after each drop, since a handle must be released on the refusing paths too.
    EXPECT_EQ(LiveDropHandles(), 0);
  }
  // The source is now the file with the long path from the last case, so its content proves that
  // the whole name was kept and can be opened.
  form->Button7->Click();
  EXPECT_EQ(form->Memo2->Text(), Md5OfText("long"));
  Save(dir.Path("saved"));
  EXPECT_EQ(ReadFile(dir.Path("saved")), Md5OfText("long"));
}

TEST_F(Window, DroppedFileIsTheSourceAndAnEarlierResultStaysSaveable) {
  form->Memo1->SetText("abc");
  form->Button3->Click();
  Drop({dir.Write("dropped", "xyz")});
  // A drop only changes the source. The text shown and the saveable result stay those of the memo
  // until the next command, which then encodes "xyz" to "eHl6".
  EXPECT_EQ(form->Memo2->Text(), "YWJj");
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), "YWJj");
  form->Button3->Click();
  EXPECT_EQ(form->Memo2->Text(), "eHl6");
}

TEST_F(Window, OtherMessagesChangeNothing) {
  // The message number is not that of a drop, so the form must not even come to the front, the
  // first thing it does for one.
  TMessage message{0x0010, 0, 0, 0};
  form->Dispatch(&message);
  EXPECT_TRUE(script->events.empty());
  EXPECT_EQ(form->Edit1->Text(), "");
}

// The window and the batch mode give the same bytes for the same file.
TEST_F(Window, AgreesWithTheBatchMode) {
  std::string bytes = testing_support::RandomBytes(300000, 4);
  const std::string in = dir.Write("in", bytes);
  const std::string b64 = dir.Write("in.b64", Base64EncodeText(bytes));
  // Each button is paired with the batch arguments for the same operation. The input file must
  // stay the last argument, because the loop takes the edit's text from args.back().
  const std::pair<TButton * TForm1::*, std::vector<std::string>> cases[] = {
      {&TForm1::Button7, {"-m", "-i", "-f", in}},
      {&TForm1::Button3, {"-e", "-i", "-f", in}},
      {&TForm1::Button4, {"-d", "-i", "-f", b64}},
  };
  form->CheckBox1->SetChecked(true);
  for (const auto& [button, args] : cases) {
    SCOPED_TRACE(args[0]);
    form->Edit1->SetText(args.back());
    (form.get()->*button)->Click();
    // The save writes the whole result, so the comparison does not depend on what the memo can
    // show. It also uses the result up, and the next case makes its own.
    Save(dir.Path("window"));
    std::vector<std::string> batchArgs = args;
    batchArgs.insert(batchArgs.end(), {"-o", "-f", dir.Path("batch")});
    auto run = testing_support::RunProgram(ZELVAR_EXE, batchArgs);
    ASSERT_EQ(run.status, 0) << run.err;
    // Compared inside EXPECT_TRUE, so a mismatch does not print hundreds of thousands of bytes.
    EXPECT_TRUE(ReadFile(dir.Path("window")) == ReadFile(dir.Path("batch")));
  }
}

}  // namespace
