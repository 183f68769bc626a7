/*
 * Sends one message to standard error as three gathered pieces, so no joined string is built.
 */
#include "report/Report.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace zelvar::report {

void Line(std::string_view what) {
  static constexpr char kHead[] = "zelvar: ";
  iovec parts[3] = {{const_cast<char*>(kHead), sizeof kHead - 1},
                    {const_cast<char*>(what.data()), what.size()},
                    {const_cast<char*>("\n"), 1}};
  // A write cut short (a signal, a full pipe) goes on where it stopped.
  iovec* part = parts;
  iovec* const end = parts + 3;
  while (part != end) {
    const ssize_t n = ::writev(2, part, static_cast<int>(end - part));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    auto left = static_cast<std::size_t>(n);
    while (part != end && left >= part->iov_len) left -= (part++)->iov_len;
    if (part != end) {
      // If 10 bytes went out, the 8 of "zelvar: " are passed over and left is 2, so a longer text
      // piece now begins 2 bytes further on and is 2 shorter.
      part->iov_base = static_cast<char*>(part->iov_base) + left;
      part->iov_len -= left;
    }
  }
}

}  // namespace zelvar::report
