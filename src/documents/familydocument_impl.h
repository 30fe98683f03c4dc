// The shared thread steps of FamilyDocument; included by a family's source
// file only, which then instantiates them for its thread.
#pragma once

#include "src/documents/familydocument.h"

#include <utility>

template <class Thread>
void FamilyDocument<Thread>::ReleaseComThread(int tries, int waitMs)
{
    if (m_comThread == nullptr)
        return;
    ReleaseManualControlBeforeClosing(tries, waitMs);
    DeleteOwnThread(std::exchange(m_comThread, nullptr), tries, waitMs);
}

template <class Thread>
InverterComThread* FamilyDocument<Thread>::DetachComThread()
{
    StopScope();
    return LendOwnThread(std::exchange(m_comThread, nullptr));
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
