// A communication thread that does not stop in time is let go while it still
// waits for a reply, and may go on while everything around it ends: the drive
// a test serves in the same process goes, the thread's owner is long gone,
// the program ends and its static objects are destroyed. What the thread
// reaches after that must still be there, or must tell it that the line is
// gone; it then ends and deletes itself.
#include "src/comm/dravoncomthread.h"

#include "common.wx/lmxclock.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/invertercommand.h"
#include "src/comm/zspconnection.h"
#include "tests/src/comm/inprocessdrive_support.h"
#include "tests/support/threadwait.h"
#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using fakedrive::Fault;
using fakedrive::FakeDrive;

constexpr int kComPort = 17;
constexpr uint16_t kBoardTable = 2;

// What the test sees of the thread and its command after the thread deleted
// itself; static, as the thread may be the last to touch them.
std::atomic<bool> g_threadDeleted{false};
std::atomic<int> g_readResult{-1};

class LetGoThread : public DravonComThread {
public:
    explicit LetGoThread(std::unique_ptr<ZSP::Connection> connection) : DravonComThread(std::move(connection)) {}
    ~LetGoThread() override { g_threadDeleted = true; }
};

// The thread's owner: it hears the replies until it lets the thread go.
wxEvtHandler& Owner()
{
    static auto* owner = new wxEvtHandler;
    return *owner;
}

// Reads a table of the drive on the thread and reports the result to the
// owner that asked, as every command does.
class ReadTableCommand : public DravonCommandProcessor {
public:
    ReadTableCommand() : DravonCommandProcessor(&Owner()) {}

protected:
    int DoExecute(DravonComThread* thread) override
    {
        ZSP::TransferBuffer buffer;
        const int result = thread->GetConnection().ReadTable(kBoardTable, buffer);
        g_readResult = result;
        DravonErrorAckReplyWxEvent reply(result);
        PostReply(thread, reply);
        return result;
    }
};

// Lets the thread go as a document does: its replies no longer reach the
// owner, and it is asked to stop and given up when it does not in time.
bool LetGo(DravonComThread* thread)
{
    thread->RevokeReplyHandler(&Owner());
    thread->SetReplyHandler(nullptr);
    return lmx::Thread::DeleteWhenStopped(thread, 1, 1);
}

TEST(AbandonedComThread, EndsOnItsOwnWhenTheDriveItWaitedForIsGone)
{
    g_threadDeleted = false;
    g_readResult = -1;
    auto drive = std::make_unique<FakeDrive>();
    auto served = std::make_unique<zsptest::InProcessDrive>(*drive, kComPort);
    drive->AddBusAddress({});
    fakedrive::SetCompleteDrive(*drive);
    auto connection = std::make_unique<ZSP::Connection>();
    ASSERT_EQ(connection->ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort))), 0);

    auto* thread = new LetGoThread(std::move(connection));
    thread->SetReplyHandler(&Owner());
    ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
    // The drive keeps its reply back: the thread sits in the transfer.
    drive->SetFault({Fault::Held});
    ASSERT_TRUE(thread->AddCommand(new ReadTableCommand, lmx::kQueueWaitMs));
    ASSERT_TRUE(lmtest::WaitForThreadUntil([&] { return drive->HeldReplies() > 0; }));

    // It does not stop in time and is let go; then the drive goes.
    EXPECT_FALSE(LetGo(thread));
    served.reset();
    drive.reset();

    // The thread looks at its line again, finds it gone and ends.
    ASSERT_TRUE(lmtest::WaitForThreadUntil([] {
        lmx::clockwarp::Advance(50000);
        return g_threadDeleted.load();
    }));
    EXPECT_NE(g_readResult.load(), 0) << "no reply came: the read failed";
}

// Made before anything of the thread, so destroyed after all of it as the
// program ends: only then does the drive send the reply the thread waits for,
// and the thread ends while the program's static objects are gone.
class ReplyAtTheVeryEnd {
public:
    ReplyAtTheVeryEnd() = default;
    ~ReplyAtTheVeryEnd()
    {
        if (drive == nullptr)
            return;
        drive->ReleaseHeldReplies();
        lmtest::WaitForThreadUntil([] {
            lmx::clockwarp::Advance(50000);
            return g_threadDeleted.load();
        });
        served.reset();
        drive.reset();
        // A thread that could not end makes the end visible.
        if (!g_threadDeleted.load())
            std::_Exit(3);
    }

    std::unique_ptr<FakeDrive> drive;
    std::unique_ptr<zsptest::InProcessDrive> served;
};

void LetAThreadGoAndEndTheProgram()
{
    static ReplyAtTheVeryEnd end;
    g_threadDeleted = false;
    end.drive = std::make_unique<FakeDrive>();
    end.served = std::make_unique<zsptest::InProcessDrive>(*end.drive, kComPort);
    end.drive->AddBusAddress({});
    fakedrive::SetCompleteDrive(*end.drive);
    auto connection = std::make_unique<ZSP::Connection>();
    if (connection->ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort))) != 0)
        std::_Exit(4);
    auto* thread = new LetGoThread(std::move(connection));
    thread->SetReplyHandler(&Owner());
    if (thread->Start() != wxTHREAD_NO_ERROR)
        std::_Exit(5);
    end.drive->SetFault({Fault::Held});
    thread->AddCommand(new ReadTableCommand, lmx::kQueueWaitMs);
    if (!lmtest::WaitForThreadUntil([] { return end.drive->HeldReplies() > 0; }))
        std::_Exit(6);
    if (LetGo(thread))
        std::_Exit(7);
    std::exit(0);
}

TEST(AbandonedComThread, EndsAfterTheProgramsStaticObjectsAreGone)
{
    // A fresh process, so that nothing of the thread was made before the
    // object that lets the reply come.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LetAThreadGoAndEndTheProgram(), testing::ExitedWithCode(0), "");
}

} // namespace
