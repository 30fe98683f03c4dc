// Runs the work a main loop would run between a window test's steps.
#pragma once

#include <wx/app.h>
#include <wx/stopwatch.h>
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

// How long a wait for the program gives up after. A wait ends as soon as what
// it waits for has happened; only a test that fails waits this long. A drive's
// thread on a loaded machine, under the sanitizers, may take seconds to answer.
constexpr long kWaitLimitMs = 60000;

// A test that moves the program's clock while nothing is under way (the
// explorer) lets these waits move it as well, so that what they wait for
// comes without real time passing. yieldUntil replaces YieldUntil's loop;
// whileDelivering is called between DeliverUntil's deliveries, where the
// loop's timers do not run, and answers whether it moved the clock. Empty:
// the waits pass in real time.
struct ClockWaits {
    std::function<bool(const std::function<bool()>& condition, long limitMs)> yieldUntil;
    std::function<bool()> whileDelivering;
};
inline ClockWaits& WaitsOnTheClock()
{
    static ClockWaits waits;
    return waits;
}

// Delivers posted events (a communication thread's replies among them) until
// the condition holds. Timers do not run here: what only a program's timer
// brings (a page's refresh, the simulator's next step) needs YieldUntil.
inline bool DeliverUntil(const std::function<bool()>& condition)
{
    const wxStopWatch watch;
    const std::function<bool()>& moveClock = WaitsOnTheClock().whileDelivering;
    while (!condition() && watch.Time() < kWaitLimitMs) {
        Settle();
        if (!moveClock)
            wxMilliSleep(20);
        else if (!moveClock())
            wxMilliSleep(1);
    }
    Settle();
    return condition();
}

// Runs the toolkit's own loop as well (timers, window mapping) until the
// condition holds or limitMs have passed: for windows whose work goes on
// through their timers, such as a transfer dialog that closes itself or a page
// that asks the drive for its values at each tick of the refresh timer.
inline bool YieldUntil(const std::function<bool()>& condition, long limitMs = kWaitLimitMs)
{
    if (WaitsOnTheClock().yieldUntil)
        return WaitsOnTheClock().yieldUntil(condition, limitMs);
    for (long waited = 0; !condition() && waited < limitMs; waited += 5) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return condition();
}

} // namespace lmtest
