/*
 * Funnels the scope reports through Post, which wraps each one in a wxCommandEvent for the target;
 * Post and Revoke share one mutex guarding the target pointer.
 */
#include "src/documents/oszilliscopeeventnotifier.h"

wxDEFINE_EVENT(EVT_SCOPE_NOTIFICATION, wxCommandEvent);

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

void OszilliscopeEventNotifier::OnScopeUpdate(int /*value*/)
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

void OszilliscopeEventNotifier::Revoke()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_target = nullptr;
}

void OszilliscopeEventNotifier::Post(int eventId, int value)
{
    // Held through the queueing, not just the null check; otherwise Revoke could return in between
    // and the target be destroyed while still in use here.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_target == nullptr)
        return;
    // Allocated on the heap because QueueEvent takes ownership and deletes it after handling.
    auto* event = new wxCommandEvent(EVT_SCOPE_NOTIFICATION, eventId);
    event->SetInt(value);
    // Queued without a virtual call: while the document is being destroyed
    // (until it revokes) its most derived part may already be gone.
    m_target->wxEvtHandler::QueueEvent(event);
}
