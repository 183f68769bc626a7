// "-o -f" on the file systems users write to, checked against the shell's "cat R > NAME" on twin
// setups: small ext2, ext4, XFS (with and without reflink), btrfs, FAT and exFAT through FUSE
// images that each test makes, mounts in a folder of its own (a loop device taken with
// `mount -o loop` or `losetup -f`) and unmounts when it goes, whatever happened; kernel settings
// files; and the forms of a name and of a run that only a file system shows (a link that leads
// nowhere, a FIFO whose reader is stuck, two runs at once, a file that grows while it is read).
// Where ">" would leave a file half-written, zelvar leaves it whole and says why; everywhere
// else the two agree. The tests need root (to mount, and to switch users); one whose tool or file
// system cannot be had here is skipped with the reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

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

#include "base64/Base64.h"
#include "support/Support.h"

namespace {

const std::string kExe = ZELVAR_EXE;

// Disk is a small file system of a kind (ext2, ext4, xfs, xfs-reflink, btrfs, tmpfs, vfat,
// exfat) made on an image of mib MiB and mounted at its folder, which the user owns. It is
// unmounted, and its loop device let go, when it goes.
class Disk {
 public:
  Disk(const std::string& kind, int mib) : point_(dir_.Path("mnt")) {
    std::filesystem::create_directory(point_);
    ::chmod(dir_.path().c_str(), 0755);
    if (kind == "tmpfs") {
      const std::string size = "size=" + std::to_string(mib) + "m";
      if (::mount("tmpfs", point_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
        why_ = "cannot mount a tmpfs";
        return;
      }
      mounted_ = true;
      return;
    }
    const std::string image = dir_.Path("disk.img");
    std::ofstream(image).close();
    std::filesystem::resize_file(image, static_cast<std::uintmax_t>(mib) << 20);
    std::vector<std::string> make;
    if (kind == "ext2" || kind == "ext4") {
      make = {"/usr/sbin/mkfs." + kind, "-q", "-F", "-m", "0", "-b", "1024", image};
    } else if (kind == "xfs" || kind == "xfs-reflink") {
      // mkfs.xfs makes images this small only for file system tests, which it tells by these.
      make = {"/usr/bin/env",
              "TEST_DIR=1",
              "TEST_DEV=1",
              "QA_CHECK_FS=1",
              "/usr/sbin/mkfs.xfs",
              "-q",
              "-f",
              "-m",
              kind == "xfs" ? "reflink=0" : "reflink=1",
              image};
    } else if (kind == "btrfs") {
      make = {"/usr/sbin/mkfs.btrfs", "-q", "-f", "--mixed", image};
    } else if (kind == "vfat") {
      make = {"/usr/sbin/mkfs.vfat", image};
    } else if (kind == "exfat") {
      make = {"/usr/sbin/mkfs.exfat", image};
    }
    if (make.empty() ||
        ::access(make[0] == "/usr/bin/env" ? make[4].c_str() : make[0].c_str(), X_OK) != 0) {
      why_ = "no mkfs for " + kind + " (scripts/setup.sh)";
      return;
    }
    const std::string program = make[0];
    make.erase(make.begin());
    if (!Succeeds(program, make)) {
      why_ = "cannot make a " + kind + " image";
      return;
    }
    if (kind == "vfat" || kind == "exfat") {
      fuse_ = true;
      std::string device = image;
      if (kind == "exfat") {
        // The driver wants a block device when root runs it.
        const RunResult loop = RunProgram("/usr/sbin/losetup", {"-f", "--show", image});
        if (loop.status != 0) {
          why_ = "no loop device";
          return;
        }
        loop_ = loop.out.substr(0, loop.out.find('\n'));
        device = loop_;
      }
      const std::string driver = kind == "vfat" ? "/usr/bin/fusefat" : "/usr/sbin/mount.exfat-fuse";
      if (::access(driver.c_str(), X_OK) != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = driver + " or /dev/fuse is missing (scripts/setup.sh)";
        return;
      }
      const std::vector<std::string> args =
          kind == "vfat" ? std::vector<std::string>{"-o", "rw+,allow_other", device, point_}
                         : std::vector<std::string>{"-o", "allow_other", device, point_};
      if (!Succeeds(driver, args)) {
        why_ = "cannot mount " + kind + " through FUSE";
        return;
      }
      mounted_ = true;
      return;
    }
    if (!Succeeds("/usr/bin/mount",
                  {"-o", "loop", "-t", kind == "xfs-reflink" ? "xfs" : kind, image, point_})) {
      why_ = "cannot mount a " + kind + " image on a loop device";
      return;
    }
    mounted_ = true;
    ::chmod(point_.c_str(), 0777);
  }
  ~Disk() {
    if (mounted_) {
      ::sync();
      if (fuse_) {
        if (!Succeeds("/usr/bin/fusermount", {"-u", point_})) ::umount2(point_.c_str(), MNT_DETACH);
      } else if (::umount2(point_.c_str(), 0) != 0) {
        ::umount2(point_.c_str(), MNT_DETACH);
      }
    }
    if (!loop_.empty()) Succeeds("/usr/sbin/losetup", {"-d", loop_});
  }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& root() const { return point_; }
  std::string Path(const std::string& name) const { return point_ + "/" + name; }
  // Write makes name on the disk hold bytes.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // FreeBlocks is what the file system says is free, in its blocks, and the block's size.
  std::uint64_t FreeBlocks(std::uint64_t* block = nullptr) const {
    ::sync();
    struct statvfs fs {};
    EXPECT_EQ(::statvfs(point_.c_str(), &fs), 0);
    if (block) *block = fs.f_frsize;
    return fs.f_bavail;
  }
  // Fill leaves about kib KiB free, in the file "fill".
  void Fill(std::uint64_t kib) const {
    std::uint64_t block = 0;
    const std::uint64_t free = FreeBlocks(&block) * block;
    ASSERT_GT(free, kib * 1024);
    std::ofstream out(Path("fill"), std::ios::binary);
    const std::string piece(1 << 16, 'f');
    for (std::uint64_t left = free - kib * 1024; left != 0;) {
      const std::uint64_t n = std::min<std::uint64_t>(left, piece.size());
      out.write(piece.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
  }

 private:
  TempDir dir_;
  std::string point_;
  std::string loop_;
  bool fuse_ = false;
  bool mounted_ = false;
  std::string why_;
};

// Both is a twin setup: one disk for zelvar, one for the shell, made alike.
struct Both {
  Disk zelvar, shell;
  Both(const std::string& kind, int mib) : zelvar(kind, mib), shell(kind, mib) {}
  bool ok() const { return zelvar.ok() && shell.ok(); }
  const std::string& why() const { return zelvar.ok() ? shell.why() : zelvar.why(); }
  const Disk& For(bool shellTwin) const { return shellTwin ? shell : zelvar; }
};

#define SKIP_UNLESS_OK(both) \
  if (!(both).ok()) GTEST_SKIP() << (both).why()

// Outcome is what a run came to: its reason ("" for success), and what the file holds.
struct Outcome {
  std::string reason;
  std::string content;  // "result", "old", "none", "part of the result", or a byte count
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{\"" << o.reason << "\", " << o.content << "}";
}

std::string ReasonOf(const RunResult& run) {
  if (run.status > 128) return "signal " + std::to_string(run.status - 128);
  if (run.status == 0) return run.err.empty() ? "" : "status 0, " + run.err;
  std::string line = run.err;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  const std::size_t at = line.rfind(": ");
  return at == std::string::npos ? "status " + std::to_string(run.status) + " " + line
                                 : line.substr(at + 2);
}

std::string ContentOf(const std::string& file, const std::string& result, const std::string& old) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return "none";
  const std::string holds = ReadFile(file);
  if (holds == result) return "result";
  if (holds == old) return "old";
  if (!holds.empty() && holds.size() < result.size() && result.compare(0, holds.size(), holds) == 0)
    return "part of the result";
  return std::to_string(holds.size()) + " other bytes";
}

class FileSystemAgreement : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount file systems and switch users";
    const auto users = EnsureUsers();
    if (!users) GTEST_SKIP() << "cannot make the users zelvartest and zelvarother";
    ids_ = *users;
    exe_ = ForAnyUser(kExe);
    ::chmod(input_.path().c_str(), 0755);
  }

  RunOptions As(Who who, const std::string& cwd, int seconds = 60) const {
    return testing_support::As(ids_, who, cwd, seconds);
  }

  // Input holds bytes as the input file IN, and the result R that zelvar makes of it with args
  // (which name it IN), for the shell to copy; it gives R's bytes.
  std::string Input(const std::string& bytes, const std::string& args) {
    input_.Write("IN", bytes);
    const RunResult run = RunProgram("/bin/sh", {"-c", exe_ + " " + args + " -o -f R"},
                                     RunOptions{.cwd = input_.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    ::chmod(input_.Path("IN").c_str(), 0644);
    ::chmod(input_.Path("R").c_str(), 0644);
    return ReadFile(input_.Path("R"));
  }

  // Write runs zelvar with args (IN naming the input) and "-o -f name" as who in folder, or the
  // shell's "cat R > name" there; before is shell text run first (a limit).
  RunResult Write(bool shell, const std::string& args, const std::string& name,
                  const std::string& folder, Who who = Who::Root,
                  const std::string& before = "") const {
    return RunProgram("/bin/sh", {"-c", Command(shell, args, name, before)}, As(who, folder));
  }
  std::string Command(bool shell, const std::string& args, const std::string& name,
                      const std::string& before = "") const {
    std::string line = args;
    if (const std::size_t at = line.find("IN"); at != std::string::npos)
      line.replace(at, 2, input_.Path("IN"));
    const std::string command = shell ? "cat " + input_.Path("R") + " > '" + name + "'"
                                      : exe_ + " " + line + " -o -f '" + name + "'";
    return "trap '' XFSZ; " + before + command;
  }

  Users ids_;
  std::string exe_;
  TempDir input_;
};

// An empty name after "-o -f" (an unset variable in a script) is refused as ">" refuses it, and
// nothing goes to standard output.
TEST_F(FileSystemAgreement, AnEmptyNameIsNoSuchFile) {
  Input("abc", "-e -i -f IN");
  for (bool shell : {false, true}) {
    TempDir folder;
    const RunResult run = Write(shell, "-e -i -f IN", "", folder.path());
    EXPECT_NE(run.status, 0) << shell;
    EXPECT_EQ(run.out, "") << shell;
    EXPECT_TRUE(Listing(folder.path()).empty()) << shell;
    if (!shell) {
      EXPECT_EQ(run.err, "zelvar: '': No such file or directory\n");
    }
  }
}

// FAT and exFAT through FUSE: a new name is written as ">" writes it (fusefat refuses even a
// truncate that changes nothing), with nothing left beside it. An existing file gets the result
// where ">" writes it; where ">" fails (fusefat cannot cut a file), zelvar leaves it whole or
// writes it, never part of it.
TEST_F(FileSystemAgreement, FatThroughFuse) {
  const std::string old = RandomBytes(700, 2);
  for (const char* kind : {"vfat", "exfat"}) {
    SCOPED_TRACE(kind);
    for (const std::string args : {"-e -i -f IN", "-d -i -f IN", "-m -i -f IN"}) {
      SCOPED_TRACE(args);
      const std::string input =
          args[1] == 'd' ? zelvar::base64::Encode(RandomBytes(30000, 3)) : RandomBytes(30000, 3);
      const std::string result = Input(input, args);
      Both both(kind, 8);
      SKIP_UNLESS_OK(both);
      Outcome made[2], over[2];
      for (bool shell : {false, true}) {
        const Disk& disk = both.For(shell);
        disk.Write("old", old);
        const RunResult a = Write(shell, args, "new", disk.root());
        made[shell] = {ReasonOf(a), ContentOf(disk.Path("new"), result, old)};
        const RunResult b = Write(shell, args, "old", disk.root());
        over[shell] = {ReasonOf(b), ContentOf(disk.Path("old"), result, old)};
        EXPECT_EQ(Listing(disk.root()), (std::set<std::string>{"new", "old"})) << shell;
      }
      EXPECT_EQ(made[1], (Outcome{.reason = "", .content = "result"})) << "the shell";
      EXPECT_EQ(made[0], made[1]);
      if (over[1] == (Outcome{.reason = "", .content = "result"})) {
        EXPECT_EQ(over[0], over[1]);
      } else {
        EXPECT_TRUE(over[0].content == "old" ||
                    over[0] == (Outcome{.reason = "", .content = "result"}))
            << over[0];
      }
    }
  }
}

// A result held back for a FIFO whose reader is stuck (a decode of a FIFO, which cannot be
// checked before it is read): SIGTERM and SIGINT end the run as they end the shell's writer, for
// no regular file's content is at stake.
TEST_F(FileSystemAgreement, SignalsEndAWriteIntoAStuckFifo) {
  const std::string text = zelvar::base64::Encode(RandomBytes(300000, 4));
  Input(text, "-d -i -f IN");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(signal));
    for (bool shell : {false, true}) {
      TempDir dir;
      ::chmod(dir.path().c_str(), 0755);
      ASSERT_EQ(::mkfifo(dir.Path("in").c_str(), 0644), 0);
      ASSERT_EQ(::mkfifo(dir.Path("out").c_str(), 0644), 0);
      // The reader is there from the start and never reads.
      const int reader = ::open(dir.Path("out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      const std::string command = shell ? "exec cat " + input_.Path("R") + " > out"
                                        : "exec " + exe_ + " -d -i -f in -o -f out";
      auto run = StartProgram("/bin/sh", {"-c", command}, As(Who::Root, dir.path(), 8));
      if (!shell) {
        const int feed = ::open(dir.Path("in").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(feed, 0);
        ASSERT_EQ(::write(feed, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(feed);
      }
      // The run is stuck once the FIFO is full.
      int waiting = 0;
      for (int i = 0; i < 1000 && waiting < 65536; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(::ioctl(reader, FIONREAD, &waiting), 0);
      }
      EXPECT_GE(waiting, 65536) << shell;
      ::kill(run.pid(), signal);
      const RunResult ended = run.Finish();
      ::close(reader);
      EXPECT_EQ(ReasonOf(ended), "signal " + std::to_string(signal)) << shell;
    }
  }
}

// Through a symbolic link that leads nowhere, a run makes the file the link names, as ">" does;
// one that fails removes it again, as it removes a plain name it made. The links are of forms
// the kernel follows alike: beside, through another link, into another folder, absolute.
TEST_F(FileSystemAgreement, ALinkThatLeadsNowhere) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in d, what it holds
    std::string target;                                      // the file made, from the top
  };
  const Case cases[] = {
      {.what = "a link beside its target", .links = {{"link", "target"}}, .target = "d/target"},
      {.what = "a chain of two links",
       .links = {{"link", "second"}, {"second", "target"}},
       .target = "d/target"},
      {.what = "a link into another folder",
       .links = {{"link", "../e/target"}},
       .target = "e/target"},
      {.what = "an absolute link", .links = {{"link", "TOP/e/target"}}, .target = "e/target"},
      {.what = "a plain name", .links = {}, .target = "d/link"},
  };
  const std::string result = Input("abc", "-e -i -f IN");
  input_.Write("bad", "abc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool fails : {false, true}) {
      std::optional<std::set<std::string>> names[2];
      std::string contents[2];
      for (bool shell : {false, true}) {
        if (shell && fails) continue;
        TempDir top;
        std::filesystem::create_directory(top.Path("d"));
        std::filesystem::create_directory(top.Path("e"));
        for (const auto& [name, to] : c.links) {
          std::string where = to;
          if (where.rfind("TOP", 0) == 0) where.replace(0, 3, top.path());
          ASSERT_EQ(::symlink(where.c_str(), top.Path("d/" + name).c_str()), 0);
        }
        const RunResult run =
            fails ? RunProgram(kExe, {"-d", "-i", "-f", input_.Path("bad"), "-o", "-f", "link"},
                               RunOptions{.cwd = top.Path("d")})
                  : Write(shell, "-e -i -f IN", "link", top.Path("d"));
        EXPECT_EQ(run.status, fails ? 1 : 0) << run.err;
        std::set<std::string> all;
        for (const char* folder : {"d", "e"}) {
          for (const std::string& name : Listing(top.Path(folder)))
            all.insert(folder + ("/" + name));
        }
        names[shell] = all;
        contents[shell] = ContentOf(top.Path(c.target), result, "");
      }
      if (fails) {
        std::set<std::string> links;
        for (const auto& link : c.links) links.insert("d/" + link.first);
        EXPECT_EQ(*names[0], links) << "a failed run";
        EXPECT_EQ(contents[0], "none");
      } else {
        EXPECT_EQ(names[0], names[1]);
        EXPECT_EQ(contents[0], "result");
        EXPECT_EQ(contents[1], "result");
      }
    }
  }
}

// Kernel settings files, which the kernel's own file systems (proc, sysfs, cgroup) report no
// free blocks for, are written as ">" writes them, each setting to one of two twin targets
// alike: an accepted value read back, a refused one refused for the same reason.
TEST_F(FileSystemAgreement, KernelSettingsFiles) {
  struct Value {
    const char* args;   // zelvar's, making the value
    std::string bytes;  // what the input holds
  };
  // Each target is made twice, once for each twin; a target that cannot be had is left out.
  struct Target {
    const char* what;
    std::function<std::string(std::vector<std::function<void()>>&)> make;
    std::vector<Value> values;
  };
  std::vector<Running> sleepers;
  const std::vector<Target> targets = {
      {.what = "a process's oom_score_adj",
       .make =
           [&](std::vector<std::function<void()>>&) {
             sleepers.push_back(StartProgram("/bin/sleep", {"60"}));
             return "/proc/" + std::to_string(sleepers.back().pid()) + "/oom_score_adj";
           },
       .values = {{"-d -i -f IN", "MTAw"}, {"-e -i -f IN", "abc"}}},
      {.what = "a cgroup's pids.max",
       .make = [&](std::vector<std::function<void()>>& undo) -> std::string {
         const std::string group = "/sys/fs/cgroup/pids/zelvartest" + std::to_string(::getpid()) +
                                   "-" + std::to_string(undo.size());
         if (::mkdir(group.c_str(), 0755) != 0) return "";
         undo.push_back([group] { ::rmdir(group.c_str()); });
         return group + "/pids.max";
       },
       .values = {{"-d -i -f IN", "NQ=="}, {"-e -i -f IN", "max"}}},
      {.what = "a loop device's read_ahead_kb (sysfs)",
       .make = [&](std::vector<std::function<void()>>& undo) -> std::string {
         const std::string image = input_.Path("loop" + std::to_string(undo.size()) + ".img");
         std::ofstream(image).close();
         std::filesystem::resize_file(image, 1 << 20);
         const RunResult loop = RunProgram("/usr/sbin/losetup", {"-f", "--show", image});
         if (loop.status != 0) return "";
         const std::string device = loop.out.substr(0, loop.out.find('\n'));
         undo.push_back([device] { Succeeds("/usr/sbin/losetup", {"-d", device}); });
         return "/sys/block/" + device.substr(device.rfind('/') + 1) + "/queue/read_ahead_kb";
       },
       .values = {{"-d -i -f IN", "MjU2"}, {"-e -i -f IN", "abc"}}},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.what);
    std::vector<std::function<void()>> undo;
    std::string files[2] = {target.make(undo), target.make(undo)};
    if (files[0].empty() || files[1].empty()) {
      std::cout << "[ SKIPPED  ] " << target.what << ": cannot be made here\n";
    } else {
      for (const Value& value : target.values) {
        SCOPED_TRACE(value.bytes);
        Input(value.bytes, value.args);
        Outcome got[2];
        for (bool shell : {false, true}) {
          const RunResult run = Write(shell, value.args, files[shell], "/");
          std::ifstream in(files[shell]);
          std::string now;
          std::getline(in, now);
          got[shell] = {ReasonOf(run), now};
        }
        EXPECT_EQ(got[0], got[1]);
      }
    }
    for (auto step = undo.rbegin(); step != undo.rend(); ++step) (*step)();
  }
}

// Full disks: FILE of two links (so copied into, never renamed onto) on a disk left with little
// room. Where the result fits once the old content is given back, it is written, as by ">";
// where it cannot be written whole, ">" leaves part of it and zelvar the old content, with the
// disk as free as before and no flag ">" would not set (XFS's "prealloc"). On btrfs every block
// written over goes to a new one: a copy into FILE needs the whole result's room besides FILE's.
TEST_F(FileSystemAgreement, FullDisks) {
  struct Row {
    const char* what;
    const char* kind;
    std::size_t old;        // FILE's bytes
    bool shared;            // FILE is a reflinked copy of another file
    std::uint64_t keepKiB;  // what the disk has free then
    const char* args;       // the operation, of IN
    std::size_t input;      // IN's random bytes (for -d, their Base64 text is IN)
    Outcome zelvar;
    std::optional<Outcome> shell;  // nothing: as zelvar
    Who who = Who::Root;           // who owns FILE and writes it
    bool oneLink = false;          // FILE has no second link
  };
  const Outcome kResult{.reason = "", .content = "result"};
  const Outcome kRefused{.reason = "No space left on device", .content = "old"};
  const Outcome kPart{.reason = "No space left on device", .content = "part of the result"};
  const Row rows[] = {
      {.what = "ext4, the result cannot fit",
       .kind = "ext4",
       .old = 1 << 20,
       .shared = false,
       .keepKiB = 512,
       .args = "-e -i -f IN",
       .input = 2 << 20,
       .zelvar = kRefused,
       .shell = kPart},
      {.what = "ext4, the result fits once the old content goes",
       .kind = "ext4",
       .old = 3 << 20,
       .shared = false,
       .keepKiB = 1024,
       .args = "-d -i -f IN",
       .input = 3500 << 10,
       .zelvar = kResult,
       .shell = std::nullopt},
      {.what = "XFS, the result fits once the old content goes",
       .kind = "xfs",
       .old = 4 << 20,
       .shared = false,
       .keepKiB = 1024,
       .args = "-d -i -f IN",
       .input = 4500 << 10,
       .zelvar = kResult,
       .shell = std::nullopt},
      {.what = "XFS, room to spare",
       .kind = "xfs",
       .old = 1 << 20,
       .shared = false,
       .keepKiB = 4096,
       .args = "-d -i -f IN",
       .input = 1536 << 10,
       .zelvar = kResult,
       .shell = std::nullopt},
      {.what = "XFS, the result cannot fit",
       .kind = "xfs",
       .old = 1 << 20,
       .shared = false,
       .keepKiB = 512,
       .args = "-e -i -f IN",
       .input = 2 << 20,
       .zelvar = kRefused,
       .shell = kPart},
      {.what = "XFS, blocks shared with a reflinked copy",
       .kind = "xfs-reflink",
       .old = 3 << 20,
       .shared = true,
       .keepKiB = 1024,
       .args = "-d -i -f IN",
       .input = 3 << 20,
       .zelvar = kRefused,
       .shell = kPart},
      {.what = "btrfs, the result fits beside the old content",
       .kind = "btrfs",
       .old = 1 << 20,
       .shared = false,
       .keepKiB = 4096,
       .args = "-d -i -f IN",
       .input = 1536 << 10,
       .zelvar = kResult,
       .shell = std::nullopt},
      // A user's file is copied into from the result made beside it, whose blocks it shares.
      {.what = "btrfs, a user's file of one link, room for the result beside",
       .kind = "btrfs",
       .old = 2 << 20,
       .shared = false,
       .keepKiB = 4096,
       .args = "-d -i -f IN",
       .input = 2 << 20,
       .zelvar = kResult,
       .shell = std::nullopt,
       .who = Who::User,
       .oneLink = true},
      {.what = "btrfs, the result fits only once the old content goes",
       .kind = "btrfs",
       .old = 3 << 20,
       .shared = false,
       .keepKiB = 2048,
       .args = "-d -i -f IN",
       .input = 3 << 20,
       .zelvar = kResult,
       .shell = std::nullopt},
      {.what = "btrfs, the result cannot fit",
       .kind = "btrfs",
       .old = 1 << 20,
       .shared = false,
       .keepKiB = 1024,
       .args = "-e -i -f IN",
       .input = 3 << 20,
       .zelvar = kRefused,
       .shell = std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string bytes = RandomBytes(row.input, 6);
    const bool decode = std::string(row.args).find("-d") == 0;
    const std::string result = Input(decode ? zelvar::base64::Encode(bytes) : bytes, row.args);
    const std::string old = RandomBytes(row.old, 8);
    Both both(row.kind, 16);
    SKIP_UNLESS_OK(both);
    std::string flags[2];
    for (bool shell : {false, true}) {
      const Disk& disk = both.For(shell);
      disk.Write(row.shared ? "g" : "f", old);
      if (row.shared) {
        ASSERT_TRUE(Succeeds("/usr/bin/cp", {"--reflink=always", disk.Path("g"), disk.Path("f")}));
      }
      if (!row.oneLink) {
        ASSERT_EQ(::link(disk.Path("f").c_str(), disk.Path("other").c_str()), 0);
      }
      ASSERT_EQ(::chown(disk.Path("f").c_str(), ids_.at(row.who).uid, ids_.at(row.who).gid), 0);
      disk.Fill(row.keepKiB);
      const std::uint64_t free = disk.FreeBlocks();
      struct stat before {};
      ASSERT_EQ(::stat(disk.Path("f").c_str(), &before), 0);
      const RunResult run = Write(shell, row.args, "f", disk.root(), row.who);
      const Outcome got{.reason = ReasonOf(run), .content = ContentOf(disk.Path("f"), result, old)};
      EXPECT_EQ(got, shell ? row.shell.value_or(row.zelvar) : row.zelvar) << shell;
      if (!shell && got == kRefused) {
        struct stat after {};
        ASSERT_EQ(::stat(disk.Path("f").c_str(), &after), 0);
        EXPECT_EQ(disk.FreeBlocks(), free) << "what a refused run reserved is given back";
        EXPECT_EQ(after.st_blocks, before.st_blocks);
      }
      if (std::string(row.kind).find("xfs") == 0) {
        const std::string line =
            RunProgram("/usr/sbin/xfs_io", {"-r", "-c", "lsattr", disk.Path("f")}).out;
        flags[shell] = line.substr(0, line.find(' '));
      }
      std::set<std::string> names = Listing(disk.root());
      names.erase("lost+found");
      std::set<std::string> want = {row.shared ? "g" : "f", "f", "fill"};
      if (!row.oneLink) want.insert("other");
      EXPECT_EQ(names, want) << shell;
    }
    EXPECT_EQ(flags[0], flags[1]) << "XFS flags";
  }
}

// ext2 at the boundary: a result of as many blocks as are free once FILE's go, with the blocks
// that map them (indirect, double-indirect), is written, as ">" writes it; one block more cannot
// be written whole.
TEST_F(FileSystemAgreement, Ext2AtTheBoundary) {
  // Blocks is the blocks d data blocks of 1 KiB take on ext2: 12 mapped by the inode, then 256
  // by one indirect block, then 256 by each block the double-indirect block points to.
  auto blocks = [](std::uint64_t d) {
    std::uint64_t all = d;
    if (d > 12) all += 1;
    if (d > 12 + 256) all += 1 + (d - 12 - 256 + 255) / 256;
    return all;
  };
  for (const int more : {0, 1}) {
    SCOPED_TRACE(more ? "one block more" : "exactly the room");
    Both both("ext2", 8);
    SKIP_UNLESS_OK(both);
    std::uint64_t room[2];
    for (bool shell : {false, true}) {
      const Disk& disk = both.For(shell);
      disk.Write("f", "old");
      ASSERT_EQ(::link(disk.Path("f").c_str(), disk.Path("other").c_str()), 0);
      disk.Fill(400);
      struct stat st {};
      ASSERT_EQ(::stat(disk.Path("f").c_str(), &st), 0);
      room[shell] = disk.FreeBlocks() + static_cast<std::uint64_t>(st.st_blocks) / 2;
    }
    ASSERT_EQ(room[0], room[1]);
    std::uint64_t d = 0;
    while (blocks(d + 1) <= room[0]) ++d;
    ASSERT_GT(d, 12u + 256u) << "the result must reach the double-indirect blocks";
    const std::string result =
        Input(zelvar::base64::Encode(RandomBytes((d + static_cast<std::uint64_t>(more)) * 1024, 9)),
              "-d -i -f IN");
    Outcome got[2];
    for (bool shell : {false, true}) {
      const Disk& disk = both.For(shell);
      const RunResult run = Write(shell, "-d -i -f IN", "f", disk.root());
      got[shell] = {ReasonOf(run), ContentOf(disk.Path("f"), result, "old")};
    }
    if (more) {
      EXPECT_EQ(got[1],
                (Outcome{.reason = "No space left on device", .content = "part of the result"}));
      EXPECT_EQ(got[0], (Outcome{.reason = "No space left on device", .content = "old"}));
    } else {
      EXPECT_EQ(got[1], (Outcome{.reason = "", .content = "result"}));
      EXPECT_EQ(got[0], got[1]);
    }
  }
}

// ChildOf is the one child of process pid, once it has one (within seconds), or -1.
pid_t ChildOf(pid_t pid, int seconds) {
  const std::string list =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  for (int i = 0; i < seconds * 100; ++i) {
    std::ifstream in(list);
    pid_t child = -1;
    if (in >> child) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// A decode of a file that grows while it is read (a download still being written) to standard
// output decodes the text its check accepted, all of it and nothing past it; to a file, whose
// result is held back whole, the text it grew to is refused and nothing written. The file grows
// while strace holds the decode's first read of it back.
TEST_F(FileSystemAgreement, ADecodeOfAFileThatGrows) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is missing";
  std::string bytes = RandomBytes(100000, 12);
  // Standard output ends a decode at its first zero byte.
  for (char& c : bytes) c = c == '\0' ? 'z' : c;
  const std::string text = zelvar::base64::Encode(bytes);
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "to a file" : "to standard output");
    TempDir dir;
    const std::string in = dir.Write("in.b64", text);
    // LeakSanitizer cannot run under ptrace.
    std::vector<std::string> args = {
        "-f", "-o", "/dev/null",  "-E", "ASAN_OPTIONS=detect_leaks=0",       "-P",
        in,   "-e", "trace=read", "-e", "inject=read:delay_enter=2s:when=1", kExe,
        "-d", "-i", "-f",         in};
    if (toFile) args.insert(args.end(), {"-o", "-f", "out"});
    RunOptions options{.cwd = dir.path()};
    options.timeoutSeconds = 30;
    auto run = StartProgram("/usr/bin/strace", args, options);
    const pid_t zelvar = ChildOf(run.pid(), 10);
    ASSERT_GT(zelvar, 0);
    // The decode's first read of the text is being held back once a thread of the run is in a
    // read of it.
    ASSERT_TRUE(WaitForReadOf(zelvar, in, 10));
    std::ofstream(in, std::ios::app) << "QUJD\r\nQQ";
    const RunResult ended = run.Finish();
    if (toFile) {
      // A file is written only once the whole decode is accepted: the text it had grown to is
      // refused, and the file never made.
      EXPECT_EQ(ended.err, "zelvar: " + in + ": " + kFileDecodeRefusal + "\n");
      EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"in.b64"}));
    } else {
      EXPECT_EQ(ended.status, 0) << ended.err;
      EXPECT_EQ(ended.err, "");
      EXPECT_TRUE(ended.out == bytes + "\n") << ended.out.size();
    }
  }
}

// Two runs writing one file at once, each reading a FIFO the test feeds: the one that finishes
// last wins, as with any writer that renames, and no run exits 0 with a result that no name
// reaches. The file is made beside and renamed (a plain file), or copied into (two links).
TEST_F(FileSystemAgreement, TwoRunsAtOnce) {
  const std::string inputs[2] = {RandomBytes(300000, 13), RandomBytes(300000, 14)};
  std::string results[2];
  for (int i = 0; i < 2; ++i) results[i] = Input(inputs[i], "-e -i -f IN");
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "two links" : "one link");
    TempDir dir;
    dir.Write("f", "old");
    if (linked) {
      ASSERT_EQ(::link(dir.Path("f").c_str(), dir.Path("other").c_str()), 0);
    }
    std::vector<Running> runs;
    int feeds[2];
    for (int i = 0; i < 2; ++i) {
      const std::string fifo = dir.Path("in" + std::to_string(i));
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
      RunOptions options{.cwd = dir.path()};
      options.timeoutSeconds = 30;
      runs.push_back(StartProgram(kExe, {"-e", "-i", "-f", fifo, "-o", "-f", "f"}, options));
      feeds[i] = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(feeds[i], 0);
      ASSERT_EQ(::write(feeds[i], inputs[i].data(), inputs[i].size()),
                static_cast<ssize_t>(inputs[i].size()));
      ASSERT_TRUE(WaitForFileIn(runs[i].pid(), dir.path(), fifo, 10));
    }
    // The second run finishes first, the first last.
    ::close(feeds[1]);
    const RunResult second = runs[1].Finish();
    EXPECT_EQ(second.status, 0) << second.err;
    ::close(feeds[0]);
    const RunResult last = runs[0].Finish();
    if (last.status == 0) {
      EXPECT_TRUE(ReadFile(dir.Path("f")) == results[0]) << "the last run exits 0: its result";
    } else {
      EXPECT_TRUE(ReadFile(dir.Path("f")) == results[1]) << last.err;
    }
    std::set<std::string> names = {"f", "in0", "in1"};
    if (linked) names.insert("other");
    EXPECT_EQ(Listing(dir.path()), names);
  }
}

// What ">" keeps and the writer cannot see or may not know of is kept: a trusted.* attribute
// (listed only to root) on a user's plain file of one link; on XFS, flags and extent size hints
// (xfs_io's lsattr, extsize, cowextsize), set on the file while it was empty; and a copy into a
// file of two links leaves no flag ">" does not set.
TEST_F(FileSystemAgreement, WhatTheWriterCannotSee) {
  const std::string result = Input(RandomBytes(40000, 15), "-e -i -f IN");
  const std::string old = RandomBytes(20000, 16);
  struct Case {
    const char* what;
    const char* kind;
    Who who;
    bool linked;
    std::vector<std::string> set;  // xfs_io commands on the empty file
  };
  const Case cases[] = {
      {.what = "ext4, a trusted attribute, the user writes",
       .kind = "ext4",
       .who = Who::User,
       .linked = false,
       .set = {}},
      {.what = "XFS, a trusted attribute, the user writes",
       .kind = "xfs",
       .who = Who::User,
       .linked = false,
       .set = {}},
      {.what = "XFS, flags and hints",
       .kind = "xfs-reflink",
       .who = Who::Root,
       .linked = false,
       .set = {"chattr +fS", "extsize 65536", "cowextsize 131072"}},
      {.what = "XFS, flags and hints, two links",
       .kind = "xfs-reflink",
       .who = Who::Root,
       .linked = true,
       .set = {"chattr +f", "extsize 65536"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Both both(c.kind, 16);
    SKIP_UNLESS_OK(both);
    std::string seen[2];
    for (bool shell : {false, true}) {
      const Disk& disk = both.For(shell);
      const std::string f = disk.Path("f");
      disk.Write("f", "");
      for (const std::string& command : c.set) {
        ASSERT_TRUE(Succeeds("/usr/sbin/xfs_io", {"-c", command, f})) << command;
      }
      disk.Write("f", old);
      if (c.linked) {
        ASSERT_EQ(::link(f.c_str(), disk.Path("other").c_str()), 0);
      }
      ASSERT_EQ(::setxattr(f.c_str(), "trusted.zelvar", "kept", 4, 0), 0);
      ASSERT_EQ(::chown(f.c_str(), ids_.at(c.who).uid, ids_.at(c.who).gid), 0);
      const RunResult run = Write(shell, "-e -i -f IN", "f", disk.root(), c.who);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ContentOf(f, result, old), "result") << shell;
      char value[16] = {};
      const ssize_t n = ::getxattr(f.c_str(), "trusted.zelvar", value, sizeof value);
      seen[shell] = "trusted.zelvar=" + std::string(value, n > 0 ? static_cast<std::size_t>(n) : 0);
      if (std::string(c.kind).find("xfs") == 0) {
        for (const char* query : {"lsattr", "extsize", "cowextsize"}) {
          const std::string line = RunProgram("/usr/sbin/xfs_io", {"-r", "-c", query, f}).out;
          seen[shell] += " " + line.substr(0, line.find(' '));
        }
      }
    }
    EXPECT_EQ(seen[1].substr(0, 19), "trusted.zelvar=kept") << "the shell";
    EXPECT_EQ(seen[0], seen[1]);
  }
}

// SIGKILL while the result is being made (its input a FIFO that never ends) leaves FILE whole and
// no name beside it, on a file system with unnamed files (ext4) and on one without (exFAT through
// FUSE), where the result is held back elsewhere instead.
TEST_F(FileSystemAgreement, SigkillWhileTheResultIsMade) {
  const std::string input = RandomBytes(300000, 17);
  for (const char* kind : {"ext4", "exfat"}) {
    SCOPED_TRACE(kind);
    Disk disk(kind, 8);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    disk.Write("f", "old");
    TempDir dir;
    const std::string fifo = dir.Path("in");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    RunOptions options{.cwd = disk.root()};
    options.timeoutSeconds = 30;
    auto run = StartProgram(kExe, {"-e", "-i", "-f", fifo, "-o", "-f", "f"}, options);
    const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(::write(feed, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ASSERT_TRUE(WaitForFileIn(run.pid(), disk.root(), "", 10));
    // Killed once it has taken the whole input and waits for more.
    ASSERT_TRUE(WaitForReadOf(run.pid(), fifo, 10));
    ::kill(run.pid(), SIGKILL);
    EXPECT_EQ(ReasonOf(run.Finish()), "signal 9");
    ::close(feed);
    std::set<std::string> names = Listing(disk.root());
    names.erase("lost+found");
    EXPECT_EQ(names, (std::set<std::string>{"f"}));
    EXPECT_EQ(ReadFile(disk.Path("f")), "old");
  }
}

}  // namespace
