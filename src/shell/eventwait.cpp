/*
 * Alternates between draining the application's pending events and waiting in short slices on the
 * active event loop, so that a caller can block on a condition while the GUI keeps running.
 */
#include "src/shell/eventwait.h"

#include "common.wx/lmxclock.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// The longest single wait for the next event; a posted reply wakes it earlier.
constexpr std::chrono::milliseconds kSlice(20);

void HandlePending()
{
    if (wxTheApp != nullptr)
        wxTheApp->ProcessPendingEvents();
}

} // namespace

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const int64_t deadlineMs = lmx::ClockNowMs() + limit.count();
    for (;;) {
        // Pending events go first, so even a zero limit handles them and checks the condition
        // once.
        HandlePending();
        if (done && done())
            return true;
        const int64_t nowMs = lmx::ClockNowMs();
        if (nowMs >= deadlineMs)
            return false;
        // With 500 ms left the wait is 20 ms, with 7 left it is 7, so the last slice is not asked
        // to run past the deadline.
        const auto sliceMs = std::max<long>(1, static_cast<long>(std::min<int64_t>(kSlice.count(), deadlineMs - nowMs)));
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->DispatchTimeout(static_cast<unsigned long>(sliceMs));
        else
            wxMilliSleep(static_cast<unsigned long>(sliceMs));
    }
}

void ShowPendingWork(wxWindow* window)
{
    HandlePending();
    if (window != nullptr) {
        window->Refresh();
        // Update paints now what Refresh only marked for a later paint event.
        window->Update();
    }
}
