// The main window's commands: each one picks its source, runs its operation, and shows and keeps
// the result, or shows why it failed and changes nothing.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <memory>

#include "report/Report.h"
#include "verify/DigestCheck.h"
#include "verify/FileDigests.h"
#include "window/Command.h"
#include "window/MainWindow.h"
#include "window/MemoEdit.h"
#include "window/NoteLine.h"
#include "window/Text.h"
#include "window/Verdict.h"

namespace zelvar::window {

namespace {

// kAllFiles is the dialogs' one filter. Its name says "*.*", which means every file; on Linux a
// file name need not have a dot, so its pattern is "*".
const char kAllFiles[] = "All files(*.*) (*)";

// kQuickText is the largest source text whose command runs at once on the window's thread: it
// takes a few milliseconds, less than showing progress would.
constexpr std::size_t kQuickText = std::size_t{1} << 20;

FileQuestion OpenQuestion() {
  return {QStringLiteral("source text"), QString::fromLatin1(kAllFiles), QStringLiteral("txt")};
}

FileQuestion SaveQuestion() {
  return {QStringLiteral("transformed text"), QString::fromLatin1(kAllFiles),
          QStringLiteral("txt")};
}

std::string FileSystemName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

QString ShownName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// DigestsRead holds the digests other than MD5 a read of the file makes beside it.
struct DigestsRead {
  std::shared_ptr<verify::FileDigests> digests;
  ops::Progress progress;
};

// WithDigests is progress that also feeds every byte read to the digests of algorithms.
DigestsRead WithDigests(const ops::Progress& progress,
                        const std::set<verify::Algorithm>& algorithms) {
  DigestsRead read{std::make_shared<verify::FileDigests>(algorithms), progress};
  read.progress.read = nullptr;
  if (!read.digests->Empty()) {
    read.progress.read = [digests = read.digests](const char* data, std::size_t n) {
      digests->Update(data, n);
    };
  }
  return read;
}

// JudgeFile judges the file of a digest command that ended well against check, with the
// digests its read made; while those leave the verdict open, it reads the file again, as it was
// read (a file changed since fails that read, and the verdict rests on what was computed), for
// the next likeliest algorithms. A read that is cancelled cancels the command.
verify::Judgement JudgeFile(const verify::DigestCheck& check, DigestsRead& first,
                            const Command& command, Finished& finished, const Runner& run) {
  verify::ComputedDigests computed = first.digests->Final();
  computed[verify::Algorithm::Md5] = finished.head;
  const Command again{ops::Operation::Digest,
                      ops::Source::File(command.source.value, finished.outcome.read)};
  for (std::set<verify::Algorithm> more = check.More(computed); !more.empty();
       more = check.More(computed)) {
    DigestsRead next = WithDigests(first.progress, more);
    const Finished reread = RunCommand(again, run, 64, next.progress);
    if (reread.outcome.status == ops::Outcome::Status::Cancelled) {
      finished.outcome = reread.outcome;
      return {};
    }
    if (!reread.outcome.ok()) break;
    computed.merge(next.digests->Final());
    if (!std::ranges::all_of(more, [&](verify::Algorithm a) { return computed.contains(a); }))
      break;
  }
  return check.Judge(computed);
}

}  // namespace

void MainWindow::bindClick(QPushButton* button, void (MainWindow::*slot)()) {
  // While work goes on, before the buttons are shown disabled, a click is refused all the same.
  connect(button, &QPushButton::clicked, this, [this, slot] {
    if (!working()) guarded([&] { (this->*slot)(); });
  });
}

void MainWindow::guarded(const std::function<void()>& action) {
  auto show = [this](const char* what) {
    try {
      prompts_->Message(QString::fromUtf8(what), QStringLiteral("zelvar"));
    } catch (...) {
      report::Line(what);
    }
  };
  try {
    action();
  } catch (const std::exception& error) {
    show(error.what());
  } catch (...) {
    // Whatever is thrown that is no exception object has nothing to say.
    show("");
  }
}

void MainWindow::runJob(bool inBackground, JobRunner::Job job, std::function<void()> done) {
  // A job started in the background ends from the event loop, where nothing may be thrown.
  runner_->Start(inBackground, std::move(job), [this, done = std::move(done)] { guarded(done); });
}

void MainWindow::browse() {
  std::optional<QString> name = prompts_->OpenFile(OpenQuestion());
  if (name) setSourceFile(*name);
}

void MainWindow::encode() {
  start(ops::Operation::Encode);
}

void MainWindow::decode() {
  start(ops::Operation::Decode);
}

void MainWindow::calc() {
  start(ops::Operation::Digest);
}

void MainWindow::start(ops::Operation operation) {
  std::optional<ops::Source> source =
      ChooseSource(fileCheck_->isChecked(), fileNameBytes(), sourceText_->bytes());
  if (!source) return;
  const bool inBackground =
      source->kind == ops::Source::Kind::File || source->value.size() > kQuickText;
  // A file name that names no file here leaves the text as the source: that is said, so that
  // the result is not taken for the file's.
  const bool textForFile = fileCheck_->isChecked() && !fileName_->text().isEmpty() &&
                           source->kind == ops::Source::Kind::Text;
  const QString fallback = textForFile
                               ? QStringLiteral("'%1' is not a file here: the source text was used")
                                     .arg(fileName_->text())
                               : QString();
  // A failure of the text is told of as the source text.
  if (source->kind == ops::Source::Kind::Text) source->label = "source text";
  auto command = std::make_shared<const Command>(Command{operation, std::move(*source)});
  // "calc" on a file checks it against the digests the otherwise unused source text gives, as
  // the text is now; the other digests they call for are made from the same read, on the thread
  // that reads ahead. Only when those do not match, and the text leaves other algorithms open (a
  // digest of 128 digits may be SHA-512 or BLAKE2b-512), is the file read again for them.
  // The text is read on the worker too: a long one takes a while.
  std::shared_ptr<const std::string> text;
  if (operation == ops::Operation::Digest && command->source.kind == ops::Source::Kind::File)
    text = std::make_shared<const std::string>(sourceText_->bytes());
  auto finished = std::make_shared<Finished>();
  auto judgement = std::make_shared<verify::Judgement>();
  runJob(
      inBackground,
      [command, finished, text, judgement, run = run_](const ops::Progress& progress) {
        std::optional<verify::DigestCheck> check;
        if (text) check.emplace(*text, command->source.value);
        DigestsRead read =
            WithDigests(progress, check ? check->Algorithms() : std::set<verify::Algorithm>());
        *finished = RunCommand(*command, run, kKeptWhole + 1, read.progress);
        if (check && finished->outcome.ok())
          *judgement = JudgeFile(*check, read, *command, *finished, run);
      },
      [this, command, finished, fallback, judgement] {
        finish(command, std::move(*finished), fallback, *judgement);
      });
}

void MainWindow::finish(const std::shared_ptr<const Command>& made, Finished finished,
                        const QString& fallback, const verify::Judgement& judgement) {
  const Command& command = *made;
  switch (finished.outcome.status) {
    case ops::Outcome::Status::Cancelled:
      // The earlier result stays, and so does what was said of it, but for the cancel.
      return resultText_->setNote(WithVerdict(resultText_, QStringLiteral("cancelled")));
    case ops::Outcome::Status::Failed:
      return showError(finished.outcome.Message());
    case ops::Outcome::Status::Done:
      break;
  }
  const std::uint64_t size = finished.size;
  QString note = fallback;
  if (note.isEmpty()) note = QString::fromStdString(judgement.sentence);
  if (note.isEmpty() && finished.textSize < size) {
    // Decoded bytes are a text only up to their first zero byte.
    note = QStringLiteral(
               "%1 bytes decoded: not text, shown up to the first zero byte; save keeps "
               "every byte")
               .arg(size);
  }
  // The result is kept as its recipe: the text as it was, or the file in the state it was read in.
  Result result{command.operation, {made, &made->source}, {}, size <= kKeptWhole, size, true, {}};
  if (command.source.kind == ops::Source::Kind::File) {
    result.source = std::make_shared<const ops::Source>(
        ops::Source::File(command.source.value, finished.outcome.read));
  }
  if (result.whole) result.bytes = finished.head;
  resultText_->setHead(std::move(finished.head), finished.textSize);
  ShowVerdict(resultText_, judgement);
  resultText_->setNote(note);
  if (!judgement.sentence.empty()) resultText_->noteLine()->announce();
  result_ = std::move(result);
}

void MainWindow::save() {
  if (!result_.ready) {
    // A result is written once; another try is told where it went.
    if (!result_.savedTo.empty()) {
      resultText_->setNote(WithVerdict(
          resultText_, QStringLiteral("already saved to %1; run the command again to save it again")
                           .arg(ShownName(result_.savedTo))));
    }
    return;
  }
  std::optional<QString> chosen = prompts_->SaveFile(SaveQuestion());
  if (!chosen) return;
  const std::string name = FileSystemName(*chosen);
  auto outcome = std::make_shared<ops::Outcome>();
  // A result kept whole is written at once; any other is made again from its recipe, straight
  // into the file, as the batch mode writes one. A file that has changed since fails the save
  // before a byte is written.
  auto result = std::make_shared<const Result>(result_);
  runJob(
      !result->whole,
      [result, name, outcome](const ops::Progress& progress) {
        *outcome = result->whole
                       ? ops::Save(result->bytes, name, progress)
                       : ops::RunToFile(result->operation, *result->source, name, progress);
      },
      [this, name, outcome] { saved(name, *outcome); });
}

void MainWindow::saved(const std::string& name, const ops::Outcome& outcome) {
  // A failed save keeps the result, so that it can be saved elsewhere.
  if (outcome.status == ops::Outcome::Status::Failed) {
    if (outcome.error == ops::Changed())
      return showError(outcome.Message() + ": nothing was saved, and the result is kept");
    return showError(outcome.Message());
  }
  if (!outcome.ok())
    return resultText_->setNote(WithVerdict(resultText_, QStringLiteral("cancelled")));
  resultText_->setNote(
      WithVerdict(resultText_, QStringLiteral("saved to %1").arg(ShownName(name))));
  // The result is saved once; its recipe stays for copying what the memo shows.
  result_.ready = false;
  result_.savedTo = name;
}

void MainWindow::setSourceFile(const QString& name) {
  fileName_->setText(name);
  fileName_->setEnabled(true);
  fileCheck_->setChecked(true);
}

std::string MainWindow::fileNameBytes() const {
  return FileSystemName(fileName_->text());
}

void MainWindow::showError(const std::string& text) {
  prompts_->Message(ToQString(text), QStringLiteral("error"));
}

}  // namespace zelvar::window
