// The shared thread steps of FamilyDocument; included by a family's source
// file only, which then instantiates them for its thread.
#pragma once

#include "src/comm/invertercommand.h"
#include "src/documents/documentkeys.h"
#include "src/documents/familydocument.h"
#include "src/documents/stopdelivery.h"

#include <utility>

template <class Thread>
bool FamilyDocument<Thread>::ReleaseComThread(int tries, int waitMs)
{
    if (m_comThread == nullptr)
        return true;
    BeginStopDelivery();
    if (m_comThread->IsRunning())
        ReleaseManualControlBeforeClosing();
    else if (IsRunCommandSent())
        NoteStopQueued(); // owed to the drive, and no thread left to take it
    const bool delivered = SendQueuedStop();
    DeleteOwnThread(std::exchange(m_comThread, nullptr), tries, waitMs);
    return delivered;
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
    StopScope();
    BeginStopDelivery();
    SendQueuedStop();
    return LendOwnThread(std::exchange(m_comThread, nullptr));
}

template <class Thread>
void FamilyDocument<Thread>::NoteStopQueued()
{
    BeginStopDelivery();
    m_stopQueued = true;
    if (m_comThread != nullptr)
        m_stopMark = m_comThread->QueueDeliveryMark(m_failedBeforeStop);
}

template <class Thread>
void FamilyDocument<Thread>::BeginStopDelivery()
{
    if (m_comThread == nullptr)
        return;
    const bool earlierStopsWentOut =
        !m_stopQueued || (m_stopMark != nullptr && m_stopMark->reached.load() && !m_stopMark->failed.load());
    if (earlierStopsWentOut)
        m_failedBeforeStop = m_comThread->FailedCommands();
}

// The thread runs what came before the mark even when it is asked to end
// meanwhile, so the stop goes out however long a call before it takes.
template <class Thread>
bool FamilyDocument<Thread>::SendQueuedStop()
{
    m_stopMark = nullptr;
    if (!std::exchange(m_stopQueued, false) || m_comThread == nullptr)
        return true;
    bool delivered = false;
    if (m_comThread->IsRunning()) {
        if (const auto delivery = m_comThread->QueueDeliveryMark(m_failedBeforeStop))
            delivered = stopdelivery::WaitFor(*m_comThread, *delivery);
    }
    if (!delivered)
        stopdelivery::ReportNotDelivered(GetUserReadableName());
    return delivered;
}

// A drive that does not restart would run on the program's run command, and
// one that does would come up released while the program still shows control:
// the stop and the release go first, as on a close, and the reset only after
// the drive took them.
template <class Thread>
bool FamilyDocument<Thread>::GiveUpControlBeforeReset()
{
    if (m_comThread == nullptr || !IsConnected())
        return true;
    BeginStopDelivery();
    ResetManualControl(nullptr, -1);
    return SendQueuedStop();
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
