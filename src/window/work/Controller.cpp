// The window's commands: each one picks its source, runs its operation, and shows and keeps the
// result, or shows why it failed and changes nothing.

#include "window/work/Controller.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <exception>
#include <new>
#include <system_error>

#include "io/InputFile.h"
#include "report/Report.h"
#include "window/work/Beside.h"
#include "window/work/JobRunner.h"
#include "window/work/ListCheck.h"
#include "window/work/Messages.h"
#include "window/work/ResultCopy.h"
#include "window/work/Text.h"

namespace zelvar::window {

namespace {

// kLargestTextRunAtOnce is the largest source text whose command runs at once on the window's
// thread: it takes a few milliseconds, less than showing progress would.
constexpr std::size_t kLargestTextRunAtOnce = std::size_t{1} << 20;

// kSuffix is the extension the file dialogs add to a typed name that has none.
const QString kSuffix = QStringLiteral("txt");

std::string FileSystemName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

QString ShownName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// ChooseSource is the source a command works on: the file named by fileName, exactly as typed,
// when fileChecked and it names a file (io::IsReadableFile); else the text's bytes; nothing at all
// when the text is empty.
std::optional<ops::Source> ChooseSource(bool fileChecked, const std::string& fileName,
                                        const std::string& text) {
  if (fileChecked && io::IsReadableFile(fileName)) return ops::Source::File(fileName);
  if (text.empty()) return std::nullopt;
  return ops::Source::Text(text);
}

// Blank tells whether text holds nothing but blanks and line breaks.
bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

Controller::Controller(QWidget* window, ResultView& view, std::unique_ptr<Prompts> prompts,
                       OperationRunner run)
    : QObject(window), view_(view), prompts_(std::move(prompts)), run_(std::move(run)) {
  if (run_ == nullptr) run_ = ops::Run;
  runner_ = new JobRunner(window);
}

Controller::~Controller() = default;

bool Controller::working() const {
  return runner_->Running();
}

void Controller::cancel() {
  runner_->cancel();
}

void Controller::guarded(const std::function<void()>& action) {
  auto show = [this](const char* what) {
    try {
      prompts_->Message(QString::fromUtf8(what), messages::ProgramCaption());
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

void Controller::runJob(bool inBackground, std::function<void(const ops::Progress&)> job,
                        std::function<void()> done) {
  // What a job throws is carried from its thread to its end, and a job started in the background
  // ends from the event loop, where nothing may be thrown: both are shown in a box instead.
  auto thrown = std::make_shared<std::exception_ptr>();
  runner_->Start(
      inBackground,
      [job = std::move(job), thrown](const ops::Progress& progress) {
        try {
          job(progress);
        } catch (...) {
          *thrown = std::current_exception();
        }
      },
      [this, done = std::move(done), thrown] {
        guarded([&] {
          if (*thrown) std::rethrow_exception(*thrown);
          done();
        });
      });
}

void Controller::start(ops::Operation operation, bool fileChecked, const QString& fileName,
                       const std::string& text) {
  std::optional<ops::Source> source = ChooseSource(fileChecked, FileSystemName(fileName), text);
  if (!source) return;
  const bool inBackground =
      source->kind == ops::Source::Kind::File || source->value.size() > kLargestTextRunAtOnce;
  // A file name that names no file here leaves the text as the source: that is said, so that
  // the result is not taken for the file's.
  const bool textForFile =
      fileChecked && !fileName.isEmpty() && source->kind == ops::Source::Kind::Text;
  const QString fallback = textForFile ? messages::TextForFile(fileName) : QString();
  // A failure of the text is told of as the source text.
  if (source->kind == ops::Source::Kind::Text) source->label = messages::SourceText().toStdString();
  auto command = std::make_shared<const Command>(Command{operation, std::move(*source)});
  // "calc" on a file checks it against the digests the otherwise unused source text gives, as
  // the text is now; the other digests they call for are made from the same read, on the thread
  // that reads ahead. The text is read on the worker too: a long one takes a while.
  std::shared_ptr<const std::string> published;
  if (operation == ops::Operation::Digest && command->source.kind == ops::Source::Kind::File)
    published = std::make_shared<const std::string>(text);
  // A decode of a text decodes the Base64 that the text wraps, found on the worker too, where the
  // whole end of the command is made; here it is only kept and shown.
  auto finished = std::make_shared<Finished>();
  runJob(
      inBackground,
      [command, published, fallback, finished, run = run_](const ops::Progress& progress) {
        try {
          unwrap::Findings findings;
          const std::shared_ptr<const Command> made = UnwrapDecode(command, findings);
          // With no text to judge it against, the file is judged against the lists beside it.
          const bool beside = published != nullptr && Blank(*published);
          // A clearsigned text's signature is checked too.
          CheckedRun checked = beside      ? RunBeside(*made, run, progress)
                               : published ? RunPasted(*made, *published, run, progress)
                                           : RunChecked(*made, nullptr, run, progress);
          *finished = Finish(made, std::move(checked), fallback, findings);
          // A digest of a file that is a checksum list, or with one in the source text, offers
          // to check the files the list names.
          if (finished->outcome.ok() && published != nullptr) {
            finished->offer = OfferFor(made->source.value, *published);
          }
        } catch (const std::bad_alloc&) {
          // Reading the wrapping, the published digests or the picture wants memory as the
          // operation does: its want fails the command on its source, as the operation's would.
          finished->outcome =
              ops::Outcome::Failed({command->source.FailureSubject(),
                                    std::make_error_code(std::errc::not_enough_memory)});
        }
      },
      [this, finished] {
        switch (finished->outcome.status) {
          case ops::Outcome::Status::Cancelled:
            // The earlier result stays, and so does what was said of it; the note adds the cancel.
            return view_.addNote(messages::Cancelled());
          case ops::Outcome::Status::Failed:
            return showFailure(finished->outcome.failure, finished->shown.note);
          case ops::Outcome::Status::Done:
            break;
        }
        view_.showResult(std::move(finished->shown));
        result_ = std::move(finished->result);
        offer_ = std::move(finished->offer);
        view_.showOffer(offer_.count == 0 ? QString() : messages::ListOffered(offer_.count));
      });
}

void Controller::checkListed() {
  if (offer_.count == 0 || working()) return;
  const ListOffer offer = offer_;
  auto checked = std::make_shared<ListChecked>();
  runJob(
      true,
      [offer, checked](const ops::Progress& progress) {
        *checked = CheckListed(*offer.text, offer.folder, progress);
      },
      [this, checked, offer] {
        if (checked->cancelled) return view_.addNote(messages::Cancelled());
        std::string report = ListReport(*checked);
        std::size_t matching = 0, differing = 0, notFound = 0;
        for (const ListedFile& file : checked->files) {
          matching += file.state == ListedFile::State::Matches ? 1 : 0;
          differing += file.state == ListedFile::State::Differs ? 1 : 0;
          notFound += file.state == ListedFile::State::NotRead ? 1 : 0;
        }
        const std::size_t total = checked->files.size();
        const QString note = messages::ListSummary(matching, total, differing, notFound);
        const std::uint64_t size = report.size();
        // The report is kept whole: it is the result that "save" writes.
        result_ = {ops::Operation::Digest, nullptr, report, true, size, true, {}};
        view_.showResult({std::move(report),
                          size,
                          matching == total ? verify::Verdict::Match : verify::Verdict::Mismatch,
                          true,
                          note,
                          {}});
        view_.showOffer(messages::ListOffered(offer.count));
      });
}

std::optional<QString> Controller::askSourceFile() {
  return prompts_->OpenFile({messages::OpenTitle(), messages::AllFilesFilter(), kSuffix, {}});
}

void Controller::save() {
  if (!result_.unsaved) {
    // A result is written once; another try is told where it went.
    if (!result_.savedTo.empty())
      view_.addNote(messages::AlreadySavedTo(ShownName(result_.savedTo)));
    return;
  }
  // The dialog opens where the last result was saved.
  std::optional<QString> chosen =
      prompts_->SaveFile({messages::SaveTitle(), messages::AllFilesFilter(), kSuffix, savedIn_});
  if (!chosen) return;
  const std::string name = FileSystemName(*chosen);
  auto outcome = std::make_shared<ops::Outcome>();
  // A result kept whole is written at once; any other is made again from its recipe, straight
  // into the file, as the batch mode writes one. A file that has changed since fails the save
  // before a byte is written.
  auto result = std::make_shared<const KeptResult>(result_);
  runJob(
      !result->whole,
      [result, name, outcome](const ops::Progress& progress) {
        *outcome = result->whole
                       ? ops::Save(result->bytes, name, progress)
                       : ops::RunToFile(result->operation, *result->source, name, progress);
      },
      [this, name, outcome] { saved(name, *outcome); });
}

void Controller::saved(const std::string& name, const ops::Outcome& outcome) {
  // A failed save keeps the result, so that it can be saved elsewhere.
  if (outcome.status == ops::Outcome::Status::Failed) return showFailure(outcome.failure);
  if (!outcome.ok()) return view_.addNote(messages::Cancelled());
  view_.addNote(messages::SavedTo(ShownName(name)));
  // The result is saved once; its recipe stays for copying what the memo shows.
  result_.unsaved = false;
  result_.savedTo = name;
  savedIn_ = QFileInfo(ShownName(name)).absolutePath();
}

QMimeData* Controller::copyWhole(bool asked) {
  if (result_.source == nullptr && !result_.whole) return nullptr;
  if (result_.size > kClipboardLimit) {
    // Only a copy the user asked for is told of; a selection alone offers nothing.
    if (asked) {
      prompts_->Message(
          messages::TooLargeForClipboard(ReadableSize(result_.size), ReadableSize(kClipboardLimit)),
          messages::ProgramCaption());
    }
    return nullptr;
  }
  // Bytes that only programs that take bytes get are said to be copied, since a paste of text
  // gets nothing.
  if (asked && !result_.text) view_.addNote(messages::CopiedAsBytes(ReadableSize(result_.size)));
  return new ResultCopy(result_);
}

void Controller::showFailure(const io::Failure& failure, const QString& looks) {
  const QString told = ToQString(io::FailureText(failure));
  const QString text = failure.error == ops::Changed() ? messages::NothingSaved(told)
                       : looks.isEmpty()               ? told
                                                       : messages::RefusedText(told, looks);
  prompts_->Message(text, messages::ErrorCaption());
}

}  // namespace zelvar::window
