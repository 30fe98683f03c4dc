// A held function keeps its caller inside the library until the test lets it
// go, so tests can show what happens while a library call is under way.
#include "tests/tools/axlebridge_support.h"

#include <atomic>
#include <thread>

namespace {

class AxlebridgeHold : public axtest::LibraryTest {};

TEST_F(AxlebridgeHold, HeldCallWaitsUntilReleased)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 1), 0);
    EXPECT_EQ(AX(AxSim_WaitForHeldCall)("ReadDriveID", 0), 0) << "nobody called yet";

    std::atomic<int32_t> result{-1};
    int32_t id = 0;
    auto readId = AX(ReadDriveID);
    std::thread caller([&] { result = readId(2, &id); });
    ASSERT_EQ(AX(AxSim_WaitForHeldCall)("ReadDriveID", 10000), 1);
    EXPECT_EQ(result.load(), -1) << "still inside the library";
    EXPECT_EQ(AX(AxSim_GetCallCount)("ReadDriveID"), 1);
    // Other functions of the same copy are not held.
    EXPECT_EQ(AX(GetProgress)(), 0);

    ASSERT_EQ(AX(AxSim_Hold)("ReadDriveID", 0), 0);
    caller.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(id, 0x1234);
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

} // namespace
