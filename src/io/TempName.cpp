#include "io/TempName.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <random>

#include "io/Error.h"

namespace zelvar::io {

namespace {

// kEnding are the signals whose default action ends the process and that come from outside it
// (a user, a parent, a limit: SIGXCPU for `ulimit -t`, SIGALRM for `timeout`-like callers).
// SIGXFSZ is ignored instead, so that a file-size limit is reported; SIGKILL and SIGSTOP cannot be
// caught, and the real-time signals are added where the handlers are installed.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

// EndingSignals are kEnding and the real-time signals, every one of which ends a process by
// default.
sigset_t EndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int signal : kEnding) ::sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ::sigaddset(&set, signal);
  return set;
}

// A few pending names are enough: a process makes one output at a time, the window at most
// one more while it saves.
struct Pending {
  std::atomic<int> folder{-1};
  char name[NAME_MAX + 1] = {};
  dev_t device = 0;
  ino_t inode = 0;  // 0: whatever the name names
};
Pending pending[8];
std::mutex registering;  // a slot is filled by one thread at a time

void RemovePending(int signal) {
  for (Pending& slot : pending) {
    int folder = slot.folder.load();
    if (folder < 0) continue;
    struct stat st;
    if (slot.inode != 0 && (::fstatat(folder, slot.name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                            st.st_dev != slot.device || st.st_ino != slot.inode)) {
      continue;
    }
    ::unlinkat(folder, slot.name, 0);
  }
  // The signal then ends the process as it would have.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    const sigset_t ending = EndingSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
      if (::sigismember(&ending, signal) != 1) continue;
      struct sigaction old {};
      ::sigaction(signal, nullptr, &old);
      // A signal the caller ignores (as nohup does) stays ignored.
      if (old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemovePending;
      // While one removes the names, the others wait.
      action.sa_mask = ending;
      ::sigaction(signal, &action, nullptr);
    }
  });
}

// Seed seeds a thread's names. std::random_device throws where it finds no entropy to give; a
// name need only be unlikely to be taken, as each is created exclusively, so the clock and the
// thread stand in then.
std::uint32_t Seed() {
  try {
    return std::random_device{}();
  } catch (const std::exception&) {
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto thread = static_cast<std::uint64_t>(::gettid());
    return static_cast<std::uint32_t>(now ^ (now >> 32) ^ (thread << 16) ^ ::getpid());
  }
}

}  // namespace

std::string NewTempName() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random(Seed());
  std::string name = ".zv";
  while (name.size() < kTempNameLength) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

void RemoveOnSignal(int folder, const std::string& name, dev_t device, ino_t inode) {
  if (name.size() >= sizeof Pending::name) return;
  InstallHandlers();
  std::lock_guard<std::mutex> lock(registering);
  for (Pending& slot : pending) {
    if (slot.folder.load() >= 0) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.device = device;
    slot.inode = inode;
    slot.folder.store(folder);
    return;
  }
}

void ForgetTemp(int folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(registering);
  for (Pending& slot : pending) {
    if (slot.folder.load() == folder && name == slot.name) {
      slot.folder.store(-1);
      return;
    }
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t held = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &held, &old_);
}

SignalsHeld::~SignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace zelvar::io
