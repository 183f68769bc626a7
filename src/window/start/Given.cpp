/*
 * Copies the command line's words, in order, into the list the window takes as dropped files.
 */
#include "window/start/Given.h"

#include <QFile>
#include <cstring>

namespace zelvar::window {

QStringList GivenFiles(int argc, char** argv) {
  QStringList names;
  int first = 1;
  // Words "-- -- a" give the names "--" and "a".
  if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
  for (int i = first; i < argc; ++i) names.push_back(QFile::decodeName(argv[i]));
  return names;
}

}  // namespace zelvar::window
