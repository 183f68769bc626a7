#pragma once

// The window's older name for a kept result; it goes once the window says KeptResult itself.

#include "ops/KeptResult.h"

namespace zelvar::ops {

using Held = KeptResult;

}  // namespace zelvar::ops
