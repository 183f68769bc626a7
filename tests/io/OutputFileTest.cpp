// Output files behave as the shell's ">" would, except that the file is touched only once the
// whole result is made: one table of targets, each with the content, the identity (inode, owner,
// mode, link count) and the folder's listing expected afterwards.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "io/OutputFile.h"
#include "support/Support.h"

namespace {

using zelvar::io::OutputFile;

// Writes go through open, write and commit, and the outcome is then judged from outside, by stat,
// reads and folder listings. WriteWhole is the common path, and AsNobody wraps it in a child
// process so that a case can run without root's rights. The Targets test walks kTargets: each case
// prepares a folder, and the state taken before the write is compared with the state after it. The
// later tests cover what the table has no field for: attributes, over-long link chains, a write
// given up before its commit, devices and pipes.
constexpr uid_t kNobody = 65534;

// The first failure ends the sequence, so a failed write is never committed and the file object is
// simply destroyed. A failure that shows only at the commit is returned too.
zelvar::io::Failure WriteWhole(const std::string& name, const std::string& bytes) {
  std::unique_ptr<OutputFile> file;
  if (zelvar::io::Failure failure = OutputFile::Open(name, OutputFile::Reach::AsItComes, file))
    return failure;
  if (zelvar::io::Failure failure = file->Write(bytes.data(), bytes.size())) return failure;
  return file->Commit();
}

// AsNobody runs WriteWhole as the user nobody in a child process and gives its error number.
int AsNobody(const std::string& name, const std::string& bytes) {
  // Dropping root can't be undone, so it happens in a child and the tests after it keep their
  // rights. The child leaves by _exit, which skips the exit handlers and buffered output it
  // inherited.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(99);
    // An exit status keeps only the low eight bits, which is enough for the error numbers expected
    // here; 0 means success.
    _exit(WriteWhole(name, bytes).error.value());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 100 marks a child that was ended by a signal, and no case expects it as an error.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// A failed stat is recorded but doesn't stop the test; the caller then gets an all-zero struct.
struct stat Stat(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st;
}

struct TargetCase {
  const char* what;
  // make prepares the folder and gives the name to write to.
  std::function<std::string(const TempDir&)> make;
  bool asNobody = false;   // written as another user (needs root to arrange)
  bool sameInode = false;  // written in place: the file keeps its inode
  std::string content = "new";
  std::string checked = "";  // the file whose content and identity are checked; "" the name
  std::set<std::string> listing = {};
  // A nonzero error ends the case's checks after the listing, so content and identity are compared
  // only for writes expected to succeed.
  int error = 0;
};

// 255 bytes is the usual Linux limit for one name, so any helper file named by adding to this name
// would be refused.
const std::string k255(255, 'n');

const TargetCase kTargets[] = {
    {.what = "absent", .make = [](const TempDir& d) { return d.Path("out"); }, .listing = {"out"}},
    {.what = "regular",
     .make = [](const TempDir& d) { return d.Write("out", "a much longer old content"); },
     .listing = {"out"}},
    {.what = "a 255-byte name",
     .make = [](const TempDir& d) { return d.Write(k255, "old"); },
     .listing = {k255}},
    {.what = "hard-linked: both names see the new content",
     .make =
         [](const TempDir& d) {
           // Replacing only the name "out" would leave "other" with the old content, so the check
           // goes through "other" and demands the same inode.
           std::string name = d.Write("out", "old");
           EXPECT_EQ(::link(name.c_str(), d.Path("other").c_str()), 0);
           return name;
         },
     .sameInode = true,
     .checked = "other",
     .listing = {"out", "other"}},
    {.what = "another owner's file, written by root",
     .make =
         [](const TempDir& d) {
           // A replacement made by root would belong to root, and under umask 022 a file created
           // with 0666 gets 0644, not 0664. The owner and mode checks catch either one not being
           // carried over.
           std::string name = d.Write("out", "old");
           EXPECT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
           ::chmod(name.c_str(), 0664);
           return name;
         },
     .listing = {"out"}},
    {.what = "a writable file in a sticky world-writable folder",
     .make =
         [](const TempDir& d) {
           ::mkdir(d.Path("sticky").c_str(), 01777);
           ::chmod(d.Path("sticky").c_str(), 01777);
           // The chmod above is needed because mkdir's mode is cut by the umask. In a sticky
           // folder nobody may create files but may not rename over or remove root's file, so only
           // writing in place can work.
           std::string name = d.Write("sticky/out", "old content");
           ::chmod(name.c_str(), 0666);
           return name;
         },
     .asNobody = true,
     .sameInode = true,
     .listing = {"sticky"}},
    {.what = "a writable file in a read-only folder",
     .make =
         [](const TempDir& d) {
           ::mkdir(d.Path("locked").c_str(), 0755);
           // The folder gives nobody no right to create a file beside this one, while the file's
           // own 0666 still lets it be overwritten.
           std::string name = d.Write("locked/out", "old content");
           ::chmod(name.c_str(), 0666);
           ::chmod(d.Path("locked").c_str(), 0555);
           return name;
         },
     .asNobody = true,
     .sameInode = true,
     .listing = {"locked"}},
    {.what = "a symbolic link is written through, into the file it names",
     .make =
         [](const TempDir& d) {
           d.Write("target", "old");
           EXPECT_EQ(::symlink("target", d.Path("link").c_str()), 0);
           return d.Path("link");
         },
     .sameInode = true,
     .checked = "target",
     .listing = {"link", "target"}},
    {.what = "a dangling link creates its target",
     .make =
         [](const TempDir& d) {
           // The target doesn't exist before the write, so this case takes the new-file branch of
           // the checks and expects mode 0644.
           EXPECT_EQ(::symlink("made", d.Path("link").c_str()), 0);
           return d.Path("link");
         },
     .checked = "made",
     .listing = {"link", "made"}},
    {.what = "a link into a missing folder",
     .make =
         [](const TempDir& d) {
           // The link's parent folder is missing, so nothing can be created; the listing shows
           // that the link itself stays.
           EXPECT_EQ(::symlink("missing/made", d.Path("link").c_str()), 0);
           return d.Path("link");
         },
     .content = "",
     .listing = {"link"},
     .error = ENOENT},
    {.what = "a loop of links",
     .make =
         [](const TempDir& d) {
           EXPECT_EQ(::symlink("b", d.Path("a").c_str()), 0);
           EXPECT_EQ(::symlink("a", d.Path("b").c_str()), 0);
           return d.Path("a");
         },
     .content = "",
     .listing = {"a", "b"},
     .error = ELOOP},
    {.what = "a folder",
     .make = [](const TempDir& d) { return d.path() + "/"; },
     .content = "",
     .error = EISDIR},
};

TEST(OutputFile, Targets) {
  const bool root = ::geteuid() == 0;
  // The umask is fixed so that the mode expected of new files doesn't depend on the caller's
  // environment.
  const mode_t mask = ::umask(022);
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && !root) continue;
    TempDir dir;
    // The user nobody needs search permission on the folder to reach anything inside it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string name = c.make(dir);
    const std::string checked = c.checked.empty() ? name : dir.Path(c.checked);
    struct stat before {};
    // This must come after make and before the write. As stat follows links, a dangling link
    // counts as not existing.
    const bool existed = ::stat(checked.c_str(), &before) == 0;
    int error = c.asNobody ? AsNobody(name, "new") : WriteWhole(name, "new").error.value();
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(Listing(dir.path()), c.listing);
    if (c.error != 0) continue;
    EXPECT_EQ(ReadFile(checked), c.content);
    const struct stat after = Stat(checked);
    if (existed) {
      // The comparison works both ways: a case without sameInode fails if the file was overwritten
      // in place instead of replaced.
      EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_nlink, before.st_nlink);
    } else {
      // 0666 less the umask 022 gives 0644; the 07777 mask drops the file type but keeps the
      // set-id and sticky bits in the comparison.
      EXPECT_EQ(after.st_mode & 07777, 0644u);
    }
  }
  ::umask(mask);
}

TEST(OutputFile, ExtendedAttributesCarryOver) {
  TempDir dir;
  const std::string name = dir.Write("out", "old");
  if (::setxattr(name.c_str(), "user.origin", "zelvar", 6, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  // A regular file is replaced by a new inode, as the table shows, so the attribute survives only
  // if it is copied across.
  ASSERT_FALSE(WriteWhole(name, "new"));
  // The attribute is stored as six bytes with no terminator; the zeroed buffer supplies it for the
  // string comparison.
  char value[16] = {};
  EXPECT_EQ(::getxattr(name.c_str(), "user.origin", value, sizeof value), 6);
  EXPECT_STREQ(value, "zelvar");
}

// A chain of links whose resolved path is longer than PATH_MAX still leads to its file.
TEST(OutputFile, LinksBeyondPathMax) {
  TempDir dir;
  const std::string part(200, 'd');
  std::string deep;
  int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY);
  // Each level adds 201 bytes, so 25 levels make 5025, past the 4096 of PATH_MAX. No single path
  // could name the bottom, so each step starts from the descriptor of the folder above.
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(::mkdirat(folder, part.c_str(), 0755), 0);
    int next = ::openat(folder, part.c_str(), O_PATH | O_DIRECTORY);
    ::close(folder);
    folder = next;
    deep += part + "/";
  }
  // Two links, each reaching half-way down.
  std::string half;
  // Each link's text must itself fit: 12 levels and "second" make 2418 bytes, and the other 13
  // levels and "out" make 2616.
  for (int i = 0; i < 12; ++i) half += part + "/";
  ASSERT_EQ(::symlink((half + "second").c_str(), dir.Path("first").c_str()), 0);
  std::string rest;
  for (int i = 12; i < 25; ++i) rest += part + "/";
  int middle = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY);
  for (int i = 0; i < 12; ++i) {
    int next = ::openat(middle, part.c_str(), O_PATH | O_DIRECTORY);
    ::close(middle);
    middle = next;
  }
  ASSERT_EQ(::symlinkat((rest + "out").c_str(), middle, "second"), 0);
  ASSERT_GT(dir.path().size() + deep.size(), std::size_t{PATH_MAX});
  ASSERT_FALSE(WriteWhole(dir.Path("first"), "new"));
  char content[8] = {};
  // The loop above left folder at the deepest level, and the file can be opened only relative to
  // it, since its full path is too long.
  int file = ::openat(folder, "out", O_RDONLY);
  ASSERT_GE(file, 0);
  EXPECT_EQ(::read(file, content, sizeof content), 3);
  EXPECT_STREQ(content, "new");
  ::close(file);
  ::close(middle);
  ::close(folder);
}

TEST(OutputFile, AbandonedLeavesTheOldContentAndNothingBeside) {
  TempDir dir;
  const std::string name = dir.Write("out", "keep");
  {
    // The file is destroyed at the end of this block without a commit, which is what abandons it.
    std::unique_ptr<OutputFile> file;
    ASSERT_FALSE(OutputFile::Open(name, OutputFile::Reach::AsItComes, file));
    ASSERT_FALSE(file->Write("partial", 7));
    // Until the commit, readers of the name still see the old content.
    EXPECT_EQ(ReadFile(name), "keep");
  }
  EXPECT_EQ(ReadFile(name), "keep");
  EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"out"});
}

TEST(OutputFile, DevicesAndFifosAreWrittenInPlace) {
  EXPECT_FALSE(WriteWhole("/dev/null", "abc"));
  EXPECT_EQ(zelvar::io::FailureText(WriteWhole("/dev/full", "abc")),
            "/dev/full: No space left on device");
  TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for reading waits for a writer, so the reader needs its own thread. It finishes
  // when the writing end is closed, and got may be read only after the join.
  std::thread reader([&] { got = ReadFile(fifo); });
  EXPECT_FALSE(WriteWhole(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  // The explicit length keeps the zero byte in the name; as a C string it would end there and name
  // a file "a".
  EXPECT_EQ(WriteWhole(std::string("a\0b", 3), "abc").error, std::errc::invalid_argument);
}

}  // namespace
