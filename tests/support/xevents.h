// Lets a window test take what the X server sent (pointer moves and clicks
// made through wxUIActionSimulator reach the windows only this way).
#pragma once

#include "tests/support/eventpump.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <functional>

namespace lmtest {

// Dispatches the X server's events in steps of 10 ms until the condition
// holds or the rounds are used up; then settles. Returns the condition.
inline bool DispatchXEventsUntil(const std::function<bool()>& condition, int rounds = 200)
{
    for (int i = 0; i < rounds && !condition(); ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    Settle();
    return condition();
}

// Dispatches the X server's events for about a tenth of a second.
inline void DispatchXEvents()
{
    DispatchXEventsUntil([] { return false; }, 10);
}

} // namespace lmtest
