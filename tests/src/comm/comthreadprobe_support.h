// Communication threads whose queues tests can look into, and a thread of
// neither drive family.
#pragma once

#include "src/comm/dravoncomthread.h"
#include "src/family2/solmaracomthread.h"

#include <memory>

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

} // namespace zsptest
