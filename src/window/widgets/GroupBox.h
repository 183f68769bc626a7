#pragma once

// A group box drawn as the window was laid out: the caption stands in the frame's top line, so
// that the controls placed under the caption stand inside the frame.

#include <QGroupBox>

namespace zelvar::window {

// GroupBox is a QGroupBox whose frame's top line runs at half the caption's height, broken where
// the caption stands, as the classic desktop draws it. Styles such as Fusion draw the caption
// above the frame instead, whose top edge then crosses controls placed close under the caption.
class GroupBox : public QGroupBox {
  Q_OBJECT

 public:
  GroupBox(const QString& title, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelvar::window
