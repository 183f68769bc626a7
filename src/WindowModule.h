#pragma once

namespace zelvar {

// RunWindowModule loads the window module and runs the window until it is closed, returning the
// exit status; when the module cannot be loaded it says why in one line on standard error and
// returns 1.
int RunWindowModule(int argc, char** argv);

}  // namespace zelvar
