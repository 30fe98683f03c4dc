#include "src/comm/invertercomthread.h"

#include "common.wx/lmxclock.h"

#include "src/comm/connection.h"
#include "src/comm/inverterscopeeventnotifier.h"

#include <algorithm>
#include <chrono>
#include <set>

wxIMPLEMENT_ABSTRACT_CLASS(InverterComThread, wxObject);

namespace {

// The scope schedule only compares times, so it runs on the steady clock: a
// change of the system time must neither stall polling nor end a recording.
uint64_t SteadyTicks()
{
    return static_cast<uint64_t>(lmx::ClockNowUs()) * 10;
}

} // namespace

int InverterComThread::IdleWaitMs(bool pollingActive, uint64_t now, uint64_t nextPollTime)
{
    if (!pollingActive)
        return kIdleWaitMs;
    if (now > nextPollTime)
        return -1;
    // Woken just after the poll is due: a pass started before that would only
    // spin until it is, a processor kept busy through the whole recording.
    const uint64_t remainingMs = (nextPollTime - now) / kTicksPerMs + 1;
    return remainingMs < kIdleWaitMs ? static_cast<int>(remainingMs) : static_cast<int>(kIdleWaitMs);
}

namespace ReplyGeneration {

namespace {

struct Registry {
    std::mutex lock;
    uint64_t next = 1;
    std::multiset<uint64_t> open;
};

Registry& TheRegistry()
{
    // Never destroyed: a thread that was let go may still open and close
    // requests while the program ends.
    static auto* registry = new Registry;
    return *registry;
}

} // namespace

uint64_t OpenRequest()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const uint64_t generation = registry.next++;
    registry.open.insert(generation);
    return generation;
}

void CloseRequest(uint64_t generation)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto it = registry.open.find(generation);
    if (it != registry.open.end())
        registry.open.erase(it);
}

uint64_t NextRevocation()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    return registry.next++;
}

uint64_t OldestOpenRequest()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    return registry.open.empty() ? registry.next : *registry.open.begin();
}

} // namespace ReplyGeneration

namespace ReplyRevocation {

namespace {

struct Revocation {
    wxEvtHandler* receiver;
    uint64_t generation;
};

struct Revocations {
    // Held while the list changes and while a reply is posted, so a
    // revocation never overlaps a post to the revoked object.
    std::mutex lock;
    std::vector<Revocation> list;
};

Revocations& TheRevocations()
{
    // Never destroyed: a thread that was let go may still post while the program ends.
    static auto* revocations = new Revocations;
    return *revocations;
}

bool RevokedSinceLocked(const Revocations& revocations, wxEvtHandler* receiver, uint64_t askedAt)
{
    return std::any_of(revocations.list.begin(), revocations.list.end(),
                       [&](const Revocation& r) { return r.receiver == receiver && r.generation > askedAt; });
}

} // namespace

void Revoke(wxEvtHandler* receiver)
{
    if (receiver == nullptr)
        return;
    const uint64_t generation = ReplyGeneration::NextRevocation();
    // Revocations older than every request still held can drop nothing more.
    const uint64_t oldest = ReplyGeneration::OldestOpenRequest();
    Revocations& revocations = TheRevocations();
    std::lock_guard<std::mutex> lock(revocations.lock);
    auto& list = revocations.list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Revocation& r) { return r.generation <= oldest || r.receiver == receiver; }),
               list.end());
    list.push_back({receiver, generation});
}

bool PostUnlessRevoked(wxEvtHandler* receiver, wxEvent& event, uint64_t askedAt)
{
    Revocations& revocations = TheRevocations();
    std::lock_guard<std::mutex> lock(revocations.lock);
    if (receiver == nullptr || RevokedSinceLocked(revocations, receiver, askedAt))
        return false;
    // Queued without a virtual call: while the receiver is being destroyed
    // (until it revokes) its most derived part may already be gone.
    receiver->wxEvtHandler::QueueEvent(event.Clone());
    return true;
}

bool IsRevokedSince(wxEvtHandler* receiver, uint64_t askedAt)
{
    Revocations& revocations = TheRevocations();
    std::lock_guard<std::mutex> lock(revocations.lock);
    return RevokedSinceLocked(revocations, receiver, askedAt);
}

} // namespace ReplyRevocation

InverterComThread::InverterComThread() : m_clock(SteadyTicks) {}

bool InverterComThread::RunOnePass()
{
    if (ProcessNextCommand())
        return true;
    if (m_pollingActive && Now() > m_nextPollTime) {
        const Working working(*this);
        PollInternalScope();
        return true;
    }
    if (ProcessNextHighPriorityRequest() || ProcessNextRequest())
        return true;
    const int waitMs = IdleWaitMs(m_pollingActive, Now(), m_nextPollTime);
    if (waitMs >= 0)
        WaitForSignal(static_cast<unsigned>(waitMs));
    return false;
}

void InverterComThread::Entry()
{
    while (!IsStopRequested())
        RunOnePass();
    const Working working(*this);
    FinishDeliveries();
    GetConnection().Close();
}

// Runs on the thread just ahead of the commands a delivery mark stands for.
class DeliveryStartCommand : public lmx::ThreadCommandProcessor {
public:
    explicit DeliveryStartCommand(std::shared_ptr<InverterComThread::DeliveryStart> start) : m_start(std::move(start))
    {
    }

    void Execute(lmx::DeviceComThread* thread) override
    {
        if (auto* own = dynamic_cast<InverterComThread*>(thread))
            m_start->failedBefore = own->FailedCommands();
        m_start->reached = true;
    }

private:
    std::shared_ptr<InverterComThread::DeliveryStart> m_start;
};

// Runs on the thread behind the commands it stands for. The counter of
// pending marks is shared, so a mark that outlives its thread (a queue
// deleted late) never touches freed memory.
class DeliveryMarkCommand : public lmx::ThreadCommandProcessor {
public:
    DeliveryMarkCommand(std::shared_ptr<InverterComThread::Delivery> delivery,
                        std::shared_ptr<std::atomic<int>> pending,
                        std::shared_ptr<const InverterComThread::DeliveryStart> start)
        : m_delivery(std::move(delivery)), m_pending(std::move(pending)), m_start(std::move(start))
    {
        ++*m_pending;
    }
    ~DeliveryMarkCommand() override { --*m_pending; }

    void Execute(lmx::DeviceComThread* thread) override
    {
        auto* own = dynamic_cast<InverterComThread*>(thread);
        m_delivery->failed = own == nullptr || m_start == nullptr || !m_start->reached.load() ||
                             own->FailedCommands() != m_start->failedBefore.load();
        m_delivery->reached = true;
    }

private:
    std::shared_ptr<InverterComThread::Delivery> m_delivery;
    std::shared_ptr<std::atomic<int>> m_pending;
    std::shared_ptr<const InverterComThread::DeliveryStart> m_start;
};

std::shared_ptr<const InverterComThread::DeliveryStart> InverterComThread::QueueDeliveryStart()
{
    auto start = std::make_shared<DeliveryStart>();
    if (!AddCommand(new DeliveryStartCommand(start), lmx::kQueueWaitMs))
        return nullptr;
    return start;
}

std::shared_ptr<const InverterComThread::Delivery>
InverterComThread::QueueDeliveryMark(std::shared_ptr<const DeliveryStart> start)
{
    auto delivery = std::make_shared<Delivery>();
    auto* mark = new DeliveryMarkCommand(delivery, m_pendingMarks, std::move(start));
    // The queue owns the mark from here, and deletes one it could not take.
    if (!AddCommand(mark, lmx::kQueueWaitMs))
        return nullptr;
    return delivery;
}

void InverterComThread::FinishDeliveries()
{
    // Each command ends by the link's own time-out, so this ends too.
    while (m_pendingMarks->load() > 0 && ProcessNextCommand()) {
    }
}

InverterComThread::~InverterComThread()
{
    SetReplyHandler(nullptr);
}

wxEvtHandler* InverterComThread::SetReplyHandler(wxEvtHandler* handler)
{
    // The handler holds a request generation while it is the thread's, so
    // that a revocation after it is set drops the posts to it.
    const uint64_t generation = handler != nullptr ? ReplyGeneration::OpenRequest() : 0;
    uint64_t previousGeneration = generation;
    {
        std::lock_guard<std::mutex> lock(m_replyLock);
        std::swap(handler, m_replyHandler);
        std::swap(previousGeneration, m_replyHandlerGeneration);
    }
    if (previousGeneration != 0)
        ReplyGeneration::CloseRequest(previousGeneration);
    return handler;
}

wxEvtHandler* InverterComThread::GetReplyHandler() const
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (m_replyHandler == nullptr || ReplyRevocation::IsRevokedSince(m_replyHandler, m_replyHandlerGeneration))
        return nullptr;
    return m_replyHandler;
}

void InverterComThread::RevokeReplyHandler(wxEvtHandler* handler)
{
    if (handler == nullptr)
        return;
    ReplyRevocation::Revoke(handler);
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (m_replyHandler == handler) {
        m_replyHandler = nullptr;
        ReplyGeneration::CloseRequest(m_replyHandlerGeneration);
        m_replyHandlerGeneration = 0;
    }
}

bool InverterComThread::PostReplyTo(wxEvtHandler* receiver, wxEvent& event, uint64_t askedAt)
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (receiver == nullptr) {
        receiver = m_replyHandler;
        askedAt = m_replyHandlerGeneration;
    }
    return ReplyRevocation::PostUnlessRevoked(receiver, event, askedAt);
}

int InverterComThread::OpenConnection(const wxString& portText)
{
    Connection& connection = GetConnection();
    // An open means a working link: the same port is left alone only while
    // its link stands; one that failed or dropped is connected again.
    if (connection.HasPort(portText) && connection.IsConnected())
        return 0;
    if (connection.IsConnected())
        connection.Close();
    return connection.ConnectTo(DevicePort(portText));
}

int InverterComThread::CloseConnection()
{
    return GetConnection().Close();
}

void InverterComThread::SetReadIdentification(bool read)
{
    GetConnection().SetReadIdentification(read);
}

void InverterComThread::SetScope(std::shared_ptr<lm::ScopeRawData> data,
                                 std::shared_ptr<InverterScopeEventNotifier> notifier)
{
    std::lock_guard<std::mutex> lock(m_scopeLock);
    m_scopeData = std::move(data);
    m_scopeNotifier = std::move(notifier);
}

std::shared_ptr<lm::ScopeRawData> InverterComThread::ScopeData() const
{
    std::lock_guard<std::mutex> lock(m_scopeLock);
    return m_scopeData;
}

std::shared_ptr<InverterScopeEventNotifier> InverterComThread::ScopeNotifier() const
{
    std::lock_guard<std::mutex> lock(m_scopeLock);
    return m_scopeNotifier;
}

int InverterComThread::StopInternalScope()
{
    m_pollingActive = false;
    m_nextPollTime = kNever;
    if (const auto notifier = ScopeNotifier())
        notifier->OnScopeStopped(0);
    return 0;
}

void InverterComThread::StartScopeSchedule(uint32_t durationMs, uint32_t intervalMs, bool endless)
{
    m_startTime = Now();
    m_recordDuration = uint64_t{durationMs} * kTicksPerMs;
    m_endTime = endless ? kNever : m_startTime + m_recordDuration;
    m_pollInterval = uint64_t{intervalMs} * kTicksPerMs;
    m_nextPollTime = m_startTime;
    m_busyResultCount = 0;
    m_pollingActive = true;
}

void InverterComThread::FireScopeTrigger(uint64_t now)
{
    m_endTime = now + m_recordDuration / 10;
    m_triggerOnState = false;
    m_triggerOnStatusBit = false;
}

void InverterComThread::ReportScopeError(int code)
{
    if (const auto notifier = ScopeNotifier())
        notifier->OnScopeError(code);
}

bool WaitForFamilyLibrary(bool (*isLoaded)(), int tries, int ms)
{
    for (int i = 0; i < tries; ++i) {
        if (isLoaded())
            return true;
        lmx::SleepMs(ms);
    }
    return false;
}
