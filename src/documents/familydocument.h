// What both drive families share about their communication thread: the
// family's own kind of thread is kept in one pointer and started, stopped,
// released, lent out and taken back through the base's steps. Creating it,
// and letting go of the drive's manual control before it closes, are the
// family's own.
//
// The definitions are in familydocument_impl.h; each family instantiates them
// once in its own source file, where its thread's class is complete.
#pragma once

#include "src/documents/inverterdocument.h"

template <class Thread>
class FamilyDocument : public InverterDocument {
public:
    using InverterDocument::InverterDocument;

    void ReleaseComThread(int tries, int waitMs) override;
    InverterComThread* DetachComThread() override;
    InverterComThread* GetComThread() const override;
    void AttachComThread(InverterComThread* thread) override;
    bool StartComThread() override;
    bool StopComThread(int tries, int waitMs) override;
    bool HasComThread() const override { return m_comThread != nullptr; }
    bool IsOnline() const override { return m_comThread != nullptr; }
    bool IsConnected() const override;

protected:
    // Stop and release of manual control reach the drive before its link
    // closes, so nothing starts a motor the user left.
    virtual void ReleaseManualControlBeforeClosing(int tries, int waitMs) = 0;

    Thread* m_comThread = nullptr;
};
