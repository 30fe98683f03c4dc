// A held function keeps its caller inside the library until the test lets it
// go, so tests can show what happens while a library call is under way.
#include "tests/tools/axlebridge_support.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// A drive-id read on a thread of its own, let into the library until it is
// held there. The test lets it go, then Finish() waits for its answer.
class HeldIdRead {
public:
    explicit HeldIdRead(decltype(&ReadDriveID) readId) : m_caller([this, readId] { m_result = readId(2, &m_id); }) {}
    ~HeldIdRead()
    {
        if (m_caller.joinable())
            m_caller.join();
    }
    HeldIdRead(const HeldIdRead&) = delete;
    HeldIdRead& operator=(const HeldIdRead&) = delete;

    // Still inside the library: no answer yet.
    bool Waiting() const { return m_result.load() == -1; }
    int32_t Finish()
    {
        m_caller.join();
        return m_result.load();
    }
    int32_t Id() const { return m_id; }

private:
    std::atomic<int32_t> m_result{-1};
    int32_t m_id = 0;
    std::thread m_caller;
};

class AxlebridgeHold : public axtest::LibraryTest {};

TEST_F(AxlebridgeHold, HeldCallWaitsUntilReleased)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 1), 0);
    EXPECT_EQ(AX(AxSim_WaitForHeldCall)("ReadDriveID", 0), 0) << "nobody called yet";

    HeldIdRead read(AX(ReadDriveID));
    ASSERT_EQ(AX(AxSim_WaitForHeldCall)("ReadDriveID", 10000), 1);
    EXPECT_TRUE(read.Waiting()) << "still inside the library";
    EXPECT_EQ(AX(AxSim_GetCallCount)("ReadDriveID"), 1);
    // Other functions of the same copy are not held.
    EXPECT_EQ(AX(GetProgress)(), 0);

    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 0), 0);
    EXPECT_EQ(read.Finish(), 0);
    EXPECT_EQ(read.Id(), 0x1234);
    EXPECT_EQ(AX(AxSim_Hold)("Nothing", 1), 8);
}

TEST_F(AxlebridgeHold, ResetLetsHeldCallsGo)
{
    ASSERT_EQ(AX(AxSim_Hold)("RunDrive", 1), 0);
    std::atomic<int32_t> result{-1};
    auto run = AX(RunDrive);
    std::thread caller([&] { result = run(1, 2); });
    ASSERT_EQ(AX(AxSim_WaitForHeldCall)("RunDrive", 10000), 1);
    ASSERT_EQ(AX(AxSim_Reset)(), 0);
    caller.join();
    EXPECT_EQ(result.load(), 10) << "communication was never enabled";
}

// A hold for a span is let go earlier by a release, as a hold until released is.
TEST_F(AxlebridgeHold, ReleaseEndsAHoldForASpanEarly)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_HoldFor)("ReadDriveID", 600000), 0);
    HeldIdRead read(AX(ReadDriveID));
    ASSERT_EQ(AX(AxSim_WaitForHeldCall)("ReadDriveID", 10000), 1);
    EXPECT_TRUE(read.Waiting()) << "still inside the library";
    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 0), 0);
    EXPECT_EQ(read.Finish(), 0);
    EXPECT_EQ(AX(AxSim_HoldFor)("ReadDriveID", 0), 0) << "a span of 0 holds nothing";
    int32_t id = 0;
    EXPECT_EQ(AX(ReadDriveID)(2, &id), 0);
}

// A program clock of the test's own: it moves only by the sleeps on it.
std::atomic<int64_t> g_programUs {0};
std::atomic<int64_t> g_programSleeps {0};
int64_t ProgramNowUs()
{
    return g_programUs.load();
}
void ProgramSleepMs(int64_t ms)
{
    ++g_programSleeps;
    g_programUs += ms * 1000;
}

class AxlebridgeProgramClock : public axtest::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        g_programUs = 0;
        g_programSleeps = 0;
        ASSERT_EQ(AX(AxSim_UseProgramClock)(ProgramNowUs, ProgramSleepMs), 0);
    }
    void TearDown() override { AX(AxSim_UseProgramClock)(nullptr, nullptr); }
};

// A program that moves its clock on while it waits sees the library's
// simulated delays pass on that clock, not in real time.
TEST_F(AxlebridgeProgramClock, LostRepliesWaitOnTheProgramsClock)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_Reset)(), 0);
    StartCommunication();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AX(AxSim_DropNextReplies)(1, 20000), 0);
    EXPECT_EQ(AX(RunDrive)(1, 2), 5);
    ASSERT_EQ(AX(AxSim_LoseNextReplies)("StopDrive", 1, 10000), 0);
    EXPECT_EQ(AX(StopDrive)(1, 2), 5);
    EXPECT_EQ(g_programUs.load(), 30000 * 1000) << "each waited its time-out on the program's clock, kept over a reset";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not in real time";

    ASSERT_EQ(AX(AxSim_UseProgramClock)(nullptr, nullptr), 0);
    ASSERT_EQ(AX(AxSim_DropNextReplies)(1, 30), 0);
    const auto realStart = std::chrono::steady_clock::now();
    EXPECT_EQ(AX(RunDrive)(1, 2), 5);
    EXPECT_GE(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(30)) << "real sleeps again";
    EXPECT_EQ(g_programUs.load(), 30000 * 1000);
}

TEST_F(AxlebridgeProgramClock, HeldCallSleepsOnTheProgramsClockUntilReleased)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 1), 0);
    HeldIdRead read(AX(ReadDriveID));
    ASSERT_EQ(AX(AxSim_WaitForHeldCall)("ReadDriveID", 10000), 1);
    for (int i = 0; i < 5000 && g_programSleeps.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(g_programSleeps.load(), 3) << "it waits in sleeps on the program's clock";
    EXPECT_TRUE(read.Waiting()) << "still inside the library";
    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 0), 0);
    EXPECT_EQ(read.Finish(), 0);
}

// A drive that answers only later: the held call sleeps on the program's
// clock until the span passed there, and a call after it is not held.
TEST_F(AxlebridgeProgramClock, CallHeldForASpanAnswersOnceItPassedOnTheProgramsClock)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_HoldFor)("ReadDriveID", 6500), 0);
    int32_t id = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AX(ReadDriveID)(2, &id), 0);
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(g_programUs.load(), 6500 * 1000) << "answered when the span passed, not before nor after";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "not in real time";
    const int64_t sleepsSoFar = g_programSleeps.load();
    EXPECT_EQ(AX(ReadDriveID)(2, &id), 0);
    EXPECT_EQ(g_programSleeps.load(), sleepsSoFar) << "the span is over: the next call answers at once";
    EXPECT_EQ(AX(AxSim_HoldFor)("Nothing", 10), 8);
}

} // namespace
