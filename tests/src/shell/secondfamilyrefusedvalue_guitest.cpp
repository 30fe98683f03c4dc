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
#include "tests/src/shell/secondfamilysession_support.h"

#include "common.wx/lmxclock.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The standard drive's acceleration time, P-03, held to a tenth of a second.
constexpr lmx::ParameterId kAccelerationTime = 0x20003;
const char* const kWriteCall = "WriteSingleParameterToDrive";
// The drive refuses a value it cannot take in its present state so.
constexpr int32_t kOutOfLimits = 92;

class SecondFamilyRefusedValue : public lmtest::SecondFamilySession {
protected:
    void SetUp() override
    {
        lmtest::SecondFamilySession::SetUp();
        // The drive's late answer passes on the program's clock.
        Sim<decltype(AxSim_UseProgramClock)>("AxSim_UseProgramClock")(lmx::ClockNowUs, lmx::SleepMs);
    }
    void TearDown() override
    {
        const lmx::MessageBoxHandler previous =
            lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest&) { return wxID_CLOSE; });
        lmtest::DiscardAndCloseAllDocuments(*m_manager);
        lmx::SetMessageBoxHandler(previous);
        Sim<decltype(AxSim_UseProgramClock)>("AxSim_UseProgramClock")(nullptr, nullptr);
        lmtest::SecondFamilySession::TearDown();
    }
    ParameterFrame* ParameterWindow() const
    {
        wxView* view = m_document->FindView(InverterViewParameter::GetModeName(0));
        return view != nullptr ? dynamic_cast<ParameterFrame*>(view->GetFrame()) : nullptr;
    }
    // Selection > Parameter, waited for until it shows P-03.
    ParameterGrid* OpenParameterWindow()
    {
        wxCommandEvent command(wxEVT_MENU, cmd::Parameter);
        command.SetEventObject(Frame());
        Frame()->GetEventHandler()->ProcessEvent(command);
        const auto showsTheRow = [&] {
            return ParameterWindow() != nullptr && ParameterWindow()->GetGrid()->FindRow(kAccelerationTime) >= 0;
        };
        const bool shown = explorer::WaitOnClock(showsTheRow, lmtest::kWaitLimitMs);
        return shown ? ParameterWindow()->GetGrid() : nullptr;
    }
    // P-03 as the parameter window shows it, without its unit.
    static wxString ShownAccelerationTime(ParameterGrid* grid)
    {
        return grid->GetCellValue(grid->FindRow(kAccelerationTime), grid->FindColumn(wxT("value"))).BeforeFirst(' ');
    }
    // The stand-in's writes of P-03.
    std::vector<std::string> WritesOfAccelerationTime() const
    {
        std::istringstream lines(ActionLog());
        std::vector<std::string> writes;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("WriteSingleParameterToDrive(1,3,", 0) == 0)
                writes.push_back(line);
        return writes;
    }
};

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
