// The main window's controls, look and placement, its controls while it is at work, and files
// dropped on it, of which one local file becomes the source file. The geometry is the one the
// window was laid out at (96 pixels per inch, 12-pixel text); positions inside a group box are
// relative to it.

#include "window/widgets/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "io/InputFile.h"
#include "window/widgets/FontAndIcon.h"
#include "window/widgets/GroupBox.h"
#include "window/widgets/MemoEdit.h"
#include "window/widgets/NoteLine.h"
#include "window/widgets/QtPrompts.h"
#include "window/work/JobRunner.h"
#include "window/work/Messages.h"

namespace zelvar::window {

namespace {

template <class W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect laidOut) {
  auto* label = Place(new QLabel(text, parent), name, laidOut.x(), laidOut.y(), laidOut.width(),
                      laidOut.height());
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A label grows to fit its text: its size was measured in a font that may be missing here.
  label->resize(label->sizeHint().expandedTo(laidOut.size()));
  return label;
}

// MakeButton makes a push button that Enter and Return press while it has the focus, as Space
// does. The window is no dialog, so it has no default button: Enter elsewhere, in a memo say,
// never presses one.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int left, int top,
                        int width, int height) {
  auto* button = Place(new QPushButton(text, parent), name, left, top, width, height);
  button->setAutoDefault(true);
  return button;
}

// Describe gives widget the name and the description that assistive technology reads.
void Describe(QWidget* widget, const QString& name, const QString& description = {}) {
  widget->setAccessibleName(name);
  widget->setAccessibleDescription(description);
}

// DescribeButton names button after its caption and gives it description, followed by the
// shortcut key that clicks it, if it has one; the same shows as its tool tip.
void DescribeButton(QPushButton* button, const QString& description) {
  const QString key = button->shortcut().toString(QKeySequence::NativeText);
  const QString said = key.isEmpty() ? description : messages::ShortcutSaid(description, key);
  Describe(button, button->text(), said);
  button->setToolTip(said);
}

// LocalFiles is the local file names that data carries, in order.
QStringList LocalFiles(const QMimeData* data) {
  QStringList names;
  if (data == nullptr) return names;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) names << url.toLocalFile();
  }
  return names;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Prompts> prompts, OperationRunner run) : QWidget(nullptr) {
  if (prompts == nullptr) prompts = MakeQtPrompts(this);
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(messages::WindowTitle());
  // A fixed single border: the window can be moved, minimised and closed, never resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // A compositor of Wayland may maximise the window all the same (from its own shortcut, or a title
  // bar of Qt's that draws a maximise button whatever the flags say) and then insists on the size
  // it offers: a window that keeps to a fixed size there is cut off. So on Wayland only the least
  // size is fixed; the window keeps its own size while normal, and in a size offered lays out its
  // controls in the middle (resizeEvent).
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    setMinimumSize(kSize);
    resize(kSize);
  } else {
    setFixedSize(kSize);
  }
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  setFont(WindowFont());
  setWindowIcon(AppIcon());
  buildControls();
  // The commands show their results in the result memo themselves.
  controller_ = new Controller(this, *resultText_, std::move(prompts), std::move(run));
  // The whole of a cut result is made for the clipboard from its recipe, up to a limit.
  resultText_->setWholeCopy([this](bool asked) { return controller_->copyWhole(asked); });
  // The progress shows in the result memo's note line, over the text the work is about to replace.
  resultText_->noteLine()->follow(controller_->runner());
  connect(controller_->runner(), &JobRunner::busyChanged, this, &MainWindow::showBusy);
  connect(resultText_->noteLine(), &NoteLine::offerTaken, this, &MainWindow::checkListed);
  setTabOrder();
  // The work starts in the source memo, so the focus does too.
  sourceText_->setFocus(Qt::OtherFocusReason);
  placeOnScreen();
  setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && size() != kSize) {
    resize(kSize);
    return;
  }
  const QPoint origin(std::max(0, (width() - kSize.width()) / 2),
                      std::max(0, (height() - kSize.height()) / 2));
  const QPoint shift = origin - origin_;
  if (shift.isNull()) return;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) child->move(child->pos() + shift);
  }
  origin_ = origin;
}

void MainWindow::buildControls() {
  QLabel* sourceLabel = MakeLabel(this, "sourceLabel", messages::SourceText(), QRect(8, 8, 58, 12));
  QLabel* resultLabel =
      MakeLabel(this, "resultLabel", messages::TransformedText(), QRect(8, 152, 85, 12));

  auto* base64Group =
      Place(new GroupBox(messages::Base64Group(), this), "base64Group", 32, 280, 121, 41);
  encodeButton_ = MakeButton(base64Group, "encode", messages::Encode(), 8, 16, 49, 20);
  decodeButton_ = MakeButton(base64Group, "decode", messages::Decode(), 64, 16, 49, 20);

  sourceText_ = Place(new MemoEdit(false, this), "sourceText", 8, 24, 281, 97);
  resultText_ = Place(new MemoEdit(true, this), "resultText", 8, 168, 281, 97);

  fileCheck_ = Place(new QCheckBox(messages::FileCheck(), this), "fileCheck", 8, 128, 41, 17);
  fileName_ = Place(new QLineEdit(this), "fileName", 64, 128, 169, 20);
  fileName_->setEnabled(false);
  connect(fileCheck_, &QCheckBox::toggled, fileName_, &QLineEdit::setEnabled);

  browseButton_ = MakeButton(this, "browse", messages::Browse(), 240, 128, 51, 20);
  saveButton_ = MakeButton(this, "save", messages::Save(), 240, 272, 51, 20);

  auto* md5Group = Place(new GroupBox(messages::Md5Group(), this), "md5Group", 160, 280, 65, 41);
  calcButton_ = MakeButton(md5Group, "calc", messages::Calc(), 8, 16, 49, 20);

  // A button's shortcut key clicks it from anywhere in the window, as the mouse does, so that
  // while work goes on the click is refused as a mouse click is. None is a key that the memos or
  // the file name box bind (Ctrl+K, Ctrl+U and Ctrl+Backspace, say, edit a line).
  browseButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  saveButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  encodeButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  decodeButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  calcButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  auto* checkListedKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
  connect(checkListedKey, &QShortcut::activated, this, &MainWindow::checkListed);

  sourceLabel->setBuddy(sourceText_);
  resultLabel->setBuddy(resultText_);
  // The result memo has no description of its own: a verdict on the result is said in it.
  Describe(sourceText_, messages::SourceText());
  Describe(resultText_, messages::TransformedText());
  Describe(fileCheck_, messages::FileCheck(), messages::FileCheckDescription());
  Describe(fileName_, messages::FileName());
  Describe(base64Group, messages::Base64Group());
  Describe(md5Group, messages::Md5Group());
  DescribeButton(browseButton_, messages::BrowseDescription());
  DescribeButton(saveButton_, messages::SaveDescription());
  DescribeButton(encodeButton_, messages::EncodeDescription());
  DescribeButton(decodeButton_, messages::DecodeDescription());
  DescribeButton(calcButton_, messages::CalcDescription());

  bindClick(browseButton_, &MainWindow::browse);
  bindClick(saveButton_, &MainWindow::save);
  bindClick(encodeButton_, &MainWindow::encode);
  bindClick(decodeButton_, &MainWindow::decode);
  bindClick(calcButton_, &MainWindow::calc);

  // A verdict on the result holds only for the source it was made with.
  connect(sourceText_, &QPlainTextEdit::textChanged, resultText_, &MemoEdit::clearVerdict);
  connect(fileName_, &QLineEdit::textChanged, resultText_, &MemoEdit::clearVerdict);
  connect(fileCheck_, &QCheckBox::toggled, resultText_, &MemoEdit::clearVerdict);
  // The offer to check the files a list names goes with the verdict.
  NoteLine* const offers = resultText_->noteLine();
  auto clearOffer = [offers] { offers->setOffer(QString()); };
  connect(sourceText_, &QPlainTextEdit::textChanged, offers, clearOffer);
  connect(fileName_, &QLineEdit::textChanged, offers, clearOffer);
  connect(fileCheck_, &QCheckBox::toggled, offers, clearOffer);

  // Files dropped on a memo or the file name box are the window's, as anywhere on it; their
  // text drops stay theirs.
  sourceText_->viewport()->installEventFilter(this);
  resultText_->viewport()->installEventFilter(this);
  fileName_->installEventFilter(this);
}

void MainWindow::bindClick(QPushButton* button, void (MainWindow::*slot)()) {
  // While work goes on, before the buttons are shown disabled, a click is refused all the same.
  connect(button, &QPushButton::clicked, this, [this, slot] {
    if (!working()) controller_->guarded([&] { (this->*slot)(); });
  });
}

void MainWindow::browse() {
  if (std::optional<QString> name = controller_->askSourceFile()) setSourceFile(*name);
}

void MainWindow::start(ops::Operation operation) {
  controller_->start(operation, fileCheck_->isChecked(), fileName_->text(), sourceText_->bytes());
}

void MainWindow::setSourceFile(const QString& name) {
  fileName_->setText(name);
  fileName_->setEnabled(true);
  fileCheck_->setChecked(true);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  controller_->cancel();
  QWidget::closeEvent(event);
}

void MainWindow::showBusy(bool busy) {
  if (busy) focusBeforeWork_ = QApplication::focusWidget();
  QWidget* const inputs[] = {sourceText_,   fileCheck_,    browseButton_, saveButton_,
                             encodeButton_, decodeButton_, calcButton_};
  for (QWidget* input : inputs) input->setEnabled(!busy);
  fileName_->setEnabled(!busy && fileCheck_->isChecked());
  if (busy) return;
  // Disabling the focused control moved the focus away; it goes back where the user left it.
  if (focusBeforeWork_ != nullptr && focusBeforeWork_->isEnabled())
    focusBeforeWork_->setFocus(Qt::OtherFocusReason);
  focusBeforeWork_ = nullptr;
}

void MainWindow::setTabOrder() {
  // The focus goes through the window's controls, then through each group box's in turn; the
  // file name box is skipped while it is disabled.
  QWidget* const chain[] = {sourceText_, fileCheck_,    fileName_,     browseButton_, resultText_,
                            saveButton_, encodeButton_, decodeButton_, calcButton_};
  for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  // The offer in the result's note comes right after the result memo.
  QWidget::setTabOrder(resultText_, resultText_->noteLine()->findChild<QPushButton*>("offer"));
}

void MainWindow::placeOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame's size is known only once the window is on screen, so the client area is what is
  // centred.
  const QRect area = screen->availableGeometry();
  setGeometry(QRect(area.center() - QPoint(width() / 2, height() / 2), size()));
}

bool MainWindow::takeDrag(QDropEvent* event) {
  QStringList names = LocalFiles(event->mimeData());
  if (names.isEmpty()) {
    event->ignore();
    return false;
  }
  // While work goes on the source stays as it was: the files are refused, and not as text either.
  if (working()) {
    event->ignore();
    return true;
  }
  event->acceptProposedAction();
  if (event->type() == QEvent::Drop) {
    // The files are taken once the drop is over, so that the drag's source is not held while a
    // message box waits.
    QTimer::singleShot(0, this, [this, names = std::move(names)] {
      controller_->guarded([&] { takeDroppedFiles(names); });
    });
  }
  return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  takeDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  takeDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
  takeDrag(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!LocalFiles(drag->mimeData()).isEmpty()) return takeDrag(drag);
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::checkListed() {
  if (!working()) controller_->guarded([this] { controller_->checkListed(); });
}

void MainWindow::takeDroppedFiles(const QStringList& names) {
  Prompts& prompts = controller_->prompts();
  prompts.BringToFront();
  if (names.size() > 1) {
    prompts.Message(messages::OnlyOneFile(), messages::ErrorCaption());
  } else if (names.isEmpty()) {
    prompts.Message(messages::NoFileDropped(), messages::ErrorCaption());
  } else if (io::IsReadableFile(QFile::encodeName(names.first()).toStdString())) {
    // The name is taken whole, however long: a cut name could name another file.
    setSourceFile(names.first());
  }
}

}  // namespace zelvar::window
