#pragma once

// Starting Qt for the window.

#include <QApplication>
#include <memory>
#include <string>

namespace zelvar::window {

// StartApplication starts Qt on the platform that can show the window (see ChoosePlatform) and
// gives the application, named and with its icon; with no such platform it gives null and sets
// reason. program is the name Qt knows the process by. Qt allows one application per process,
// and the caller must keep it until every widget is gone.
std::unique_ptr<QApplication> StartApplication(const char* program, std::string* reason);

}  // namespace zelvar::window
