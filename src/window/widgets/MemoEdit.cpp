#include "window/widgets/MemoEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStringDecoder>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "window/widgets/FontAndIcon.h"
#include "window/widgets/NoteLine.h"
#include "window/work/Messages.h"
#include "window/work/Text.h"

namespace zelvar::window {

namespace {

// Utf16Text is the text of source's plain text when it is UTF-16, as a Windows program puts it
// on the clipboard: said by its charset, by a byte-order mark, or by the zero byte in every unit
// of ASCII. Read as UTF-8, its zero bytes would end the text in some readers and sit between
// its characters in others.
std::optional<QString> Utf16Text(const QMimeData* source) {
  for (const QString& format : source->formats()) {
    const QString type = format.toLower().remove(u' ');
    if (!type.startsWith(QStringLiteral("text/plain"))) continue;
    const QByteArray bytes = source->data(format);
    // The charset says which, else the mark, else the zero bytes: on the odd bytes when
    // little-endian.
    const bool big =
        type.contains(QStringLiteral("charset=utf-16be")) ||
        (!type.contains(QStringLiteral("charset=utf-16le")) && bytes.startsWith("\xFE\xFF"));
    bool utf16 = type.contains(QStringLiteral("charset=utf-16")) || bytes.startsWith("\xFF\xFE") ||
                 bytes.startsWith("\xFE\xFF");
    bool zerosBig = false;
    if (!utf16 && bytes.size() >= 4 && bytes.contains('\0')) {
      qsizetype odd = 0, even = 0;
      for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\0') ++(at % 2 == 0 ? even : odd);
      }
      const qsizetype units = bytes.size() / 2;
      const bool little = odd * 4 >= units * 3 && even * 8 < units;
      zerosBig = even * 4 >= units * 3 && odd * 8 < units;
      utf16 = little || zerosBig;
    }
    std::optional<QStringConverter::Encoding> encoding;
    if (utf16) encoding = big || zerosBig ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    if (!encoding) continue;
    QStringDecoder decode(*encoding, QStringConverter::Flag::Stateless);
    QString text = decode(bytes);
    if (text.startsWith(QChar::ByteOrderMark)) text.remove(0, 1);
    return text;
  }
  return std::nullopt;
}

// kReadable is the least contrast a tint keeps with the text: WCAG's for body text. kMargin keeps
// the tints that far (in L*) inside it, since whole sRGB steps round them by a fraction of one.
constexpr double kReadable = 4.5;
constexpr double kMargin = 1;
// kMismatchStep is how far, in L*, the mismatch tint moves from the background where the text
// allows; the match tint moves a quarter as far, enough to show a tint.
constexpr double kMismatchStep = 34;
constexpr double kMatchShare = 0.25;
// The hues (as QColor's HSL takes them, 0 to 1) and the saturation of the tints.
constexpr float kGreen = 120.0F / 360;
constexpr float kRed = 0;
constexpr float kSaturation = 0.7F;

// Luminance is the relative luminance Y of an sRGB colour, 0 for black to 1 for white.
double Luminance(const QColor& colour) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

// Lightness is the CIE L* of luminance y, 0 to 100.
double Lightness(double y) {
  constexpr double kEpsilon = 216.0 / 24389;
  return y > kEpsilon ? 116 * std::cbrt(y) - 16 : y * 24389 / 27;
}

// WithLightness is the colour of hue at kSaturation whose L* is lightness, in whole sRGB steps.
QColor WithLightness(float hue, double lightness) {
  // L* grows with HSL lightness at a fixed hue and saturation, so halving finds it.
  float low = 0, high = 1;
  for (int i = 0; i < 24; ++i) {
    const float mid = (low + high) / 2;
    (Lightness(Luminance(QColor::fromHslF(hue, kSaturation, mid))) < lightness ? low : high) = mid;
  }
  const QColor found = QColor::fromHslF(hue, kSaturation, (low + high) / 2);
  return QColor(found.red(), found.green(), found.blue());
}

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

// Backslashes draws each backslash of a memo's text in a font that draws it as one, the rest as
// it is: the text itself is not touched, so its bytes, copies and saves stay as they are.
class Backslashes : public QSyntaxHighlighter {
 public:
  Backslashes(QTextDocument* document, const QFont& font) : QSyntaxHighlighter(document) {
    format_.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  }

 protected:
  void highlightBlock(const QString& text) override {
    for (qsizetype at = text.indexOf(u'\\'); at >= 0; at = text.indexOf(u'\\', at)) {
      qsizetype end = at;
      while (end < text.size() && text[end] == u'\\') ++end;
      setFormat(static_cast<int>(at), static_cast<int>(end - at), format_);
      at = end;
    }
  }

 private:
  QTextCharFormat format_;
};

}  // namespace

VerdictTints TintsFor(const QColor& base, const QColor& text) {
  const double from = Lightness(Luminance(base));
  const double textY = Luminance(text);
  const double toward = Lightness(textY) > from ? 1 : -1;
  // The luminance past which a background would fall below kReadable against the text.
  const double limitY =
      toward > 0 ? (textY + 0.05) / kReadable - 0.05 : kReadable * (textY + 0.05) - 0.05;
  // How far the background may move toward the text's lightness: nowhere when the palette's own
  // contrast is below kReadable.
  const double room =
      std::max(0.0, toward * (Lightness(std::clamp(limitY, 0.0, 1.0)) - from) - kMargin);
  const double step = toward * std::min(kMismatchStep, room);
  return {WithLightness(kGreen, from + kMatchShare * step), WithLightness(kRed, from + step)};
}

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
  if (std::optional<QFont> backslash = BackslashFont(font()))
    new Backslashes(document(), *backslash);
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

void MemoEdit::showResult(Shown shown) {
  setHead(std::move(shown.head), shown.textSize);
  setPicture(shown.picture);
  showVerdict(shown.verdict, shown.note);
  resultNote_ = shown.note;
  setNote(shown.note);
  announce();
}

void MemoEdit::addNote(const QString& note) {
  // What was said of the result when it came (what was read, the verdict, how much is shown)
  // stays before what is added; only the latest addition follows it.
  QString said = resultNote_;
  if (said.isEmpty() && cut_) said = messages::CutShown(ReadableSize(shown_), ReadableSize(size_));
  setNote(said.isEmpty() ? note : messages::AfterVerdict(said, note));
  announce();
}

void MemoEdit::announce() {
  // A new note is read out as it comes, as the eye sees it; a result without one says nothing.
  if (!note_->note().isEmpty()) note_->announce();
}

void MemoEdit::clearVerdict() {
  // Nothing to put back unless a verdict is shown; every key typed comes here.
  if (!testAttribute(Qt::WA_SetPalette)) return;
  showVerdict(verify::Verdict::None, {});
  resultNote_.clear();
  setNote(QString());
}

void MemoEdit::showVerdict(verify::Verdict verdict, const QString& said) {
  if (verdict == verify::Verdict::None) {
    if (!testAttribute(Qt::WA_SetPalette)) return;
    // An empty palette resolves no role of its own: the memo takes its parent's colours again.
    setPalette(QPalette());
    verdict_.clear();
    setToolTip(QString());
    setAccessibleDescription(QString());
    return;
  }
  QPalette colours = parentWidget()->palette();
  const VerdictTints tints = TintsFor(colours.color(QPalette::Base), colours.color(QPalette::Text));
  colours.setColor(QPalette::Base,
                   verdict == verify::Verdict::Match ? tints.match : tints.mismatch);
  setPalette(colours);
  verdict_ = said;
  setToolTip(said);
  setAccessibleDescription(said);
}

void MemoEdit::setNote(const QString& note) {
  windowNote_ = note;
  showNote();
}

void MemoEdit::showNote() {
  if (!windowNote_.isEmpty() || !cut_) {
    // The verdict that leads the note shows whole.
    const bool verdict = !verdict_.isEmpty() && windowNote_.startsWith(verdict_);
    return note_->setNote(windowNote_, verdict ? verdict_.size() : 0);
  }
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
  if (event->matches(QKeySequence::Copy)) return copyAsked();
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
  // Copying gives data, whole or not at all: all of a result is the result's own bytes, made for
  // the clipboard (a cut text's from its recipe), and all of a text shown whole is its bytes as
  // they are (CR LF line breaks included).
  if (all && wholeCopy_ && (cut_ || readOnly_)) {
    QMimeData* whole = wholeCopy_(copyAsked_);
    if (whole != nullptr || cut_) return whole;
  }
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

void MemoEdit::copyAsked() {
  QMimeData* data = nullptr;
  if (textCursor().hasSelection()) {
    copyAsked_ = true;
    data = createMimeDataFromSelection();
    copyAsked_ = false;
  } else if (readOnly_ && wholeCopy_ && document()->isEmpty()) {
    // A result memo that shows no text (its bytes start with a zero byte) copies all of the
    // result, as when all of a text is selected: the clipboard never keeps what it had unsaid.
    data = wholeCopy_(true);
  }
  // A copy that cannot be made (a result too large for the clipboard) leaves the clipboard as it
  // was; QPlainTextEdit's own copy would empty it.
  if (data != nullptr) QGuiApplication::clipboard()->setMimeData(data);
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
  // Laying out a text too large to show would hold the window up for seconds: pasted over the
  // whole memo, it is kept whole as bytes and shown cut.
  const QTextCursor cursor = textCursor();
  const bool whole =
      cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1;
  const std::optional<QString> utf16 = isReadOnly() ? std::nullopt : Utf16Text(source);
  if (!isReadOnly() && whole && (utf16 || source->hasText())) {
    const QString text = utf16 ? *utf16 : source->text();
    if (static_cast<std::size_t>(text.size()) > kShownLimit) return setBytes(FromQString(text));
  }
  if (utf16) return insertPlainText(*utf16);
  QPlainTextEdit::insertFromMimeData(source);
}

void MemoEdit::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // The menu's copy is a copy the user asked for, as Ctrl+C is.
  if (auto* copyAction = menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
    copyAction->disconnect();
    connect(copyAction, &QAction::triggered, this, &MemoEdit::copyAsked);
  }
  menu->exec(event->globalPos());
}

}  // namespace zelvar::window
