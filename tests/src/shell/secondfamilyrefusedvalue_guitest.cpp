// A value the user types into the parameter window of the stand-in library's
// standard drive, and its correction, both refused by the drive: the window
// shows what the drive holds again, not the refused value, and each refusal's
// box names the parameter, whose text of the drive's refusal has no place for
// it.
#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/shell/secondfamilyparameters_support.h"

#include "common.wx/lmxclock.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kWriteCall = "WriteSingleParameterToDrive";
// The drive refuses a value it cannot take in its present state so.
constexpr int32_t kOutOfLimits = 92;

class SecondFamilyRefusedValue : public lmtest::SecondFamilyParameterSession {};

TEST_F(SecondFamilyRefusedValue, TheWindowShowsTheDrivesValueAndEachBoxNamesTheParameter)
{
    ParameterGrid* grid = OpenParameterWindow();
    ASSERT_NE(grid, nullptr);
    const wxString drivesValue = ShownAccelerationTime(grid);
    ASSERT_NE(drivesValue, wxT("7.0"));
    ASSERT_NE(drivesValue, wxT("8.0"));
    Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
    Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(kWriteCall, kOutOfLimits, 2);
    Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")(kWriteCall, 1000);
    std::vector<wxString> messages;
    const lmx::MessageBoxHandler previous =
        lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
            messages.push_back(request.message);
            return (request.style & lmx::MD_YES) ? wxID_YES : wxID_OK;
        });
    const int row = grid->FindRow(kAccelerationTime);
    const int valueColumn = grid->FindColumn(wxT("value"));
    ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, valueColumn, wxT("7")));
    ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, valueColumn, wxT("8")));
    explorer::WaitOnClock([] { return false; }, 2000);
    Quiet();
    lmx::SetMessageBoxHandler(previous);

    EXPECT_EQ(WritesOfAccelerationTime(),
              (std::vector<std::string>{"WriteSingleParameterToDrive(1,3,0,70) -> 92 forced",
                                        "WriteSingleParameterToDrive(1,3,0,80) -> 92 forced"}));
    ASSERT_EQ(messages.size(), 2u) << "each refusal is shown";
    for (const wxString& message : messages)
        EXPECT_TRUE(message.Contains(wxT("P-03 ")) && message.Contains(wxT("E931"))) << message;
    ASSERT_NE(ParameterWindow(), nullptr);
    EXPECT_EQ(ShownAccelerationTime(ParameterWindow()->GetGrid()), drivesValue) << "the refused value is shown";
}

} // namespace
