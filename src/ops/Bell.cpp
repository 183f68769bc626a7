#include "ops/Bell.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace zelvar::ops {

namespace {

// Futex is the futex call on word, private to this process; the word is read as a plain integer
// by the kernel, which std::atomic<std::uint32_t> is laid out as.
long Futex(std::atomic<std::uint32_t>& word, int operation, std::uint32_t value) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word),
                   operation | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

}  // namespace

void Bell::Sleep(std::uint32_t rung) {
  // A wake, a ring since rung (EAGAIN) and a signal (EINTR) all return to look at done again.
  Futex(rings_, FUTEX_WAIT, rung);
}

void Bell::WakeAll() {
  Futex(rings_, FUTEX_WAKE, INT_MAX);
}

}  // namespace zelvar::ops
