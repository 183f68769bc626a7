#pragma once

// The Qt 6 Widgets backend: it shows the main form in a window, runs the message loop, and
// shows dialogs and message boxes over the window.

#include <memory>
#include <string>

#include "Platform.h"

namespace platform::qt {

class FormWindow;

class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;

  void Run(TForm& mainForm) override;
  bool ExecuteDialog(TCommonDialog& dialog, bool save) override;
  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  void BringToFront() override;

  // Show builds the window of form and shows it, without running the loop (Run does both). The
  // window lasts until Close or the backend's end; the form must outlive it.
  FormWindow& Show(TForm& form);
  void Close();
  // Window is the shown form's window, or null.
  FormWindow* Window() const { return window_.get(); }

 private:
  std::unique_ptr<FormWindow> window_;
};

// CreateQtBackend starts Qt, once for the whole process, and gives a backend; when no window can
// be shown it gives null and sets error to the reason.
std::unique_ptr<QtBackend> CreateQtBackend(std::string* error);

}  // namespace platform::qt
