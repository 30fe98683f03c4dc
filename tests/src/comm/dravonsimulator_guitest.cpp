#include "src/comm/dravonsimulator.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

namespace {

TEST(DravonSimulatorTimer, RunsWhileAnyoneIsAttached)
{
    DravonSimulator simulator;
    EXPECT_FALSE(simulator.IsTimerRunning());
    simulator.Attach();
    simulator.Attach();
    EXPECT_TRUE(simulator.IsTimerRunning());
    EXPECT_EQ(simulator.GetAttachCount(), 2);
    simulator.Detach();
    EXPECT_TRUE(simulator.IsTimerRunning());
    simulator.Detach();
    EXPECT_FALSE(simulator.IsTimerRunning());
    // One detach too many leaves the count at zero.
    simulator.Detach();
    EXPECT_EQ(simulator.GetAttachCount(), 0);
    simulator.Attach();
    EXPECT_TRUE(simulator.IsTimerRunning());
    simulator.Detach();
}

TEST(DravonSimulatorTimer, TheEventLoopAdvancesTheModel)
{
    // Every model step reads the clock.
    int clockReads = 0;
    DravonSimulator simulator([&clockReads] { return static_cast<uint64_t>(++clockReads) * 500000; });
    simulator.Attach();
    const int before = clockReads;
    // Leave the loop once the timer had several chances to tick.
    wxTimer quit;
    quit.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxEventLoopBase::GetActive()->Exit(); });
    quit.StartOnce(400);
    wxEventLoop loop;
    loop.Run();
    EXPECT_GT(clockReads, before);
    simulator.Detach();
}

} // namespace
