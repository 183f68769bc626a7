// The window on large sources: work on its own thread with progress, Escape and closing, faults
// in the middle of the work, and a large result held once.

#include <QCryptographicHash>
#include <QProgressBar>
#include <QTest>
#include <chrono>
#include <exception>
#include <new>
#include <stdexcept>
#include <thread>

#include "WindowFixture.h"
#include "support/Support.h"
#include "window/widgets/NoteLine.h"

namespace ops = zelvar::ops;

namespace {

// kLarge is a source large enough that its encoding is held in a memory file and shown cut.
constexpr std::size_t kLarge = std::size_t{16} << 20;

// The controls a user works with, all disabled while work goes on.
const char* const kInputs[] = {"sourceText", "fileCheck", "fileName", "browse",
                               "save",       "encode",    "decode",   "calc"};

// WorkingWindow runs the real operations, resting after each piece so that the work lasts long
// enough to watch, and, when asked, failing with a read error halfway through the source, or
// throwing once the operation has run.
class WorkingWindow : public ScriptedWindow {
 protected:
  void SetUp() override {
    ShowScripted([this](ops::Operation operation, const ops::Source& source, ops::Sink& sink,
                        const ops::Progress& progress) {
      std::atomic<bool> stop{false};
      bool fault = false;
      ops::Progress slowed;
      slowed.cancel = &stop;
      slowed.report = [&](std::uint64_t done, std::uint64_t total) {
        if (progress.report) progress.report(done, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fault = failHalfway && done * 2 >= total;
        if (fault || (progress.cancel != nullptr && progress.cancel->load())) stop = true;
      };
      ops::Outcome outcome = ops::Run(operation, source, sink, slowed);
      if (thrown) std::rethrow_exception(thrown);
      if (fault)
        outcome = ops::Outcome::Failed(
            {source.FailureSubject(), std::make_error_code(std::errc::io_error)});
      lastStatus = outcome.status;
      return outcome;
    });
  }

  QProgressBar* Progress() const {
    return Memo("resultText")->findChild<QProgressBar*>(QStringLiteral("progress"));
  }
  // AwaitProgress waits until the window shows that it is at work.
  bool AwaitProgress() const {
    return QTest::qWaitFor([this] { return Progress()->isVisible(); }, 20000);
  }
  // Layout is where every control of the window is, the note line's own parts left out: they are
  // laid out only once it shows.
  std::vector<QRect> Layout() const {
    std::vector<QRect> places;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      const QString name = widget->objectName();
      if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_")) &&
          widget->parentWidget()->objectName() != QStringLiteral("noteLine"))
        places.push_back(widget->geometry());
    }
    return places;
  }
  // InWindow is where widget is, in the window's coordinates.
  QRect InWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
  }
  // Escape presses Escape where the keyboard's focus is.
  void Escape() const {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window.get(), Qt::Key_Escape);
  }
  // ExpectEarlierResult checks that the memo and the result are those of encoding "abc".
  void ExpectEarlierResult() const {
    EXPECT_EQ(ShownBytes(), "YWJj");
    EXPECT_EQ(ResultBytes(), "YWJj");
    EXPECT_TRUE(Result().unsaved);
  }

  bool failHalfway = false;
  std::exception_ptr thrown;  // thrown once the operation has run, as by what follows it
  ops::Outcome::Status lastStatus = ops::Outcome::Status::Done;
};

TEST_F(WorkingWindow, LargeFileShowsProgressAndEndsWithTheRightResult) {
  TempDir dir;
  const std::string bytes = RandomBytes(kLarge, 11);
  const std::string in = dir.Write("large", bytes);
  const std::vector<QRect> idle = Layout();
  SetFile(true, in);
  Press("encode");
  Press("calc");  // refused: one command at a time
  ASSERT_TRUE(AwaitProgress());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  for (const char* name : kInputs) EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  EXPECT_EQ(Layout(), idle);
  // The progress is one line over the bottom of the result memo, inside its frame.
  const QRect memo = Memo("resultText")->geometry();
  const QRect line = InWindow(Memo("resultText")->findChild<QWidget*>(QStringLiteral("noteLine")));
  EXPECT_TRUE(memo.contains(line)) << "the note line is not over the result memo";
  EXPECT_LE(memo.bottom() - line.bottom(), 2) << "the note line is not at the memo's bottom";
  EXPECT_TRUE(line.contains(InWindow(Progress())));

  // The speed and the time left are said once the work has gone on long enough to measure them.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Memo("resultText")->noteLine()->text().contains(QStringLiteral(" left \u00b7 "));
      },
      20000));
  Shoot("working.png");
  const QImage before = window->grab().toImage();
  const int value = Progress()->value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Progress()->value() > value + 50; }, 20000));
  EXPECT_NE(window->grab().toImage(), before) << "the window did not repaint as work went on";

  ASSERT_TRUE(AwaitIdle());
  EXPECT_FALSE(Progress()->isVisible());
  for (const char* name : kInputs) EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Layout(), idle);

  auto batch = RunProgram(ZELVAR_EXE, {"-e", "-i", "-f", in, "-o", "-f", dir.Path("batch.b64")});
  ASSERT_EQ(batch.status, 0) << batch.err;
  const std::string encoded = ReadFile(dir.Path("batch.b64"));
  EXPECT_TRUE(ResultBytes() == encoded);
  EXPECT_FALSE(Result().whole) << "a large result is kept as its recipe alone";
  EXPECT_EQ(Result().size, encoded.size());
  EXPECT_LE(ShownBytes().size(), std::size_t{1} << 20) << "the memo keeps only what it shows";
  EXPECT_TRUE(encoded.starts_with(ShownBytes()));
  EXPECT_EQ(Memo("resultText")->accessibleDescription(),
            QStringLiteral("first 1.0 MiB of 21.9 MiB shown; all of it is kept"));

  // Saving a large result is work too, and writes every byte.
  script->answers.push_back(QString::fromStdString(dir.Path("saved.b64")));
  Press("save");
  EXPECT_TRUE(window->working());
  ASSERT_TRUE(AwaitIdle());
  EXPECT_TRUE(ReadFile(dir.Path("saved.b64")) == encoded);
  EXPECT_FALSE(Result().unsaved);

  Click("calc");
  EXPECT_EQ(ShownBytes(),
            QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
                .toHex()
                .toStdString());
  EXPECT_TRUE(script->boxes.empty());
}

TEST_F(WorkingWindow, SmallTextIsDoneAtOnce) {
  Type(QStringLiteral("abc"));
  Press("encode");
  EXPECT_FALSE(window->working());
  EXPECT_EQ(ShownBytes(), "YWJj");
  EXPECT_TRUE(Result().whole);
}

// Escape, or closing the window, stops a command, which then changes nothing.
TEST_F(WorkingWindow, StoppedMidWorkChangesNothing) {
  TempDir dir;
  const std::string in = dir.Write("large", std::string(kLarge, 'A'));
  struct Case {
    const char* what;
    const char* button;
    std::function<void()> stop;
  } cases[] = {
      {.what = "Escape in encode", .button = "encode", .stop = [&] { Escape(); }},
      {.what = "Escape in decode", .button = "decode", .stop = [&] { Escape(); }},
      {.what = "Escape in calc", .button = "calc", .stop = [&] { Escape(); }},
      {.what = "closing the window", .button = "encode", .stop = [&] { window->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->show();
    SetFile(false, "");
    Type(QStringLiteral("abc"));
    Click("encode");
    SetFile(true, in);
    Press(c.button);
    ASSERT_TRUE(AwaitProgress());
    c.stop();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(lastStatus, ops::Outcome::Status::Cancelled);
    ExpectEarlierResult();
    EXPECT_FALSE(Progress()->isVisible());
  }
  EXPECT_TRUE(script->boxes.empty());

  // The window gone mid-work: the work is stopped, not waited for.
  window->show();
  Press("encode");
  window.reset();
  EXPECT_EQ(lastStatus, ops::Outcome::Status::Cancelled);
}

TEST_F(WorkingWindow, FaultMidWorkShowsTheErrorAndChangesNothing) {
  TempDir dir;
  const std::string in = dir.Write("large", std::string(kLarge, 'A'));
  Type(QStringLiteral("abc"));
  Click("encode");
  failHalfway = true;
  SetFile(true, in);
  for (const char* button : {"encode", "decode", "calc"}) {
    SCOPED_TRACE(button);
    script->boxes.clear();
    Click(button);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].caption, "error");
    EXPECT_EQ(script->boxes[0].text, in + ": Input/output error");
    ExpectEarlierResult();
  }

  // What the work throws on its thread, beside the operation, is a failure shown in a box: a
  // want of memory as the source's, anything else as it says; the process lives on.
  failHalfway = false;
  struct Thrown {
    std::exception_ptr exception;
    const char* caption;
    std::string text;
  };
  const Thrown throws[] = {
      {.exception = std::make_exception_ptr(std::bad_alloc()),
       .caption = "error",
       .text = in + ": Cannot allocate memory"},
      {.exception = std::make_exception_ptr(std::runtime_error("out of order")),
       .caption = "zelvar",
       .text = "out of order"},
  };
  for (const Thrown& t : throws) {
    thrown = t.exception;
    for (const char* button : {"encode", "calc"}) {
      SCOPED_TRACE(std::string(button) + " " + t.text);
      script->boxes.clear();
      Click(button);
      ASSERT_EQ(script->boxes.size(), 1u);
      EXPECT_EQ(script->boxes[0].caption, t.caption);
      EXPECT_EQ(script->boxes[0].text, t.text);
      ExpectEarlierResult();
    }
  }
  thrown = nullptr;

  // A full disk while saving a large result: the result stays, to be saved elsewhere.
  failHalfway = false;
  Click("encode");
  const std::string shown = ShownBytes();
  const std::uint64_t size = Result().size;
  script->boxes.clear();
  Save("/dev/full");
  ASSERT_EQ(script->boxes.size(), 1u);
  EXPECT_EQ(script->boxes[0].text, "/dev/full: No space left on device");
  EXPECT_TRUE(Result().unsaved);
  EXPECT_EQ(ShownBytes(), shown);
  Save(dir.Path("out"));
  EXPECT_EQ(ReadFile(dir.Path("out")).size(), size);
}

}  // namespace
