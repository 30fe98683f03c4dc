// Turns the communication thread's oscilloscope reports into events posted to
// the document that owns the sample store. Each report returns at once and may
// come from the communication thread; once revoked, nothing is posted any more,
// so a thread that outlives the document never reaches it.
#pragma once

#include "src/comm/inverterscopeeventnotifier.h"

#include <wx/event.h>

#include <mutex>

// The event type of the notifier's events; the event id names the report and
// the int carries its value.
wxDECLARE_EVENT(EVT_SCOPE_NOTIFICATION, wxCommandEvent);

class OszilliscopeEventNotifier : public InverterScopeEventNotifier {
public:
    // Event ids, in the order of the reports.
    enum EventId : int {
        kScopeStarted = 6047,
        kScopeStopped = 6048,
        kScopeError = 6049,
        kScopeUpdate = 6050,
        kScopeStatusRead = 6052,
        kScopeInfoRead = 6053,
    };

    explicit OszilliscopeEventNotifier(wxEvtHandler* target);

    void OnScopeStarted(int result) override;
    void OnScopeStopped(int result) override;
    void OnScopeError(int code) override;
    // Announced as a plain update carrying 0, whatever the value.
    void OnScopeUpdate(int value) override;
    void OnScopeStatusRead() override;
    void OnScopeInfoRead() override;

    // From now on nothing is posted; waits for a post in progress.
    void Revoke();

private:
    void Post(int eventId, int value);

    std::mutex m_lock;
    wxEvtHandler* m_target;
};
