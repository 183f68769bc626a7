#pragma once

// Named temporary files, for the file systems that refuse unnamed ones and for the moment a
// result is linked in beside its target: short names, removed if the process is interrupted.

#include <string>
#include <system_error>

#include "io/Target.h"

namespace zelvar::io {

// kTempNameLength is the length of every temporary name, short enough to fit beside any name.
inline constexpr std::size_t kTempNameLength = 9;

// NewTempName is a fresh random name for a temporary file (".zv" and six letters or digits).
std::string NewTempName();

// CreateNamedTemp creates a new empty file of a fresh temporary name in folder, opened for
// writing, and gives its name; it is removed if SIGINT, SIGTERM or SIGHUP ends the process
// before ForgetTemp.
Fd CreateNamedTemp(int folder, std::string& name, std::error_code& error);

// RemoveOnSignal has the file name in folder removed if SIGINT, SIGTERM or SIGHUP ends the
// process before ForgetTemp; ForgetTemp ends that (the file was renamed or removed).
void RemoveOnSignal(int folder, const std::string& name);
void ForgetTemp(int folder, const std::string& name);

}  // namespace zelvar::io
