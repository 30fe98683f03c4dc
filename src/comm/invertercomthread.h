// The family-independent part of a drive's communication thread: where
// replies go when a command names no receiver, and the state of the drive's
// internal oscilloscope that the thread's loop looks at.
#pragma once

#include "common.wx/lmxdevicecomthread.h"
#include "src/comm/commresults.h"

#include <wx/event.h>
#include <wx/object.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class Connection;
class InverterScopeEventNotifier;
namespace lm {
class ScopeRawData;
}

// Generations of reply requests, from one counter for the whole process: a
// command takes one when it is made and holds it while it lives; a revocation
// takes the next one. A revocation thus concerns exactly the requests made
// before it.
namespace ReplyGeneration {
uint64_t OpenRequest();
void CloseRequest(uint64_t generation);
uint64_t NextRevocation();
// The generation of the oldest request still held; revocations up to it can
// concern no request any more.
uint64_t OldestOpenRequest();
} // namespace ReplyGeneration

// Revocations of reply receivers, for the whole process: a window that asked
// any thread for replies revokes itself once before it is destroyed, and no
// thread posts to it afterwards.
namespace ReplyRevocation {
// From now on no reply reaches receiver that a request made before names.
void Revoke(wxEvtHandler* receiver);
// Posts a copy of the event unless receiver was revoked after the request
// of generation askedAt; a revocation waits for a post in progress. Whether
// it was posted.
bool PostUnlessRevoked(wxEvtHandler* receiver, wxEvent& event, uint64_t askedAt);
// Whether receiver was revoked after the request of generation askedAt.
bool IsRevokedSince(wxEvtHandler* receiver, uint64_t askedAt);
} // namespace ReplyRevocation

// Held by every window that asks a communication thread for replies (as the
// thread's reply handler or as the receiver of a command): when the window is
// destroyed, the member's end revokes it on every thread, also on one it has
// only borrowed, so a late reply never reaches freed memory.
class ReplyReceiverRevoker {
public:
    explicit ReplyReceiverRevoker(wxEvtHandler* receiver) : m_receiver(receiver) {}
    ~ReplyReceiverRevoker() { ReplyRevocation::Revoke(m_receiver); }
    ReplyReceiverRevoker(const ReplyReceiverRevoker&) = delete;
    ReplyReceiverRevoker& operator=(const ReplyReceiverRevoker&) = delete;

private:
    wxEvtHandler* m_receiver;
};

// Tests up to tries times whether a further copy of a family's library can be
// loaded, sleeping ms of the program's clock after each failed test; true as soon as one can.
bool WaitForFamilyLibrary(bool (*isLoaded)(), int tries, int ms);

class InverterComThread : public lmx::DeviceComThread, public wxObject {
public:
    // The thread's times are in 100-ns units.
    static constexpr uint64_t kTicksPerMs = 10000;
    // All ones: never (for the next poll) or endless (for the end time).
    static constexpr uint64_t kNever = ~uint64_t(0);
    // Idle passes sleep this long unless signalled.
    static constexpr unsigned kIdleWaitMs = 50;
    // The idle wait before the next scope poll, in ms (to the millisecond
    // after it is due, at most the idle wait); -1 when the next pass should
    // start at once. Times in 100-ns units of the thread's clock.
    static int IdleWaitMs(bool pollingActive, uint64_t now, uint64_t nextPollTime);

    // Results of the drive's internal oscilloscope.
    static constexpr int kResultNoScopeData = CommResult::kNoScopeData;
    static constexpr int kResultScopeValueCount = CommResult::kScopeValueCount;
    static constexpr int kResultScopeReplyLength = CommResult::kScopeReplyLength;

    // A steady clock in 100-ns units; tests replace it.
    using Clock = std::function<uint64_t()>;

    InverterComThread();
    ~InverterComThread() override;

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // One pass of the thread's loop: one command, else a due scope poll, else
    // one high-priority value request, else one normal one; else it waits until
    // signalled or the next poll is near. Whether it did something.
    bool RunOnePass();

    // The receiver of every reply that names none; returns the previous one.
    wxEvtHandler* SetReplyHandler(wxEvtHandler* handler);
    // The handler; null once it was revoked.
    wxEvtHandler* GetReplyHandler() const;
    // Called by a window or document before it is destroyed: from then on no
    // reply reaches it, neither as this thread's handler nor as the handler a
    // command asked before names, on this thread or any other (see
    // ReplyRevocation). A new object that is later made at the same
    // address is another registration and receives what it asks for. Waits for
    // a post in progress to finish.
    void RevokeReplyHandler(wxEvtHandler* handler);
    // What a post names when it was asked for now, not by an earlier request.
    static constexpr uint64_t kAskedNow = ~uint64_t(0);
    // Posts a copy of the event to receiver, or to the reply handler when
    // receiver is null; false when it was dropped. askedAt is the request
    // generation of the command that names receiver (see ReplyGeneration):
    // a revocation after it drops the post.
    bool PostReplyTo(wxEvtHandler* receiver, wxEvent& event, uint64_t askedAt = kAskedNow);

    // Connects to the port unless the connection stands on that port already;
    // a link to another port is closed first. 0 only for a working link.
    virtual int OpenConnection(const wxString& portText);
    virtual int CloseConnection();
    virtual Connection& GetConnection() = 0;
    virtual const Connection& GetConnection() const = 0;
    virtual void GetDeviceIdentification(wxString& text) const = 0;
    void SetReadIdentification(bool read);

    // The document shares its sample store and notifier with the thread: a
    // thread that is let go and ends later keeps both alive until then.
    void SetScope(std::shared_ptr<lm::ScopeRawData> data, std::shared_ptr<InverterScopeEventNotifier> notifier);

    // The internal oscilloscope, on the thread: selects the channels of the
    // sample store on the drive and starts polling them (times in ms).
    virtual int StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool triggerOnState,
                                   bool triggerOnStatusBit) = 0;
    // Ends polling and tells the notifier; 0.
    virtual int StopInternalScope();

    // Where the commands a delivery mark stands for begin: how many commands
    // had failed when the thread came to them.
    struct DeliveryStart {
        std::atomic<bool> reached{false};
        std::atomic<uint32_t> failedBefore{0};
    };
    // What became of the commands queued between a start and a delivery
    // mark: whether the mark was reached (every one of them ran) and whether
    // any of them failed.
    struct Delivery {
        std::atomic<bool> reached{false};
        std::atomic<bool> failed{false};
    };
    // Queues the start of the commands a later delivery mark stands for, so
    // that a failure of a command queued before it never counts against
    // them. Null when it could not be queued.
    std::shared_ptr<const DeliveryStart> QueueDeliveryStart();
    // Queues a mark behind what is queued now: the thread does not end before
    // it ran, whenever it is asked to stop, unless the mark is cleared from
    // the queue. It stands for the commands queued since start (a missing
    // start counts as failed). Null when it could not be queued.
    std::shared_ptr<const Delivery> QueueDeliveryMark(std::shared_ptr<const DeliveryStart> start);
    // How many commands failed on this thread so far.
    uint32_t FailedCommands() const { return m_failedCommands.load(); }
    // A command ran with the result; commands call it on the thread.
    void CountCommandResult(int result)
    {
        if (result != 0)
            ++m_failedCommands;
    }

protected:
    // Runs passes until a stop is requested, then runs the commands queued
    // before the last delivery mark, then closes the connection.
    void Entry() override;
    // After a stop request: the commands up to the last delivery mark still run.
    void FinishDeliveries();
    // Reads one sample set of a running recording into the sample store; a
    // thread that cannot sample ends the recording.
    virtual void PollInternalScope() { StopInternalScope(); }
    uint64_t Now() const { return m_clock(); }
    // Starts the poll schedule now: the first poll follows as soon as the
    // clock has moved on, the recording ends after the duration unless endless.
    void StartScopeSchedule(uint32_t durationMs, uint32_t intervalMs, bool endless);
    // The trigger fires once: the recording runs on for a tenth of its length.
    void FireScopeTrigger(uint64_t now);
    void ReportScopeError(int code);

    // The scope's store and notifier as they are now; the GUI thread may
    // exchange them at any time.
    std::shared_ptr<lm::ScopeRawData> ScopeData() const;
    std::shared_ptr<InverterScopeEventNotifier> ScopeNotifier() const;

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
    Clock m_clock;
    // Delivery marks queued and not yet run or cleared.
    std::shared_ptr<std::atomic<int>> m_pendingMarks = std::make_shared<std::atomic<int>>(0);
    std::atomic<uint32_t> m_failedCommands{0};

    // Held while the handler is exchanged and read for a post.
    mutable std::mutex m_replyLock;
    wxEvtHandler* m_replyHandler = nullptr;
    // The request generation the handler holds while it is the thread's: a
    // revocation after it drops the posts to it.
    uint64_t m_replyHandlerGeneration = 0;

    mutable std::mutex m_scopeLock;
    std::shared_ptr<lm::ScopeRawData> m_scopeData;
    std::shared_ptr<InverterScopeEventNotifier> m_scopeNotifier;

    wxDECLARE_ABSTRACT_CLASS(InverterComThread);
};
