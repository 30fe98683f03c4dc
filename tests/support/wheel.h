// Mouse-wheel steps sent through the X server the way a mouse sends them
// (buttons 4 and 5), with the pointer moved to a point of the screen first.
#pragma once

#include <wx/gdicmn.h>

namespace lmtest {

// Moves the pointer to `at` (screen coordinates) and turns the wheel by
// `notches` steps: positive away from the user (up), negative towards him.
// False when the X server's test extension cannot be reached.
bool TurnWheelAt(const wxPoint& at, int notches);

} // namespace lmtest
