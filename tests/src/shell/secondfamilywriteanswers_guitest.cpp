// Device > Write values on the stand-in library's standard drive, right after
// the user typed a value into the parameter window and a correction of it,
// while the drive is slow to answer the first: the document lends its thread
// to the write with that write still under way and the correction queued
// behind it, and the drive answers the first while the write's dialog listens
// to the thread. Those answers are the document's, not the dialog's: the
// correction goes to the drive ahead of the dialog's requests, the dialog
// writes the value the window shows itself, and the drive ends up holding it.
#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/shell/secondfamilysession_support.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"

#include <wx/timer.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The standard drive's acceleration time, P-03, held to a tenth of a second.
constexpr lmx::ParameterId kAccelerationTime = 0x20003;
const char* const kWriteCall = "WriteSingleParameterToDrive";

class SecondFamilyWriteAnswers : public lmtest::SecondFamilySession {
protected:
    // The stand-in's writes of P-03, one "WriteSingleParameterToDrive(...) -> result" line each.
    std::vector<std::string> WritesOfAccelerationTime() const
    {
        return ActionLogLines("WriteSingleParameterToDrive(1,3,");
    }
};

// The write dialog that runs, listening to the thread it borrowed.
WriteParametersDialog* ListeningWriteDialog()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<WriteParametersDialog*>(window);
        if (dialog != nullptr && dialog->GetComThread() != nullptr &&
            dialog->GetComThread()->GetReplyHandler() == dialog)
            return dialog;
    }
    return nullptr;
}

// The drive answers the document's write as soon as the write's dialog listens
// to the lent thread (before the dialog is on screen: taken as the dialog's,
// it would set the transfer going before its start), or once the dialog has
// begun its transfer and reads the drive's version first (taken as the answer
// about the correction, it would leave the correction unwritten). Either way
// the drive takes the correction as the user's, then once more as the
// dialog's, and ends holding what the window shows.
TEST_F(SecondFamilyWriteAnswers, TheAnswerToTheDocumentsOwnWriteIsNoAnswerToTheDialogs)
{
    struct Case {
        const char* name;
        std::function<bool(WriteParametersDialog&)> answerNow;
    };
    const Case cases[] = {
        {"as the dialog listens, before it is on screen", [](WriteParametersDialog&) { return true; }},
        {"once the dialog's transfer has begun",
         [](WriteParametersDialog& dialog) { return dialog.GetMessageText() == wxT("Writing parameters"); }},
    };
    Command(cmd::Parameter);
    ASSERT_TRUE(explorer::WaitOnClock(
        [&] { return ParameterWindow() != nullptr && ParameterWindow()->GetGrid()->FindRow(kAccelerationTime) >= 0; },
        lmtest::kWaitLimitMs));
    ParameterGrid* grid = ParameterWindow()->GetGrid();
    const int row = grid->FindRow(kAccelerationTime);
    const int valueColumn = grid->FindColumn(wxT("value"));
    const auto hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
        std::vector<wxString> messages;
        const lmx::MessageBoxHandler previous =
            lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
                messages.push_back(request.message);
                if (request.style & lmx::MD_YES)
                    return wxID_YES;
                return (request.style & lmx::MD_RETRY) ? wxID_ABORT : wxID_OK;
            });
        // The drive works on the first value typed until then; the
        // correction waits behind it.
        hold(kWriteCall, 1);
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, valueColumn, wxT("7")));
        ASSERT_EQ(Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")(kWriteCall, 5000), 1);
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, valueColumn, wxT("8")));
        bool answered = false;
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            WriteParametersDialog* dialog = ListeningWriteDialog();
            if (answered || dialog == nullptr || !c.answerNow(*dialog))
                return;
            answered = true;
            hold(kWriteCall, 0);
        });
        answer.Start(2);
        Command(cmd::WriteValues);
        answer.Stop();
        hold(kWriteCall, 0);
        explorer::WaitOnClock([] { return false; }, 500);
        lmx::SetMessageBoxHandler(previous);

        EXPECT_TRUE(answered) << "the drive answered only after the write's dialog";
        EXPECT_EQ(WritesOfAccelerationTime(), (std::vector<std::string>{"WriteSingleParameterToDrive(1,3,0,70) -> 0",
                                                                         "WriteSingleParameterToDrive(1,3,0,80) -> 0",
                                                                         "WriteSingleParameterToDrive(1,3,0,80) -> 0"}))
            << "the drive is to take the correction after the first value, as the user's and as the dialog's";
        EXPECT_EQ(grid->GetCellValue(row, valueColumn).BeforeFirst(' '), wxT("8.0"));
        for (const wxString& message : messages)
            EXPECT_FALSE(message.Contains(wxT("P-03"))) << message;
    }
}

} // namespace
