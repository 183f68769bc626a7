// An output name is bound as the shell's ">" binds it: zelvar writes only where
// "cat RESULT > NAME", run by the same user at the same moment, would write, and refuses with the
// same reason where that would be refused. Every row of the table is set up twice, identically;
// zelvar runs on one setup and the shell on the other, and the two must agree on the verdict,
// the reason, what the target holds afterwards and what is left in the folders, and both must
// agree with the row. The kernel's protections for sticky world-writable folders
// (fs.protected_symlinks, fs.protected_regular, fs.protected_fifos) are on for the table.
//
// The rows need root, to set the protections up and to run as other users; they run as root or
// as the user "zelvartest", with "zelvarother" as another user, both made when missing.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/Support.h"

namespace {

const std::string kExe = ZELVAR_EXE;
const std::string kResult = "ZGF0YQ==";  // zelvar -e -i data

// Protections turns the kernel's protections for sticky world-writable folders on, and gives each
// its old value back when it goes, whatever the test did in between.
class Protections {
 public:
  Protections() {
    for (const char* name : {"protected_symlinks", "protected_regular", "protected_fifos"}) {
      const std::string path = std::string("/proc/sys/fs/") + name;
      std::string old;
      if (!std::getline(std::ifstream(path), old)) {
        ok_ = false;
        continue;
      }
      saved_.emplace_back(path, old);
      ok_ = Set(path, "1") && ok_;
    }
  }
  ~Protections() {
    for (const auto& [path, value] : saved_) Set(path, value);
  }
  Protections(const Protections&) = delete;
  Protections& operator=(const Protections&) = delete;
  bool ok() const { return ok_; }

 private:
  static bool Set(const std::string& path, const std::string& value) {
    std::ofstream(path) << value << "\n";
    std::string now;
    return std::getline(std::ifstream(path), now) && now == value;
  }
  std::vector<std::pair<std::string, std::string>> saved_;
  bool ok_ = true;
};

// Scene is one setup of the table, in a fresh folder (0755) that holds
//   S       a sticky world-writable folder of root's (01777)
//   PRIV    a folder only root may enter (0700), holding victim ("secret", root's)
//   U       the user's own folder, holding own.txt ("mine", the user's)
//   RO      a folder of root's that the user cannot write, holding w ("old", 0666)
//   R       the result, for the shell to copy
// and whatever the row adds.
class Scene {
 public:
  explicit Scene(const Users& ids) : ids_(ids) {
    EXPECT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    Folder("S", Who::Root, 01777);
    Folder("PRIV", Who::Root, 0700);
    File("PRIV/victim", "secret", Who::Root, 0644);
    Folder("U", Who::User, 0755);
    File("U/own.txt", "mine", Who::User, 0644);
    Folder("RO", Who::Root, 0755);
    File("RO/w", "old", Who::Root, 0666);
    File("R", kResult, Who::Root, 0644);
  }
  ~Scene() {
    for (const auto& [name, fd] : readers_) ::close(fd);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& root() const { return dir_.path(); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

  void Folder(const std::string& name, Who owner, mode_t mode) {
    EXPECT_EQ(::mkdir(Path(name).c_str(), 0700), 0) << name;
    Own(name, owner, mode);
  }
  void File(const std::string& name, const std::string& bytes, Who owner, mode_t mode) {
    dir_.Write(name, bytes);
    Own(name, owner, mode);
  }
  void Link(const std::string& name, const std::string& target, Who owner) {
    EXPECT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0) << name;
    EXPECT_EQ(::lchown(Path(name).c_str(), ids_.at(owner).uid, ids_.at(owner).gid), 0) << name;
  }
  // Fifo makes a FIFO with a reader that never blocks, so that whoever opens it to write gets
  // in at once and what comes through can be told afterwards.
  void Fifo(const std::string& name, Who owner, mode_t mode) {
    EXPECT_EQ(::mkfifo(Path(name).c_str(), 0600), 0) << name;
    Own(name, owner, mode);
    readers_[name] = ::open(Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(readers_[name], 0) << name;
  }

  // Holds is what the file name holds (for a FIFO, what came through it), or nothing when there
  // is no such file.
  std::optional<std::string> Holds(const std::string& name) const {
    if (auto reader = readers_.find(name); reader != readers_.end()) {
      std::string bytes;
      char piece[4096];
      for (ssize_t n; (n = ::read(reader->second, piece, sizeof piece)) > 0;)
        bytes.append(piece, n);
      return bytes;
    }
    struct stat st;
    if (::lstat(Path(name).c_str(), &st) != 0) return std::nullopt;
    return ReadFile(Path(name));
  }

  // Owner is the owner, group and mode of the file name, or "" when there is none.
  std::string Owner(const std::string& name) const {
    struct stat st;
    if (::lstat(Path(name).c_str(), &st) != 0) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %04o", st.st_uid, st.st_gid, st.st_mode & 07777);
    return text;
  }

  // Listing is every name in the scene, with / after folders, @ after links and | after FIFOs.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      std::string name = entry.path().string().substr(root().size() + 1);
      const fs::file_type type = entry.symlink_status().type();
      if (type == fs::file_type::directory) name += "/";
      if (type == fs::file_type::symlink) name += "@";
      if (type == fs::file_type::fifo) name += "|";
      names.insert(name);
    }
    return names;
  }

 private:
  void Own(const std::string& name, Who owner, mode_t mode) {
    EXPECT_EQ(::chown(Path(name).c_str(), ids_.at(owner).uid, ids_.at(owner).gid), 0) << name;
    EXPECT_EQ(::chmod(Path(name).c_str(), mode), 0) << name;
  }

  TempDir dir_;
  Users ids_;
  std::map<std::string, int> readers_;
};

// Row: who writes to name, in a scene that make completes, and what follows.
struct Row {
  const char* what;
  Who who;
  std::function<void(Scene&)> make;
  std::string name;     // the output name, from the scene's folder
  std::string refused;  // the reason the name is refused; "" when it is written
  std::string checked;  // the file whose content is checked afterwards; "" for none
  std::optional<std::string> holds = std::nullopt;  // its content then; nothing: it is absent
};

void Nothing(Scene&) {}

const Row kRows[] = {
    // Root, in the sticky folder: another user's names are not followed nor opened.
    {.what = "root; another user's link to a private file",
     .who = Who::Root,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("PRIV/victim"), Who::Other); },
     .name = "S/out.b64",
     .refused = "Permission denied",
     .checked = "PRIV/victim",
     .holds = "secret"},
    {.what = "root; another user's dangling link",
     .who = Who::Root,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("PRIV/new"), Who::Other); },
     .name = "S/out.b64",
     .refused = "Permission denied",
     .checked = "PRIV/new"},
    {.what = "root; another user's writable file",
     .who = Who::Root,
     .make = [](Scene& s) { s.File("S/out.b64", "old", Who::Other, 0666); },
     .name = "S/out.b64",
     .refused = "Permission denied",
     .checked = "S/out.b64",
     .holds = "old"},
    {.what = "root; another user's FIFO",
     .who = Who::Root,
     .make = [](Scene& s) { s.Fifo("S/pipe.b64", Who::Other, 0666); },
     .name = "S/pipe.b64",
     .refused = "Permission denied",
     .checked = "S/pipe.b64",
     .holds = ""},
    {.what = "root; its own link to a private file",
     .who = Who::Root,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("PRIV/victim"), Who::Root); },
     .name = "S/out.b64",
     .refused = "",
     .checked = "PRIV/victim",
     .holds = kResult},
    {.what = "root; a new name",
     .who = Who::Root,
     .make = Nothing,
     .name = "S/new.b64",
     .refused = "",
     .checked = "S/new.b64",
     .holds = kResult},

    // The user, in the sticky folder.
    {.what = "the user; its own file",
     .who = Who::User,
     .make = [](Scene& s) { s.File("S/out.b64", "old", Who::User, 0644); },
     .name = "S/out.b64",
     .refused = "",
     .checked = "S/out.b64",
     .holds = kResult},
    {.what = "the user; another user's writable file",
     .who = Who::User,
     .make = [](Scene& s) { s.File("S/out.b64", "old", Who::Other, 0666); },
     .name = "S/out.b64",
     .refused = "Permission denied",
     .checked = "S/out.b64",
     .holds = "old"},
    {.what = "the user; the folder owner's writable file",
     .who = Who::User,
     .make = [](Scene& s) { s.File("S/out.b64", "old", Who::Root, 0666); },
     .name = "S/out.b64",
     .refused = "",
     .checked = "S/out.b64",
     .holds = kResult},
    {.what = "the user; another user's link to the user's own file",
     .who = Who::User,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("U/own.txt"), Who::Other); },
     .name = "S/out.b64",
     .refused = "Permission denied",
     .checked = "U/own.txt",
     .holds = "mine"},
    {.what = "the user; the folder owner's link to the user's own file",
     .who = Who::User,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("U/own.txt"), Who::Root); },
     .name = "S/out.b64",
     .refused = "",
     .checked = "U/own.txt",
     .holds = kResult},
    {.what = "the user; its own link",
     .who = Who::User,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("U/own.txt"), Who::User); },
     .name = "S/out.b64",
     .refused = "",
     .checked = "U/own.txt",
     .holds = kResult},
    {.what = "the user; its own dangling link",
     .who = Who::User,
     .make = [](Scene& s) { s.Link("S/out.b64", s.Path("U/made"), Who::User); },
     .name = "S/out.b64",
     .refused = "",
     .checked = "U/made",
     .holds = kResult},
    {.what = "the user; another user's FIFO",
     .who = Who::User,
     .make = [](Scene& s) { s.Fifo("S/pipe.b64", Who::Other, 0666); },
     .name = "S/pipe.b64",
     .refused = "Permission denied",
     .checked = "S/pipe.b64",
     .holds = ""},
    {.what = "the user; a new name",
     .who = Who::User,
     .make = Nothing,
     .name = "S/new.b64",
     .refused = "",
     .checked = "S/new.b64",
     .holds = kResult},

    // The user, elsewhere.
    {.what = "the user; its own read-only file",
     .who = Who::User,
     .make = [](Scene& s) { s.File("U/ro", "old", Who::User, 0444); },
     .name = "U/ro",
     .refused = "Permission denied",
     .checked = "U/ro",
     .holds = "old"},
    {.what = "the user; root's read-only file in the user's folder",
     .who = Who::User,
     .make = [](Scene& s) { s.File("U/roots", "old", Who::Root, 0644); },
     .name = "U/roots",
     .refused = "Permission denied",
     .checked = "U/roots",
     .holds = "old"},
    {.what = "the user; a writable file in a folder the user cannot write",
     .who = Who::User,
     .make = Nothing,
     .name = "RO/w",
     .refused = "",
     .checked = "RO/w",
     .holds = kResult},

    // Either.
    {.what = "root; the running executable",
     .who = Who::Root,
     .make = Nothing,
     .name = "/proc/self/exe",
     .refused = "Text file busy",
     .checked = ""},
    {.what = "the user; the running executable",
     .who = Who::User,
     .make = Nothing,
     .name = "/proc/self/exe",
     .refused = "Permission denied",
     .checked = ""},
    {.what = "root; a folder",
     .who = Who::Root,
     .make = Nothing,
     .name = "U",
     .refused = "Is a directory",
     .checked = ""},
    {.what = "the user; a folder",
     .who = Who::User,
     .make = Nothing,
     .name = "U",
     .refused = "Is a directory",
     .checked = ""},
    {.what = "root; a missing folder",
     .who = Who::Root,
     .make = Nothing,
     .name = "missing/out.b64",
     .refused = "No such file or directory",
     .checked = ""},
    {.what = "the user; a missing folder",
     .who = Who::User,
     .make = Nothing,
     .name = "missing/out.b64",
     .refused = "No such file or directory",
     .checked = ""},
    {.what = "root; a loop of links",
     .who = Who::Root,
     .make =
         [](Scene& s) {
           s.Link("U/a", "b", Who::User);
           s.Link("U/b", "a", Who::User);
         },
     .name = "U/a",
     .refused = "Too many levels of symbolic links",
     .checked = ""},
    {.what = "the user; a loop of links",
     .who = Who::User,
     .make =
         [](Scene& s) {
           s.Link("U/a", "b", Who::User);
           s.Link("U/b", "a", Who::User);
         },
     .name = "U/a",
     .refused = "Too many levels of symbolic links",
     .checked = ""},
};

// Outcome is what one run of a row came to.
struct Outcome {
  std::string reason;  // as the row's refused
  std::optional<std::string> holds;
  std::string owner;
  std::set<std::string> listing;
};

// ReasonOf is the reason in a failed run's one line of standard error, which holds prefix; ""
// for a run that succeeded silently; anything else is given whole.
std::string ReasonOf(const RunResult& run, const std::string& prefix, bool atStart) {
  if (run.status == 0 && run.err.empty()) return "";
  const std::size_t at = run.err.find(prefix);
  if (run.status != 0 && at != std::string::npos && (at == 0 || !atStart) &&
      run.err.find('\n') == run.err.size() - 1) {
    const std::size_t from = at + prefix.size();
    return run.err.substr(from, run.err.size() - 1 - from);
  }
  return "status " + std::to_string(run.status) + ", standard error: " + run.err;
}

class ShellAgreement : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to set the protections and switch users";
    protections_.emplace();
    if (!protections_->ok()) GTEST_SKIP() << "cannot turn the fs.protected_* protections on";
    const auto users = EnsureUsers();
    if (!users) GTEST_SKIP() << "cannot make the users zelvartest and zelvarother";
    ids_ = *users;
    mask_ = ::umask(022);
  }
  void TearDown() override {
    if (mask_) ::umask(*mask_);
    protections_.reset();
  }

  RunOptions As(Who who, const std::string& cwd) const {
    return testing_support::As(ids_, who, cwd, 20);
  }

  // Play sets a row up afresh and runs zelvar on it, or the shell.
  Outcome Play(const Row& row, bool shell) const {
    Scene scene(ids_);
    row.make(scene);
    // Copies of the two programs: a run that wrongly writes to its own executable spoils only
    // its copy.
    TempDir bin;
    EXPECT_EQ(::chmod(bin.path().c_str(), 0755), 0);
    const std::string program = bin.Path(shell ? "bash" : "zelvar");
    std::filesystem::copy_file(shell ? "/bin/bash" : kExe, program);
    EXPECT_EQ(::chmod(program.c_str(), 0755), 0);
    const RunResult run = shell ? RunProgram(program, {"-c", "cat R > \"$1\"", "bash", row.name},
                                             As(row.who, scene.root()))
                                : RunProgram(program, {"-e", "-i", "data", "-o", "-f", row.name},
                                             As(row.who, scene.root()));
    Outcome outcome;
    outcome.reason = shell ? ReasonOf(run, "line 1: " + row.name + ": ", false)
                           : ReasonOf(run, "zelvar: " + row.name + ": ", true);
    if (!row.checked.empty()) {
      outcome.holds = scene.Holds(row.checked);
      outcome.owner = scene.Owner(row.checked);
    }
    outcome.listing = scene.Listing();
    return outcome;
  }

  Users ids_;

 private:
  std::optional<Protections> protections_;
  std::optional<mode_t> mask_;
};

TEST_F(ShellAgreement, Table) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    const Outcome zelvar = Play(row, false);
    const Outcome shell = Play(row, true);
    EXPECT_EQ(shell.reason, row.refused) << "the shell does not do what the row says";
    EXPECT_EQ(zelvar.reason, row.refused) << "zelvar";
    if (!row.checked.empty()) {
      EXPECT_EQ(shell.holds, row.holds) << "the shell does not do what the row says";
      EXPECT_EQ(zelvar.holds, row.holds) << row.checked;
      EXPECT_EQ(zelvar.owner, shell.owner) << row.checked;
    }
    EXPECT_EQ(zelvar.listing, shell.listing);
  }
}

// The name is bound once, at the start. A link planted at the name while a long run goes on
// must not send the result elsewhere: the user's other file keeps its content, and the result
// goes to the file the name named at the start, or the run fails. The target is hard-linked, so
// it cannot be replaced and the result must be copied into it at the end.
TEST_F(ShellAgreement, ALinkPlantedDuringTheRunIsNotFollowed) {
  constexpr std::uint64_t kSize = std::uint64_t{57} << 23;  // 456 MiB of zero bytes, sparse
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const UserIds user = ids_.at(Who::User);
  const std::string input = dir.Path("in");
  ASSERT_EQ(::close(::open(input.c_str(), O_WRONLY | O_CREAT, 0644)), 0);
  ASSERT_EQ(::truncate(input.c_str(), static_cast<off_t>(kSize)), 0);
  const std::string folder = dir.Path("s");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string precious = dir.Write("s/precious", "precious");
  const std::string out = dir.Write("s/out", "old");
  const std::string other = dir.Path("s/other");
  ASSERT_EQ(::link(out.c_str(), other.c_str()), 0);
  for (const std::string& name : {folder, precious, out}) {
    ASSERT_EQ(::chown(name.c_str(), user.uid, user.gid), 0);
  }

  auto run = StartProgram(ForAnyUser(kExe), {"-e", "-i", "-f", input, "-o", "-f", out},
                          As(Who::User, dir.path()));
  WaitForFileIn(run.pid(), folder, input, 5);
  ASSERT_TRUE(IsRunning(run.pid())) << "the run ended before the link could be planted";
  ASSERT_EQ(::unlink(out.c_str()), 0);
  ASSERT_EQ(::symlink("precious", out.c_str()), 0);
  ASSERT_EQ(::lchown(out.c_str(), user.uid, user.gid), 0);
  const RunResult result = run.Finish();

  EXPECT_TRUE(std::filesystem::file_size(precious) == 8 && ReadFile(precious) == "precious")
      << "the planted link was followed: the user's other file holds "
      << std::filesystem::file_size(precious) << " bytes";
  if (result.status == 0) {
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(IsBase64OfZeros(other, kSize)) << "the file bound at the start";
  } else {
    EXPECT_TRUE(IsBase64OfZeros(other, kSize) ||
                (std::filesystem::file_size(other) == 3 && ReadFile(other) == "old"))
        << "the file bound at the start holds a mix";
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"out", "other", "precious"}));
}

}  // namespace
