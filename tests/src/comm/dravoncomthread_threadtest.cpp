/*
 * Runs real communication threads beside the test's thread, which plays the GUI, so that shared
 * state is used from both sides at once. Requests and commands go in through the queues, replies
 * come back to recorders, and meanwhile the GUI side ticks the simulator, swaps reply handlers or
 * reads the drive's identification. The drive's connection is made first and then handed to its
 * thread. Both tests end by requesting a stop and waiting for it before they judge the replies.
 */
#include "src/comm/dravoncomthread.h"

#include "src/comm/dravonreplyevents.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/invertercommand.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "src/comm/zspvalueids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace zsptest;

// Runs a piece of work on the communication thread.
class WorkCommand : public DravonCommandProcessor {
public:
    using Work = std::function<int(DravonComThread&)>;
    WorkCommand(Work work, wxEvtHandler* handler) : DravonCommandProcessor(handler), m_work(std::move(work)) {}

protected:
    // The work runs on the communication thread, so whatever the callable captures must be usable
    // from there. Its result goes out both as the command's result and in the reply.
    int DoExecute(DravonComThread* thread) override
    {
        const int result = m_work(*thread);
        DravonErrorAckReplyWxEvent event(result);
        PostReply(thread, event);
        return result;
    }

private:
    Work m_work;
};

class ComThreadsBesideTheGuiThread : public DriveTest {};

TEST_F(ComThreadsBesideTheGuiThread, ServeTheirQueuesWhileTheGuiTicksAndSwapsHandlers)
{
    StartDrive(2, 0x0390);
    // The lengths match the records asked for below: 24 bytes for a long group record, 12 for
    // table 84 and 4 for the status flags.
    m_drive.SetTable(66, Bytes(24, 1));
    m_drive.SetTable(84, Bytes(12, 2));
    m_drive.SetTable(187, Bytes(4, 3));
    auto connection = std::make_unique<TestConnection>();
    Connect(*connection);

    // Declared before the threads and so destroyed after them, which keeps the recorders in place
    // if an assertion leaves the test early.
    ReplyRecorder simulatorDocument;
    ReplyRecorder driveDocument;
    ReplyRecorder dialog;
    DravonComThread simulatorThread;
    DravonComThread driveThread(std::move(connection));
    simulatorThread.SetReplyHandler(&simulatorDocument);
    driveThread.SetReplyHandler(&driveDocument);
    ASSERT_EQ(simulatorThread.Start(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(driveThread.Start(), wxTHREAD_NO_ERROR);
    // The open is queued as a command so that it runs on the simulator's thread. Queued before any
    // request and without a handler of its own, it answers first in simulatorDocument.
    ASSERT_TRUE(simulatorThread.AddCommand(
        new WorkCommand([](DravonComThread& t) { return t.OpenConnection(wxT("simulator.zsp:")); }, nullptr), 50));

    DravonSimulator& simulator = DravonSimulator::GetInstance();
    simulator.SetRunning(true);
    const uint32_t keys[] = {0x30000, 0xA0000, 0x80000, 0xC0000, 0x50000, 0x70010};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        simulator.Tick();
        simulator.SetSetpoint(static_cast<float>(round % 100));
        for (uint32_t key : keys) {
            // The return values are ignored: a request that finds no room in time is no failure
            // here.
            simulatorThread.RequestValue(key, round % 2, 50);
            driveThread.RequestValue(key, round % 2, 50);
        }
        driveThread.AddCommand(new WorkCommand([](DravonComThread& t) { return t.GetFirmwareVersion(); }, &dialog), 50);
        // Rounds 0, 10, 20 and so on switch the fault on, and rounds 5, 15, 25 switch it off, so
        // the drive's thread meets stretches of damaged replies between good ones.
        if (round % 5 == 0)
            m_drive.SetFault({round % 10 == 0 ? fakedrive::Fault::DroppedBytes : fakedrive::Fault::None, 0, -1});
        // A dialog borrows the drive's thread and gives it back.
        driveThread.SetReplyHandler(round % 3 == 0 ? &dialog : &driveDocument);
        wxString text;
        simulatorThread.GetApplBoardTypeText(text);
        simulatorDocument.Deliver();
        lmx::Thread::Sleep(10);
    }
    m_drive.SetFault({});

    // Both stops are requested before either is waited for, so the threads wind down side by side.
    simulatorThread.RequestStop();
    driveThread.RequestStop();
    EXPECT_TRUE(simulatorThread.WaitUntilStopped(100, 50));
    EXPECT_TRUE(driveThread.WaitUntilStopped(100, 50));
    driveThread.RevokeReplyHandler(&dialog);
    simulatorDocument.Deliver();
    ASSERT_GT(simulatorDocument.Count(), 0u);
    // The simulator's connect answers first.
    EXPECT_EQ(simulatorDocument.As<DravonErrorAckReplyWxEvent>(0).GetResult(), 0);
    EXPECT_GT(simulatorDocument.Count(), 1u);
    // Only the sum is checked, since timing and the handler swaps decide which of the two
    // recorders a reply reaches.
    EXPECT_GT(driveDocument.Count() + dialog.Count(), 0u);
}

TEST_F(ComThreadsBesideTheGuiThread, IdentificationIsReadWhileTheThreadReconnects)
{
    // Board 2 reads every record on a reconnect, the feature tables too.
    StartDrive(2, 0x0390);
    m_drive.SetTable(109, LE32(1));
    auto connection = std::make_unique<TestConnection>();
    Connect(*connection);
    // Taken before the move. Moving the unique_ptr hands over ownership but leaves the object
    // where it is, so the reference holds as long as the thread keeps the connection.
    ZSP::Connection& link = *connection;

    ReplyRecorder document;
    DravonComThread thread(std::move(connection));
    thread.SetReplyHandler(&document);
    ASSERT_EQ(thread.Start(), wxTHREAD_NO_ERROR);

    // Each round: one unanswered request makes the thread close the link and
    // reconnect with the next; meanwhile this thread reads without a pause, so
    // the reads overlap the records being rewritten in every round.
    constexpr size_t kRounds = 3;
    size_t rounds = 0;
    std::vector<int32_t> codes;
    // An upper limit for a slow machine; the loop leaves as soon as all six codes have arrived.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (codes.size() < 2 * kRounds && std::chrono::steady_clock::now() < end) {
        // The next round starts once the last one's close (3) and reconnect (0) arrived.
        if (rounds < kRounds && codes.size() == 2 * rounds) {
            // The 1 limits the fault to a single request, so the following one can reconnect.
            // Rounds start at 0, 2 and 4 codes received.
            m_drive.SetFault({fakedrive::Fault::NoReply, 0, 1});
            ++rounds;
        }
        thread.RequestValue(ZSP::GetValueRequestKey(0x7006D), 0, 50);
        // What a window shows of the drive, read as the reconnect rewrites it.
        wxString text;
        thread.GetDeviceIdentification(text);
        thread.GetApplBoardTypeText(text);
        text = thread.GetDeviceBrand();
        uint8_t board[ZSP::kBoardIdentificationSize];
        thread.GetBoardInfo(board);
        uint8_t version[ZSP::kVersionRecordSize];
        thread.GetVersionInfo(version);
        // The same drive comes back each time, so this value must hold even in the middle of a
        // reconnect. The calls around it are made for the overlap, and their results are not
        // checked.
        EXPECT_EQ(thread.GetFirmwareVersion(), 0x3005A);
        thread.GetBoardFirmwareVersion();
        link.GetFeatureSet(2).Test(7);
        link.GetTable179Value();

        document.Deliver();
        // The recorder keeps all replies, so the list is rebuilt from the start each time instead
        // of being added to.
        codes.clear();
        for (size_t i = 0; i < document.Count(); ++i)
            if (auto* info = dynamic_cast<const DravonConnectInfoWxEvent*>(&document.At(i)))
                codes.push_back(info->GetCode());
        lmx::Thread::Sleep(1);
    }
    thread.RequestStop();
    EXPECT_TRUE(thread.WaitUntilStopped(100, 50));
    EXPECT_EQ(codes, (std::vector<int32_t>{3, 0, 3, 0, 3, 0}));
}

} // namespace
