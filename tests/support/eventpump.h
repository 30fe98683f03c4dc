// Runs the work a main loop would run between a window test's steps.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <functional>

namespace lmtest {

// Lets the windows run their idle work and posted events, as the main loop would.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Delivers posted events (a communication thread's replies among them) until
// the condition holds or 5 s have passed.
inline bool DeliverUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 250 && !condition(); ++i) {
        Settle();
        wxMilliSleep(20);
    }
    Settle();
    return condition();
}

// Runs the toolkit's own loop as well (timers, window mapping) until the
// condition holds or limitMs have passed: for windows whose work goes on
// through their timers, such as a transfer dialog that closes itself.
inline bool YieldUntil(const std::function<bool()>& condition, long limitMs = 5000)
{
    for (long waited = 0; !condition() && waited < limitMs; waited += 5) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return condition();
}

} // namespace lmtest
