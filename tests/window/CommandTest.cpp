// The window's commands with scripted dialogs and boxes: the source rule, what each command shows
// and keeps, saving, failures, dropped files, and agreement with the batch mode.

#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>
#include <stdexcept>

#include "WindowFixture.h"
#include "support/Support.h"

namespace {

// Presses the window's buttons with dialogs and message boxes answered by a script, then checks
// the result memo, the kept result, the saved files and the boxes raised. A command takes its
// input from the named file or the source text and leaves both shown text and result bytes, which
// a later save writes out. Those two can differ, so they are checked separately. Most tests are
// tables of rows run against one window, so state carries over from row to row, and in some tables
// a later row relies on what an earlier one left behind.
const std::string kAbcDigest = kMd5OfAbc;

TEST_F(ScriptedWindow, StartsEmptyAndSaveDoesNothing) {
  EXPECT_FALSE(Result().unsaved);
  EXPECT_EQ(ResultBytes(), "");
  EXPECT_EQ(window->windowTitle(), "ZELVAR v1.01a");
  EXPECT_EQ(Find<QLineEdit>("fileName")->text(), "");
  EXPECT_FALSE(Find<QLineEdit>("fileName")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("fileCheck")->isChecked());
  EXPECT_TRUE(Memo("resultText")->isReadOnly());
  EXPECT_TRUE(window->acceptDrops());
  // With no result waiting, the button must return before it asks for a file name, so the script
  // sees no dialog at all.
  Click("save");
  EXPECT_TRUE(script->dialogs.empty());
}

// The source rule: which input each command sees.
TEST_F(ScriptedWindow, SourceRule) {
  TempDir dir;
  const std::string file = dir.Write("source", "file bytes");
  // Each row runs both "calc" and "encode" on the same input, so the two commands are held to one
  // rule. A row expecting "earlier" says the command had no input and must leave the memo
  // untouched.
  struct Case {
    const char* what;
    bool checked;
    std::string name, text;
    const char* digest;  // what "calc" shows; "encode" shows encoded
    const char* encoded;
  } cases[] = {
      {.what = "checked, existing file, empty text",
       .checked = true,
       .name = file,
       .text = "",
       .digest = "78205afdc31c9e4ffb1541bb14462afd",
       .encoded = "ZmlsZSBieXRlcw=="},
      {.what = "checked, existing file, text ignored",
       .checked = true,
       .name = file,
       .text = "abc",
       .digest = "78205afdc31c9e4ffb1541bb14462afd",
       .encoded = "ZmlsZSBieXRlcw=="},
      {.what = "checked, missing file falls back to the text",
       .checked = true,
       .name = dir.Path("missing"),
       .text = "abc",
       .digest = kAbcDigest.c_str(),
       .encoded = "YWJj"},
      {.what = "checked, folder falls back to the text",
       .checked = true,
       .name = dir.path(),
       .text = "abc",
       .digest = kAbcDigest.c_str(),
       .encoded = "YWJj"},
      {.what = "checked, empty name falls back to the text",
       .checked = true,
       .name = "",
       .text = "abc",
       .digest = kAbcDigest.c_str(),
       .encoded = "YWJj"},
      {.what = "checked, the name is not trimmed",
       .checked = true,
       .name = file + " ",
       .text = "abc",
       .digest = kAbcDigest.c_str(),
       .encoded = "YWJj"},
      {.what = "unchecked ignores the file",
       .checked = false,
       .name = file,
       .text = "abc",
       .digest = kAbcDigest.c_str(),
       .encoded = "YWJj"},
      {.what = "checked, missing file, empty text: nothing",
       .checked = true,
       .name = dir.Path("missing"),
       .text = "",
       .digest = "earlier",
       .encoded = "earlier"},
      {.what = "unchecked, empty text: nothing",
       .checked = false,
       .name = file,
       .text = "",
       .digest = "earlier",
       .encoded = "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFile(c.checked, c.name);
    Memo("sourceText")->setBytes(c.text);
    // A marker text tells "the command did nothing" from "the command gave an empty result"; an
    // empty memo here would make the two look alike.
    Memo("resultText")->setBytes("earlier");
    Click("calc");
    EXPECT_EQ(ShownBytes(), c.digest);
    // "calc" has just overwritten the marker in most rows, so it is set again before "encode" is
    // judged.
    Memo("resultText")->setBytes("earlier");
    Click("encode");
    EXPECT_EQ(ShownBytes(), c.encoded);
  }
  // Falling back from an unusable file name to the text is silent, and so is having no input:
  // neither raises a box.
  EXPECT_TRUE(script->boxes.empty());
}

// A command without input must not clear what an earlier one produced. Here "encode" and "decode"
// both find the text empty, and the save still writes the digest that "calc" made.
TEST_F(ScriptedWindow, EmptyTextKeepsAnEarlierResultSaveable) {
  TempDir dir;
  Type("abc");
  Click("calc");
  Type("");
  Click("encode");
  Click("decode");
  EXPECT_EQ(ShownBytes(), kAbcDigest);
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), kAbcDigest);
}

TEST_F(ScriptedWindow, FileBoxEnablesTheNameKeepingItsText) {
  auto* name = Find<QLineEdit>("fileName");
  auto* box = Find<QCheckBox>("fileCheck");
  name->setText("name");
  box->click();
  EXPECT_TRUE(name->isEnabled());
  box->click();
  EXPECT_FALSE(name->isEnabled());
  EXPECT_EQ(name->text(), "name");
  // QCheckBox emits clicked for click() but not for setChecked(), so this step fails if the name
  // box is enabled from clicked alone; it has to follow the change of state.
  box->setChecked(true);  // from code too
  EXPECT_TRUE(name->isEnabled());
}

TEST_F(ScriptedWindow, BrowseAndBrowseCancelled) {
  // An empty optional plays the user cancelling the dialog. Neither the name nor the check mark
  // may change then, while a chosen name below sets the text and checks the box as well.
  script->answers.push_back(std::nullopt);
  Click("browse");
  EXPECT_EQ(Find<QLineEdit>("fileName")->text(), "");
  EXPECT_FALSE(Find<QCheckBox>("fileCheck")->isChecked());
  script->answers.push_back(QStringLiteral("/some/where.txt"));
  Click("browse");
  EXPECT_EQ(Find<QLineEdit>("fileName")->text(), "/some/where.txt");
  EXPECT_TRUE(Find<QLineEdit>("fileName")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("fileCheck")->isChecked());
  EXPECT_EQ(script->dialogs.front(), "open:source text|All files(*.*) (*)|txt");
}

// What each command shows in the result memo and keeps as the result.
TEST_F(ScriptedWindow, CommandResults) {
  TempDir dir;
  // The shown text and the result are separate columns because the memo shows bytes only up to the
  // first zero byte, while the result keeps them all. "YQBi" decodes to the bytes 97, 0, 98: the
  // memo shows "a", the result holds three bytes. Such expected values are built with an explicit
  // length, as a plain C string would end at the zero.
  struct Case {
    const char* what;
    const char* button;
    std::string source;  // the source text, or the file's bytes when file is set
    bool file;
    std::string shown;
    std::string result;
  } cases[] = {
      {.what = "calc",
       .button = "calc",
       .source = "abc",
       .file = false,
       .shown = kAbcDigest,
       .result = kAbcDigest},
      {.what = "calc of one line break digests CR LF",
       .button = "calc",
       .source = "\r\n",
       .file = false,
       .shown = "81051bcc2cf1bedf378224b0a93e2877",
       .result = "81051bcc2cf1bedf378224b0a93e2877"},
      {.what = "encode",
       .button = "encode",
       .source = "abc",
       .file = false,
       .shown = "YWJj",
       .result = "YWJj"},
      {.what = "encode an empty file",
       .button = "encode",
       .source = "",
       .file = true,
       .shown = "",
       .result = ""},
      {.what = "decode",
       .button = "decode",
       .source = "YWJj\r\nZA==",
       .file = false,
       .shown = "abcd",
       .result = "abcd"},
      {.what = "decode one pad",
       .button = "decode",
       .source = "YQ==",
       .file = false,
       .shown = "a",
       .result = "a"},
      {.what = "decode AAAA",
       .button = "decode",
       .source = "AAAA",
       .file = false,
       .shown = "",
       .result = std::string(3, '\0')},
      {.what = "decode a zero byte in the middle",
       .button = "decode",
       .source = "YQBi",
       .file = false,
       .shown = "a",
       .result = std::string("a\0b", 3)},
      {.what = "decode a file of words",
       .button = "decode",
       .source = "YW Jj\r\n",
       .file = true,
       .shown = "abc",
       .result = "abc"},
      {.what = "decode an empty file",
       .button = "decode",
       .source = "",
       .file = true,
       .shown = "",
       .result = ""},
      {.what = "decode a file of white space",
       .button = "decode",
       .source = " \r\n\t ",
       .file = true,
       .shown = "",
       .result = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFile(c.file, c.file ? dir.Write("in", c.source) : "");
    // In file rows the expected values come from the file's bytes alone, so a command that read
    // this text instead would not match them.
    Memo("sourceText")->setBytes(c.file ? "unused" : c.source);
    Memo("resultText")->setBytes("earlier");
    Click(c.button);
    EXPECT_EQ(ShownBytes(), c.shown);
    // This holds even for rows whose result is empty, such as encoding an empty file: whether
    // something waits to be saved cannot be told from the result's length.
    EXPECT_TRUE(Result().unsaved);
    EXPECT_EQ(ResultBytes(), c.result);
  }
  EXPECT_TRUE(script->boxes.empty());
}

TEST_F(ScriptedWindow, SaveWritesTheResultOnce) {
  TempDir dir;
  // The 29 bytes already there must give way to a result of 3; a save that wrote over the start
  // without truncating would leave the old tail behind.
  dir.Write("out", "a much longer earlier content");
  Type("YQBi");
  Click("decode");
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), std::string("a\0b", 3));
  EXPECT_FALSE(Result().unsaved);
  EXPECT_EQ(script->dialogs.back(), "save:transformed text|All files(*.*) (*)|txt");
  Click("save");  // nothing left to save: no dialog
  EXPECT_EQ(script->dialogs.size(), 1u);
  EXPECT_TRUE(script->boxes.empty());
  EXPECT_EQ(ShownBytes(), "a") << "the memo goes on showing the saved result";
}

TEST_F(ScriptedWindow, FailuresShowAnErrorAndKeepEverything) {
  TempDir dir;
  Type("abc");
  // Gives the result "YWJj" that every failing row below must leave shown, kept and still unsaved.
  Click("encode");
  // The rows run in order and share the window. The "encode" and "decode" rows for the unreadable
  // file set no name themselves: they rely on the "calc" row before them having done so.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string text;
  } cases[] = {
      {.what = "save into a missing folder",
       .act = [&] { Save(dir.Path("no/out")); },
       .text = dir.Path("no/out") + ": No such file or directory"},
      {.what = "save onto a folder",
       .act = [&] { Save(dir.path()); },
       .text = dir.path() + ": Is a directory"},
      {.what = "calc of a file that cannot be read",
       .act =
           [&] {
             // On Linux this file can be opened, but reading it from offset 0 fails because
             // nothing is mapped at that address. It therefore tests an error in reading, not in
             // opening.
             SetFile(true, "/proc/self/mem");
             Click("calc");
           },
       .text = "/proc/self/mem: Input/output error"},
      {.what = "encode of a file that cannot be read",
       .act = [&] { Click("encode"); },
       .text = "/proc/self/mem: Input/output error"},
      {.what = "decode of a file that cannot be read",
       .act = [&] { Click("decode"); },
       .text = "/proc/self/mem: Input/output error"},
      {.what = "decode of a refused file",
       .act =
           [&] {
             // Five characters are one full group of four, "YWJj", and one left over. The good
             // group must not be shown or kept as a partial result.
             SetFile(true, dir.Write("bad", "YWJjZ"));
             Click("decode");
           },
       .text = dir.Path("bad") + ": " + kFileDecodeRefusal},
      // A length that leaves one character over is no Base64, padded or not.
      {.what = "decode of a refused text",
       .act =
           [&] {
             // The file box has to be unchecked first, or the file "bad" from the row before would
             // still be the source and the message would name it.
             SetFile(false, "");
             Type("YWJjZ");
             Click("decode");
           },
       .text = "source text: " + kDecodeRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script->boxes.clear();
    c.act();
    // Stops the test when no box came, since the lines below index the first one.
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].caption, "error");
    EXPECT_EQ(script->boxes[0].text, c.text);
    EXPECT_EQ(ShownBytes(), "YWJj");
    EXPECT_TRUE(Result().unsaved);
    EXPECT_EQ(ResultBytes(), "YWJj");
  }
}

TEST_F(ScriptedWindow, Drops) {
  TempDir dir;
  const std::string one = dir.Write("one", "1");
  const std::string two = dir.Write("two", "2");
  // Each round adds a slash and 40 letters until the path has at least 300 bytes. The length comes
  // from many short components because Linux file systems commonly limit a single name to 255
  // bytes.
  std::string longName = dir.path();
  while (longName.size() < 300) longName += "/" + std::string(40, 'd');
  std::filesystem::create_directories(longName);
  // Cuts the temporary folder and its slash off the front, as Write takes a name relative to that
  // folder, and keeps the full path it returns for comparison.
  longName = dir.Write(longName.substr(dir.path().size() + 1) + "/file", "long");
  // The expected name carries over between rows: once the second row has set it to two, each
  // ignored or refused drop must leave it at two until the long name replaces it.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string name;  // in the file name box afterwards
    const char* box;   // the message shown, if any
  } cases[] = {
      {.what = "one file", .names = {one}, .name = one, .box = nullptr},
      {.what = "another file replaces the name", .names = {two}, .name = two, .box = nullptr},
      {.what = "a folder is ignored", .names = {dir.path()}, .name = two, .box = nullptr},
      {.what = "a missing name is ignored",
       .names = {dir.Path("missing")},
       .name = two,
       .box = nullptr},
      {.what = "two files",
       .names = {one, two},
       .name = two,
       .box = "only one file can be accepted."},
      {.what = "no file", .names = {}, .name = two, .box = "something is wrong."},
      {.what = "a name longer than 259 bytes is taken whole",
       .names = {longName},
       .name = longName,
       .box = nullptr},
  };
  Type("abc");
  Click("calc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each row so that the first event checked below belongs to this drop and not to
    // an earlier one.
    script->events.clear();
    script->boxes.clear();
    QStringList names;
    for (const std::string& name : c.names) names << QString::fromStdString(name);
    window->takeDroppedFiles(names);
    EXPECT_EQ(Find<QLineEdit>("fileName")->text().toStdString(), c.name);
    EXPECT_TRUE(Find<QCheckBox>("fileCheck")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>("fileName")->isEnabled());
    ASSERT_FALSE(script->events.empty());
    // Expected for every drop, including those that are ignored or answered with an error box.
    EXPECT_EQ(script->events.front(), "front");
    if (c.box) {
      ASSERT_EQ(script->boxes.size(), 1u);
      EXPECT_EQ(script->boxes[0].text, c.box);
      EXPECT_EQ(script->boxes[0].caption, "error");
    } else {
      EXPECT_TRUE(script->boxes.empty());
    }
    EXPECT_EQ(ShownBytes(), kAbcDigest) << "a drop runs no command";
  }
  // The last accepted drop was the long path, so this digest is that of its content, "long". The
  // text "abc" is still in the source memo, but the checked file goes before it.
  Click("calc");
  EXPECT_EQ(ShownBytes(), "0f5264038205edfb1ac05fbb0e8c5e94");
  Save(dir.Path("saved"));
  EXPECT_EQ(ReadFile(dir.Path("saved")), "0f5264038205edfb1ac05fbb0e8c5e94");
}

// Dropping a file changes the source only. The result of the earlier "encode" is still what gets
// saved, and the file's bytes are read when the next command runs: "xyz" then gives "eHl6".
TEST_F(ScriptedWindow, DroppedFileIsTheSourceAndAnEarlierResultStaysSaveable) {
  TempDir dir;
  Type("abc");
  Click("encode");
  window->takeDroppedFiles({QString::fromStdString(dir.Write("dropped", "xyz"))});
  EXPECT_EQ(ShownBytes(), "YWJj");
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")), "YWJj");
  Click("encode");
  EXPECT_EQ(ShownBytes(), "eHl6");
}

// An exception must not escape from a slot into Qt's event loop, so the window has to catch
// whatever a command throws, including values not derived from std::exception. The caption
// "zelvar" sets these boxes apart from the "error" ones of ordinary failures.
TEST_F(ScriptedWindow, ExceptionFromACommandIsShownAndTheWindowGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    const char* shown;
  };
  const Case cases[] = {
      {.what = "an exception object",
       .fail = [] { throw std::runtime_error("the dialog broke"); },
       .shown = "the dialog broke"},
      // Anything that is no exception object has nothing to say.
      {.what = "anything else", .fail = [] { throw 42; }, .shown = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script->boxes.clear();
    // Makes the scripted open dialog throw, so the exception starts inside the "browse" command.
    script->openFails = c.fail;
    Click("browse");
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text, c.shown);
    EXPECT_EQ(script->boxes[0].caption, "zelvar");
    // No override cursor may remain after the exception has unwound the command, or the whole
    // application would go on showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  Type("abc");
  Click("encode");
  EXPECT_EQ(ShownBytes(), "YWJj");
}

// The window and the batch mode give the same bytes for the same file.
TEST_F(ScriptedWindow, AgreesWithTheBatchMode) {
  TempDir dir;
  const std::string bytes = RandomBytes(300000, 4);
  const std::string in = dir.Write("in", bytes);
  // Saved by the "encode" row and read by the "decode" row, so the order of the rows matters:
  // decoding needs the file that encoding has just written.
  const std::string encoded = dir.Path("in.b64");
  struct Case {
    const char* button;
    std::vector<std::string> args;
    std::string saved;  // where the window's result goes
  } cases[] = {
      {.button = "calc", .args = {"-m", "-i", "-f", in}, .saved = dir.Path("window.md5")},
      {.button = "encode", .args = {"-e", "-i", "-f", in}, .saved = encoded},
      {.button = "decode", .args = {"-d", "-i", "-f", encoded}, .saved = dir.Path("window.bin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SetFile(true, c.args.back());
    Click(c.button);
    Save(c.saved);
    // The batch arguments are a copy extended with the output options; the last element of the
    // row's own list has to stay the input file, which is the name given to the window above.
    std::vector<std::string> batchArgs = c.args;
    batchArgs.insert(batchArgs.end(), {"-o", "-f", dir.Path("batch")});
    auto run = RunProgram(ZELVAR_EXE, batchArgs);
    // All rows write to the same batch file. Going on after a failed run could compare the
    // window's result with output left by the row before.
    ASSERT_EQ(run.status, 0) << run.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print hundreds of thousands of
    // bytes, as EXPECT_EQ would.
    EXPECT_TRUE(ReadFile(c.saved) == ReadFile(dir.Path("batch")));
  }
  EXPECT_TRUE(ReadFile(dir.Path("window.bin")) == bytes) << "the round trip lost bytes";
  // An MD5 in hex is 32 digits, so the saved file holds the digest alone with no line break after
  // it.
  EXPECT_EQ(ReadFile(dir.Path("window.md5")).size(), 32u);
}

}  // namespace
