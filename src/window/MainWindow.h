#pragma once

// The main window: a source text or a source file, the result of the last command, and the
// commands that make and save it. A file dropped on the window becomes the source file.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "ops/Ops.h"
#include "verify/DigestCheck.h"
#include "window/Command.h"
#include "window/JobRunner.h"
#include "window/Prompts.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zelvar::window {

class MemoEdit;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // MainWindow builds the window, centred on the screen and not yet shown. It asks the user
  // through prompts, or through Qt's own dialogs and boxes when there are none, and carries out
  // its operations with run, or with ops::Run when there is none.
  explicit MainWindow(std::unique_ptr<Prompts> prompts = nullptr, Runner run = nullptr);
  ~MainWindow() override;

  const Result& result() const { return result_; }
  // working tells that a command or a save is still at work on its own thread.
  bool working() const;

 public slots:
  // browse asks for the source file and makes it the source; a cancel changes nothing.
  void browse();
  // encode, decode and calc run their operation on the source and show and keep its result;
  // a failure is shown in a box and changes nothing.
  void encode();
  void decode();
  void calc();
  // save writes the result to a file the user names, once; a failure keeps it.
  void save();
  // takeDroppedFiles makes the one dropped file the source file, after bringing the window to
  // the front; more files, or none, are refused with a box, and a folder or a missing name is
  // ignored.
  void takeDroppedFiles(const QStringList& names);
  // cancel stops the work under way, which then changes nothing.
  void cancel();

 protected:
  // closeEvent stops the work under way, so that closing the window ends the program at once.
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // resizeEvent keeps the window at its own size unless it is maximised or full screen, and then
  // keeps its controls in the middle of the size it was given.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  void setTabOrder();
  void placeOnScreen();
  // bindClick runs slot when button is clicked, guarded.
  void bindClick(QPushButton* button, void (MainWindow::*slot)());
  // guarded runs action and shows any exception it lets out in a box, so none reaches Qt.
  void guarded(const std::function<void()>& action);
  // start runs operation on the source the source rule picks, if any, and applies its outcome.
  void start(ops::Operation operation);
  // finish applies the outcome of the command made: its result shown and kept, with what is to be
  // said of it (fallback when the text stood in for a file name), or its failure shown.
  void finish(const std::shared_ptr<const Command>& made, Finished finished,
              const QString& fallback, const verify::Judgement& judgement);
  // saved applies the outcome of saving the result to the file name.
  void saved(const std::string& name, const ops::Outcome& outcome);
  // runJob runs job with the runner (see JobRunner::Start), then done, guarded.
  void runJob(bool inBackground, JobRunner::Job job, std::function<void()> done);
  // showBusy disables the inputs and commands while the runner says the window is busy, and
  // enables them again after, with the focus back where the user left it.
  void showBusy(bool busy);
  // setSourceFile puts name in the file name box, enables it and checks the file box.
  void setSourceFile(const QString& name);
  // fileNameBytes is the file name box's text as the file system's bytes.
  std::string fileNameBytes() const;
  // showError shows text, bytes as the window's text, in a box captioned "error".
  void showError(const std::string& text);
  // takeDrag answers a drag or drop event; true when it carries local files, which a drop then
  // hands to takeDroppedFiles once the drop is over, unless work goes on.
  bool takeDrag(QDropEvent* event);

  // kSize is the window's own size, which its controls are laid out in.
  static constexpr QSize kSize{296, 327};

  std::unique_ptr<Prompts> prompts_;
  Runner run_;
  Result result_;
  JobRunner* runner_ = nullptr;
  QPointer<QWidget> focusBeforeWork_;
  QPoint origin_;  // where the controls' own area lies in the window
  MemoEdit* sourceText_ = nullptr;
  MemoEdit* resultText_ = nullptr;
  QCheckBox* fileCheck_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* encodeButton_ = nullptr;
  QPushButton* decodeButton_ = nullptr;
  QPushButton* calcButton_ = nullptr;
};

}  // namespace zelvar::window
