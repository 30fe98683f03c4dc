// A newcomer reaches the simulated drive by naming the shipped simulator file
// when starting the program.
#include "tests/src/shell/programrun_support.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 30000;

TEST(SimulatorProgram, TheShippedSimulatorFileOpensInTheMainFrameWithoutABox)
{
    lmtest::ProgramRun run;
    const wxString file = lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv");
    ASSERT_TRUE(run.Start({std::string(file.utf8_str())}));
    // The frame takes the document's name; a box during the open would hold it back.
    const std::vector<lmtest::ForeignWindow> windows =
        lmtest::WaitForWindows(wxT("@SIMULATOR@.drv - Inverter"), kStartTimeoutMs);
    ASSERT_EQ(windows.size(), 1u) << run.Stderr();
    lmtest::SaveScreenArea(windows.front().rect, wxT("program_simulator"));
    lmtest::RequestClose(windows.front());
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 0) << run.Stderr();
    EXPECT_TRUE(run.Stderr().empty()) << run.Stderr();
}

} // namespace
