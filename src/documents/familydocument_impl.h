// The shared thread steps of FamilyDocument; included by a family's source
// file only, which then instantiates them for its thread.
#pragma once

#include "src/comm/invertercommand.h"
#include "src/documents/documentkeys.h"
#include "src/documents/familydocument.h"

#include <utility>

template <class Thread>
void FamilyDocument<Thread>::ReleaseComThread(int tries, int waitMs)
{
    if (m_comThread == nullptr)
        return;
    if (m_comThread->IsRunning())
        ReleaseManualControlBeforeClosing();
    SendQueuedStop(tries, waitMs);
    DeleteOwnThread(std::exchange(m_comThread, nullptr), tries, waitMs);
}

template <class Thread>
void FamilyDocument<Thread>::ReleaseComThreadWhileDestroyed(int tries, int waitMs)
{
    if (m_comThread != nullptr)
        m_comThread->RevokeReplyHandler(this);
    ReleaseComThread(tries, waitMs);
}

// Lending clears the thread's queues: a stop queued just before goes out first.
template <class Thread>
InverterComThread* FamilyDocument<Thread>::DetachComThread()
{
    constexpr int kStopWaitTries = 100;
    constexpr int kStopWaitMs = 50;
    StopScope();
    SendQueuedStop(kStopWaitTries, kStopWaitMs);
    return LendOwnThread(std::exchange(m_comThread, nullptr));
}

template <class Thread>
void FamilyDocument<Thread>::SendQueuedStop(int tries, int waitMs)
{
    if (m_stopQueued && m_comThread != nullptr && m_comThread->IsRunning())
        WaitForQueuedCommands(m_comThread, tries, waitMs);
    m_stopQueued = false;
}

template <class Thread>
void FamilyDocument<Thread>::DropRequestNotCarriedOut(lmx::ParameterId id, const wxString& key,
                                                      const wxString& requestKey, bool isRunRequest)
{
    const bool takingControl = key == documentkeys::kManualOverride &&
                               GetPropertyBool(id, documentkeys::kManualOverride, false);
    const bool runWithoutLink = isRunRequest && m_comThread == nullptr && key == requestKey;
    if (!takingControl && !runWithoutLink)
        return;
    if (!GetPropertyBool(id, requestKey, false) && GetPropertyDouble(id, requestKey, 0) == 0)
        return;
    GetParameterVector()->SetProperty(id, requestKey, lm::Variant(false),
                                      lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
    NotifyParameterChanged(id);
}

template <class Thread>
InverterComThread* FamilyDocument<Thread>::GetComThread() const
{
    return m_comThread;
}

// A thread of another family is left alone.
template <class Thread>
void FamilyDocument<Thread>::AttachComThread(InverterComThread* thread)
{
    auto* own = dynamic_cast<Thread*>(thread);
    if (own == nullptr)
        return;
    m_comThread = own;
    TakeBackOwnThread(own);
}

template <class Thread>
bool FamilyDocument<Thread>::StartComThread()
{
    return StartOwnThread(m_comThread);
}

template <class Thread>
bool FamilyDocument<Thread>::StopComThread(int tries, int waitMs)
{
    return StopOwnThread(m_comThread, tries, waitMs);
}

template <class Thread>
bool FamilyDocument<Thread>::IsConnected() const
{
    return m_comThread != nullptr && m_comThread->IsRunning() && m_comThread->GetConnection().IsConnected();
}
