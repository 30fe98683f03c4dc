/*
 * Repeats the suspender checks with communication threads that really run, where starting,
 * stopping and replying happen in parallel with the test. Commands queued on a thread post their
 * replies to its current handler, and a ReplyRecorder collects them once the test delivers them.
 * The count of live threads shows whether a thread was deleted, so where the baseline is taken,
 * before or after a document is made, decides the numbers expected. The last test blocks a command
 * on a Gate to make a thread outlast the suspender's wait.
 */
#include "src/kit/connectionsuspender.h"

#include "src/comm/invertercommand.h"
#include "tests/src/comm/fakedocument_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace zsptest;

const wxString kPort = wxT("serial.zsp:COM3");

// Lets a test hold a command inside its run.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

// Answers with a menu event of its id, to the thread's reply handler; with a
// gate it first waits until the gate opens.
class ReplyCommand : public InverterCommandProcessor {
public:
    explicit ReplyCommand(int id, Gate* gate = nullptr) : InverterCommandProcessor(nullptr), m_id(id), m_gate(gate) {}
    void Execute(lmx::DeviceComThread* thread) override
    {
        if (m_gate != nullptr) {
            m_gate->entered = true;
            // While it loops here the command doesn't return, so the thread can't finish, whatever
            // it was asked to do.
            while (!m_gate->open)
                lmx::Thread::Sleep(1);
        }
        wxCommandEvent reply(wxEVT_MENU, m_id);
        PostReply(dynamic_cast<InverterComThread*>(thread), reply);
    }

private:
    int m_id;
    // Not owned; the gate has to outlive the command's run.
    Gate* m_gate;
};

// Delivers posted events until the recorder holds count of them (up to 5 s).
bool AwaitReplies(ReplyRecorder& recorder, size_t count)
{
    for (int i = 0; i < 500 && recorder.Count() < count; ++i) {
        lmx::Thread::Sleep(10);
        // Replies are posted, not called directly, so the count can only grow if the waiting test
        // delivers them itself.
        recorder.Deliver();
    }
    return recorder.Count() >= count;
}

// Polls for up to 500 times 10 ms, about 5 s, since an abandoned thread ends at a moment of its
// own. Waits for the exact count, so a thread too few fails as well.
bool AwaitLive(int count)
{
    for (int i = 0; i < 500 && CountedComThread::Live() != count; ++i)
        lmx::Thread::Sleep(10);
    return CountedComThread::Live() == count;
}

TEST(ConnectionSuspenderThreads, ABorrowedThreadKeepsRunningAndServesTheBorrowerThenTheDocument)
{
    FakeDeviceDocument document(kPort, true, FakeDeviceDocument::Threads::Running);
    InverterComThread* const thread = document.Thread();
    ReplyRecorder dialog;
    {
        ConnectionSuspender suspender(nullptr);
        suspender.TakeComThread(&document);
        ASSERT_EQ(suspender.GetComThread(), thread);
        thread->SetReplyHandler(&dialog);
        ASSERT_TRUE(thread->AddCommand(new ReplyCommand(1), 50));
        ASSERT_TRUE(AwaitReplies(dialog, 1));
    }
    // Giving the thread back must not stop it: the same pointer still runs and takes the second
    // command.
    EXPECT_TRUE(thread->IsRunning());
    ASSERT_TRUE(thread->AddCommand(new ReplyCommand(2), 50));
    ASSERT_TRUE(AwaitReplies(document.handler, 1));
    EXPECT_EQ(document.handler.At(0).GetId(), 2);
    // Delivers whatever may still be pending for the dialog; if the second reply had been sent
    // there, the count would now be 2.
    dialog.Deliver();
    ASSERT_EQ(dialog.Count(), 1u);
    EXPECT_EQ(dialog.At(0).GetId(), 1);
}

TEST(ConnectionSuspenderThreads, SuspendingStopsTheDocumentsThreadAndResumingStartsANewOne)
{
    // Taken before the document exists, so its one running thread makes live + 1. Inside the block
    // the count must be back to live, which shows that the old thread was already deleted when the
    // constructor returned.
    const int live = CountedComThread::Live();
    FakeDeviceDocument document(kPort, true, FakeDeviceDocument::Threads::Running);
    {
        ConnectionSuspender suspender(&document);
        EXPECT_FALSE(document.IsOnline());
        EXPECT_EQ(CountedComThread::Live(), live);
    }
    ASSERT_TRUE(document.IsOnline());
    // A new thread needs a moment to get going, so its running state is waited for and not read at
    // once.
    EXPECT_TRUE(document.Thread()->WaitUntilRunning(100, 10));
    EXPECT_EQ(CountedComThread::Live(), live + 1);
}

TEST(ConnectionSuspenderThreads, AHeldRunningThreadIsStoppedAndDeletedAtTheEnd)
{
    const int live = CountedComThread::Live();
    FakeDeviceDocument document(kPort, true, FakeDeviceDocument::Threads::Running);
    ReplyRecorder dialog;
    {
        ConnectionSuspender suspender(nullptr);
        suspender.TakeComThread(&document);
        suspender.GetComThread()->SetReplyHandler(&dialog);
        // Opens a second thread for the document while the first is still held; the end of the
        // block must remove the held one.
        ASSERT_TRUE(suspender.Reconnect());
    }
    // Only the document's new thread is left.
    EXPECT_EQ(CountedComThread::Live(), live + 1);
}

TEST(ConnectionSuspenderThreads, AHeldThreadThatDoesNotStopInTimeIsAbandonedAndEndsLater)
{
    const int live = CountedComThread::Live();
    // The gate and the recorder stand outside the block because the abandoned thread still uses
    // the gate after the suspender and the document are gone.
    Gate gate;
    ReplyRecorder dialog;
    {
        FakeDeviceDocument document(kPort, true, FakeDeviceDocument::Threads::Running);
        ConnectionSuspender suspender(nullptr);
        // The wait has to run out while the command is still blocked, as the gate opens only after
        // the block.
        suspender.SetStopWait(2, 5);
        suspender.TakeComThread(&document);
        InverterComThread* thread = suspender.GetComThread();
        thread->SetReplyHandler(&dialog);
        ASSERT_TRUE(thread->AddCommand(new ReplyCommand(1, &gate), 50));
        // Without this the thread could be told to stop before it had begun the command, and would
        // then end in time.
        while (!gate.entered)
            lmx::Thread::Sleep(1);
        ASSERT_TRUE(suspender.Reconnect());
        // Removes the document's new thread, so that only the abandoned one can account for the
        // extra one counted below.
        document.Disconnect();
    }
    // The borrowed thread sat in its command when the suspender let it go.
    EXPECT_EQ(CountedComThread::Live(), live + 1);
    gate.open = true;
    // Once its command returns, the thread ends and deletes itself with nobody left holding it.
    EXPECT_TRUE(AwaitLive(live));
    // Its reply went nowhere: the handler was cleared before it was let go.
    dialog.Deliver();
    EXPECT_EQ(dialog.Count(), 0u);
}

} // namespace
