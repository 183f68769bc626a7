/*
 * Picks a checksum list, checks the files it names and words the result. OfferFor counts names
 * with ListedNames, and CheckListed walks the same names, so an offer counts just the files that a
 * later check goes through. CheckListed lets two threads share one folder descriptor, one sum of
 * bytes read and one index of the next file. Each file goes through OpenBeneath and then ReadAll,
 * which feeds a FileCheck in one or more passes until it can be judged. ListReport turns the
 * finished results into lines of text.
 */
#include "window/work/ListCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "io/Fd.h"
#include "md5/Md5.h"
#include "verify/DigestCheck.h"
#include "verify/FileCheck.h"
#include "window/work/Beside.h"
#include "window/work/Signature.h"
#include "window/work/Text.h"

namespace zelvar::window {

namespace {

// kPiece is how much of a file one read takes.
constexpr std::size_t kPiece = std::size_t{1} << 20;

std::string Why(int error) {
  return std::system_category().message(error);
}

// KindOf names what mode is when it is not a regular file.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not read";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not read";
  if (S_ISFIFO(mode)) return "a FIFO, not read";
  if (S_ISSOCK(mode)) return "a socket, not read";
  return "not a regular file, not read";
}

// OpenBeneath opens name, relative to the folder dir, for reading, only where it is a regular
// file inside the folder; else it sets why and gives no descriptor.
io::Fd OpenBeneath(int dir, const std::string& name, std::string& why) {
  if (name.empty() || name.front() == '/') {
    why = "outside the list's folder, not read";
    return {};
  }
  std::vector<std::string> parts;
  // The loop also takes the empty part after a last slash and drops it, as it does ".":
  // "sub//./a.iso" gives "sub" and "a.iso".
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    // A ".." is refused wherever it stands, even in "sub/../a.iso", which would end inside the
    // folder.
    if (part == "..") {
      why = "outside the list's folder, not read";
      return {};
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) {
    why = "a folder, not read";
    return {};
  }
  // Each folder on the way is opened from the one before, and no link is followed, so that
  // the name cannot lead out of the folder.
  io::Fd held;
  int at = dir;
  // at is only borrowed, from the caller or from held, so held may be replaced only after next has
  // been opened from at.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    io::Fd next(::openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.Valid()) {
      // With O_DIRECTORY and O_NOFOLLOW together, Linux answers a link with ENOTDIR, as it does a
      // plain file, so one message has to cover both.
      why = errno == ELOOP || errno == ENOTDIR ? "a link or no folder on the way, not read"
                                               : Why(errno);
      return {};
    }
    held = std::move(next);
    at = held.Get();
  }
  // O_NONBLOCK keeps the open of a FIFO that has no writer from waiting, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. The kind is then asked of the open descriptor, not
  // of the name, so what is tested is what is read even if the name is replaced meanwhile.
  io::Fd fd(::openat(at, parts.back().c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    why = errno == ELOOP ? "a symbolic link, not followed" : Why(errno);
    return {};
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) {
    why = Why(errno);
    return {};
  }
  if (!S_ISREG(status.st_mode)) {
    why = KindOf(status.st_mode);
    return {};
  }
  return fd;
}

// ReadAll reads fd from its start, feeding every piece to feed; it tells why it failed, if it
// did, or that it was cancelled.
template <typename Feed>
std::optional<std::string> ReadAll(int fd, std::vector<char>& buffer, const ops::Progress& progress,
                                   std::atomic<std::uint64_t>& read, Feed feed) {
  // Later passes use the same descriptor, which the pass before left at the end of the file.
  if (::lseek(fd, 0, SEEK_SET) != 0) return Why(errno);
  for (;;) {
    if (progress.Cancelled()) return std::string("cancelled");
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Why(errno);
    if (n == 0) return std::nullopt;
    feed(buffer.data(), static_cast<std::size_t>(n));
    // fetch_add gives the sum before this piece, so n is added to get the sum after it. Both
    // threads and all passes add to the one counter, and report can be called from both threads at
    // once.
    const std::uint64_t done = read.fetch_add(static_cast<std::uint64_t>(n)) + n;
    if (progress.report) progress.report(done, 0);
  }
}

// CheckOne checks the file name against text.
ListedFile CheckOne(std::string_view text, int dir, const std::string& name,
                    std::vector<char>& buffer, const ops::Progress& progress,
                    std::atomic<std::uint64_t>& read) {
  ListedFile listed{name, ListedFile::State::NotRead, {}};
  io::Fd fd = OpenBeneath(dir, name, listed.why);
  if (!fd.Valid()) return listed;
  verify::FileCheck check(text, name);
  const bool md5 = check.computing().contains(verify::Algorithm::Md5);
  md5::Digest digest;
  // MD5 is computed here, beside check, and handed to it as hex when the first pass ends.
  std::optional<std::string> failed =
      ReadAll(fd.Get(), buffer, progress, read, [&](const char* data, std::size_t n) {
        if (md5) digest.Update(data, n);
        if (check.Feeds()) check.Feed(data, n);
      });
  std::string hex = md5 ? md5::Hex(digest.Final()) : std::string();
  // PassEnded tells whether the file must be read once more. A failed or cancelled read ends the
  // loop, and listed then keeps the NotRead it began with.
  for (bool more = !failed && check.PassEnded(hex); more && !failed; more = check.PassEnded()) {
    failed = ReadAll(fd.Get(), buffer, progress, read,
                     [&](const char* data, std::size_t n) { check.Feed(data, n); });
  }
  if (failed) {
    listed.why = *failed;
    return listed;
  }
  listed.state = check.Judge().verdict() == verify::Verdict::Match ? ListedFile::State::Matches
                                                                   : ListedFile::State::Differs;
  return listed;
}

}  // namespace

ListOffer OfferFor(const std::string& fileName, const std::string& text) {
  // "/a/SUMS" gives "/a", "/SUMS" gives "/", and "SUMS" gives ".".
  const std::size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : fileName.substr(0, slash);
  // Of a clearsigned list only what was signed is taken.
  auto offer = [&](const std::string& list) -> ListOffer {
    std::string signedLines = ClearsignedBody(list).value_or(list);
    const std::size_t count = ListedNames(signedLines).size();
    if (count == 0) return {};
    return {std::make_shared<const std::string>(std::move(signedLines)), folder, count};
  };
  // The file goes before text; when it names no files, text is tried with the same folder.
  if (std::optional<std::string> list = ReadListFile(AT_FDCWD, fileName)) {
    if (ListOffer fromFile = offer(*list); fromFile.count != 0) return fromFile;
  }
  return offer(text);
}

std::vector<std::string> ListedNames(std::string_view text) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // A name with several row digests, say MD5 and SHA-256, is kept once, at its first place.
  for (const verify::PublishedDigest& digest : verify::FindDigests(text)) {
    if (digest.name.empty() || digest.tie != verify::Tie::Row) continue;
    if (seen.insert(digest.name).second) names.push_back(digest.name);
  }
  return names;
}

ListChecked CheckListed(std::string_view text, const std::string& folder,
                        const ops::Progress& progress) {
  ListChecked checked;
  const std::vector<std::string> names = ListedNames(text);
  // Each file is judged on its own lines alone: by its base name, the whole list would take
  // another folder's file of that name for it too.
  const std::vector<std::string_view> lines = Pieces(text, '\n');
  // own is filled by the same test as in ListedNames, so own.at below finds each name. digest.line
  // counts from 1, hence lines[line - 1].
  std::map<std::string, std::string> own;
  for (const verify::PublishedDigest& digest : verify::FindDigests(text)) {
    if (digest.name.empty() || digest.tie != verify::Tie::Row) continue;
    std::string& said = own[digest.name];
    for (std::size_t line = digest.line; line <= digest.lastLine && line <= lines.size(); ++line)
      said.append(lines[line - 1]).append("\n");
  }
  // The vector gets its full size before the threads start: each then writes only the slots whose
  // index it took, and no lock is needed.
  checked.files.resize(names.size());
  io::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) {
    const std::string why = Why(errno);
    for (std::size_t i = 0; i < names.size(); ++i) checked.files[i] = {names[i], {}, why};
    return checked;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> read{0};
  // next++ gives an index to one thread only, so a long file holds up one thread while the other
  // goes on. After a cancel the loop still runs to the end, and files that open get "cancelled"
  // from ReadAll.
  auto work = [&] {
    std::vector<char> buffer(kPiece);
    for (std::size_t i = next++; i < names.size(); i = next++) {
      checked.files[i] = CheckOne(own.at(names[i]), dir.Get(), names[i], buffer, progress, read);
    }
  };
  {
    std::thread second;
    // The calling thread does half of the work itself, so a single name starts no second thread.
    // The join must come before dir, next and read go out of scope.
    if (names.size() > 1) second = std::thread(work);
    work();
    if (second.joinable()) second.join();
  }
  checked.cancelled = progress.Cancelled();
  return checked;
}

std::string ListReport(const ListChecked& checked) {
  std::string report;
  for (const ListedFile& file : checked.files) {
    report += file.name;
    switch (file.state) {
      case ListedFile::State::Matches:
        report += ": OK\n";
        break;
      case ListedFile::State::Differs:
        report += ": FAILED\n";
        break;
      case ListedFile::State::NotRead:
        report += ": FAILED open or read: " + file.why + "\n";
        break;
    }
  }
  return report;
}

}  // namespace zelvar::window
