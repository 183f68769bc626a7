#pragma once

// The one way the program tells the user something on standard error: a line "zelvar: WHAT".
// Every layer may use it, so it depends on nothing of the program.

#include <string_view>

namespace zelvar::report {

// Line writes "zelvar: what" and a line end to standard error in one write, so that lines of
// several threads or processes never interleave. It takes no lock and allocates nothing, so that
// a thread may use it while others are stuck; a failure to write is not told anywhere.
void Line(std::string_view what);

}  // namespace zelvar::report
