// What both drive families share about their communication thread: the
// family's own kind of thread is kept in one pointer and started, stopped,
// released, lent out and taken back through the base's steps. Creating it,
// and letting go of the drive's manual control before it closes, are the
// family's own.
//
// The definitions are in familydocument_impl.h; each family instantiates them
// once in its own source file, where its thread's class is complete.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/documents/inverterdocument.h"

#include <memory>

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
    bool HasComThread() const override { return m_comThread != nullptr; }
    bool IsOnline() const override { return m_comThread != nullptr; }
    bool IsConnected() const override;
    bool GiveUpControlBeforeReset() override;

protected:
    // Stop and release of manual control are queued before the link closes,
    // so nothing starts a motor the user left.
    virtual void ReleaseManualControlBeforeClosing() = 0;

    // A stop or a release of control was queued: it reaches the drive before
    // the thread's queues are cleared or the thread ends.
    void NoteStopQueued();
    // The drive now runs on a run command of the program (true), or that run
    // command was stopped or released (false).
    void NoteRunCommandSent(bool running) { m_runCommandSent = running; }
    bool IsRunCommandSent() const { return m_runCommandSent; }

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
    // When a stop or release was queued: waits until what was queued so far
    // reached the drive or the link's own time-out decided, and tells the user
    // when it could not be delivered. False only then.
    bool SendQueuedStop();
    // Failures of the thread's commands count against the stops from here,
    // unless a stop queued earlier is not known to have gone out.
    void BeginStopDelivery();

    bool m_stopQueued = false;
    uint32_t m_failedBeforeStop = 0;
    // Whether the stops queued so far went out; null before the first.
    std::shared_ptr<const InverterComThread::Delivery> m_stopMark;
    bool m_runCommandSent = false;
};
