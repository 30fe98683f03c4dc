// Delivers the events a communication thread posts, for headless tests that
// run without a main loop (no windows, no idle work).
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <functional>

namespace lmtest {

inline void DeliverPosted()
{
    while (wxAppConsole::GetInstance()->HasPendingEvents())
        wxAppConsole::GetInstance()->ProcessPendingEvents();
}

// Delivers the posted events until the condition holds or 5 s have passed.
inline bool DeliverPostedUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i) {
        DeliverPosted();
        if (!condition())
            wxMilliSleep(10);
    }
    DeliverPosted();
    return condition();
}

} // namespace lmtest
