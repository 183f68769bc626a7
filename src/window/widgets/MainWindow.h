#pragma once

// The main window: a source text or a source file, the result of the last command, and the
// buttons of the commands that make and save it, which it forwards to its Controller. A file
// dropped on the window becomes the source file.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

#include "ops/Ops.h"
#include "window/work/Controller.h"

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
  explicit MainWindow(std::unique_ptr<Prompts> prompts = nullptr, OperationRunner run = nullptr);
  ~MainWindow() override;

  const KeptResult& result() const { return controller_->result(); }
  // working tells that a command or a save is still at work on its own thread.
  bool working() const { return controller_->working(); }

 public slots:
  // browse asks for the source file and makes it the source; a cancel changes nothing.
  void browse();
  // encode, decode and calc run their operation on the source and show and keep its result;
  // a failure is shown in a box and changes nothing.
  void encode() { start(ops::Operation::Encode); }
  void decode() { start(ops::Operation::Decode); }
  void calc() { start(ops::Operation::Digest); }
  // save writes the result to a file the user names, once; a failure keeps it.
  void save() { controller_->save(); }
  // takeDroppedFiles makes the one dropped file the source file, after bringing the window to
  // the front; more files, or none, are refused with a box, and a folder or a missing name is
  // ignored.
  void takeDroppedFiles(const QStringList& names);
  // cancel stops the work under way, which then changes nothing.
  void cancel() { controller_->cancel(); }
  // checkListed checks every file the list of the last digest names, when it offers that, unless
  // work goes on; Ctrl+K and the offer's link come here.
  void checkListed();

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
  // bindClick runs slot when button is clicked, guarded, unless work goes on.
  void bindClick(QPushButton* button, void (MainWindow::*slot)());
  // start has the commands run operation on the source the inputs pick.
  void start(ops::Operation operation);
  // showBusy disables the inputs and commands while the runner says the window is busy, and
  // enables them again after, with the focus back where the user left it.
  void showBusy(bool busy);
  // setSourceFile puts name in the file name box, enables it and checks the file box.
  void setSourceFile(const QString& name);
  // takeDrag answers a drag or drop event; true when it carries local files, which a drop then
  // hands to takeDroppedFiles once the drop is over, unless work goes on.
  bool takeDrag(QDropEvent* event);

  // kSize is the window's own size, which its controls are laid out in.
  static constexpr QSize kSize{296, 327};

  Controller* controller_ = nullptr;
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
