// The main window's controls, look and placement, and its controls while it is at work. The
// geometry is the one the window was laid out at (96 pixels per inch, 12-pixel text); positions
// inside a group box are relative to it.

#include "window/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "window/FontAndIcon.h"
#include "window/GroupBox.h"
#include "window/MemoEdit.h"
#include "window/NoteLine.h"
#include "window/ResultCopy.h"
#include "window/Text.h"
#include "window/Verdict.h"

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
// shortcut key that clicks it, if it has one.
void DescribeButton(QPushButton* button, const QString& description) {
  const QString key = button->shortcut().toString(QKeySequence::NativeText);
  Describe(button, button->text(),
           key.isEmpty() ? description : description + QStringLiteral(" (") + key + u')');
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Prompts> prompts, Runner run)
    : QWidget(nullptr), prompts_(std::move(prompts)), run_(std::move(run)) {
  if (prompts_ == nullptr) prompts_ = MakeQtPrompts(this);
  if (run_ == nullptr) run_ = ops::Run;
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("ZELVAR v1.01a"));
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
  // The whole of a cut result is made for the clipboard from its recipe, up to a limit.
  resultText_->setWholeCopy([this](bool asked) -> QMimeData* {
    if (result_.size > kClipboardLimit) {
      // Only a copy the user asked for is told of; a selection alone offers nothing.
      if (!asked) return nullptr;
      prompts_->Message(
          QStringLiteral("The result (%1) is too large for the clipboard, which takes "
                         "%2 at most: \"save\" writes it to a file.")
              .arg(ReadableSize(result_.size), ReadableSize(kClipboardLimit)),
          QStringLiteral("zelvar"));
      return nullptr;
    }
    return new ResultCopy(result_);
  });
  // The progress shows in the result memo's note line, over the text the work is about to replace.
  runner_ = new JobRunner(this, resultText_->noteLine());
  connect(runner_, &JobRunner::busyChanged, this, &MainWindow::showBusy);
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
  QLabel* sourceLabel =
      MakeLabel(this, "sourceLabel", QStringLiteral("source text"), QRect(8, 8, 58, 12));
  QLabel* resultLabel =
      MakeLabel(this, "resultLabel", QStringLiteral("transformed text"), QRect(8, 152, 85, 12));

  auto* base64Group =
      Place(new GroupBox(QStringLiteral("BASE64"), this), "base64Group", 32, 280, 121, 41);
  encodeButton_ = MakeButton(base64Group, "encode", QStringLiteral("encode"), 8, 16, 49, 20);
  decodeButton_ = MakeButton(base64Group, "decode", QStringLiteral("decode"), 64, 16, 49, 20);

  sourceText_ = Place(new MemoEdit(false, this), "sourceText", 8, 24, 281, 97);
  resultText_ = Place(new MemoEdit(true, this), "resultText", 8, 168, 281, 97);

  fileCheck_ = Place(new QCheckBox(QStringLiteral("file"), this), "fileCheck", 8, 128, 41, 17);
  fileName_ = Place(new QLineEdit(this), "fileName", 64, 128, 169, 20);
  fileName_->setEnabled(false);
  connect(fileCheck_, &QCheckBox::toggled, fileName_, &QLineEdit::setEnabled);

  browseButton_ = MakeButton(this, "browse", QStringLiteral("browse"), 240, 128, 51, 20);
  saveButton_ = MakeButton(this, "save", QStringLiteral("save"), 240, 272, 51, 20);

  auto* md5Group = Place(new GroupBox(QStringLiteral("MD5"), this), "md5Group", 160, 280, 65, 41);
  calcButton_ = MakeButton(md5Group, "calc", QStringLiteral("calc"), 8, 16, 49, 20);

  // A button's shortcut key clicks it from anywhere in the window, as the mouse does, so that
  // while work goes on the click is refused as a mouse click is.
  browseButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  saveButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

  sourceLabel->setBuddy(sourceText_);
  resultLabel->setBuddy(resultText_);
  // The result memo has no description of its own: a verdict on the result is said in it.
  Describe(sourceText_, QStringLiteral("source text"));
  Describe(resultText_, QStringLiteral("transformed text"));
  Describe(fileCheck_, QStringLiteral("file"),
           QStringLiteral("work on the named source file instead of the source text"));
  Describe(fileName_, QStringLiteral("source file name"));
  Describe(base64Group, QStringLiteral("BASE64"));
  Describe(md5Group, QStringLiteral("MD5"));
  DescribeButton(browseButton_, QStringLiteral("choose the source file"));
  DescribeButton(saveButton_, QStringLiteral("save the transformed text to a file"));
  DescribeButton(encodeButton_, QStringLiteral("encode the source in Base64"));
  DescribeButton(decodeButton_, QStringLiteral("decode the source from Base64"));
  DescribeButton(calcButton_, QStringLiteral("calculate the MD5 digest of the source"));

  bindClick(browseButton_, &MainWindow::browse);
  bindClick(saveButton_, &MainWindow::save);
  bindClick(encodeButton_, &MainWindow::encode);
  bindClick(decodeButton_, &MainWindow::decode);
  bindClick(calcButton_, &MainWindow::calc);

  // A verdict on the result holds only for the source it was made with.
  auto clearVerdict = [this] {
    if (!resultText_->testAttribute(Qt::WA_SetPalette)) return;
    ShowVerdict(resultText_, Verdict::None);
    resultText_->setNote(QString());
  };
  connect(sourceText_, &QPlainTextEdit::textChanged, this, clearVerdict);
  connect(fileName_, &QLineEdit::textChanged, this, clearVerdict);
  connect(fileCheck_, &QCheckBox::toggled, this, clearVerdict);

  // Files dropped on a memo or the file name box are the window's, as anywhere on it; their
  // text drops stay theirs.
  sourceText_->viewport()->installEventFilter(this);
  resultText_->viewport()->installEventFilter(this);
  fileName_->installEventFilter(this);
}

bool MainWindow::working() const {
  return runner_->Running();
}

void MainWindow::cancel() {
  runner_->cancel();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  runner_->cancel();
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
}

void MainWindow::placeOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame's size is known only once the window is on screen, so the client area is what is
  // centred.
  const QRect area = screen->availableGeometry();
  setGeometry(QRect(area.center() - QPoint(width() / 2, height() / 2), size()));
}

}  // namespace zelvar::window
