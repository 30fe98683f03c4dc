/*
 * Turns scope callbacks into command events queued for a target handler, with the kind as event id
 * and the result or error code as its integer. Post and Revoke share one lock, so the target
 * cannot be withdrawn halfway through a post.
 */
#include "src/scope/oszilliscopeeventnotifier.h"

wxDEFINE_EVENT(EVT_SCOPE_NOTIFIER, wxCommandEvent);

OszilliscopeEventNotifier::OszilliscopeEventNotifier(wxEvtHandler* target) : m_target(target) {}

void OszilliscopeEventNotifier::OnScopeStarted(int result)
{
    Post(kScopeStarted, result);
}

void OszilliscopeEventNotifier::OnScopeStopped(int result)
{
    Post(kScopeStopped, result);
}

void OszilliscopeEventNotifier::OnScopeError(int code)
{
    Post(kScopeError, code);
}

void OszilliscopeEventNotifier::OnScopeConnectionChanged(int /*connected*/)
{
    Post(kScopeUpdate, 0);
}

void OszilliscopeEventNotifier::OnScopeStatusRead()
{
    Post(kScopeStatusRead, 0);
}

void OszilliscopeEventNotifier::OnScopeInfoRead()
{
    Post(kScopeInfoRead, 0);
}

// Once this returns, nothing more is queued; call it before the target is destroyed.
void OszilliscopeEventNotifier::Revoke()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_target = nullptr;
}

void OszilliscopeEventNotifier::Post(int eventId, int value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_target == nullptr)
        return;
    wxCommandEvent event(EVT_SCOPE_NOTIFIER, eventId);
    event.SetInt(value);
    // AddPendingEvent copies the event and is safe from any thread.
    m_target->AddPendingEvent(event);
}
