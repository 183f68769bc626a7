// The window from the keyboard and to assistive technology: Enter on a button, the shortcut keys,
// and the names and labels of the controls.

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "HeldWork.h"
#include "WindowFixture.h"
#include "support/Support.h"

namespace ops = zelvar::ops;

namespace {

const char* const kButtons[] = {"browse", "save", "encode", "decode", "calc"};

// Key presses key where the keyboard's focus is, as the user would.
void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : window, key, modifiers);
}

// Return, and Enter as the keypad sends it.
struct EnterKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
const EnterKey kEnterKeys[] = {
    {.name = "Return", .key = Qt::Key_Return, .modifiers = Qt::NoModifier},
    {.name = "keypad Enter", .key = Qt::Key_Enter, .modifiers = Qt::KeypadModifier}};

TEST_F(ScriptedWindow, EnterAndReturnPressTheFocusedButton) {
  TempDir dir;
  struct Case {
    const char* button;
    std::function<void(const std::string& file)> before;  // file: a name no case has used
    std::function<void(const std::string& file)> check;
  };
  const Case cases[] = {
      {.button = "encode",
       .before = [&](auto&) { Type("abc"); },
       .check = [&](auto&) { EXPECT_EQ(ShownBytes(), "YWJj"); }},
      {.button = "decode",
       .before = [&](auto&) { Type("YWJj"); },
       .check = [&](auto&) { EXPECT_EQ(ShownBytes(), "abc"); }},
      {.button = "calc",
       .before = [&](auto&) { Type("abc"); },
       .check = [&](auto&) { EXPECT_EQ(ShownBytes(), kMd5OfAbc); }},
      {.button = "browse",
       .before = [&](auto& file) { script->answers.push_back(QString::fromStdString(file)); },
       .check =
           [&](auto& file) {
             EXPECT_EQ(Find<QLineEdit>("fileName")->text(), QString::fromStdString(file));
           }},
      {.button = "save",
       .before =
           [&](auto& file) {
             Type("abc");
             Click("encode");
             script->answers.push_back(QString::fromStdString(file));
           },
       .check = [&](auto& file) { EXPECT_EQ(ReadFile(file), "YWJj"); }},
  };
  int files = 0;
  for (const EnterKey& key : kEnterKeys) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key.name) + " on " + c.button);
      const std::string file = dir.Path(std::to_string(++files));
      SetFile(false, "");
      Memo("resultText")->setBytes("earlier");
      c.before(file);
      Find<QPushButton>(c.button)->setFocus(Qt::TabFocusReason);
      Key(window.get(), key.key, key.modifiers);
      EXPECT_TRUE(AwaitIdle());
      c.check(file);
    }
  }
  EXPECT_TRUE(script->answers.empty());
  EXPECT_TRUE(script->boxes.empty());
}

TEST_F(ScriptedWindow, EnterElsewherePressesNoButton) {
  std::vector<std::unique_ptr<QSignalSpy>> clicks;
  for (const char* name : kButtons)
    clicks.push_back(std::make_unique<QSignalSpy>(Find<QPushButton>(name), &QPushButton::clicked));
  Type("abc");
  Memo("sourceText")->moveCursor(QTextCursor::End);
  Memo("resultText")->setBytes("earlier");
  SetFile(true, "");
  for (const char* name : {"sourceText", "resultText", "fileName", "fileCheck"}) {
    for (const EnterKey& key : kEnterKeys) {
      SCOPED_TRACE(std::string(key.name) + " in " + name);
      // Straight from a button, which Enter would have pressed while it had the focus.
      Find<QPushButton>("encode")->setFocus(Qt::TabFocusReason);
      Find<QWidget>(name)->setFocus(Qt::TabFocusReason);
      Key(window.get(), key.key, key.modifiers);
    }
  }
  for (std::size_t i = 0; i < clicks.size(); ++i) EXPECT_EQ(clicks[i]->count(), 0) << kButtons[i];
  EXPECT_EQ(SourceBytes(), "abc\r\n\r\n") << "Enter in the source memo breaks a line";
  EXPECT_EQ(ShownBytes(), "earlier");
  EXPECT_TRUE(script->dialogs.empty());
}

// The shortcut keys click their button after a moment, as the mouse would, from wherever the
// focus is; none of them edits the memo or the box that has the focus.
TEST_F(ScriptedWindow, ShortcutKeysClickTheirButtonFromAnyControl) {
  TempDir dir;
  auto* fileName = Find<QLineEdit>("fileName");
  struct Command {
    Qt::Key key;
    const char* source;
    std::string result;
  };
  const Command commands[] = {{.key = Qt::Key_E, .source = "abc", .result = "YWJj"},
                              {.key = Qt::Key_D, .source = "YWJj", .result = "abc"},
                              {.key = Qt::Key_M, .source = "abc", .result = kMd5OfAbc}};
  for (const char* focus : {"sourceText", "resultText", "fileName", "calc"}) {
    SCOPED_TRACE(focus);
    SetFile(true, "");
    for (const Command& c : commands) {
      SCOPED_TRACE(c.result);
      Memo("resultText")->setBytes("earlier");
      Type(c.source);
      Find<QWidget>(focus)->setFocus(Qt::TabFocusReason);
      Key(window.get(), c.key, Qt::ControlModifier);
      EXPECT_TRUE(QTest::qWaitFor([&] { return ShownBytes() == c.result; }));
      EXPECT_TRUE(AwaitIdle());
      EXPECT_EQ(SourceBytes(), c.source);
      EXPECT_EQ(fileName->text(), "");
    }
    Type("abc");
    Click("encode");
    const std::string chosen = dir.Path(std::string("chosen-") + focus);
    script->answers.push_back(QString::fromStdString(chosen));
    Find<QWidget>(focus)->setFocus(Qt::TabFocusReason);
    Key(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileName->text().toStdString() == chosen; }));

    const std::string saved = dir.Path(std::string("saved-") + focus);
    script->answers.push_back(QString::fromStdString(saved));
    Key(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(saved); }));
    EXPECT_TRUE(AwaitIdle());
    EXPECT_EQ(ReadFile(saved), "YWJj");
  }
  EXPECT_TRUE(script->answers.empty());
  EXPECT_TRUE(script->boxes.empty());
}

// No shortcut is a key that a memo or the file name box takes for itself: Qt offers a key to
// the focused control first (a shortcut override), and a control that takes it there keeps it
// from the shortcut.
TEST_F(ScriptedWindow, NoShortcutIsAKeyTheEditsTake) {
  Type("some text");
  Memo("resultText")->setBytes("more text");
  SetFile(true, "a name");
  for (const char* name : kButtons) {
    const QKeySequence shortcut = Find<QPushButton>(name)->shortcut();
    SCOPED_TRACE(name);
    ASSERT_EQ(shortcut.count(), 1);
    for (const char* edit : {"sourceText", "resultText", "fileName"}) {
      SCOPED_TRACE(edit);
      QWidget* widget = Find<QWidget>(edit);
      widget->setFocus(Qt::TabFocusReason);
      const QKeyCombination key = shortcut[0];
      QKeyEvent offered(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
      offered.ignore();
      QApplication::sendEvent(widget, &offered);
      EXPECT_FALSE(offered.isAccepted());
    }
  }
  // A key that the memos do take, to show that the test sees it.
  QKeyEvent selectAll(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
  selectAll.ignore();
  QApplication::sendEvent(Memo("sourceText"), &selectAll);
  EXPECT_TRUE(selectAll.isAccepted());
}

// HeldWindow holds the work on a source file until the test lets it go or it is cancelled; work
// on a text, which runs on the window's thread, goes at once.
class HeldWindow : public ScriptedWindow {
 protected:
  void SetUp() override { ShowScripted(held.Operations()); }

  window_testing::HeldWork held;
};

TEST_F(HeldWindow, ShortcutsAreRefusedWhileWorkGoesOn) {
  TempDir dir;
  Type("abc");
  Click("encode");
  SetFile(true, dir.Write("in", "file bytes"));
  Press("encode");
  ASSERT_TRUE(window->working());

  // Pressed at once, before the window shows that it works, the keys click, and the clicks are
  // refused.
  QSignalSpy browseClicks(Find<QPushButton>("browse"), &QPushButton::clicked);
  QSignalSpy saveClicks(Find<QPushButton>("save"), &QPushButton::clicked);
  Key(window.get(), Qt::Key_O, Qt::ControlModifier);
  Key(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return browseClicks.count() == 1 && saveClicks.count() == 1; }));
  EXPECT_TRUE(script->dialogs.empty());

  // Once it shows it, with the buttons disabled, the keys click nothing. A key that clicks a
  // button holds it down at once and lets it go, clicked, a moment later: a button not held down
  // once the keys are handled will not be clicked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Find<QPushButton>("browse")->isEnabled(); }));
  Key(window.get(), Qt::Key_O, Qt::ControlModifier);
  Key(window.get(), Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(Find<QPushButton>("browse")->isDown());
  EXPECT_FALSE(Find<QPushButton>("save")->isDown());
  EXPECT_EQ(browseClicks.count(), 1);
  EXPECT_EQ(saveClicks.count(), 1);
  EXPECT_TRUE(script->dialogs.empty());

  // The work goes on to its end, and then the keys work again.
  held.letGo = true;
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(ShownBytes(), "ZmlsZSBieXRlcw==");
  script->answers.push_back(QString::fromStdString(dir.Path("out")));
  Key(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !script->dialogs.empty(); }));
  EXPECT_TRUE(AwaitIdle());
  EXPECT_EQ(ReadFile(dir.Path("out")), "ZmlsZSBieXRlcw==");
  EXPECT_TRUE(script->boxes.empty());
}

// What assistive technology reads for each control: its name, its description, and what labels
// it on screen: a label whose buddy it is, or the group box it stands in.
TEST_F(ScriptedWindow, ControlsHaveNamesDescriptionsAndLabels) {
  struct Case {
    const char* widget;
    const char* name;
    const char* description;
    const char* label;  // null: nothing
  };
  const Case cases[] = {
      {.widget = "sourceText", .name = "source text", .description = "", .label = "sourceLabel"},
      {.widget = "resultText",
       .name = "transformed text",
       .description = "",
       .label = "resultLabel"},
      {.widget = "fileCheck",
       .name = "file",
       .description = "work on the named source file instead of the source text",
       .label = nullptr},
      {.widget = "fileName", .name = "source file name", .description = "", .label = nullptr},
      {.widget = "browse",
       .name = "browse",
       .description = "choose the source file (Ctrl+O)",
       .label = nullptr},
      {.widget = "save",
       .name = "save",
       .description = "save the transformed text to a file (Ctrl+S)",
       .label = nullptr},
      {.widget = "base64Group", .name = "BASE64", .description = "", .label = nullptr},
      {.widget = "encode",
       .name = "encode",
       .description = "encode the source in Base64 (Ctrl+E)",
       .label = "base64Group"},
      {.widget = "decode",
       .name = "decode",
       .description = "decode the source from Base64 (Ctrl+D)",
       .label = "base64Group"},
      {.widget = "md5Group", .name = "MD5", .description = "", .label = nullptr},
      {.widget = "calc",
       .name = "calc",
       .description = "calculate the MD5 digest of the source (Ctrl+M)",
       .label = "md5Group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    QWidget* widget = Find<QWidget>(c.widget);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(read->text(QAccessible::Description), QString::fromUtf8(c.description));
    // A button's tool tip says the same, with its key, to those who point at it.
    if (qobject_cast<QPushButton*>(widget) != nullptr) {
      EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.description));
    }
    QList<QAccessibleInterface*> labels;
    for (const auto& [other, relation] : read->relations(QAccessible::Label))
      labels.push_back(other);
    if (c.label == nullptr) {
      EXPECT_TRUE(labels.isEmpty());
      continue;
    }
    QWidget* label = Find<QWidget>(c.label);
    if (auto* text = qobject_cast<QLabel*>(label)) {
      EXPECT_EQ(text->buddy(), widget);
    }
    EXPECT_EQ(labels, QList<QAccessibleInterface*>{QAccessible::queryAccessibleInterface(label)});
  }
}

}  // namespace
