#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Platform.h"

namespace testing_support {

// ScriptedBackend answers dialogs from a queue and records what would have been shown, so the
// window's commands run headless.
class ScriptedBackend : public platform::Backend {
 public:
  struct Box {
    std::string text, caption;
    int flags;
  };

  std::deque<std::optional<std::string>> answers;  // a file name, or nullopt for cancel
  std::vector<std::string> dialogs;                // "open:TITLE|FILTER|EXT" per dialog shown
  std::vector<Box> boxes;
  std::vector<std::string> events;  // "front" and "box" in the order they came

  void Run(platform::TForm&) override {}
  bool ExecuteDialog(platform::TCommonDialog& dialog, bool save) override {
    dialogs.push_back(std::string(save ? "save:" : "open:") + dialog.Title + "|" + dialog.Filter +
                      "|" + dialog.DefaultExt);
    if (answers.empty()) throw std::logic_error("a dialog nobody expected");
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer) return false;
    dialog.FileName = *answer;
    return true;
  }
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    boxes.push_back({text, caption, flags});
    events.push_back("box");
    return 1;
  }
  void BringToFront() override { events.push_back("front"); }
};

}  // namespace testing_support
