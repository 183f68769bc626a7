#include "window/widgets/GroupBox.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QStyle>

namespace zelvar::window {

namespace {

// kCaptionLeft is where the caption starts, in from the frame's left line; kCaptionGap is the
// room the top line leaves on either side of it.
constexpr int kCaptionLeft = 8;
constexpr int kCaptionGap = 2;

}  // namespace

GroupBox::GroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void GroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title()), metrics.height());
  // An etched frame in the palette's shades, its top line through the middle of the caption.
  painter.save();
  painter.setClipRegion(QRegion(rect()) - caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0));
  qDrawShadeRect(&painter, rect().adjusted(0, caption.height() / 2, 0, 0), palette(), true, 1, 0);
  painter.restore();
  style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                        palette(), isEnabled(), title(), QPalette::WindowText);
}

}  // namespace zelvar::window
