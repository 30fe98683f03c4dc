#include "src/shell/eventwait.h"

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
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        HandlePending();
        if (done && done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto slice = std::min<std::chrono::steady_clock::duration>(kSlice, deadline - now);
        const auto sliceMs = std::max<long>(1, static_cast<long>(
                                                   std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()));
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
        window->Update();
    }
}
