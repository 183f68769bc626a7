#include "window/widgets/MemoEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>
#include <memory>

#include "window/widgets/NoteLine.h"
#include "window/work/Messages.h"
#include "window/work/Text.h"

namespace zelvar::window {

namespace {

// PictureView paints its picture as large as fits, keeping its aspect, in the middle of the
// memo's white.
class PictureView : public QWidget {
 public:
  PictureView(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    QRect place(QPoint(0, 0), picture_.size().scaled(size(), Qt::KeepAspectRatio));
    place.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, picture_);
  }

 private:
  QImage picture_;
};

}  // namespace

MemoEdit::MemoEdit(bool readOnly, QWidget* parent) : QPlainTextEdit(parent), readOnly_(readOnly) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setEditable(!readOnly_);
  // The bytes of a typed text are made when asked for: a large text would otherwise be converted
  // again at every key.
  edits_ = connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_) edited_ = true;
  });
  note_ = new NoteLine(this);
  connect(note_, &NoteLine::changed, this, &MemoEdit::placeNote);
  placeNote();
}

MemoEdit::~MemoEdit() {
  // The base class's teardown may still signal a change, when this part is gone.
  disconnect(edits_);
}

const std::string& MemoEdit::bytes() const {
  if (edited_) {
    // Raw text keeps what the user typed; plain text would turn no-break spaces into spaces.
    bytes_ = FromQString(document()->toRawText());
    edited_ = false;
  }
  return bytes_;
}

void MemoEdit::setBytes(std::string bytes) {
  if (bytes == this->bytes()) return;
  bytes_ = std::move(bytes);
  show(bytes_.size());
}

void MemoEdit::setHead(std::string head, std::uint64_t size) {
  bytes_ = std::move(head);
  edited_ = false;
  show(size);
  bytes_.resize(shown_);
}

void MemoEdit::show(std::uint64_t size) {
  showing_ = true;
  setPlainText(ShownText(bytes_, size, readOnly_ ? kResultShownLimit : kShownLimit, &shown_));
  showing_ = false;
  cut_ = shown_ < size;
  size_ = size;
  setEditable(!readOnly_ && !cut_);
  showNote();
}

void MemoEdit::setPicture(const QImage& picture) {
  delete picture_;
  picture_ = nullptr;
  if (picture.isNull()) return;
  picture_ = new PictureView(picture, viewport());
  picture_->setGeometry(viewport()->rect());
  picture_->show();
}

void MemoEdit::setNote(const QString& note) {
  windowNote_ = note;
  showNote();
}

void MemoEdit::showNote() {
  if (!windowNote_.isEmpty() || !cut_) return note_->setNote(windowNote_);
  note_->setNote(messages::CutShown(ReadableSize(shown_), ReadableSize(size_)));
}

void MemoEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  placeNote();
}

void MemoEdit::placeNote() {
  // Progress changes the note many times a second: only what changed is done again, since a new
  // margin lays the text out anew.
  const int height = note_->isHidden() ? 0 : note_->height();
  if (viewportMargins().bottom() != height) setViewportMargins(0, 0, 0, height);
  const QRect area = contentsRect();
  const QRect place(area.left(), area.bottom() + 1 - note_->height(), viewport()->width(),
                    note_->height());
  if (note_->geometry() != place) note_->setGeometry(place);
  if (picture_ != nullptr) picture_->setGeometry(viewport()->rect());
  // Progress changes many times a second: a screen reader is told of it at most once a second.
  const QString says = note_->text();
  if (accessibleDescription() == says) return;
  if (note_->working()) {
    if (described_.isValid() && described_.elapsed() < 1000) return;
    described_.start();
  }
  setAccessibleDescription(says);
}

void MemoEdit::setEditable(bool editable) {
  setReadOnly(!editable);
  if (!editable) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copyAsked_ = true;
    copy();
    copyAsked_ = false;
    return;
  }
  // Every Enter makes a plain line break: with Shift, Qt would insert a Unicode line separator.
  if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    insertPlainText(QStringLiteral("\n"));
    ensureCursorVisible();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  const bool all = selection.selectionStart() == 0 &&
                   selection.selectionEnd() >= document()->characterCount() - 1;
  // Copying gives data, whole or not at all: the whole of a cut text is made for the clipboard,
  // and all of a text shown whole is its bytes as they are (CR LF line breaks included).
  if (all && cut_) return wholeCopy_ ? wholeCopy_(copyAsked_) : nullptr;
  auto* data = new QMimeData;
  if (all && !edited_) {
    data->setText(QString::fromUtf8(bytes_.data(), static_cast<qsizetype>(bytes_.size())));
    return data;
  }
  // The selection as it is: Qt's plain text would turn no-break spaces into spaces.
  const QString text = selection.selectedText().replace(QChar::ParagraphSeparator, u'\n');
  data->setText(readOnly_ ? QString::fromUtf8(FromQString(text)) : text);
  return data;
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
  // Laying out a text too large to show would hold the window up for seconds: pasted over the
  // whole memo, it is kept whole as bytes and shown cut.
  const QTextCursor cursor = textCursor();
  const bool whole =
      cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1;
  if (!isReadOnly() && whole && source->hasText()) {
    const QString text = source->text();
    if (static_cast<std::size_t>(text.size()) > kShownLimit) return setBytes(FromQString(text));
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void MemoEdit::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // The menu's copy is a copy the user asked for, as Ctrl+C is.
  if (auto* copyAction = menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
    copyAction->disconnect();
    connect(copyAction, &QAction::triggered, this, [this] {
      copyAsked_ = true;
      copy();
      copyAsked_ = false;
    });
  }
  menu->exec(event->globalPos());
}

}  // namespace zelvar::window
