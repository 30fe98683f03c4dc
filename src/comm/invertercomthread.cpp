#include "src/comm/invertercomthread.h"

#include "src/comm/connection.h"

#include <algorithm>

wxIMPLEMENT_ABSTRACT_CLASS(InverterComThread, wxObject);

int InverterComThread::IdleWaitMs(bool pollingActive, uint64_t now, uint64_t nextPollTime)
{
    if (!pollingActive)
        return kIdleWaitMs;
    if (now > nextPollTime)
        return -1;
    const uint64_t remainingMs = (nextPollTime - now) / kTicksPerMs;
    if (remainingMs < kShortestWaitMs)
        return -1;
    return remainingMs < kIdleWaitMs ? static_cast<int>(remainingMs) : static_cast<int>(kIdleWaitMs);
}

InverterComThread::InverterComThread() = default;

InverterComThread::~InverterComThread()
{
    SetReplyHandler(nullptr);
}

wxEvtHandler* InverterComThread::SetReplyHandler(wxEvtHandler* handler)
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    // An object given as handler is alive, even at the address of a revoked one.
    m_revokedHandlers.erase(std::remove(m_revokedHandlers.begin(), m_revokedHandlers.end(), handler),
                            m_revokedHandlers.end());
    std::swap(handler, m_replyHandler);
    return handler;
}

wxEvtHandler* InverterComThread::GetReplyHandler() const
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    return m_replyHandler;
}

void InverterComThread::RevokeReplyHandler(wxEvtHandler* handler)
{
    if (handler == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (m_replyHandler == handler)
        m_replyHandler = nullptr;
    if (!IsRevoked(handler))
        m_revokedHandlers.push_back(handler);
}

bool InverterComThread::IsRevoked(wxEvtHandler* handler) const
{
    return std::find(m_revokedHandlers.begin(), m_revokedHandlers.end(), handler) != m_revokedHandlers.end();
}

bool InverterComThread::PostReplyTo(wxEvtHandler* receiver, wxEvent& event)
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    if (receiver == nullptr)
        receiver = m_replyHandler;
    if (receiver == nullptr || IsRevoked(receiver))
        return false;
    wxPostEvent(receiver, event);
    return true;
}

void InverterComThread::SetReadIdentification(bool read)
{
    GetConnection().SetReadIdentification(read);
}

void InverterComThread::SetScope(lm::ScopeRawData* data, InverterScopeEventNotifier* notifier)
{
    m_scopeData.store(data);
    m_scopeNotifier.store(notifier);
}
