#pragma once

// The checksum lists that publishers ship beside a download, found in the downloaded file's
// folder and judged as if their text had been pasted: what "calc" on a file checks it against
// when the source text is empty. Files only, no widgets: it runs on the worker.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/work/Command.h"

namespace zelvar::window {

// BesideList is a checksum list found beside a file: its name in the folder, its text, and
// whether it is the file's own sidecar (named after it, as dl.iso.sha256 is after dl.iso).
// A clearsigned list is judged on its signed body alone (text); bytes is the whole list file as
// it was read, and signature the detached signature beside it, when there is one (named list.gpg,
// .asc, .sign or .sig).
struct BesideList {
  std::string name;
  std::string text;
  bool sidecar = false;
  std::string bytes;
  std::optional<std::string> signature;
};

// kMostBesideLists and kLargestBesideList bound what is read of a folder: at most so many lists,
// each of at most so many bytes.
inline constexpr std::size_t kMostBesideLists = 16;
inline constexpr std::size_t kLargestBesideList = std::size_t{1} << 20;

// BesideListKind tells what name, an entry of the folder of the file whose base name is base,
// is: not a list (0), a list publishers ship for many files (1: SHA256SUMS, SHA512SUMS,
// SHA1SUMS, MD5SUMS, B2SUMS, any name holding CHECKSUM, checksums.txt, sha256sums.txt), or the
// file's sidecar (2: base followed by .sha256, .sha256sum, .sha512, .sha1, .md5, .b2, .DIGESTS or
// .CHECKSUM). Case does not count, nor the copy mark a browser adds to a second download of a
// name (" (1)", "(2)", before a ".txt" or not). A signature (.gpg, .asc, .sig, .sign) and the file
// itself are no list.
int BesideListKind(std::string_view name, std::string_view base);

// ReadListFile is the text of the regular file name, relative to the folder dir (or AT_FDCWD),
// when it has at most kLargestBesideList bytes; nullopt when it is anything else or cannot be
// read. A link to a regular file is followed; the open never waits on a FIFO or a device.
std::optional<std::string> ReadListFile(int dir, const std::string& name);

// FindBesideLists is the lists beside the file fileName that count for it: of the names in its
// folder that BesideListKind takes, the sidecars first and then by name, at most
// kMostBesideLists, those that are regular files (a link to one too) of at most
// kLargestBesideList bytes and that name the file, or, for its sidecar, hold one digest. A name
// that cannot be opened or read is passed over; nothing is read that could block (a FIFO).
std::vector<BesideList> FindBesideLists(const std::string& fileName);

// RunBeside carries out command, a digest of a file, as RunChecked does, judging the file against
// the lists beside it (FindBesideLists), all of them computed in one pass; without any, as
// RunChecked with no text. The verdict is said in the note told, naming the list and line it
// rests on "(beside the file)": a match when every list that judges matches, a mismatch when one
// differs, naming one that matches too where the lists disagree. What gpgv says of the signature
// of each list that judged is added to it: a signature that does not verify makes it a mismatch.
// RunPasted carries out command, a digest of a file, as RunChecked does with text; a clearsigned
// text is judged on its signed body alone, and what gpgv says of its signature is added to the
// verdict (see SignedVerdict).
CheckedRun RunPasted(const Command& command, const std::string& text, const OperationRunner& run,
                     const ops::Progress& progress);

CheckedRun RunBeside(const Command& command, const OperationRunner& run,
                     const ops::Progress& progress);

}  // namespace zelvar::window
