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
    // Only a running thread carries the stop and the release: without one,
    // what the program owes the drive is not delivered, and stays owed.
    if (m_comThread == nullptr) {
        if (!GetControl().OwesRelease())
            return true;
        stopdelivery::ReportNotDelivered(GetUserReadableName());
        return false;
    }
    const auto sendStops = [this] {
        if (m_comThread->IsRunning())
            ResetManualControl(nullptr, -1);
        else if (GetControl().OwesRelease())
            m_stops.NoteUndeliverable(); // owed to the drive, and no thread left to take it
    };
    const bool delivered = GiveUpOwnStops(sendStops) != stopdelivery::Ledger::Own::NotDelivered;
    DeleteOwnThread(std::exchange(m_comThread, nullptr), tries, waitMs);
    return delivered;
}

template <class Thread>
void FamilyDocument<Thread>::ReleaseComThreadWhileDestroyed(int tries, int waitMs)
{
    // A document that goes without a thread has nothing left to release; a
    // thread it lent may still answer a write asked before, to nobody now.
    if (m_comThread == nullptr) {
        ReplyRevocation::Revoke(this);
        return;
    }
    m_comThread->RevokeReplyHandler(this);
    ReleaseComThread(tries, waitMs);
}

// Lending clears the thread's queues: a stop queued just before goes out
// first. Lending sends nothing of its own, so it answers only for what is
// still under way.
template <class Thread>
InverterComThread* FamilyDocument<Thread>::DetachComThread()
{
    StopScope();
    GiveUpOwnStops([] {});
    return LendOwnThread(std::exchange(m_comThread, nullptr));
}

template <class Thread>
int FamilyDocument<Thread>::QueueOwed(const std::function<int()>& send)
{
    if (m_comThread == nullptr)
        return send();
    return m_stops.Queue(*m_comThread, send, GetControl().Owed());
}

// A give-up answers only for the stops and releases it sends itself and for
// what is still under way. What a stop or release that ended undelivered
// before was to end is owed again, and given back by this give-up as far as
// the drive still holds it. Only the drive's answer settles the debt: when
// its own could not be delivered, what was owed stays owed.
template <class Thread>
stopdelivery::Ledger::Own FamilyDocument<Thread>::GiveUpOwnStops(const std::function<void()>& sendStops)
{
    SetAsideWhatEndedBefore();
    const ControlState::Debt owed = GetControl().Owed();
    sendStops();
    const stopdelivery::Ledger::Own own = m_stops.SettleOwn(m_comThread);
    if (own != stopdelivery::Ledger::Own::NotDelivered)
        return own;
    stopdelivery::ReportNotDelivered(GetUserReadableName());
    KeepDebtOfUndeliveredRelease(owed);
    return own;
}

template <class Thread>
void FamilyDocument<Thread>::SetAsideWhatEndedBefore()
{
    if (const auto earlier = m_stops.SetAsideWhatEnded())
        KeepDebtOfUndeliveredRelease(*earlier);
}

// Close and Exit send their stops and releases here, and wait for them when
// the thread is released: the give-up begins now, and what ends undelivered
// from now on is its own.
template <class Thread>
void FamilyDocument<Thread>::ReleaseBeforeClose()
{
    SetAsideWhatEndedBefore();
    ResetManualControl(nullptr, -1);
}

// A drive that does not restart would run on the program's run command, and
// one that does would come up released while the program still shows control:
// the stop and the release go first, as on a close, and the reset only after
// the drive took them. What the program does not hold it does not give back,
// and a drive it cannot reach gets nothing. Without a link, a stop a
// disconnect could not deliver is still owed: the restart does not follow
// (another link would restart a drive that may still run on the program's
// run command), and the debt stays for the next link or Exit.
template <class Thread>
InverterDocument::ControlGiveUp FamilyDocument<Thread>::GiveUpControlBeforeReset()
{
    if (m_comThread == nullptr) {
        if (!GetControl().OwesRelease())
            return ControlGiveUp::NothingToRelease;
        stopdelivery::ReportOwedWhileDisconnected(GetUserReadableName());
        return ControlGiveUp::NotReachable;
    }
    if (!IsConnected()) {
        stopdelivery::ReportNotReachable(GetUserReadableName());
        return ControlGiveUp::NotReachable;
    }
    // Asked by what was queued, not by what is still owed: a drive that took
    // the stop at once owes nothing by the time the ledger is asked. A stop
    // not delivered leaves the debt for Exit, Close and Disconnect, which
    // give back what the drive shows once it answers again.
    // A stop the drive left unanswered ends the link it went out on (a link
    // made again after it is another one); one it refused leaves that link
    // standing: the caller tells a drive that may not hear the link at all
    // (one waiting in its boot loader) from one that said no.
    const size_t queuedBefore = m_stops.QueuedSoFar();
    const auto link = m_comThread->GetConnection().PresentLink();
    const stopdelivery::Ledger::Own own = GiveUpOwnStops([this] { ResetManualControl(nullptr, -1); });
    if (own == stopdelivery::Ledger::Own::Nothing)
        return m_stops.QueuedSoFar() == queuedBefore ? ControlGiveUp::NothingToRelease : ControlGiveUp::Released;
    if (own == stopdelivery::Ledger::Own::Delivered)
        return ControlGiveUp::Released;
    if (m_comThread != nullptr && m_comThread->GetConnection().PresentLink() != link)
        return ControlGiveUp::NotAnswered;
    return ControlGiveUp::NotDelivered;
}

template <class Thread>
bool FamilyDocument<Thread>::AcknowledgeError(wxEvtHandler* replyHandler)
{
    // The acknowledge goes only once the drive took the stop ahead of it. The
    // stop is owed while the program's run command stands: one just given, or
    // one that a stop or release the drive refused before left standing, which
    // this reset stops as its own. A stop that failed before is no stop of
    // this reset: only its own stop's failure holds the acknowledge back.
    const std::optional<ControlState::Debt> endedBefore = m_stops.WhatEnded();
    if (IsRunCommandSent() || (endedBefore && GetControl().RunCommandStandsAfter(*endedBefore))) {
        if (GiveUpOwnStops([this] { StopProgramRun(); }) == stopdelivery::Ledger::Own::NotDelivered)
            return false;
    }
    return SendErrorAcknowledge(replyHandler);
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
    // Whoever borrowed the thread may have made its link again meanwhile;
    // a connect still under way, whose drive has not answered, made none.
    if (own->GetConnection().HoldsMadeLink())
        Control().NoteLinkRegained();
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
    return m_comThread != nullptr && m_comThread->IsRunning() && m_comThread->GetConnection().IsConnected() &&
           !GetControl().IsLinkLost();
}
