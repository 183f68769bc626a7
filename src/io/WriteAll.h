#pragma once

#include <sys/types.h>

#include <cstddef>
#include <system_error>

namespace zelvar::io {

// WriteAll writes all n bytes to fd at its own offset, or, with at not negative, at that offset;
// it retries short and interrupted writes and stops at the first error.
std::error_code WriteAll(int fd, const char* data, std::size_t n, off_t at = -1);

}  // namespace zelvar::io
