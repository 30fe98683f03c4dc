/*
 * Drives the communication thread through opening, closing, queueing and stopping. Most fixture
 * cases queue work with the SolmaraSend and SolmaraRequest functions and then call RunOnePass by
 * hand, so the test decides when an item runs and can look at the state in between. Replies for
 * the document are counted after m_document.Deliver. Two cases call Start instead, because they
 * need the real loop: one for its idle passes, one for the closing of the port at its end.
 */
#include "src/family2/solmaracomthread.h"

#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/family2/solmarathread_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using soltest::SolmaraThreadTest;
using Lines = std::vector<std::string>;

TEST(SolmaraComThread, ConnectingOpensThePortAndKeepsAStandingConnection)
{
    SolmaraComThread thread;
    EXPECT_EQ(thread.OpenConnection(wxT("serial.axleassist:COM3[2]")), 0);
    EXPECT_TRUE(thread.GetConnection().IsConnected());
    EXPECT_EQ(thread.GetConnection().GetPort().GetAddress(), 2);
    // The same port again is left alone.
    EXPECT_EQ(thread.OpenConnection(wxT("serial.axleassist:COM3[2]")), 0);
    // No drive answers at address 3.
    EXPECT_EQ(thread.OpenConnection(wxT("serial.axleassist:COM3[3]")), 7);
    // The failed try at address 3 also ends the link to address 2 that stood before. Closing with
    // nothing open still answers 0.
    EXPECT_FALSE(thread.GetConnection().IsConnected());
    EXPECT_EQ(thread.CloseConnection(), 0);
}

// The baud rate a port text names, 115200 when it names none.
TEST(SolmaraComThread, TheBaudRateTestTakes115200WhenThePortNamesNone)
{
    const struct {
        const wchar_t* port;
        int rate;
        bool same;
    } cases[] = {
        {L"serial.axleassist:COM3[1]", 115200, true},
        {L"serial.axleassist:COM3[1]", 57600, false},
        {L"serial.axleassist:COM3[1]|57600", 57600, true},
        {L"serial.axleassist:COM3[1]|57600", 115200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString(c.port).ToStdString());
        SolmaraComThread thread;
        thread.OpenConnection(c.port);
        EXPECT_EQ(thread.HasBaudRate(c.rate), c.same);
        thread.CloseConnection();
    }
}

class SolmaraComThreadTest : public SolmaraThreadTest {};

// The count moves around each command and value read, and while the loop runs
// idle, so that it shows the thread is alive.
TEST_F(SolmaraComThreadTest, TheActivityCountMovesAroundEveryStep)
{
    Connect(1);
    ASSERT_TRUE(SolmaraRequestValues(m_thread.get(), {0x50000}));
    ASSERT_TRUE(SolmaraSendResetDrive(m_thread.get(), nullptr));
    const int before = m_thread->GetActivityCount();
    // The reset was queued second but runs first. Both steps add 2, so the count goes to before +
    // 2 and then to before + 4.
    EXPECT_TRUE(m_thread->RunOnePass());
    EXPECT_EQ(m_thread->GetActivityCount(), before + 2) << "around the command";
    EXPECT_TRUE(m_thread->RunOnePass());
    EXPECT_EQ(m_thread->GetActivityCount(), before + 4) << "around the value read";
    ASSERT_EQ(m_thread->Start(), wxTHREAD_NO_ERROR);
    const int started = m_thread->GetActivityCount();
    // The two queued items are done by now, so what is counted here comes from idle passes. The
    // wait gives up after 200 sleeps of 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && m_thread->GetActivityCount() < started + 4; ++i)
        lmx::Thread::Sleep(10);
    EXPECT_GE(m_thread->GetActivityCount(), started + 4) << "idle passes count too";
}

TEST_F(SolmaraComThreadTest, EachPassRunsOneItemCommandsFirstThenHighThenNormalRequests)
{
    Connect(1);
    // Queued in the reverse of the expected order, so that plain first in, first out would fail.
    ASSERT_TRUE(SolmaraRequestValues(m_thread.get(), {0x50000}));
    ASSERT_TRUE(SolmaraRequestParameterValueHigh(m_thread.get(), 0x70058));
    ASSERT_TRUE(SolmaraSendResetDrive(m_thread.get(), nullptr));
    const Lines expected[] = {{"ResetDrive(1,2)"}, {"ReadDriveStatus(1,2)"}, {"ReadDriveInfo(1,2)"}};
    for (const Lines& calls : expected) {
        ClearCallLog();
        EXPECT_TRUE(m_thread->RunOnePass());
        EXPECT_EQ(CallLog(), calls);
    }
    EXPECT_FALSE(m_thread->RunOnePass()) << "nothing left: the pass waits";
}

// An open means a working link: the same port text connects a closed
// connection again at once, and the next read finds the link standing.
TEST_F(SolmaraComThreadTest, TheSamePortTextConnectsAClosedConnectionAgain)
{
    Connect(1);
    m_thread->CloseConnection();
    ClearCallLog();
    EXPECT_EQ(m_thread->OpenConnection(soltest::PortText(1)), 0);
    EXPECT_TRUE(m_thread->GetConnection().IsConnected());
    // An open that merely compared the port text would also return 0, but without a library call.
    EXPECT_FALSE(CallLog().empty());

    m_thread->ReadValueNow(0x70058);
    EXPECT_TRUE(m_thread->GetConnection().IsConnected());
    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 1u);
    EXPECT_EQ(m_document.As<SolmaraValueWxEvent>(0).GetResult(), 0);
}

TEST_F(SolmaraComThreadTest, ADriveIdReadThatFailsTellsTheDocumentTheLinkIsGone)
{
    Connect(1);
    ASSERT_EQ(COPY(AxSim_ForceResult)("ReadDriveID", 8, 1), 0);
    ASSERT_TRUE(SolmaraRequestValues(m_thread.get(), {0x10002}));
    EXPECT_TRUE(m_thread->RunOnePass());
    EXPECT_FALSE(m_thread->GetConnection().IsConnected());
    m_document.Deliver();
    // The forced library result 8 arrives in the value reply as 5. That reply comes first and the
    // loss of the link second.
    ASSERT_EQ(m_document.Count(), 2u);
    EXPECT_EQ(m_document.As<SolmaraValueWxEvent>(0).GetResult(), 5);
    EXPECT_EQ(m_document.As<SolmaraConnectInfoWxEvent>(1).GetResult(), SolmaraConnectInfoWxEvent::kNotConnected);
}

TEST_F(SolmaraComThreadTest, TheConnectionClosesWhenTheLoopEnds)
{
    ASSERT_EQ(m_thread->Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(SolmaraSendConnect(m_thread.get(), soltest::PortText(1).ToStdWstring()));
    ASSERT_TRUE(WaitForReplies(m_document, 1));
    EXPECT_EQ(m_document.As<SolmaraConnectInfoWxEvent>(0).GetResult(), 0);
    m_thread->RequestStop();
    ASSERT_TRUE(m_thread->WaitUntilStopped(200, 10));
    // Looked at after the loop has ended, so the test does not read the connection while the
    // thread still changes it.
    EXPECT_FALSE(m_thread->GetConnection().IsConnected());
    EXPECT_EQ(COPY(AxSim_GetCallCount)("DisableCommunication"), 1);
    EXPECT_TRUE(Solmara::Connection::GetPortsInUse().empty());
}

TEST_F(SolmaraComThreadTest, IdentificationIsTheSerialNumberReadAtConnect)
{
    // The old text shows that the call empties its argument when no drive has been identified,
    // rather than leaving it as it was.
    wxString text = wxT("old");
    m_thread->GetDeviceIdentification(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(m_thread->GetDriveId(), -1);
    Connect(2);
    m_thread->GetDeviceIdentification(text);
    EXPECT_EQ(text, wxT("E3-000456"));
    EXPECT_EQ(m_thread->GetDriveId(), 0x1234);
}

TEST_F(SolmaraComThreadTest, ARevokedDocumentHearsNothingMore)
{
    Connect(1);
    m_thread->RevokeReplyHandler(&m_document);
    m_thread->ReadValueNow(0x70058);
    SolmaraPostConnectInfo(m_thread.get(), true);
    m_document.Deliver();
    EXPECT_EQ(m_document.Count(), 0u);
}

TEST(SolmaraComThreadCreation, ThreadsComeOnlyWhileACopyOfTheLibraryCanBeLoaded)
{
    std::unique_ptr<SolmaraComThread> thread(CreateSolmaraComThread());
    EXPECT_NE(thread, nullptr);
    // The results are compared with IsLibraryLoaded rather than with fixed values, so the case
    // holds with and without a loadable copy. CreateSolmaraComThread has to deliver a thread
    // either way.
    EXPECT_EQ(Solmara::Connection::IsLibraryLoaded(), WaitForSolmaraLibrary(1, 0));
    std::unique_ptr<SolmaraComThread> available(CreateSolmaraComThreadIfAvailable());
    EXPECT_EQ(available != nullptr, Solmara::Connection::IsLibraryLoaded());
    std::unique_ptr<SolmaraComThread> waited(CreateSolmaraComThreadAfterWait(2, 1));
    EXPECT_EQ(waited != nullptr, Solmara::Connection::IsLibraryLoaded());
}

} // namespace
