// Communication threads whose queues tests can look into, and a thread of
// neither drive family.
#pragma once

#include "src/comm/dravoncomthread.h"
#include "src/family2/solmaracomthread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace zsptest {

template <typename Base>
class QueueProbe : public Base {
public:
    using Base::Base;
    using lmx::DeviceComThread::Commands;
    using lmx::DeviceComThread::HighRequests;
    using lmx::DeviceComThread::NormalRequests;
};

using DravonProbe = QueueProbe<DravonComThread>;
using SolmaraProbe = QueueProbe<SolmaraComThread>;

// A communication thread that belongs to no drive family.
class ForeignComThread : public QueueProbe<InverterComThread> {
public:
    int OpenConnection(const wxString&) override { return 0; }
    Connection& GetConnection() override { return m_connection; }
    const Connection& GetConnection() const override { return m_connection; }
    void GetDeviceIdentification(wxString& text) const override { text.clear(); }
    int StartInternalScope(uint32_t, uint32_t, bool, bool, bool) override { return 0; }
    int StopInternalScope() override { return 0; }

private:
    Solmara::Connection m_connection;
};

// A thread of any kind with its queues in view.
struct ProbedThread {
    std::unique_ptr<InverterComThread> thread;
    lmx::CommandQueue* commands = nullptr;
    lmx::RequestQueue* highRequests = nullptr;
    lmx::RequestQueue* normalRequests = nullptr;
};

template <typename Probe>
ProbedThread MakeProbed()
{
    auto probe = std::make_unique<Probe>();
    ProbedThread probed{nullptr, &probe->Commands(), &probe->HighRequests(), &probe->NormalRequests()};
    probed.thread = std::move(probe);
    return probed;
}

// The lock of a thread's queue, which the queue keeps to itself.
template <typename Queue>
std::mutex& LockOf(Queue& queue)
{
    struct Access : Queue {
        static std::mutex Queue::*Member() { return &Access::m_lock; }
    };
    return queue.*Access::Member();
}

// Holds a lock on another thread until released, or for three seconds at most:
// a caller that waited without limit would get it then and succeed.
class LockHolder {
public:
    explicit LockHolder(std::mutex& lock)
        : m_thread([this, &lock] {
              std::lock_guard<std::mutex> held(lock);
              m_held = true;
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!m_release && std::chrono::steady_clock::now() < end)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })
    {
        while (!m_held)
            std::this_thread::yield();
    }
    ~LockHolder()
    {
        m_release = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
    std::thread m_thread;
};

} // namespace zsptest
