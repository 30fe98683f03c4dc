// Device > Read, or File > Download, on the stand-in library's standard
// drive, right after the user typed a value into the parameter window and a
// correction of it, while the drive is slow to answer the first: the document
// lends its thread to the transfer with the correction still queued behind
// that write. The correction is the user's value, which the window took: it
// reaches the drive before the transfer's own requests, however late the
// drive answers, and the window never waits for it. A read then shows it; a
// download's value, which the user chose after typing, is written over it.
#include "src/kit/inverterview.h"
#include "src/kit/modalloops.h"
#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/src/shell/secondfamilyparameters_support.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxclock.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kWriteCall = "WriteSingleParameterToDrive";

class SecondFamilyLendKeepsEdits : public lmtest::SecondFamilyParameterSession {
protected:
    // The user types a value into P-03, then at once its correction.
    static void TypeValueAndCorrection(ParameterGrid* grid, const wxString& value, const wxString& correction)
    {
        const int row = grid->FindRow(kAccelerationTime);
        const int valueColumn = grid->FindColumn(wxT("value"));
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, valueColumn, value));
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, row, valueColumn, correction));
    }
    // Answers every box as the user who goes on would, and keeps its text.
    lmx::MessageBoxHandler KeepMessages(std::vector<wxString>& messages)
    {
        return lmx::SetMessageBoxHandler([&messages](const lmx::MessageBoxRequest& request) -> int {
            messages.push_back(request.message);
            if (request.style & lmx::MD_YES)
                return wxID_YES;
            return (request.style & lmx::MD_RETRY) ? wxID_ABORT : wxID_OK;
        });
    }
};

// However late the drive answers the first value, also later than a
// transfer waits for a reply, the correction goes to the drive after it,
// before the read, and the window shows it after the read; no message is
// needed.
TEST_F(SecondFamilyLendKeepsEdits, AReadAfterTypingKeepsTheCorrectionQueuedBehindASlowWrite)
{
    ParameterGrid* grid = OpenParameterWindow();
    ASSERT_NE(grid, nullptr);
    struct Case {
        int32_t lateMs;
        const wxChar* first;
        const wxChar* correction;
        const char* firstWrite;
        const char* correctionWrite;
    };
    const Case cases[] = {
        {1000, wxT("7"), wxT("8"), "WriteSingleParameterToDrive(1,3,0,70) -> 0",
         "WriteSingleParameterToDrive(1,3,0,80) -> 0"},
        {8000, wxT("5"), wxT("6"), "WriteSingleParameterToDrive(1,3,0,50) -> 0",
         "WriteSingleParameterToDrive(1,3,0,60) -> 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateMs);
        Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
        std::vector<wxString> messages;
        const lmx::MessageBoxHandler previous = KeepMessages(messages);
        Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")(kWriteCall, c.lateMs);
        ASSERT_NO_FATAL_FAILURE(TypeValueAndCorrection(grid, c.first, c.correction));
        Command(cmd::Read);
        Quiet();
        lmx::SetMessageBoxHandler(previous);

        EXPECT_EQ(WritesOfAccelerationTime(), (std::vector<std::string>{c.firstWrite, c.correctionWrite}))
            << "the drive is to take the correction after the first value";
        EXPECT_EQ(ShownAccelerationTime(grid), wxString(c.correction) + wxT(".0"));
        for (const wxString& message : messages)
            EXPECT_FALSE(message.Contains(wxT("P-03"))) << message;
    }
}

// A file saved before the typing and downloaded after it: what the user typed
// goes to the drive first, and the file's value, chosen last, is the one the
// drive keeps and the window shows.
TEST_F(SecondFamilyLendKeepsEdits, ADownloadAfterTypingWritesTheFilesValueLast)
{
    ParameterGrid* grid = OpenParameterWindow();
    ASSERT_NE(grid, nullptr);
    const wxString filesValue = ShownAccelerationTime(grid);
    double filesSeconds = 0;
    ASSERT_TRUE(filesValue.ToDouble(&filesSeconds)) << filesValue;
    ASSERT_NE(filesSeconds, 8.0);
    const lmtest::TempDir files;
    const wxString path = wxString::FromUTF8(files.File("drive.hls"));
    {
        lmtest::CanceledFileDialog chooser;
        chooser.answer = path;
        Command(wxID_SAVEAS);
    }
    Quiet();
    ASSERT_TRUE(wxFileExists(path));

    Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
    std::vector<wxString> messages;
    const lmx::MessageBoxHandler previous = KeepMessages(messages);
    Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")(kWriteCall, 3000);
    ASSERT_NO_FATAL_FAILURE(TypeValueAndCorrection(grid, wxT("7"), wxT("8")));
    {
        const lmtest::ChosenFiles chosen({path});
        Command(cmd::FileDownload);
    }
    Quiet();
    lmx::SetMessageBoxHandler(previous);

    const std::string filesWrite =
        "WriteSingleParameterToDrive(1,3,0," + std::to_string(std::lround(filesSeconds * 10)) + ") -> 0";
    EXPECT_EQ(WritesOfAccelerationTime(),
              (std::vector<std::string>{"WriteSingleParameterToDrive(1,3,0,70) -> 0",
                                        "WriteSingleParameterToDrive(1,3,0,80) -> 0", filesWrite}))
        << "the typed values go first, the file's last";
    EXPECT_EQ(ShownAccelerationTime(grid), filesValue);
}

// The drive refuses the value and its correction while a read borrows the
// thread: the read shows the drive's own value, and each refusal is shown in
// a box once the read has ended, not only in a status line the read's
// dialog covers.
TEST_F(SecondFamilyLendKeepsEdits, ARefusalThatCameDuringAReadIsShownOnceTheReadEnded)
{
    ParameterGrid* grid = OpenParameterWindow();
    ASSERT_NE(grid, nullptr);
    const wxString drivesValue = ShownAccelerationTime(grid);
    constexpr int32_t kOutOfLimits = 92;
    Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
    Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(kWriteCall, kOutOfLimits, 2);
    Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")(kWriteCall, 1000);
    std::vector<wxString> messages;
    std::vector<bool> shownOverADialog;
    const lmx::MessageBoxHandler previous =
        lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
            messages.push_back(request.message);
            shownOverADialog.push_back(AnyDialogLoopRuns());
            return (request.style & lmx::MD_YES) ? wxID_YES : wxID_OK;
        });
    ASSERT_NO_FATAL_FAILURE(TypeValueAndCorrection(grid, wxT("7"), wxT("8")));
    Command(cmd::Read);
    Quiet();
    lmx::SetMessageBoxHandler(previous);

    EXPECT_EQ(WritesOfAccelerationTime(), (std::vector<std::string>{"WriteSingleParameterToDrive(1,3,0,70) -> 92 forced",
                                                                     "WriteSingleParameterToDrive(1,3,0,80) -> 92 forced"}));
    EXPECT_EQ(ShownAccelerationTime(grid), drivesValue);
    ASSERT_EQ(messages.size(), 2u) << "each refusal is shown";
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_TRUE(messages[i].Contains(wxT("E931"))) << messages[i];
        EXPECT_FALSE(shownOverADialog[i]) << "shown while the read still ran";
    }
}

} // namespace
