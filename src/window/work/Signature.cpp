/*
 * Has gpgv check the signature of a list and turns its answer into a Signature. CheckSignature
 * collects keyring files with Keyrings, puts the list and any detached signature into anonymous
 * memory files, and starts gpgv with their /dev/fd names. It then reads the status pipe to its
 * end, and ReadGpgvStatus decides the verdict from those lines alone. A failure before gpgv runs
 * gives Unchecked, as does a status that names no verdict known here. ClearsignedBody stands apart
 * from that path: it cuts a clearsigned message out of a surrounding text.
 */
#include "window/work/Signature.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "io/Fd.h"
#include "window/work/Text.h"

extern char** environ;

namespace zelvar::window {

namespace {

// The view returned points into the caller's text. Dropping a trailing '\r' lets armor lines of a
// CRLF text compare equal to the plain markers.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// Unescaped is a status line's field without gpg's %XX escapes.
std::string Unescaped(std::string_view field) {
  std::string plain;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Two characters must follow the '%', and strtol must read both: "a%3Ab" becomes "a:b", while
    // a '%' at the end, or before "zz", stays as written.
    if (field[i] == '%' && i + 2 < field.size()) {
      const std::string hex(field.substr(i + 1, 2));
      char* end = nullptr;
      const long byte = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        plain += static_cast<char>(byte);
        i += 2;
        continue;
      }
    }
    plain += field[i];
  }
  return plain;
}

// stat follows symbolic links, so a link to a keyring counts, while a directory or a dangling link
// does not.
bool IsRegular(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Memory is a descriptor of an anonymous file holding bytes, for gpgv to open by /dev/fd.
io::Fd Memory(const std::string& bytes) {
  io::Fd fd(::memfd_create("zelvar-list", MFD_CLOEXEC));
  if (!fd.Valid()) return fd;
  // write may take fewer bytes than asked, so the loop goes on from done. The offset left at the
  // end does no harm: opening the /dev/fd name on Linux starts a new offset at zero.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return io::Fd();
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

// InChild is the name of descriptor fd as gpgv opens it.
std::string InChild(const io::Fd& fd) {
  return "/dev/fd/" + std::to_string(fd.Get());
}

}  // namespace

// Gives the one clearsigned message in text, from its BEGIN line to the first END line after it.
// Nothing is returned when there is no complete message, or when a second BEGIN line stands
// anywhere, since it would be unclear which one is meant.
std::optional<std::string> ClearsignedBody(std::string_view text) {
  const std::vector<std::string_view> lines = Pieces(text, '\n');
  std::size_t begin = lines.size(), last = lines.size(), messages = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trimmed(lines[i]);
    if (line == "-----BEGIN PGP SIGNED MESSAGE-----") {
      ++messages;
      if (begin == lines.size()) begin = i;
    } else if (begin != lines.size() && last == lines.size() &&
               line == "-----END PGP SIGNATURE-----") {
      last = i;
    }
  }
  if (messages != 1 || last == lines.size()) return std::nullopt;
  std::string body;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= begin && i <= last) body += lines[i];
    if (i + 1 < lines.size()) body += '\n';
  }
  return body;
}

// BADSIG on any line outweighs everything else. Otherwise the first GOODSIG wins over a missing
// key, so a list signed by one known and one unknown key is Good. State None in good and missing
// marks that none was seen yet.
Signature ReadGpgvStatus(std::string_view status) {
  Signature good, missing;
  for (std::string_view line : Pieces(status, '\n')) {
    if (!line.starts_with("[GNUPG:] ")) continue;
    line.remove_prefix(9);
    // "GOODSIG AB12 Some%20One" splits into the keyword, the id "AB12" and the signer "Some One".
    const std::size_t blank = line.find(' ');
    const std::string_view keyword = line.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? "" : line.substr(blank + 1);
    const std::size_t idEnd = rest.find(' ');
    const std::string_view id = rest.substr(0, idEnd);
    if (keyword == "BADSIG") return {Signature::State::Bad, {}, {}};
    if (keyword == "GOODSIG" && good.state == Signature::State::None) {
      good = {Signature::State::Good,
              idEnd == std::string_view::npos ? std::string() : Unescaped(rest.substr(idEnd + 1)),
              std::string(id)};
    }
    // ERRSIG's sixth field, 9, is gpg's code for a missing public key.
    const std::vector<std::string_view> fields = Pieces(rest, ' ');
    const bool noKey =
        keyword == "NO_PUBKEY" || (keyword == "ERRSIG" && fields.size() > 5 && fields[5] == "9");
    if (noKey && missing.state == Signature::State::None)
      missing = {Signature::State::Unknown, {}, std::string(id)};
  }
  if (good.state != Signature::State::None) return good;
  if (missing.state != Signature::State::None) return missing;
  return {Signature::State::Unchecked, {}, {}};
}

std::vector<std::string> Keyrings() {
  std::vector<std::string> keyrings;
  std::string home;
  // A GNUPGHOME that is set but empty counts as unset, and HOME is tried instead. With neither,
  // only the shared keyrings are looked for.
  if (const char* set = std::getenv("GNUPGHOME"); set != nullptr && *set != '\0') {
    home = set;
  } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
    home = std::string(user) + "/.gnupg";
  }
  if (!home.empty()) {
    for (const char* name : {"pubring.kbx", "pubring.gpg", "trustedkeys.kbx", "trustedkeys.gpg"}) {
      const std::string keyring = home + "/" + name;
      if (IsRegular(keyring)) keyrings.push_back(keyring);
    }
  }
  const std::string shared = "/usr/share/keyrings";
  std::vector<std::string> distributions;
  if (DIR* listing = ::opendir(shared.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name(entry->d_name);
      if (!name.ends_with(".gpg") && !name.ends_with(".kbx")) continue;
      const std::string keyring = shared + "/" + entry->d_name;
      if (IsRegular(keyring)) distributions.push_back(keyring);
    }
    ::closedir(listing);
  }
  // readdir promises no order; sorting gives gpgv the same order each time, after the user's own
  // keyrings.
  std::ranges::sort(distributions);
  keyrings.insert(keyrings.end(), distributions.begin(), distributions.end());
  return keyrings;
}

// With detached null, data must carry its own signature, as a clearsigned message does. The call
// blocks until gpgv has ended.
Signature CheckSignature(const std::string& data, const std::string* detached) {
  const Signature unchecked{Signature::State::Unchecked, {}, {}};
  const std::vector<std::string> keyrings = Keyrings();
  if (keyrings.empty()) return unchecked;
  io::Fd dataFd = Memory(data);
  io::Fd signatureFd = detached != nullptr ? Memory(*detached) : io::Fd();
  if (!dataFd.Valid() || (detached != nullptr && !signatureFd.Valid())) return unchecked;
  std::array<int, 2> pipe{};
  // Close-on-exec keeps the write end out of children started by other threads, which would
  // otherwise hold the pipe open and delay its end.
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return unchecked;
  io::Fd reader(pipe[0]), writer(pipe[1]);

  // The descriptors stay where they are in the child, each dup2'd onto itself, which only
  // clears its close-on-exec; none may be one of the three the child's own are put on.
  for (int fd : {dataFd.Get(), signatureFd.Get(), writer.Get()}) {
    if (fd >= 0 && fd <= 2) return unchecked;
  }
  // Every name gpgv is given is its own (a keyring found above, a descriptor of the child's);
  // "--" still ends the options before the files.
  std::vector<std::string> args = {"gpgv", "--status-fd", std::to_string(writer.Get())};
  for (const std::string& keyring : keyrings) {
    args.push_back("--keyring");
    args.push_back(keyring);
  }
  args.push_back("--");
  // gpgv takes the signature file before the data it signs; a single file is read as carrying
  // both.
  if (detached != nullptr) args.push_back(InChild(signatureFd));
  args.push_back(InChild(dataFd));
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (int fd : {dataFd.Get(), signatureFd.Get(), writer.Get()}) {
    if (fd >= 0) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  }
  pid_t pid = 0;
  // The full path keeps PATH from choosing the program.
  const int spawned = ::posix_spawn(&pid, "/usr/bin/gpgv", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end here, or the loop below would wait forever for an end of
  // file after gpgv exits.
  writer = io::Fd();
  if (spawned != 0) return unchecked;
  std::string status;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(reader.Get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    status.append(buffer.data(), static_cast<std::size_t>(n));
  }
  int exit = 0;
  // Waiting comes after the reading, since gpgv could block on a full pipe and never exit. The
  // wait only reaps the child; its exit code is not consulted.
  while (::waitpid(pid, &exit, 0) < 0 && errno == EINTR) {
  }
  return ReadGpgvStatus(status);
}

}  // namespace zelvar::window
