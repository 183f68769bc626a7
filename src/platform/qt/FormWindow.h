#pragma once

// The window that shows a form: its controls' widgets, its look (size, colour, font, icon), the
// keyboard focus order, and the files dropped on it.

#include <QWidget>
#include <string>
#include <vector>

#include "Platform.h"

class QMimeData;

namespace platform::qt {

class FormWindow : public QWidget {
 public:
  // FormWindow builds the window of form with a widget for each of its controls. The form must
  // outlive the window.
  explicit FormWindow(TForm& form);

  TForm& Form() const { return form_; }

  // PlaceOnScreen moves the window where the form's placement puts it; call it before showing.
  void PlaceOnScreen();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // DroppedFiles is the local file names that data carries, in order, or nothing when the form
  // takes no dropped files.
  std::vector<std::string> DroppedFiles(const QMimeData* data) const;
  // TakeDrag answers a drag or drop event; true when it carries files for the form.
  bool TakeDrag(QEvent* event);
  void SetTabOrder();

  TForm& form_;
};

// FormFont is the font for desc: its family when installed, else a Japanese gothic of the same
// metrics, else the desktop's font, at the size desc gives.
QFont FormFont(const FontDesc& desc);

// AppIcon is the application's icon, in every size it comes in.
QIcon AppIcon();

}  // namespace platform::qt
