// A session on the stand-in library's standard second-family drive whose
// late answers pass on the program's clock, with the parameter window's row
// of P-03 (acceleration time) at hand: where the user types a value and the
// drive's writes of it are read back from the stand-in's log.
#pragma once

#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/secondfamilysession_support.h"

#include "common.wx/lmxclock.h"
#include "common.wx/lmxmessagehook.h"

#include <string>
#include <vector>

namespace lmtest {

class SecondFamilyParameterSession : public SecondFamilySession {
protected:
    // The standard drive's acceleration time, P-03, held to a tenth of a second.
    static constexpr lmx::ParameterId kAccelerationTime = 0x20003;

    void SetUp() override
    {
        SecondFamilySession::SetUp();
        Sim<decltype(AxSim_UseProgramClock)>("AxSim_UseProgramClock")(lmx::ClockNowUs, lmx::SleepMs);
    }
    void TearDown() override
    {
        // The close's question about changed values, where it comes, is
        // answered by discarding them: the drive's values are judged by the tests.
        const lmx::MessageBoxHandler previous =
            lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest&) { return wxID_CLOSE; });
        DiscardAndCloseAllDocuments(*m_manager);
        lmx::SetMessageBoxHandler(previous);
        Sim<decltype(AxSim_UseProgramClock)>("AxSim_UseProgramClock")(nullptr, nullptr);
        SecondFamilySession::TearDown();
    }
    // Selection > Parameter, waited for until it shows P-03.
    ParameterGrid* OpenParameterWindow()
    {
        Command(cmd::Parameter);
        const auto showsTheRow = [&] {
            return ParameterWindow() != nullptr && ParameterWindow()->GetGrid()->FindRow(kAccelerationTime) >= 0;
        };
        return explorer::WaitOnClock(showsTheRow, kWaitLimitMs) ? ParameterWindow()->GetGrid() : nullptr;
    }
    // P-03 as the parameter window shows it, without its unit.
    static wxString ShownAccelerationTime(ParameterGrid* grid)
    {
        return grid->GetCellValue(grid->FindRow(kAccelerationTime), grid->FindColumn(wxT("value"))).BeforeFirst(' ');
    }
    // The stand-in's writes of P-03, one "WriteSingleParameterToDrive(...) -> result" line each.
    std::vector<std::string> WritesOfAccelerationTime() const
    {
        return ActionLogLines("WriteSingleParameterToDrive(1,3,");
    }
};

} // namespace lmtest
