#include "src/comm/dravoncomthread.h"

#include "src/comm/dravonreplyevents.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/invertercommand.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"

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
    m_drive.SetTable(66, Bytes(24, 1));
    m_drive.SetTable(84, Bytes(12, 2));
    m_drive.SetTable(187, Bytes(4, 3));
    auto connection = std::make_unique<TestConnection>();
    Connect(*connection);

    ReplyRecorder simulatorDocument;
    ReplyRecorder driveDocument;
    ReplyRecorder dialog;
    DravonComThread simulatorThread;
    DravonComThread driveThread(std::move(connection));
    simulatorThread.SetReplyHandler(&simulatorDocument);
    driveThread.SetReplyHandler(&driveDocument);
    ASSERT_EQ(simulatorThread.Start(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(driveThread.Start(), wxTHREAD_NO_ERROR);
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
            simulatorThread.RequestValue(key, round % 2, 50);
            driveThread.RequestValue(key, round % 2, 50);
        }
        driveThread.AddCommand(new WorkCommand([](DravonComThread& t) { return t.GetFirmwareVersion(); }, &dialog), 50);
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
    EXPECT_GT(driveDocument.Count() + dialog.Count(), 0u);
}

} // namespace
