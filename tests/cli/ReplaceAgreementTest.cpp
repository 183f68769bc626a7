// A file written by "-o -f" keeps what the shell's "cat RESULT > NAME" keeps: its mode and ACL
// (and no ACL it did not have), its inode flags, its place behind a bind mount, a folder free of
// leftovers; and where ">" would leave a target half-written (a size limit, a full disk), zelvar
// leaves it whole and says why. Every row is set up twice, identically; zelvar runs on one setup
// and the shell on the other, as the same user and under the same limits, and each must come to
// what the row says: the reason it failed, what the file holds, its mode, ACL (getfacl), flags
// (lsattr), whether another user can read it, and the names in its folder. Where the row says
// the same for both, they agree.
//
// The rows need root: to run as the users "zelvartest" and "zelvarother" (made when missing), to
// set inode flags, and to mount small ext2, ext4 and tmpfs file systems (each mounted in the row's
// own folder and unmounted when it goes, whatever happened). A row whose tool or file system
// cannot be had here is skipped with the reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/Support.h"

namespace {

const std::string kExe = ZELVAR_EXE;

// Scene is one setup of a row, in a fresh folder (0755) that holds the input IN, the result R
// that zelvar makes of it (for the shell to copy), and the folder d the row writes in, the user's.
// What the row mounts is unmounted, and flags it sets are cleared, when the scene goes.
class Scene {
 public:
  Scene(const Users& ids, const std::string& input, const std::string& result) : ids_(ids) {
    EXPECT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    dir_.Write("IN", input);
    dir_.Write("R", result);
    Folder("d", Who::User, 0755);
  }
  ~Scene() {
    for (auto path = flagged_.rbegin(); path != flagged_.rend(); ++path)
      Succeeds("/usr/bin/chattr", {"-a", "-i", *path});
    for (auto point = mounts_.rbegin(); point != mounts_.rend(); ++point) {
      if (::umount2(point->c_str(), 0) != 0) ::umount2(point->c_str(), MNT_DETACH);
    }
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& root() const { return dir_.path(); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  bool ok() const { return ok_; }
  // Fail marks the scene as one this machine cannot make, and why.
  void Fail(const std::string& why) {
    ok_ = false;
    if (why_.empty()) why_ = why;
  }
  const std::string& why() const { return why_; }

  void Folder(const std::string& name, Who owner, mode_t mode) {
    std::filesystem::create_directories(Path(name));
    Own(name, owner, mode);
  }
  void File(const std::string& name, const std::string& bytes, Who owner, mode_t mode) {
    dir_.Write(name, bytes);
    Own(name, owner, mode);
    if (original_.empty()) original_ = bytes;
  }
  void Own(const std::string& name, Who owner, mode_t mode) {
    EXPECT_EQ(::chown(Path(name).c_str(), ids_.at(owner).uid, ids_.at(owner).gid), 0) << name;
    EXPECT_EQ(::chmod(Path(name).c_str(), mode), 0) << name;
  }
  // Tool runs a set-up tool (setfacl, chattr, ...) on the names given, from the scene's folder.
  void Tool(const std::string& program, const std::vector<std::string>& args) {
    RunOptions options{.cwd = root()};
    const RunResult run = RunProgram(program, args, options);
    if (run.status != 0) Fail(program + " failed: " + run.err);
  }
  void Chattr(const std::string& flags, const std::string& name) {
    Tool("/usr/bin/chattr", {flags, Path(name)});
    flagged_.push_back(Path(name));
  }
  // Mount mounts a file system of type (ext2, ext4: on an image of size KiB; tmpfs: of that
  // size) at the folder name, owned by owner afterwards.
  void Mount(const std::string& type, int kib, const std::string& name, Who owner) {
    Folder(name, Who::Root, 0755);
    if (type == "tmpfs") {
      const std::string options = "size=" + std::to_string(kib) + "k";
      if (::mount("tmpfs", Path(name).c_str(), "tmpfs", 0, options.c_str()) != 0) {
        Fail("cannot mount a tmpfs: " + std::string(std::strerror(errno)));
        return;
      }
    } else {
      const std::string image = Path(name + ".img");
      std::ofstream(image).close();
      std::filesystem::resize_file(image, static_cast<std::uintmax_t>(kib) * 1024);
      // No blocks kept for root, so that every writer sees the same free space.
      if (!Succeeds("/usr/sbin/mkfs." + type, {"-q", "-F", "-m", "0", "-b", "1024", image})) {
        Fail("cannot make an " + type + " image");
        return;
      }
      if (!Succeeds("/usr/bin/mount", {"-o", "loop", "-t", type, image, Path(name)})) {
        Fail("cannot mount an " + type + " image on a loop device");
        return;
      }
    }
    mounts_.push_back(Path(name));
    Own(name, owner, 0755);
  }
  void Bind(const std::string& from, const std::string& onto) {
    if (::mount(Path(from).c_str(), Path(onto).c_str(), nullptr, MS_BIND, nullptr) != 0) {
      Fail("cannot bind-mount a file");
      return;
    }
    mounts_.push_back(Path(onto));
  }
  // Fill leaves about kib KiB free on the file system of the folder name, in the file name/fill.
  void Fill(const std::string& name, std::uint64_t kib) {
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(Path(name).c_str(), &fs), 0);
    const std::uint64_t free = fs.f_bavail * fs.f_frsize;
    ASSERT_GT(free, kib * 1024 + free / 200);
    // Pointer blocks come on top of the data: leave room for them.
    dir_.Write(name + "/fill", std::string(free - kib * 1024 - free / 200, 'f'));
  }

  // original is the content of the first file the row made: what "old" means.
  const std::string& original() const { return original_; }

 private:
  TempDir dir_;
  Users ids_;
  std::vector<std::string> mounts_;
  std::vector<std::string> flagged_;
  std::string original_;
  bool ok_ = true;
  std::string why_;
};

// Expect is what a run comes to.
struct Expect {
  std::string reason;             // "" for success; "signal N" for a run a signal ended
  std::string content;            // "result", "old", "part of the result", "none" (no such file)
  std::string mode;               // the file's mode, in octal
  std::string acl;                // getfacl -c of the file, its lines joined by ","
  std::string flags;              // lsattr's flags of the file
  std::string other;              // what another user's "cat" of it says: "reads", or its reason
  std::set<std::string> listing;  // the names in d, / after folders and @ after links
  bool operator==(const Expect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Expect& e) {
  out << "{reason \"" << e.reason << "\", " << e.content << ", mode " << e.mode << ", acl " << e.acl
      << ", flags " << e.flags << ", other " << e.other << ", listing";
  for (const std::string& name : e.listing) out << " " << name;
  return out << "}";
}

// Row: who writes, with what input, into d/NAME, in a scene that make completes; run is the
// shell text the command runs in, CMD standing for it.
struct Row {
  const char* what;
  Who who;
  std::string args;       // zelvar's arguments before "-o -f"
  std::size_t inputSize;  // the input: this many random bytes, or none (0) for a text
  std::function<void(Scene&)> make;
  std::string run;
  std::string name;
  Expect zelvar;
  std::optional<Expect> shell;  // nothing: the same as zelvar
  int runs = 1;
  int signal = 0;  // sent to the run once it has begun writing its output
};

const std::string kPrivate = "user::rw-,group::r--,other::---";  // 0640
const std::string kPlain = "user::rw-,group::r--,other::r--";    // 0644
const std::string kNoFlags = "--------------e-------";           // lsattr on ext4: extents only
const std::string kExt2Flags = "----------------------";

void UserFile(Scene& s, const std::string& bytes, mode_t mode) {
  s.File("d/f", bytes, Who::User, mode);
}

// OnExt fills d with a small mounted file system of type, the user's.
void OnExt(Scene& s, const std::string& type) {
  std::filesystem::remove(s.Path("d"));
  s.Mount(type, type == "ext2" ? 8192 : 16384, "d", Who::User);
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // 1. A folder's default ACL does not reach a file that existed: what it holds stays as
      // private as it was.
      {.what = "a private file in a folder whose default ACL lets another user in",
       .who = Who::User,
       .args = "-d -i c2VjcmV0Mg==",
       .inputSize = 0,
       .make =
           [](Scene& s) {
             UserFile(s, "secret\n", 0640);
             s.Tool("/usr/bin/setfacl", {"-d", "-m", "u:zelvarother:rwx", "d"});
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0640",
                  .acl = kPrivate,
                  .flags = "",
                  .other = "Permission denied",
                  .listing = {"f"}},
       .shell = std::nullopt},
      {.what = "a file with an ACL of its own in such a folder",
       .who = Who::User,
       .args = "-d -i c2VjcmV0Mg==",
       .inputSize = 0,
       .make =
           [](Scene& s) {
             UserFile(s, "secret\n", 0640);
             s.Tool("/usr/bin/setfacl", {"-m", "u:zelvarother:r--", "d/f"});
             s.Tool("/usr/bin/setfacl", {"-d", "-m", "u:zelvarother:rwx", "d"});
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0640",
                  .acl = "user::rw-,user:zelvarother:r--,group::r--,mask::r--,other::---",
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt},

      // 2. A result the file-size limit cannot take leaves the file it would go to whole (the
      // shell's ">" has emptied it by then); one within the limit is written. dash counts the
      // limit in blocks of 512 bytes: 200 is 100 KiB.
      {.what = "a link to a file, a result larger than the file-size limit",
       .who = Who::User,
       .args = "-e -i -f ../IN",
       .inputSize = 3000000,
       .make =
           [](Scene& s) {
             UserFile(s, "old", 0644);
             ASSERT_EQ(::symlink("f", s.Path("d/link").c_str()), 0);
           },
       .run = "ulimit -f 200; CMD",
       .name = "link",
       .zelvar = {.reason = "File too large",
                  .content = "old",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "",
                  .other = "reads",
                  .listing = {"f", "link@"}},
       .shell = Expect{.reason = "File too large",
                       .content = "part of the result",
                       .mode = "0644",
                       .acl = kPlain,
                       .flags = "",
                       .other = "reads",
                       .listing = {"f", "link@"}}},
      {.what = "a link to a file, a result within the file-size limit",
       .who = Who::User,
       .args = "-e -i -f ../IN",
       .inputSize = 3000000,
       .make =
           [](Scene& s) {
             UserFile(s, "old", 0644);
             ASSERT_EQ(::symlink("f", s.Path("d/link").c_str()), 0);
           },
       .run = "ulimit -f 16000; CMD",
       .name = "link",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "",
                  .other = "reads",
                  .listing = {"f", "link@"}},
       .shell = std::nullopt},

      // 3. ext2 cannot reserve blocks ahead: what is free and what the old content gives back
      // are counted. A file of two links is written in place.
      {.what = "ext2, two links, the result fits once the old content goes",
       .who = Who::User,
       .args = "-e -i -f ../IN",
       .inputSize = 3000000,
       .make =
           [](Scene& s) {
             OnExt(s, "ext2");
             if (!s.ok()) return;
             UserFile(s, RandomBytes(3 << 20, 3), 0644);
             ASSERT_EQ(::link(s.Path("d/f").c_str(), s.Path("d/other").c_str()), 0);
             s.Fill("d", 1536);
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = kExt2Flags,
                  .other = "reads",
                  .listing = {"f", "fill", "lost+found/", "other"}},
       .shell = std::nullopt},
      // One link: no room for a second copy beside it, but room once the old content goes.
      {.what = "ext2, one link, the result fits once the old content goes",
       .who = Who::User,
       .args = "-e -i -f ../IN",
       .inputSize = 3000000,
       .make =
           [](Scene& s) {
             OnExt(s, "ext2");
             if (!s.ok()) return;
             UserFile(s, RandomBytes(3 << 20, 3), 0644);
             s.Fill("d", 1536);
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = kExt2Flags,
                  .other = "reads",
                  .listing = {"f", "fill", "lost+found/"}},
       .shell = std::nullopt},
      {.what = "ext2, two links, the result cannot fit",
       .who = Who::User,
       .args = "-e -i -f ../IN",
       .inputSize = 3000000,
       .make =
           [](Scene& s) {
             OnExt(s, "ext2");
             if (!s.ok()) return;
             UserFile(s, RandomBytes(1 << 20, 3), 0644);
             ASSERT_EQ(::link(s.Path("d/f").c_str(), s.Path("d/other").c_str()), 0);
             s.Fill("d", 1536);
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "No space left on device",
                  .content = "old",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = kExt2Flags,
                  .other = "reads",
                  .listing = {"f", "fill", "lost+found/", "other"}},
       .shell = Expect{.reason = "No space left on device",
                       .content = "part of the result",
                       .mode = "0644",
                       .acl = kPlain,
                       .flags = kExt2Flags,
                       .other = "reads",
                       .listing = {"f", "fill", "lost+found/", "other"}}},

      // 7. Inode flags stay as they were, whatever the folder's.
      {.what = "ext4, a file with the flags S A d",
       .who = Who::Root,
       .args = "-e -i abc",
       .inputSize = 0,
       .make =
           [](Scene& s) {
             OnExt(s, "ext4");
             if (!s.ok()) return;
             UserFile(s, "old", 0644);
             s.Chattr("+SAd", "d/f");
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "--S---dA------e-------",
                  .other = "reads",
                  .listing = {"f", "lost+found/"}},
       .shell = std::nullopt},
      {.what = "ext4, a file without flags in a folder with S A d",
       .who = Who::Root,
       .args = "-e -i abc",
       .inputSize = 0,
       .make =
           [](Scene& s) {
             OnExt(s, "ext4");
             if (!s.ok()) return;
             UserFile(s, "old", 0644);
             s.Chattr("+SAd", "d");
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = kNoFlags,
                  .other = "reads",
                  .listing = {"f", "lost+found/"}},
       .shell = std::nullopt},

      // 8. In an append-only folder a name can be made but never removed again: none is made.
      {.what = "an append-only folder, a file there, three runs",
       .who = Who::Root,
       .args = "-e -i abc",
       .inputSize = 0,
       .make =
           [](Scene& s) {
             UserFile(s, "old", 0644);
             s.Chattr("+a", "d");
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt,
       .runs = 3},
      {.what = "an append-only folder, a new name, three runs",
       .who = Who::Root,
       .args = "-e -i abc",
       .inputSize = 0,
       .make = [](Scene& s) { s.Chattr("+a", "d"); },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt,
       .runs = 3},

      // 10. In a user namespace of its own, root there is not root for the file: the kernel
      // drops set-user-ID, and set-group-ID of a group-executable file, as for any user.
      {.what = "a namespace of the user's own, its 4755 file",
       .who = Who::User,
       .args = "-e -i abc",
       .inputSize = 0,
       .make = [](Scene& s) { UserFile(s, "old", 04755); },
       .run = "unshare -r sh -c 'CMD'",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0755",
                  .acl = "user::rwx,group::r-x,other::r-x",
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt},
      {.what = "a namespace of the user's own, its 2755 file",
       .who = Who::User,
       .args = "-e -i abc",
       .inputSize = 0,
       .make = [](Scene& s) { UserFile(s, "old", 02755); },
       .run = "unshare -r sh -c 'CMD'",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0755",
                  .acl = "user::rwx,group::r-x,other::r-x",
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt},
      {.what = "a namespace of the user's own, its 2745 file",
       .who = Who::User,
       .args = "-e -i abc",
       .inputSize = 0,
       .make = [](Scene& s) { UserFile(s, "old", 02745); },
       .run = "unshare -r sh -c 'CMD'",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "2745",
                  .acl = "user::rwx,group::r--,other::r-x",
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt},

      // 12. A file bind-mounted from a small tmpfs is written where it is, never renamed onto.
      {.what = "a file bind-mounted from a full tmpfs, the result cannot fit",
       .who = Who::Root,
       .args = "-e -i -f ../IN",
       .inputSize = 3000000,
       .make =
           [](Scene& s) {
             s.Mount("tmpfs", 1024, "small", Who::User);
             if (!s.ok()) return;
             s.File("small/f", "old", Who::User, 0644);
             UserFile(s, "", 0644);
             s.Bind("small/f", "d/f");
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "No space left on device",
                  .content = "old",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = Expect{.reason = "No space left on device",
                       .content = "part of the result",
                       .mode = "0644",
                       .acl = kPlain,
                       .flags = "",
                       .other = "reads",
                       .listing = {"f"}}},
      {.what = "a file bind-mounted from a tmpfs, the result fits once the old content goes",
       .who = Who::Root,
       .args = "-e -i -f ../IN",
       .inputSize = 500000,
       .make =
           [](Scene& s) {
             s.Mount("tmpfs", 1024, "small", Who::User);
             if (!s.ok()) return;
             s.File("small/f", RandomBytes(600000, 5), Who::User, 0644);
             UserFile(s, "", 0644);
             s.Bind("small/f", "d/f");
           },
       .run = "CMD",
       .name = "f",
       .zelvar = {.reason = "",
                  .content = "result",
                  .mode = "0644",
                  .acl = kPlain,
                  .flags = "",
                  .other = "reads",
                  .listing = {"f"}},
       .shell = std::nullopt},
  };
  return rows;
}

// ReasonOf is the reason a run failed with: what follows the last ": " of its last line, or the
// signal that ended it; "" for a silent success.
std::string ReasonOf(const RunResult& run) {
  if (run.status > 128) return "signal " + std::to_string(run.status - 128);
  if (run.status == 0 && run.err.empty()) return "";
  std::string line = run.err;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  line = line.substr(line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
  const std::size_t at = line.rfind(": ");
  if (run.status != 0 && at != std::string::npos) return line.substr(at + 2);
  return "status " + std::to_string(run.status) + ", standard error: " + run.err;
}

std::string Joined(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::replace(text.begin(), text.end(), '\n', ',');
  return text;
}

class ReplaceAgreement : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount, set flags and switch users";
    for (const char* tool : {"/usr/bin/getfacl", "/usr/bin/setfacl", "/usr/bin/lsattr",
                             "/usr/bin/chattr", "/usr/bin/unshare"}) {
      if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (scripts/setup.sh)";
    }
    const auto users = EnsureUsers();
    if (!users) GTEST_SKIP() << "cannot make the users zelvartest and zelvarother";
    ids_ = *users;
    mask_ = ::umask(022);
    exe_ = ForAnyUser(kExe);
    namespaces_ = RunProgram("/usr/bin/unshare", {"-r", "true"}, As(Who::User, "/")).status == 0;
  }
  void TearDown() override {
    if (mask_) ::umask(*mask_);
  }

  RunOptions As(Who who, const std::string& cwd) const {
    return testing_support::As(ids_, who, cwd, 60);
  }

  // ResultOf is what zelvar makes of input with args (which name it ../IN), in a fresh file.
  std::string ResultOf(const std::string& args, const std::string& input) const {
    TempDir dir;
    dir.Write("IN", input);
    std::filesystem::create_directory(dir.Path("d"));
    const RunResult run = RunProgram("/bin/sh", {"-c", exe_ + " " + args + " -o -f ../R"},
                                     RunOptions{.cwd = dir.Path("d")});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(dir.Path("R"));
  }

  // Command is the shell text that runs zelvar, or the shell's own ">", on the row's name in d.
  std::string Command(const Row& row, bool shell) const {
    const std::string name = "\"" + row.name + "\"";
    std::string text = row.run;
    text.replace(text.find("CMD"), 3,
                 shell ? "cat ../R > " + name : exe_ + " " + row.args + " -o -f " + name);
    // A file-size limit is reported, not a signal that ends the writer.
    return "trap '' XFSZ; " + text;
  }

  // Observe is what the row's file and folder came to.
  Expect Observe(const Scene& scene, const std::string& result, const RunResult& run) const {
    Expect e;
    e.reason = ReasonOf(run);
    const std::string file = scene.Path("d/f");
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
      e.content = "none";
    } else {
      const std::string holds = ReadFile(file);
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
      e.mode = mode;
      if (holds == result) {
        e.content = "result";
      } else if (holds == scene.original()) {
        e.content = "old";
      } else if (!holds.empty() && holds.size() < result.size() &&
                 result.compare(0, holds.size(), holds) == 0) {
        e.content = "part of the result";
      } else {
        e.content = std::to_string(holds.size()) + " other bytes";
      }
      e.acl = Joined(RunProgram("/usr/bin/getfacl", {"-c", "-p", file}).out);
      // Flags are looked at on the rows' own ext2 and ext4, not on whatever holds the tests.
      if (IsExt(scene, "d")) {
        const RunResult flags = RunProgram("/usr/bin/lsattr", {file});
        e.flags = flags.out.substr(0, flags.out.find(' '));
      }
      const RunResult other = RunProgram("/bin/cat", {file}, As(Who::Other, scene.root()));
      e.other = other.status == 0 ? "reads" : ReasonOf(other);
    }
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(scene.Path("d"))) {
      std::string name = entry.path().filename().string();
      if (entry.symlink_status().type() == fs::file_type::directory) name += "/";
      if (entry.symlink_status().type() == fs::file_type::symlink) name += "@";
      e.listing.insert(name);
    }
    return e;
  }

  static bool IsExt(const Scene& scene, const std::string& name) {
    return std::filesystem::exists(scene.Path(name + ".img"));
  }

  // Play sets a row up afresh and runs zelvar on it, or the shell, as often as the row says.
  Expect Play(const Row& row, bool shell, std::string& skipped) const {
    if (row.run.find("unshare") != std::string::npos && !namespaces_) {
      skipped = "the user cannot make a user namespace here (unshare -r)";
      return {};
    }
    const std::string input = row.inputSize ? RandomBytes(row.inputSize, 7) : "";
    const std::string result = ResultOf(row.args, input);
    Scene scene(ids_, input, result);
    row.make(scene);
    if (!scene.ok()) {
      skipped = scene.why();
      return {};
    }
    RunResult run;
    for (int i = 0; i < row.runs; ++i) {
      run = RunProgram("/bin/sh", {"-c", Command(row, shell)}, As(row.who, scene.Path("d")));
    }
    return Observe(scene, result, run);
  }

  Users ids_;
  std::string exe_;
  bool namespaces_ = false;

 private:
  std::optional<mode_t> mask_;
};

TEST_F(ReplaceAgreement, Table) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    std::string skipped;
    const Expect zelvar = Play(row, false, skipped);
    if (!skipped.empty()) {
      std::cout << "[ SKIPPED  ] " << row.what << ": " << skipped << "\n";
      continue;
    }
    const Expect shell = Play(row, true, skipped);
    EXPECT_EQ(shell, row.shell.value_or(row.zelvar)) << "the shell does not do what the row says";
    EXPECT_EQ(zelvar, row.zelvar) << "zelvar";
  }
}

// 9. A new name, and a signal whose default action ends the process while the run writes (its
// input a FIFO that holds the whole input and never ends): zelvar removes the name it made, as it
// does for SIGINT; the shell's ">" leaves it with what came through.
struct SignalRow {
  int signal;
  Expect zelvar;
  Expect shell;
};

TEST_F(ReplaceAgreement, SignalsThatEndTheRunTakeTheNewNameAway) {
  const SignalRow rows[] = {
      {.signal = SIGXCPU,
       .zelvar = {.reason = "signal 24",
                  .content = "none",
                  .mode = "",
                  .acl = "",
                  .flags = "",
                  .other = "",
                  .listing = {}},
       .shell = {.reason = "signal 24",
                 .content = "result",
                 .mode = "0644",
                 .acl = kPlain,
                 .flags = "",
                 .other = "reads",
                 .listing = {"f"}}},
      {.signal = SIGALRM,
       .zelvar = {.reason = "signal 14",
                  .content = "none",
                  .mode = "",
                  .acl = "",
                  .flags = "",
                  .other = "",
                  .listing = {}},
       .shell = {.reason = "signal 14",
                 .content = "result",
                 .mode = "0644",
                 .acl = kPlain,
                 .flags = "",
                 .other = "reads",
                 .listing = {"f"}}},
      {.signal = SIGUSR1,
       .zelvar = {.reason = "signal 10",
                  .content = "none",
                  .mode = "",
                  .acl = "",
                  .flags = "",
                  .other = "",
                  .listing = {}},
       .shell = {.reason = "signal 10",
                 .content = "result",
                 .mode = "0644",
                 .acl = kPlain,
                 .flags = "",
                 .other = "reads",
                 .listing = {"f"}}},
      {.signal = SIGUSR2,
       .zelvar = {.reason = "signal 12",
                  .content = "none",
                  .mode = "",
                  .acl = "",
                  .flags = "",
                  .other = "",
                  .listing = {}},
       .shell = {.reason = "signal 12",
                 .content = "result",
                 .mode = "0644",
                 .acl = kPlain,
                 .flags = "",
                 .other = "reads",
                 .listing = {"f"}}},
      {.signal = SIGPIPE,
       .zelvar = {.reason = "signal 13",
                  .content = "none",
                  .mode = "",
                  .acl = "",
                  .flags = "",
                  .other = "",
                  .listing = {}},
       .shell = {.reason = "signal 13",
                 .content = "result",
                 .mode = "0644",
                 .acl = kPlain,
                 .flags = "",
                 .other = "reads",
                 .listing = {"f"}}},
      {.signal = SIGVTALRM,
       .zelvar = {.reason = "signal 26",
                  .content = "none",
                  .mode = "",
                  .acl = "",
                  .flags = "",
                  .other = "",
                  .listing = {}},
       .shell = {.reason = "signal 26",
                 .content = "result",
                 .mode = "0644",
                 .acl = kPlain,
                 .flags = "",
                 .other = "reads",
                 .listing = {"f"}}},
  };
  const std::string input = RandomBytes(512 << 10, 9);
  const std::string result = ResultOf("-e -i -f ../IN", input);
  for (const SignalRow& row : rows) {
    SCOPED_TRACE(::strsignal(row.signal));
    for (bool shell : {false, true}) {
      Scene scene(ids_, input, result);
      const std::string fifo = scene.Path(shell ? "R" : "IN");
      ASSERT_EQ(::unlink(fifo.c_str()), 0);
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
      // The whole input waits in the FIFO, which the test keeps open, so the run never sees its
      // end and the test never blocks.
      const int feed = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(feed, 0);
      ASSERT_GE(::fcntl(feed, F_SETPIPE_SZ, 1 << 20), 1 << 20);
      const std::string& bytes = shell ? result : input;
      ASSERT_EQ(::write(feed, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      Row command{.what = "",
                  .who = Who::User,
                  .args = "-e -i -f ../IN",
                  .inputSize = 0,
                  .make = nullptr,
                  .run = "CMD",
                  .name = "f",
                  .zelvar = {},
                  .shell = {}};
      auto run =
          StartProgram("/bin/sh", {"-c", Command(command, shell)}, As(Who::User, scene.Path("d")));
      // The run is under way once its name exists and it has read all there is.
      const std::string out = scene.Path("d/f");
      for (int i = 0; i < 1000; ++i) {
        int waiting = -1;
        struct stat st;
        if (::stat(out.c_str(), &st) == 0 && ::ioctl(feed, FIONREAD, &waiting) == 0 &&
            waiting == 0 && (!shell || st.st_size == static_cast<off_t>(result.size()))) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // The signal comes while the run waits for more of its input.
      ASSERT_TRUE(WaitForReadOf(run.pid(), fifo, 10));
      ::kill(-run.pid(), row.signal);
      const RunResult ended = run.Finish();
      ::close(feed);
      const Expect got = Observe(scene, result, ended);
      if (shell) {
        EXPECT_EQ(got, row.shell) << "the shell does not do what the row says";
      } else {
        EXPECT_EQ(got, row.zelvar) << "zelvar";
      }
    }
  }
}

}  // namespace
