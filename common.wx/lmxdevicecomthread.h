// The base of every communication thread: a command queue and two value-request
// queues served from the thread's body, commands first, then high-priority
// requests, then normal ones, one item per pass.
#pragma once

#include "common.wx/lmxthread.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace lmx {

class DeviceComThread : public SignalableThread {
public:
    // The queue number that selects the high-priority request queue; any other
    // number selects the normal one.
    static constexpr int kHighPriority = 1;

    // Queues every key not waiting yet under one hold of the queue's lock, then
    // signals; true when the lock was obtained (true for no keys).
    virtual bool RequestValues(const std::vector<uint32_t>& keys, int queue, unsigned timeoutMs);
    // Queues a key unless it waits there already (which counts as success) and
    // signals the thread, also when the push failed.
    virtual bool RequestValue(uint32_t key, int queue, unsigned timeoutMs);
    // Takes ownership of the command: queues it and signals, or deletes it and
    // returns false when the queue's lock was not obtained.
    virtual bool AddCommand(ThreadCommandProcessor* command, unsigned timeoutMs);

    // Takes ownership of the command: it replaces the first waiting command of
    // the same class in place, or is appended; deleted when neither succeeded.
    bool AddOrReplaceCommand(ThreadCommandProcessor* command);
    // Deletes every queued command and empties both request queues; a queue
    // whose lock is not obtained is left unchanged.
    void ClearQueues();
    // As ClearQueues, but the commands kept when the thread is lent
    // (ThreadCommandProcessor::KeepWhenLent) stay queued in their order;
    // whether any stayed (or the command queue's lock was not obtained).
    bool ClearQueuesLeavingKept();
    // Tests every millisecond of the program's clock, for up to a second,
    // whether the thread works on nothing but commands kept through a lend:
    // true as soon as it does. The item in work that is not kept has ended
    // then, its reply given to whoever it went to before.
    bool WaitUntilOnlyKeptWork();

    DeviceComThread();
    ~DeviceComThread() override;
    DeviceComThread(const DeviceComThread&) = delete;
    DeviceComThread& operator=(const DeviceComThread&) = delete;

    // Whether the thread has nothing to do: it does not run, sleeps on the
    // program's clock, or (not asked to stop) nothing is queued and it works
    // on no item.
    bool IsIdle();
    // Whether every communication thread of the process is idle, the ones a
    // document lent or let go among them: a test's wait for the program to
    // settle ends there instead of waiting for a spell of silence on the line.
    static bool AllIdle();
    // Whether any communication thread of the process has an item queued or
    // under way, a thread sleeping in the middle of one (a reply's time-out)
    // among them: its work ends on its own, without anyone asking.
    static bool AnyWorkUnderWay();

    // Called from the thread's own body.
    bool ProcessNextCommand();
    bool ProcessNextHighPriorityRequest();
    bool ProcessNextRequest();
    bool ProcessNextItem();

protected:
    // Marks the thread as working while it lives, so that IsIdle never sees
    // an item that left its queue and has not yet been carried out.
    class Working {
    public:
        explicit Working(DeviceComThread& thread) : m_thread(thread) { ++m_thread.m_working; }
        ~Working() { --m_thread.m_working; }
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        DeviceComThread& m_thread;
    };

    void Entry() override;
    // Runs one command on this thread; false for no command.
    virtual bool ExecuteCommand(ThreadCommandProcessor* command);
    // Reads what a request key stands for; derived threads that serve requests
    // override it.
    virtual bool ReadValueNow(uint32_t key);

    CommandQueue& Commands() { return m_commands; }
    RequestQueue& HighRequests() { return m_highRequests; }
    RequestQueue& NormalRequests() { return m_normalRequests; }

private:
    bool ProcessNextRequestOf(RequestQueue& queue);
    // An item queued or under way.
    bool HasWork();

    std::atomic<int> m_working {0};
    // Of the items in work, the commands kept through a lend.
    std::atomic<int> m_keptWorking {0};
    CommandQueue m_commands;
    RequestQueue m_highRequests;
    RequestQueue m_normalRequests;
};

} // namespace lmx
