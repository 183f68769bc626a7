#pragma once

// Every file a checksum list names, checked against it: found relative to the list's folder and
// read only where it is a regular file inside that folder, two at a time. Files only, no
// widgets: it runs on the worker.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ops/Ops.h"
#include "window/work/Command.h"

namespace zelvar::window {

// ListedNames is the names that text, a checksum list, gives digests for, each once, in the
// list's order, as the list writes them.
std::vector<std::string> ListedNames(std::string_view text);

// ListedFile is what the check of one file a list names found: that it matches, differs, or could
// not be read, with why (in the words of the report).
struct ListedFile {
  enum class State { Matches, Differs, NotRead };
  std::string name;
  State state = State::NotRead;
  std::string why;
};

// ListChecked is the check of every file a list names, in the list's order; cancelled tells that
// it was stopped before its end, when what it found is not all.
struct ListChecked {
  std::vector<ListedFile> files;
  bool cancelled = false;
};

// CheckListed checks each file that text, a checksum list, names, against the digests the list
// gives for it, every algorithm of its record in one pass. A name is taken relative to the
// folder named folder; a name that is absolute or has a ".." part is not read, nor is anything on
// the way that is a symbolic link, nor what is not a regular file (a folder, a device, a FIFO, a
// socket): opening never waits, and nothing outside the folder is read. Two files are read at
// a time, on two threads; progress is told the bytes read, and its cancel stops the check.
ListChecked CheckListed(std::string_view text, const std::string& folder,
                        const ops::Progress& progress);

// OfferFor is the list whose files a digest of the file fileName can offer to check: the file
// itself when it is a checksum list (a regular file of at most 1 MiB that names files), else
// text, the source text, when it is one, its names taken from the file's folder.
ListOffer OfferFor(const std::string& fileName, const std::string& text);

// ListReport is the report of checked in the words of sha256sum -c, one line a file:
// "dl.iso: OK", "other.iso: FAILED", "gone.iso: FAILED open or read: why".
std::string ListReport(const ListChecked& checked);

}  // namespace zelvar::window
