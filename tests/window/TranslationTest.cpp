// The window can be translated: every text it says goes through Qt's translation, in one context.
// A translator that marks each text it is asked for shows a text that bypasses it, unmarked; a
// text made of parts shows each part marked.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTranslator>
#include <string>
#include <string_view>
#include <vector>

#include "HeldWork.h"
#include "WindowFixture.h"
#include "support/Support.h"
#include "window/widgets/NoteLine.h"

namespace {

// Marking translates every text of the window's context into itself in brackets.
class Marking : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (std::string_view(context) != "Window") return {};
    return u'[' + QString::fromUtf8(source) + u']';
  }
};

class TranslatedWindow : public ScriptedWindow {
 protected:
  void SetUp() override {
    window_testing::StartQt();
    QCoreApplication::installTranslator(&marking_);
    ShowScripted(held.Operations());
  }
  void TearDown() override {
    ScriptedWindow::TearDown();
    QCoreApplication::removeTranslator(&marking_);
  }
  QString Note() const { return Memo("resultText")->noteLine()->text(); }

  window_testing::HeldWork held;

 private:
  Marking marking_;
};

TEST_F(TranslatedWindow, EveryTextTheWindowSaysIsTranslated) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("[ZELVAR v1.01a]"));
  // What every control shows and what assistive technology reads of it.
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const std::string name = widget->objectName().toStdString();
    if (name.empty() || name.starts_with("qt_")) continue;
    SCOPED_TRACE(name);
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget); label && name.ends_with("Label"))
      shown = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && name != "cancelWork")
      shown = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
    for (const QString& text : {shown, widget->accessibleName(), widget->accessibleDescription()}) {
      if (!text.isEmpty()) {
        EXPECT_TRUE(text.startsWith(u'[') && text.endsWith(u']')) << text.toStdString();
      }
    }
  }
  EXPECT_EQ(Find<QWidget>("save")->accessibleName(), QStringLiteral("[save]"));
  EXPECT_EQ(Find<QWidget>("save")->accessibleDescription(),
            QStringLiteral("[[save the transformed text to a file] (Ctrl+S)]"));

  // The notes on a result, the file dialog, and a box.
  TempDir dir;
  Type("AAAA");
  Click("decode");
  EXPECT_EQ(Note(), QStringLiteral("[3 bytes decoded: not text, shown up to the first zero byte; "
                                   "save keeps every byte]"));
  Type("abc");
  SetFile(true, dir.Path("missing"));
  Click("encode");
  EXPECT_EQ(Note().toStdString(),
            "['" + dir.Path("missing") + "' is not a file here: the source text was used]");
  Save(dir.Path("out"));
  EXPECT_EQ(script->dialogs,
            (std::vector<std::string>{"save:[transformed text]|[All files(*.*) (*)]|txt"}));
  // What is added to the note follows what was said of the result.
  const std::string said =
      "[['" + dir.Path("missing") + "' is not a file here: the source text was used] \u00b7 ";
  EXPECT_EQ(Note().toStdString(), said + "[saved to " + dir.Path("out") + "]]");
  Click("save");
  EXPECT_EQ(Note().toStdString(), said + "[already saved to " + dir.Path("out") +
                                      "; run the command again to save it again]]");
  window->takeDroppedFiles({QStringLiteral("/one"), QStringLiteral("/two")});
  ASSERT_EQ(script->boxes.size(), 1U);
  EXPECT_EQ(script->boxes[0].text, "[only one file can be accepted.]");
  EXPECT_EQ(script->boxes[0].caption, "[error]");

  // The progress while work goes on, and the note once it is cancelled.
  SetFile(true, dir.Write("in", "data"));
  Press("encode");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo("resultText")->noteLine()->working(); }, 20000));
  // How far it has come, then how to stop it, all in one form.
  EXPECT_TRUE(Note().startsWith(u'[') && Note().endsWith(QStringLiteral("Esc cancels]")))
      << Note().toStdString();
  window->cancel();
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(Note().toStdString(), said + "[cancelled]]");

  // The verdict on a file, each part of its sentence; the algorithm and the name as they are.
  held.letGo = true;
  SetFile(true, dir.Write("abc.txt", "abc"));
  const std::string abc = kMd5OfAbc, empty = kMd5OfEmpty;
  const struct {
    std::string text;
    const char* said;
  } verdicts[] = {
      {abc + "  abc.txt", "[[\u2713 MD5 matches [line 1]] (abc.txt)]"},
      {empty + "\n\n" + empty + "  b.iso",
       "[[\u2717 none of 2 digests matches]; none names this file]"},
      {"no digest here", "[no digest in the source text]"},
  };
  for (const auto& verdict : verdicts) {
    Type(QString::fromStdString(verdict.text));
    Click("calc");
    EXPECT_EQ(Note().toStdString(), verdict.said);
  }

  // What was read of a pasted text, each part of it; a media type as the text writes it.
  SetFile(false, "");
  Type("data:text/plain;base64,YWJj");
  Click("decode");
  EXPECT_EQ(Note().toStdString(), "[[[data: URL], text/plain]: 3 bytes decoded]");
}

}  // namespace
