#pragma once

// The window's controller, apart from its widgets: the window forwards its clicks here. It starts
// a command on the source the window's inputs pick, and hands the job runner, with the job, what
// to do once the job ends (the continuation): keep the result as its recipe and show it once,
// through a ResultView (the result memo). It also saves and copies that result.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ops/Ops.h"
#include "window/work/Command.h"
#include "window/work/Prompts.h"

class QMimeData;
class QWidget;

namespace zelvar::window {

class JobRunner;

// ResultView is what shows the result: the window's result memo, with its note line.
class ResultView {
 public:
  virtual ~ResultView() = default;
  // showResult shows a new result.
  virtual void showResult(Shown shown) = 0;
  // addNote says note of the result shown, after the verdict on it, which stands.
  virtual void addNote(const QString& note) = 0;
  // showOffer shows, with the result, the link that offers to check every file a list names;
  // an empty one shows none.
  virtual void showOffer(const QString& offer) { static_cast<void>(offer); }
};

// Controller runs the window's commands, keeps their last result and saves it; it is no widget.
class Controller : public QObject {
  Q_OBJECT

 public:
  // Controller carries out window's commands with run, or with ops::Run when there is none, asks
  // the user through prompts, and shows its results in view. Escape in window cancels its work.
  Controller(QWidget* window, ResultView& view, std::unique_ptr<Prompts> prompts,
             OperationRunner run);
  ~Controller() override;

  const KeptResult& result() const { return result_; }
  // working tells that a command or a save is still at work on its own thread.
  bool working() const;
  // runner runs the work, and says when the window should look busy and how far it has come.
  JobRunner* runner() const { return runner_; }
  Prompts& prompts() const { return *prompts_; }

  // start runs operation on the source the inputs pick, if any (the file named by fileName,
  // exactly as typed, when fileChecked and it names a file; else the text, unless it is empty),
  // and shows and keeps its result; a failure is shown in a box and changes nothing. A digest of a
  // file is checked against the digests that text, then unused, gives.
  void start(ops::Operation operation, bool fileChecked, const QString& fileName,
             const std::string& text);
  // checkListed checks every file the list of the last digest names (see OfferFor), and shows
  // the report as the result, summed up in the note; nothing without such a list.
  void checkListed();
  // askSourceFile asks the user for a source file; nothing when the user cancels.
  std::optional<QString> askSourceFile();
  // save writes the result to a file the user names, once; a failure keeps it.
  void save();
  // copyWhole is the clipboard's data for the whole result, made from its recipe, or null when
  // there is no result or it is too large for the clipboard, which a copy the user asked for is
  // told of in a box; a copy asked for of bytes that no text stands for says so in the note.
  QMimeData* copyWhole(bool asked);
  // guarded runs action and shows any exception it lets out in a box, so none reaches Qt.
  void guarded(const std::function<void()>& action);

 public slots:
  // cancel stops the work under way, which then changes nothing.
  void cancel();

 private:
  // saved applies the outcome of saving the result to the file name.
  void saved(const std::string& name, const ops::Outcome& outcome);
  // runJob runs job with the runner (see JobRunner::Start), then done, guarded.
  void runJob(bool inBackground, std::function<void(const ops::Progress&)> job,
              std::function<void()> done);
  // showFailure shows failure in a box captioned "error", worded as the batch mode words it
  // (io::FailureText), with what the window adds: that nothing was saved, for a result whose
  // source has changed since (only a save makes a result again), or else what the source text
  // looked like, looks, when it is not empty.
  void showFailure(const io::Failure& failure, const QString& looks = {});

  ResultView& view_;
  std::unique_ptr<Prompts> prompts_;
  OperationRunner run_;
  ListOffer offer_;  // the list the last digest offers to check the files of
  KeptResult result_;
  QString savedIn_;  // the folder the last result was saved in
  JobRunner* runner_ = nullptr;
};

}  // namespace zelvar::window
