#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform.h"

namespace platform {

namespace {
std::vector<std::string> arguments;
}  // namespace

// The application object lives as long as the process: the batch mode ends the process from
// inside a form's create event, when nothing may be torn down under it.
TApplication* Application = new TApplication;

void TApplication::Initialize(int argc, char** argv) {
  arguments.assign(argv, argv + argc);
}

int ParamCount() {
  return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

std::string ParamStr(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= arguments.size()) return {};
  return arguments[static_cast<std::size_t>(index)];
}

void TApplication::CreateHandlerRun(TForm& form) {
  try {
    form.DoCreate();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::Run() {
  if (MainForm == nullptr) return;
  CurrentBackend().Run(*MainForm);
}

void TApplication::ShowException(const std::exception& error) {
  std::string message = error.what();
  if (BackendLoaded()) {
    MessageBox(message, "zelvar", 0);
    return;
  }
  // Nothing on screen yet: standard error is where the user will see it.
  try {
    MessageBox(message, "zelvar", 0);
  } catch (const BackendUnavailable&) {
    std::fprintf(stderr, "zelvar: %s\n", message.c_str());
  }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  return CurrentBackend().MessageBox(text, caption, flags);
}

void TApplication::BringToFront() {
  CurrentBackend().BringToFront();
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    if (form == MainForm) MainForm = nullptr;
    form->DoDestroy();
    delete form;
  }
}

void Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    try {
      Application->ShowException(error);
    } catch (...) {
      std::fprintf(stderr, "zelvar: %s\n", error.what());
    }
  } catch (...) {
    Guarded([] { throw Exception(""); });
  }
}

bool TOpenDialog::Execute() {
  return CurrentBackend().ExecuteDialog(*this, false);
}
bool TSaveDialog::Execute() {
  return CurrentBackend().ExecuteDialog(*this, true);
}

}  // namespace platform
