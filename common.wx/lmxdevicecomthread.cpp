#include "common.wx/lmxdevicecomthread.h"

#include "common.wx/lmxclock.h"

#include <memory>
#include <mutex>
#include <set>

namespace lmx {

bool DeviceComThread::RequestValues(const std::vector<uint32_t>& keys, int queue, unsigned timeoutMs)
{
    // One lock hold for the whole list: a caller on the GUI thread waits at
    // most one lock wait, however long the list.
    RequestQueue& target = queue == kHighPriority ? m_highRequests : m_normalRequests;
    const bool queued = keys.empty() || target.PushBackEach(keys, timeoutMs);
    Signal();
    return queued;
}

bool DeviceComThread::RequestValue(uint32_t key, int queue, unsigned timeoutMs)
{
    RequestQueue& target = queue == kHighPriority ? m_highRequests : m_normalRequests;
    const bool queued = target.PushBack(key, timeoutMs);
    Signal();
    return queued;
}

bool DeviceComThread::AddCommand(ThreadCommandProcessor* command, unsigned timeoutMs)
{
    if (!m_commands.PushBack(command, timeoutMs)) {
        delete command;
        return false;
    }
    Signal();
    return true;
}

bool DeviceComThread::AddOrReplaceCommand(ThreadCommandProcessor* command)
{
    // The replaced command's position is kept and the body already knows
    // about it, so no new signal is needed.
    if (m_commands.ReplaceSameType(command))
        return true;
    return AddCommand(command, kQueueWaitMs);
}

void DeviceComThread::ClearQueues()
{
    m_commands.Clear(100);
    m_highRequests.Clear();
    m_normalRequests.Clear();
}

bool DeviceComThread::ClearQueuesLeavingKept()
{
    const size_t kept = m_commands.ClearLeavingKept(100);
    m_highRequests.Clear();
    m_normalRequests.Clear();
    return kept != 0;
}

bool DeviceComThread::WaitUntilOnlyKeptWork()
{
    constexpr int64_t kGiveUpAfterMs = 1000;
    const int64_t giveUpMs = lmx::ClockNowMs() + kGiveUpAfterMs;
    for (;;) {
        // Kept work is counted inside the item's own mark: read first, it is
        // never more than what the mark counts.
        const int kept = m_keptWorking.load();
        if (m_working.load() <= kept)
            return true;
        if (lmx::ClockNowMs() >= giveUpMs)
            return false;
        lmx::SleepMs(1);
    }
}

namespace {

// Every communication thread that exists, for AllIdle. Never destroyed: a
// thread object may go after the program's statics are gone, at its exit.
std::mutex& LivingThreadsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::set<DeviceComThread*>& LivingThreads()
{
    static auto* threads = new std::set<DeviceComThread*>;
    return *threads;
}

} // namespace

DeviceComThread::DeviceComThread()
{
    const std::lock_guard<std::mutex> lock(LivingThreadsLock());
    LivingThreads().insert(this);
}

DeviceComThread::~DeviceComThread()
{
    const std::lock_guard<std::mutex> lock(LivingThreadsLock());
    LivingThreads().erase(this);
}

bool DeviceComThread::HasWork()
{
    // Working is read last as well: an item taken from its queue while the
    // queues were looked at is still being worked on then.
    return m_working.load() != 0 || !m_commands.IsEmpty(kQueueWaitMs) || !m_highRequests.IsEmpty(kQueueWaitMs) ||
           !m_normalRequests.IsEmpty(kQueueWaitMs) || m_working.load() != 0;
}

bool DeviceComThread::IsIdle()
{
    // A thread that sleeps on the program's clock does nothing before the
    // clock says so. One asked to stop is on its way out until its body ends:
    // its owner's wait for that end must not pass as idle time.
    if (!IsRunning() || lmx::clockwarp::Sleeping(GetThreadId()))
        return true;
    return !IsStopRequested() && !HasWork();
}

bool DeviceComThread::AnyWorkUnderWay()
{
    const std::lock_guard<std::mutex> lock(LivingThreadsLock());
    for (DeviceComThread* thread : LivingThreads())
        if (thread->IsRunning() && thread->HasWork())
            return true;
    return false;
}

bool DeviceComThread::AllIdle()
{
    const std::lock_guard<std::mutex> lock(LivingThreadsLock());
    for (DeviceComThread* thread : LivingThreads())
        if (!thread->IsIdle())
            return false;
    return true;
}

bool DeviceComThread::ProcessNextCommand()
{
    const Working working(*this);
    std::unique_ptr<ThreadCommandProcessor> command(m_commands.Pop(kQueueWaitMs));
    if (!command)
        return false;
    const bool kept = command->IsKeptWhenLent();
    if (kept)
        ++m_keptWorking;
    ExecuteCommand(command.get());
    if (kept)
        --m_keptWorking;
    return true;
}

bool DeviceComThread::ProcessNextRequestOf(RequestQueue& queue)
{
    const Working working(*this);
    uint32_t key = 0;
    if (!queue.Pop(key))
        return false;
    // Served once whatever the reading returned: a failed key is not retried.
    ReadValueNow(key);
    return true;
}

bool DeviceComThread::ProcessNextHighPriorityRequest()
{
    return ProcessNextRequestOf(m_highRequests);
}

bool DeviceComThread::ProcessNextRequest()
{
    return ProcessNextRequestOf(m_normalRequests);
}

bool DeviceComThread::ProcessNextItem()
{
    return ProcessNextCommand() || ProcessNextHighPriorityRequest() || ProcessNextRequest();
}

void DeviceComThread::Entry()
{
    while (!IsStopRequested()) {
        if (!ProcessNextItem())
            WaitForSignal(100);
    }
}

bool DeviceComThread::ExecuteCommand(ThreadCommandProcessor* command)
{
    if (!command)
        return false;
    command->Execute(this);
    return true;
}

bool DeviceComThread::ReadValueNow(uint32_t)
{
    return false;
}

} // namespace lmx
