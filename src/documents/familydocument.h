// What both drive families share about their communication thread: the
// family's own kind of thread is kept in one pointer and started, stopped,
// released, lent out and taken back through the base's steps, and the stop
// and release of the drive's manual control reach the drive before it closes.
// Creating the thread and the family's own commands are the family's.
//
// The definitions are in familydocument_impl.h; each family instantiates them
// once in its own source file, where its thread's class is complete.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/documents/inverterdocument.h"
#include "src/documents/stopdelivery.h"

#include <functional>

template <class Thread>
class FamilyDocument : public InverterDocument {
public:
    using InverterDocument::InverterDocument;

    bool ReleaseComThread(int tries, int waitMs) override;
    InverterComThread* DetachComThread() override;
    InverterComThread* GetComThread() const override;
    void AttachComThread(InverterComThread* thread) override;
    bool StartComThread() override;
    bool StopComThread(int tries, int waitMs) override;
    void ReleaseBeforeClose() override;
    bool HasComThread() const override { return m_comThread != nullptr; }
    bool IsOnline() const override { return m_comThread != nullptr; }
    // A link the thread reported lost reaches nothing until it reports it back,
    // whatever the connection's attempts to make it again show meanwhile.
    bool IsConnected() const override;
    ControlGiveUp GiveUpControlBeforeReset() override;
    // A drive that restarts when its error is acknowledged would start the
    // motor again on the program's run command: while that is set, the stop
    // goes first, and the acknowledge only once the drive took it. False when
    // the acknowledge was not queued (the user was told when the stop failed).
    bool AcknowledgeError(wxEvtHandler* replyHandler) final;

protected:
    // The family's acknowledge of the drive's error, as it is sent.
    virtual bool SendErrorAcknowledge(wxEvtHandler* replyHandler) = 0;
    // The family's stop of a run command the program sent, while the program
    // still has control; nothing when it sent none.
    virtual void StopProgramRun() = 0;

    // Queues a stop or a release of control through send (0: queued): it
    // reaches the drive before the thread's queues are cleared or the thread
    // ends, and only its own failure counts against its delivery.
    int QueueOwed(const std::function<int()>& send);
    // The drive now runs on a run command of the program (true), or that run
    // command was stopped or released (false).
    void NoteRunCommandSent(bool running) { Control().NoteRunCommand(running); }
    bool IsRunCommandSent() const { return GetControl().IsRunCommandSent(); }

    // A run (or stimulation) request held in requestKey is carried out only
    // in the action that asks for it: one stored while the program had no
    // control is dropped when control is taken by a write of key, and a run
    // request that cannot go out for want of a link is not kept for later.
    void DropRequestNotCarriedOut(lmx::ParameterId id, const wxString& key, const wxString& requestKey,
                                  bool isRunRequest);

    // The release of a document that is being destroyed: its commands still reach
    // the drive, but no reply is posted to the object that is going away.
    void ReleaseComThreadWhileDestroyed(int tries, int waitMs);

    Thread* m_comThread = nullptr;

private:
    // Device > Reset, the error list's reset, the release of the thread
    // (Close, Exit, Disconnect) and its lending to a service: sendStops
    // queues the step's stops and releases, and only they and what is still
    // under way decide whether the user is told they could not be delivered;
    // it waits until they reached the drive or the link's own time-out decided.
    stopdelivery::Ledger::Own GiveUpOwnStops(const std::function<void()>& sendStops);
    // A give-up begins: what stops and releases that ended undelivered before
    // it were to end is owed again, for the give-up to give back.
    void SetAsideWhatEndedBefore();

    stopdelivery::Ledger m_stops;
};
