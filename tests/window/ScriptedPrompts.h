#pragma once

// Prompts answered from a script, recording what would have been shown, so the window's commands
// run without a modal loop.

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/work/Prompts.h"

namespace window_testing {

class ScriptedPrompts : public zelvar::window::Prompts {
 public:
  struct Box {
    std::string text, caption;
  };

  std::deque<std::optional<QString>> answers;  // a file name, or nullopt for cancel
  std::vector<std::string> dialogs;  // "open:TITLE|FILTER|SUFFIX[|FOLDER]" per dialog shown
  std::vector<Box> boxes;
  std::vector<std::string> events;  // "front" and "box" in the order they came
  std::function<void()> openFails;  // when set, runs (and throws) instead of the open dialog

  std::optional<QString> OpenFile(const zelvar::window::FileQuestion& question) override {
    if (openFails) openFails();
    return Answer("open:", question);
  }
  std::optional<QString> SaveFile(const zelvar::window::FileQuestion& question) override {
    return Answer("save:", question);
  }
  void Message(const QString& text, const QString& caption) override {
    boxes.push_back({text.toStdString(), caption.toStdString()});
    events.push_back("box");
  }
  void BringToFront() override { events.push_back("front"); }

 private:
  std::optional<QString> Answer(const char* kind, const zelvar::window::FileQuestion& question) {
    dialogs.push_back(kind +
                      (question.title + u'|' + question.filter + u'|' + question.defaultSuffix +
                       (question.folder.isEmpty() ? QString() : u'|' + question.folder))
                          .toStdString());
    if (answers.empty()) throw std::logic_error("a dialog nobody expected");
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace window_testing
