#pragma once

#include <cerrno>
#include <system_error>

namespace zelvar::io {

// LastError is errno as an error code.
inline std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace zelvar::io
