// The family-independent part of a drive's communication thread: where
// replies go when a command names no receiver, and the state of the drive's
// internal oscilloscope that the thread's loop looks at.
#pragma once

#include "common.wx/lmxdevicecomthread.h"

#include <wx/event.h>
#include <wx/object.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class Connection;
class InverterScopeEventNotifier;
namespace lm {
class ScopeRawData;
}

class InverterComThread : public lmx::DeviceComThread, public wxObject {
public:
    // The thread's times are in 100-ns units.
    static constexpr uint64_t kTicksPerMs = 10000;
    // All ones: never (for the next poll) or endless (for the end time).
    static constexpr uint64_t kNever = ~uint64_t(0);
    // Idle passes sleep this long unless signalled.
    static constexpr unsigned kIdleWaitMs = 50;
    // A scope poll due sooner than this is not waited for.
    static constexpr unsigned kShortestWaitMs = 20;
    // The idle wait before the next scope poll, in ms; -1 when the next pass
    // should start at once. Times in 100-ns units of the thread's clock.
    static int IdleWaitMs(bool pollingActive, uint64_t now, uint64_t nextPollTime);

    // Results of the drive's internal oscilloscope.
    static constexpr int kResultNoScopeData = 4201;
    static constexpr int kResultScopeValueCount = 4202;
    static constexpr int kResultScopeReplyLength = 4207;

    InverterComThread();
    ~InverterComThread() override;

    // The receiver of every reply that names none; returns the previous one.
    wxEvtHandler* SetReplyHandler(wxEvtHandler* handler);
    wxEvtHandler* GetReplyHandler() const;
    // Called by a window or document before it is destroyed: from then on no
    // reply reaches it, neither as this thread's handler nor as the handler a
    // queued command names. Waits for a post in progress to finish.
    void RevokeReplyHandler(wxEvtHandler* handler);
    // Posts a copy of the event to receiver, or to the reply handler when
    // receiver is null; false when it was dropped.
    bool PostReplyTo(wxEvtHandler* receiver, wxEvent& event);

    virtual int OpenConnection(const wxString& portText) = 0;
    virtual Connection& GetConnection() = 0;
    virtual const Connection& GetConnection() const = 0;
    virtual void GetDeviceIdentification(wxString& text) const = 0;
    void SetReadIdentification(bool read);

    // The document hands over its sample store and notifier while the thread
    // runs; neither is owned.
    void SetScope(lm::ScopeRawData* data, InverterScopeEventNotifier* notifier);

    // The internal oscilloscope, on the thread: selects the channels of the
    // sample store on the drive and starts polling them (times in ms).
    virtual int StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool triggerOnState,
                                   bool triggerOnStatusBit) = 0;
    virtual int StopInternalScope() = 0;

protected:
    // Both are set from the GUI thread while this thread may read them.
    std::atomic<lm::ScopeRawData*> m_scopeData{nullptr};
    std::atomic<InverterScopeEventNotifier*> m_scopeNotifier{nullptr};
    uint64_t m_nextPollTime = kNever;
    uint64_t m_pollInterval = 20000;
    uint64_t m_recordDuration = 0;
    uint64_t m_endTime = 0;
    uint64_t m_startTime = 0;
    bool m_pollingActive = false;
    int32_t m_busyResultCount = 0;
    bool m_triggerOnState = false;
    bool m_triggerOnStatusBit = false;
    uint32_t m_headerEntries = 1;

private:
    bool IsRevoked(wxEvtHandler* handler) const;

    // Held while the handler is exchanged and while a reply is posted, so a
    // revocation never overlaps a post to the revoked object.
    mutable std::mutex m_replyLock;
    wxEvtHandler* m_replyHandler = nullptr;
    std::vector<wxEvtHandler*> m_revokedHandlers;

    wxDECLARE_ABSTRACT_CLASS(InverterComThread);
};
