#pragma once

// The widgets that show a form's controls, and the peers that keep them in step with the
// controls' state.

#include <QPlainTextEdit>
#include <string>

#include "Platform.h"

class QWidget;

namespace platform::qt {

// MemoEdit shows a memo: lines wrap at its width, Enter breaks a line, Tab moves the focus on,
// and a read-only memo can still be selected and copied with mouse and keyboard. A text too
// large to show is shown cut, and can then not be edited, since an edit would lose the rest.
class MemoEdit : public QPlainTextEdit {
 public:
  MemoEdit(TControl& control, QWidget* parent);
  ~MemoEdit() override;

  // ShowBytes shows bytes, unless they are what the memo shows already.
  void ShowBytes(const std::string& bytes);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  void SetEditable(bool editable);

  TControl& control_;
  std::string shown_;  // the bytes the memo shows (all of them, though the view may be cut)
  bool cut_ = false;
  bool showing_ = false;
  QMetaObject::Connection edits_;
};

// MakeControlWidget creates the widget for control as a child of parent, at the control's place
// and size, showing its state, and hooks a peer to the control that lives as long as the widget.
// The control must outlive the widget.
QWidget* MakeControlWidget(TControl& control, QWidget* parent);

// HookPeer hooks to control a peer that shows its state changes in widget and lives as long as
// widget; MakeControlWidget uses it, and the form's window for itself.
void HookPeer(TControl& control, QWidget* widget);

}  // namespace platform::qt
