#pragma once

// What the window asks of the user or the desktop: file names, message boxes, being brought to
// the front. The window reaches them only through Prompts, so tests can answer them headless.

#include <QString>
#include <optional>

namespace zelvar::window {

// FileQuestion is what a file dialog shows: its title, its one name filter in Qt's form
// ("name (patterns)"; the dialog shows just the name), the extension added to a typed name, and
// the folder it opens in (empty: the one the dialog chooses).
struct FileQuestion {
  QString title;
  QString filter;
  QString defaultSuffix;
  QString folder;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // OpenFile asks for a file to read; nothing when the user cancels. It adds the default suffix
  // only to a typed name that has no extension and names no file, when the name with it names
  // one.
  virtual std::optional<QString> OpenFile(const FileQuestion& question) = 0;
  // SaveFile asks for a file to write, without asking before replacing the file the user named;
  // nothing when the user cancels. A typed name without an extension gets the default suffix,
  // and where the file with it exists, the user is asked before it is replaced.
  virtual std::optional<QString> SaveFile(const FileQuestion& question) = 0;
  // Message shows text in a modal box with the caption and a single OK button, and waits.
  virtual void Message(const QString& text, const QString& caption) = 0;
  // BringToFront raises the window over the desktop's other windows and activates it.
  virtual void BringToFront() = 0;
};

}  // namespace zelvar::window
