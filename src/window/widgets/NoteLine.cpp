#include "window/widgets/NoteLine.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <algorithm>

#include "window/work/JobRunner.h"
#include "window/work/Messages.h"
#include "window/work/Text.h"

namespace zelvar::window {

namespace {

// kSteps is the bar's range: a thousandth of the work is the least it shows.
constexpr int kSteps = 1000;

// kOneLine is the line's height with one line of text; a note too long for it takes the lines
// it needs, up to kMostLines: a verdict, which leads the note, shows whole.
constexpr int kOneLine = 18;
constexpr int kMostLines = 4;

// Broken is text in the lines metrics fits it into at width room, at most lines of them, broken
// between words, or inside a word longer than a line (a path); where the last line is cut, an
// ellipsis says so. whole is how many characters of text show before any ellipsis.
struct Broken {
  QStringList lines;
  qsizetype whole = 0;
};
Broken Break(const QString& text, const QFontMetrics& metrics, int room, int lines) {
  QString rest = text;
  Broken broken;
  while (broken.lines.size() + 1 < lines && metrics.horizontalAdvance(rest) > room) {
    // The longest start of rest that fits, up to a space; else the longest that fits.
    qsizetype cut = rest.size();
    while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > room)
      cut = rest.lastIndexOf(u' ', cut - 1);
    qsizetype skip = 1;
    if (cut <= 0) {
      cut = rest.size();
      while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > room) --cut;
      skip = 0;
    }
    broken.lines << rest.left(cut);
    broken.whole += cut + skip;
    rest = rest.mid(cut + skip);
  }
  const QString last = metrics.elidedText(rest, Qt::ElideRight, room);
  broken.lines << last;
  broken.whole += last == rest ? rest.size() : std::max<qsizetype>(0, last.size() - 1);
  return broken;
}

// ElidedLabel shows the first of its text and its shorter forms that fits its one line; text
// without shorter forms (a note) goes on as many lines as its height holds, broken between
// words (see Broken). Where the last line is cut, an ellipsis says so. The whole text is the
// tooltip and what assistive technology reads.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void setShorter(QStringList shorter) {
    shorter_ = std::move(shorter);
    update();
  }
  // shown is what the label shows, its lines separated by a line feed.
  QString shown() const {
    const QRect area = contentsRect();
    const int room = area.width();
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(text()) <= room) return text();
    if (!shorter_.isEmpty()) {
      for (const QString& form : shorter_) {
        if (metrics.horizontalAdvance(form) <= room) return form;
      }
      return metrics.elidedText(shorter_.back(), Qt::ElideRight, room);
    }
    const int lines = std::max(1, area.height() / metrics.lineSpacing());
    return Break(text(), metrics, room, lines).lines.join(u'\n');
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
  }

 private:
  QStringList shorter_;
};

// Seconds is a time to go, rounded up, in seconds or minutes.
QString Seconds(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds + 0.999);
  if (whole < 100) return messages::Seconds(whole);
  return messages::Minutes((whole + 59) / 60);
}

// VisibleParts is the line to assistive technology: a notification, which a screen reader reads
// when it shows, as Orca does (it says nothing of an alert that shows, and Qt 6.4 has no
// announcement event), whose parts are only those that show: while no work goes on, the progress
// bar and the cancel button are hidden, and so is the whole line without a note.
class VisibleParts : public QAccessibleWidget {
 public:
  explicit VisibleParts(QWidget* line) : QAccessibleWidget(line, QAccessible::Notification) {}
  int childCount() const override { return static_cast<int>(Parts().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> parts = Parts();
    if (index < 0 || index >= parts.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(parts[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return static_cast<int>(Parts().indexOf(qobject_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> Parts() const {
    QList<QWidget*> parts;
    if (widget()->isHidden()) return parts;
    for (QObject* child : widget()->children()) {
      auto* part = qobject_cast<QWidget*>(child);
      if (part != nullptr && !part->isHidden()) parts.append(part);
    }
    return parts;
  }
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
  if (auto* line = qobject_cast<NoteLine*>(object)) return new VisibleParts(line);
  return nullptr;
}

}  // namespace

NoteLine::NoteLine(QWidget* parent) : QFrame(parent) {
  [[maybe_unused]] static const bool installed =
      (QAccessible::installFactory(MakeAccessible), true);
  setObjectName(QStringLiteral("noteLine"));
  setAutoFillBackground(true);
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(3, 0, 1, 0);
  layout->setSpacing(4);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("progress"));
  bar_->setAccessibleName(messages::Progress());
  bar_->setRange(0, kSteps);
  bar_->setTextVisible(false);
  bar_->setFixedSize(48, 10);
  label_ = new ElidedLabel(this);
  label_->setObjectName(QStringLiteral("note"));
  label_->setTextFormat(Qt::PlainText);
  label_->setMinimumWidth(0);
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  cancel_ = new QToolButton(this);
  cancel_->setObjectName(QStringLiteral("cancelWork"));
  cancel_->setText(QStringLiteral("\u2715"));
  cancel_->setAccessibleName(messages::CancelWork());
  cancel_->setToolTip(messages::CancelWorkTip());
  cancel_->setAutoRaise(true);
  cancel_->setFixedSize(16, 16);
  cancel_->setFocusPolicy(Qt::NoFocus);
  connect(cancel_, &QToolButton::clicked, this, &NoteLine::cancelRequested);
  layout->addWidget(bar_);
  layout->addWidget(label_, 1);
  layout->addWidget(cancel_);
  // The offer looks like a link but is a button, so that Tab reaches it and Enter takes it.
  offer_ = new QPushButton(this);
  offer_->setObjectName(QStringLiteral("offer"));
  offer_->setFlat(true);
  offer_->setAutoDefault(true);
  offer_->setCursor(Qt::PointingHandCursor);
  offer_->setStyleSheet(
      QStringLiteral("QPushButton { color: palette(link); text-decoration: "
                     "underline; border: none; padding: 0 2px; }"
                     "QPushButton:focus { border: 1px dotted palette(text); }"));
  offer_->hide();
  connect(offer_, &QPushButton::clicked, this, &NoteLine::offerTaken);
  layout->addWidget(offer_);
  setFixedHeight(kOneLine);
  refresh();
}

int NoteLine::linesNeeded() const {
  // Only a note takes more lines: progress keeps to one, beside the bar and the button.
  if (working_) return 1;
  const QMargins margins = layout()->contentsMargins();
  int room = width() - margins.left() - margins.right();
  // The offer, when it shows, takes its room beside the note.
  if (!offer_->text().isEmpty()) room -= offer_->sizeHint().width() + layout()->spacing();
  if (room <= 0) return 1;
  // The lines the note takes, up to kMostLines, and more while the verdict that leads it does not
  // show whole: what follows the verdict gives way to it.
  int lines = kMostLines;
  Broken broken = Break(note_, label_->fontMetrics(), room, lines);
  while (broken.whole < keep_ && lines < kMostLines * 3) {
    broken = Break(note_, label_->fontMetrics(), room, ++lines);
  }
  return static_cast<int>(broken.lines.size());
}

void NoteLine::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  fitHeight();
}

void NoteLine::fitHeight() {
  const int height = kOneLine + (linesNeeded() - 1) * label_->fontMetrics().lineSpacing();
  if (this->height() != height) {
    setFixedHeight(height);
    layout()->setGeometry(QRect(QPoint(), size()));
    emit changed();
  }
}

void NoteLine::setNote(const QString& note, qsizetype keep) {
  note_ = note;
  keep_ = std::min(keep, note.size());
  setAccessibleName(note);
  refresh();
}

void NoteLine::setOffer(const QString& offer) {
  offer_->setText(offer);
  offer_->setAccessibleName(offer);
  refresh();
}

QString NoteLine::offer() const {
  return offer_->text();
}

void NoteLine::announce() {
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

QString NoteLine::text() const {
  return working_ ? progress_ : note_;
}

void NoteLine::follow(JobRunner* runner) {
  connect(runner, &JobRunner::busyChanged, this, &NoteLine::setWorking);
  connect(runner, &JobRunner::progressed, this, &NoteLine::showProgress);
  connect(this, &NoteLine::cancelRequested, runner, &JobRunner::cancel);
}

QString NoteLine::shown() const {
  return static_cast<const ElidedLabel*>(label_)->shown();
}

void NoteLine::setWorking(bool working) {
  working_ = working;
  progress_ = messages::EscCancels();
  shorter_.clear();
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  if (working) clock_.start();
  refresh();
}

void NoteLine::showProgress(std::uint64_t done, std::uint64_t total) {
  QString text;
  if (total == 0) {
    bar_->setRange(0, 0);
    text = ReadableSize(done);
  } else {
    bar_->setRange(0, kSteps);
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    bar_->setValue(static_cast<int>(share * kSteps));
    // "12.2 of 16.0 MiB": a unit both sizes share is said once.
    const QString part = ReadableSize(std::min(done, total)), whole = ReadableSize(total);
    const QString unit = whole.section(u' ', 1);
    text = part.section(u' ', 1) == unit ? messages::AmountOf(part.section(u' ', 0, 0), whole)
                                         : messages::AmountOf(part, whole);
  }
  const QString amount = text;
  QString left;
  const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
  if (seconds > 0.2 && done > 0) {
    const double speed = static_cast<double>(done) / seconds;
    text += messages::Speed(ReadableSize(static_cast<std::uint64_t>(speed)));
    if (total > done) {
      left = messages::TimeLeft(Seconds(static_cast<double>(total - done) / speed));
      text += left;
    }
  }
  progress_ = messages::WithEscCancels(text);
  // Where the line is too narrow for all of it, the speed goes first, then the time left, then
  // the amount; how to stop the work always stays.
  shorter_ = QStringList{messages::WithEscCancels(amount + left), messages::WithEscCancels(amount),
                         messages::EscCancels()};
  refresh();
}

void NoteLine::refresh() {
  bar_->setVisible(working_);
  cancel_->setVisible(working_);
  offer_->setVisible(!working_ && !offer_->text().isEmpty());
  const QString says = text();
  label_->setText(says);
  static_cast<ElidedLabel*>(label_)->setShorter(working_ ? shorter_ : QStringList());
  label_->setToolTip(says);
  setVisible(working_ || !note_.isEmpty() || !offer_->text().isEmpty());
  fitHeight();
  emit changed();
}

}  // namespace zelvar::window
