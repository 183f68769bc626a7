// Reads fill whole pieces however the kernel hands the bytes over, and tell what came before a
// failure as well as the failure.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "io/InputFile.h"
#include "support/Support.h"

namespace {

using zelvar::io::InputFile;

TEST(InputFile, ReadsToTheEndAndAtOffsets) {
  TempDir dir;
  InputFile file;
  ASSERT_FALSE(file.Open(dir.Write("in", "0123456789")));
  char buffer[16] = {};
  std::size_t got = 99;
  ASSERT_FALSE(file.ReadAt(buffer, 4, 6, got));
  EXPECT_EQ(std::string(buffer, got), "6789");
  ASSERT_FALSE(file.ReadAt(buffer, 16, 8, got));
  EXPECT_EQ(std::string(buffer, got), "89");
  // ReadAt left the file's own offset at the start.
  ASSERT_FALSE(file.Read(buffer, 4, got));
  EXPECT_EQ(std::string(buffer, got), "0123");
  ASSERT_FALSE(file.Read(buffer, 16, got));
  EXPECT_EQ(std::string(buffer, got), "456789");
  got = 99;
  ASSERT_FALSE(file.Read(buffer, 16, got));
  EXPECT_EQ(got, 0u);
}

std::atomic<bool> interrupted{false};
void Interrupted(int) {
  interrupted = true;
}

// BlockedInRead tells whether thread tid of this process waits in read(2) with nothing in the
// pipe whose reading end is fd: it has taken all there was and asks for more.
bool BlockedInRead(pid_t tid, int fd) {
  std::ifstream call("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  int waiting = -1;
  return call >> number && number == std::to_string(SYS_read) &&
         ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
}

// Await tells whether ready came true within seconds, which only bound a failure.
template <class F>
bool Await(F ready, int seconds = 60) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(InputFile, ReadRetriesShortAndInterruptedReads) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  struct sigaction action {
  }, old{};
  action.sa_handler = Interrupted;  // without SA_RESTART, so that a blocked read fails with EINTR
  ::sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
  interrupted = false;
  InputFile file;
  ASSERT_FALSE(file.Open("/dev/fd/" + std::to_string(ends[0])));
  const pthread_t reader = ::pthread_self();
  const pid_t readerId = ::gettid();
  std::thread writer([&] {
    EXPECT_EQ(::write(ends[1], "abc", 3), 3);
    // The signal comes while the read that follows the short one waits, and the rest once the
    // signal has been taken.
    EXPECT_TRUE(Await([&] { return BlockedInRead(readerId, ends[0]); }));
    ::pthread_kill(reader, SIGUSR1);
    EXPECT_TRUE(Await([] { return interrupted.load(); }));
    EXPECT_EQ(::write(ends[1], "defg", 4), 4);
    ::close(ends[1]);
  });
  char buffer[16] = {};
  std::size_t got = 0;
  const zelvar::io::Failure failure = file.Read(buffer, sizeof buffer, got);
  writer.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  ::close(ends[0]);
  EXPECT_FALSE(failure) << zelvar::io::FailureText(failure);
  EXPECT_EQ(std::string(buffer, got), "abcdefg");
}

TEST(InputFile, AFailureAfterSomeBytesGivesThemToo) {
  // In this process's own memory, a page followed by a hole reads as the page, then fails.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* pages =
      ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(::munmap(static_cast<char*>(pages) + page, page), 0);
  std::memset(pages, 'z', page);
  InputFile file;
  if (file.Open("/proc/self/mem")) {
    ::munmap(pages, page);
    GTEST_SKIP() << "no /proc/self/mem";
  }
  std::string buffer(2 * page, '\0');
  std::size_t got = 0;
  const zelvar::io::Failure failure =
      file.ReadAt(buffer.data(), buffer.size(), reinterpret_cast<std::uintptr_t>(pages), got);
  ::munmap(pages, page);
  EXPECT_EQ(zelvar::io::FailureText(failure), "/proc/self/mem: Input/output error");
  EXPECT_EQ(got, page);
  EXPECT_EQ(buffer.substr(0, got), std::string(page, 'z'));
}

// What is no file is refused, each failure told of the name it was opened by.
TEST(InputFile, RefusesWhatIsNoFile) {
  TempDir dir;
  InputFile file;
  EXPECT_EQ(zelvar::io::FailureText(file.Open(dir.path())), dir.path() + ": Is a directory");
  EXPECT_EQ(zelvar::io::FailureText(file.Open(dir.Path("missing"))),
            dir.Path("missing") + ": No such file or directory");
  EXPECT_EQ(file.Open(std::string("in\0side", 7)).error, std::errc::invalid_argument);
}

}  // namespace
