// The firmware update from the main frame against a fake drive that fails in
// the ways a line and a boot loader fail, in the window and unattended: each
// run that does not end complete ends with exactly one message, and its last
// line says what the drive is in, which the fake drive confirms; a reply lost
// or garbled once is made good and the update ends with the flash equal to
// the file.
#include "common.wx/lmxconsole.h"
#include "src/base/appservices.h"
#include "src/comm/dravoncomthread.h"
#include "src/kit/connectionsuspender.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/shell/commandline.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/quickfirmwareupdates.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using DriveFirmware = fakedrive::FakeDrive::FirmwareState;
using fakedrive::Fault;

constexpr int kComPort = 7;
const wxChar* const kPortText = wxT("serial.zsp:COM7");
// No alias of this port exists: opening it fails.
const wxChar* const kMissingPortText = wxT("serial.zsp:COM97");
constexpr uint32_t kImageAddress = 0x30000;
constexpr uint8_t kFlashKind = 0x80;
constexpr uint8_t kRestart = 0x80;
constexpr uint8_t kNormalMode = 0;
// The boot loader's answer that another service keeps it busy.
constexpr uint8_t kBusy = 0x86;

enum class RunKind { Window, Batch };

// What the message's last line says the drive is in.
enum class Said { Nothing, Unchanged, BackInFirmware, MayBeInBootLoader, BootLoader, Unconfirmed };

wxString StateLine(Said said)
{
    switch (said) {
    case Said::Unchanged: return wxT("The drive is unchanged.");
    case Said::BackInFirmware:
        return wxT("The drive's boot loader confirmed its return to the firmware, which is unchanged.");
    case Said::MayBeInBootLoader:
        return wxT("The drive may be waiting in its boot loader: running the firmware update again reaches it.");
    case Said::BootLoader: return wxT("The drive waits in its boot loader: run the firmware update again.");
    case Said::Unconfirmed:
        return wxT("Every page was written and checked, but the drive did not confirm its return to normal mode: "
                   "if it does not start, it waits in its boot loader: run the firmware update again.");
    case Said::Nothing: break;
    }
    return wxString();
}

struct FaultCase {
    const char* name;
    std::function<void(fakedrive::FakeDrive&)> arrange;
    const wxChar* port;
    // Abort is clicked once the dialog is in this step (and a reply the drive
    // held back, if any, is let go after the click); 0: no Abort.
    int abortAt;
    int result;
    const wxChar* firstLine; // what the message says before the drive's state; null for no message
    Said said;
    DriveFirmware driveEnds;
    int restarts;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

using Step = FirmwareUpdateDialog::Step;

const FaultCase kFaultCases[] = {
    {"NoSuchPort", {}, kMissingPortText, 0, wxID_CANCEL, wxT("E102 Cannot open serial port 'COM97'!"), Said::Unchanged, DriveFirmware::Running, 0},
    {"DriveNeverAnswers", [](fakedrive::FakeDrive& d) { d.SetFault({Fault::NoReply, 0, -1}); }, kPortText, 0,
     wxID_CANCEL, wxT("E103 No answer received at serial port 'COM7'!"), Said::Unchanged, DriveFirmware::Running, 0},
    {"BootLoaderNeverComesUp", [](fakedrive::FakeDrive& d) { d.SetBootLoaderComesUp(false); }, kPortText, 0,
     wxID_CANCEL, wxT("E103 No answer received at serial port 'COM7'!"), Said::MayBeInBootLoader,
     DriveFirmware::Restarting, 1},
    {"AbortWhileConnecting", [](fakedrive::FakeDrive& d) { d.SetFault({Fault::Held, 0, 1}); }, kPortText,
     Step::ConnectSlow, wxID_CANCEL, wxT("The firmware update was aborted."), Said::Unchanged,
     DriveFirmware::Running, 0},
    {"AbortWhileConnectingAgain", [](fakedrive::FakeDrive& d) { d.SetFault({Fault::NoReply, 0, -1}); }, kPortText,
     Step::ConnectSlowRetry, wxID_CANCEL, wxT("The firmware update was aborted."), Said::Unchanged,
     DriveFirmware::Running, 0},
    // After the drive took its restart an Abort brings it back before the
    // update ends: the restart's reply is waited for, the boot loader reached
    // with the update's own connect tries and sent back to the firmware.
    {"AbortWhileTheRestartsReplyIsHeld",
     [](fakedrive::FakeDrive& d) { d.SetCommandFault(kRestart, {Fault::Held, 0, 1}); }, kPortText, Step::ResetSent,
     wxID_CANCEL, wxT("The firmware update was aborted."), Said::BackInFirmware, DriveFirmware::Running, 1},
    // The restart's reply comes after the link's time-out, and the first
    // connect at the boot loader's rate goes unanswered (the first connect's
    // two requests at the first rate answered, then the boot loader's lost):
    // the retry reaches the boot loader before the Abort ends the update.
    {"AbortDuringTheReset",
     [](fakedrive::FakeDrive& d) {
         d.SetCommandFault(kRestart, {Fault::LateReply, 1200, 1});
         d.SetBootFault({Fault::NoReply, 0, 2});
     },
     kPortText, Step::ResetSent, wxID_CANCEL, wxT("The firmware update was aborted."), Said::BackInFirmware,
     DriveFirmware::Running, 1},
    {"AbortWhileReachingTheBootLoader", [](fakedrive::FakeDrive& d) { d.SetBootFault({Fault::Held, 0, 1}); },
     kPortText, Step::ConnectFast, wxID_CANCEL, wxT("The firmware update was aborted."), Said::BackInFirmware,
     DriveFirmware::Running, 1},
    // The boot loader's first connect goes unanswered (its two requests).
    {"AbortWhileReachingTheBootLoaderAgain", [](fakedrive::FakeDrive& d) { d.SetBootFault({Fault::NoReply, 0, 2}); },
     kPortText, Step::ConnectFastRetry, wxID_CANCEL, wxT("The firmware update was aborted."), Said::BackInFirmware,
     DriveFirmware::Running, 1},
    // No connect reaches the boot loader: it is not said to run its firmware.
    {"AbortWhileTheBootLoaderCannotBeReached",
     [](fakedrive::FakeDrive& d) { d.SetBootFault({Fault::NoReply, 0, -1}); }, kPortText, Step::ConnectFast,
     wxID_CANCEL, wxT("The firmware update was aborted."), Said::MayBeInBootLoader, DriveFirmware::BootLoader, 1},
    // The second page write's reply (after the first page and its read-back).
    {"PageWriteReplyGarbledOnce",
     [](fakedrive::FakeDrive& d) { d.SetFlashFault({Fault::BadChecksum, 0, 1}, 2); }, kPortText, 0, wxID_OK,
     nullptr, Said::Nothing, DriveFirmware::Running, 1},
    {"FinalReplyLostOnce", [](fakedrive::FakeDrive& d) { d.SetCommandFault(kNormalMode, {Fault::NoReply, 0, 1}); },
     kPortText, 0, wxID_OK, nullptr, Said::Nothing, DriveFirmware::Running, 1},
    {"FinalReplyGarbledOnce",
     [](fakedrive::FakeDrive& d) { d.SetCommandFault(kNormalMode, {Fault::BadChecksum, 0, 1}); }, kPortText, 0,
     wxID_OK, nullptr, Said::Nothing, DriveFirmware::Running, 1},
    // The drive goes back to normal mode each time, but no answer reaches the program.
    {"FinalReplyLostForGood",
     [](fakedrive::FakeDrive& d) { d.SetCommandFault(kNormalMode, {Fault::NoReply, 0, -1}); }, kPortText, 0,
     wxID_CANCEL, wxT("E214 Programming failed. No answer from device!"), Said::Unconfirmed, DriveFirmware::Running,
     1},
    // The boot loader refuses the first page's read-back as busy, once: the
    // page is asked again and the update ends complete, the drive back in its
    // new firmware, never left erased in its boot loader.
    {"PageReadBackRefusedBusyOnce",
     [](fakedrive::FakeDrive& d) { d.SetFlashFault({Fault::DeviceError, kBusy, 1}, 1); }, kPortText, 0, wxID_OK,
     nullptr, Said::Nothing, DriveFirmware::Running, 1},
    // It stays busy for the second page write: after the asks the drive,
    // erased, is restarted into its boot loader, which waits for the update.
    {"PageWriteRefusedBusyForGood",
     [](fakedrive::FakeDrive& d) { d.SetFlashFault({Fault::DeviceError, kBusy, -1}, 2); }, kPortText, 0,
     wxID_CANCEL, wxT("E246 Programming at #00030010 failed. Service is busy!"), Said::BootLoader,
     DriveFirmware::AwaitingUpdate, 2},
    {"LinkLostForGoodAfterTheStart",
     [](fakedrive::FakeDrive& d) { d.SetFlashFault({Fault::Silence, 600000, 1}, 2); }, kPortText, 0, wxID_CANCEL,
     wxT("E214 Programming at #00030010 failed. No answer from device!"), Said::BootLoader, DriveFirmware::AwaitingUpdate, 1},
};

// Watches the update dialog while it runs modally: once it is in the case's
// step, Abort is clicked as the user clicks it, then what the drive held back
// goes. The dialog changes its step only while it handles an event (a reply
// of its thread, its timer), and leaves a step only on a later event: the
// watch looks before each event the main thread handles, so it sees every
// step the dialog takes, however short, whatever the load.
class AbortWhenInStep : public wxEventFilter {
public:
    AbortWhenInStep(int step, fakedrive::FakeDrive& drive, const wxString& screenshot)
        : m_step(step), m_drive(drive), m_screenshot(screenshot)
    {
        if (m_step != 0)
            wxEvtHandler::AddFilter(this);
    }
    ~AbortWhenInStep() override
    {
        if (m_step != 0)
            wxEvtHandler::RemoveFilter(this);
    }
    AbortWhenInStep(const AbortWhenInStep&) = delete;
    AbortWhenInStep& operator=(const AbortWhenInStep&) = delete;

    bool Clicked() const { return m_clicked; }

    int FilterEvent(wxEvent& event) override
    {
        // The window is not drawn while it is being painted, nor clicked on
        // another thread; the next event is looked at before it is handled.
        const wxEventType type = event.GetEventType();
        if (m_clicked || !wxThread::IsMain() || type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND ||
            type == wxEVT_NC_PAINT)
            return Event_Skip;
        FirmwareUpdateDialog* dialog = FindDialog();
        if (dialog == nullptr || dialog->GetStep() != m_step)
            return Event_Skip;
        m_clicked = true;
        Click(dialog);
        return Event_Skip;
    }

private:
    void Click(FirmwareUpdateDialog* dialog)
    {
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(FirmwareUpdateDialog::kAbortButtonId));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled());
        wxCommandEvent click(wxEVT_BUTTON, FirmwareUpdateDialog::kAbortButtonId);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        EXPECT_EQ(dialog->GetStatusText(), wxT("Aborting"));
        if (!m_screenshot.empty()) {
            EXPECT_FALSE(lmtest::SaveScreenshot(dialog, m_screenshot).empty());
        }
        m_drive.ReleaseHeldReplies();
    }

    static FirmwareUpdateDialog* FindDialog()
    {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<FirmwareUpdateDialog*>(window); dialog != nullptr && dialog->IsShown())
                return dialog;
        }
        return nullptr;
    }

    int m_step;
    fakedrive::FakeDrive& m_drive;
    wxString m_screenshot; // the picture's name; empty: none
    bool m_clicked = false;
};

class FirmwareUpdateFromTheFrame : public lmtest::MainFrameTest {
protected:
    void SetUp() override
    {
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        m_drive.SetBootLoader(true);
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_frame->Show();
        // Five rows of 16 bytes.
        m_path = m_dir.File("fw.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(m_path, srectest::Image(kImageAddress, 80, 16, &m_image)));
    }

    void TearDown() override
    {
        SetBatchMode(false);
        SetBatchFailed(false);
        SetBatchPortText(wxString());
    }

    // Runs the update of the file on the port as the user does in the window,
    // or as the command line does unattended; wxID_OK when it succeeded
    // (unattended: when the run did not fail).
    int RunUpdate(RunKind run, const wxString& port)
    {
        if (run == RunKind::Window) {
            const int result = m_frame->UpdateFirmware(wxString(m_path), wxString(), port);
            EXPECT_TRUE(m_frame->IsEnabled());
            return result;
        }
        BatchRequest request;
        request.updateFile = wxString(m_path);
        SetBatchMode(true);
        SetBatchPortText(port);
        m_frame->SetBatchOptions(&request);
        m_frame->ExecuteBatch();
        // The run closed the frame: it goes with the pending deletions.
        lmtest::Settle();
        return HasBatchFailed() ? wxID_CANCEL : wxID_OK;
    }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_drive;
    MainFrame* m_frame = nullptr;
    std::string m_path;
    std::vector<uint8_t> m_image;
    lmtest::QuickFirmwareUpdates m_quickUpdates;
};

class FirmwareUpdateFaults : public FirmwareUpdateFromTheFrame,
                             public testing::WithParamInterface<std::tuple<FaultCase, RunKind>> {};

// The messages of the run: the boxes in the window; unattended, the console
// lines that say what the drive is in (a box is never shown there).
std::vector<wxString> MessagesOf(RunKind run, const lmtest::MessageRecorder& boxes, size_t consoleBefore)
{
    std::vector<wxString> messages;
    if (run == RunKind::Window) {
        for (const lmx::MessageBoxRequest& box : boxes.Messages())
            messages.push_back(box.message);
        return messages;
    }
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastMessage();
    const wxArrayString& lines = lmx::GetConsoleLines();
    for (size_t i = consoleBefore; i < lines.size(); ++i) {
        for (const Said said :
             {Said::Unchanged, Said::BackInFirmware, Said::MayBeInBootLoader, Said::BootLoader, Said::Unconfirmed}) {
            if (lines[i].Contains(StateLine(said)))
                messages.push_back(lines[i]);
        }
    }
    return messages;
}

TEST_P(FirmwareUpdateFaults, EndsWithOneMessageThatSaysWhatTheDriveIsIn)
{
    const FaultCase& c = std::get<0>(GetParam());
    const RunKind run = std::get<1>(GetParam());
    if (c.arrange)
        c.arrange(m_drive);
    const size_t consoleBefore = lmx::GetConsoleLines().size();
    {
        const wxString screenshot = run == RunKind::Window ? wxT("firmwareupdate_") + wxString(c.name) : wxString();
        AbortWhenInStep abort(c.abortAt, m_drive, screenshot);
        // Unattended, a failure fails the run.
        EXPECT_EQ(RunUpdate(run, c.port), c.result);
        EXPECT_EQ(abort.Clicked(), c.abortAt != 0);
    }

    const std::vector<wxString> messages = MessagesOf(run, m_messages, consoleBefore);
    if (c.firstLine == nullptr) {
        EXPECT_TRUE(messages.empty()) << messages.front();
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].Contains(c.firstLine)) << messages[0];
        EXPECT_TRUE(messages[0].EndsWith(wxT("\n") + StateLine(c.said))) << messages[0];
        // The same words reach the console in the window too.
        const wxArrayString& console = lmx::GetConsoleLines();
        EXPECT_TRUE(std::any_of(console.begin() + static_cast<std::ptrdiff_t>(consoleBefore), console.end(),
                                [&](const wxString& line) { return line.Contains(messages[0]); }));
    }

    // The fake drive is in what the message says.
    EXPECT_EQ(m_drive.GetFirmwareState(), c.driveEnds);
    EXPECT_EQ(m_drive.Restarts(), c.restarts);
    if (c.said == Said::Unchanged || c.said == Said::BackInFirmware || c.said == Said::MayBeInBootLoader) {
        EXPECT_TRUE(m_drive.WrittenMemory(kFlashKind).empty()) << "the flash was written";
    }
    if (c.result == wxID_OK || c.said == Said::Unconfirmed) {
        EXPECT_EQ(m_drive.Page(kFlashKind, kImageAddress, m_image.size()), m_image);
    }
    if (c.port == kMissingPortText) {
        EXPECT_TRUE(m_drive.Requests().empty());
    }
}

struct RefusedStepCase {
    const char* name;
    std::function<void(fakedrive::FakeDrive&)> arrange;
    const wxChar* firstLine;
    std::vector<std::string> commands; // what went to the drive's command table
};

void PrintTo(const RefusedStepCase& c, std::ostream* os)
{
    *os << c.name;
}

// The drive's command table, whose writes it refuses.
constexpr uint16_t kCommandTable = 3;
constexpr uint8_t kRefusedCode = 0x86;

const RefusedStepCase kRefusedStepCases[] = {
    // Nothing follows the refused restart: no start, no second restart.
    {"RestartRefused", [](fakedrive::FakeDrive& d) { d.SetTableWriteError(kCommandTable, kRefusedCode); },
     wxT("The drive refused to restart into its boot loader."), {"80"}},
    // The connects at 38400 go unanswered (two requests each); the drive then
    // answers at 115200 but, running its firmware, refuses the start: it is no
    // boot loader, and no restart follows.
    {"AnsweringAt115200WithoutBeingABootLoader",
     [](fakedrive::FakeDrive& d) {
         d.SetFault({Fault::NoReply, 0, 4});
         d.SetCommandFault(FirmwareUpdateDialog::kCommandStartUpdate, {Fault::DeviceError, kRefusedCode, -1});
     },
     wxT("Programming failed."), {"04"}},
    // The same drive, running its firmware, refuses the start, but the refusal
    // is lost or garbled on the line: an unknown answer is no start taken, so
    // no restart follows and the drive is said to be as it was.
    {"StartReplyLostFromADriveAnsweringAt115200",
     [](fakedrive::FakeDrive& d) {
         d.SetStrict(true);
         d.SetFault({Fault::NoReply, 0, 4});
         d.SetCommandFault(FirmwareUpdateDialog::kCommandStartUpdate, {Fault::NoReply, 0, -1});
     },
     wxT("E214 Programming failed."), {"04"}},
    {"StartReplyGarbledFromADriveAnsweringAt115200",
     [](fakedrive::FakeDrive& d) {
         d.SetStrict(true);
         d.SetFault({Fault::NoReply, 0, 4});
         d.SetCommandFault(FirmwareUpdateDialog::kCommandStartUpdate, {Fault::BadChecksum, 0, -1});
     },
     wxT("E221 Programming failed."), {"04"}},
};

class FirmwareUpdateRefusedStepFromTheFrame : public FirmwareUpdateFromTheFrame,
                                              public testing::WithParamInterface<std::tuple<RefusedStepCase, RunKind>> {};

TEST_P(FirmwareUpdateRefusedStepFromTheFrame, EndsUnchangedWithNothingMoreSent)
{
    const RefusedStepCase& c = std::get<0>(GetParam());
    const RunKind run = std::get<1>(GetParam());
    c.arrange(m_drive);
    const size_t consoleBefore = lmx::GetConsoleLines().size();
    EXPECT_EQ(RunUpdate(run, kPortText), wxID_CANCEL);

    const std::vector<wxString> messages = MessagesOf(run, m_messages, consoleBefore);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains(c.firstLine)) << messages[0];
    EXPECT_TRUE(messages[0].EndsWith(wxT("\n") + StateLine(Said::Unchanged))) << messages[0];
    std::vector<std::string> commands;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
        if (exchange.op == 'w' && exchange.where == kCommandTable)
            commands.push_back(srectest::Hex(exchange.payload));
    }
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_TRUE(m_drive.WrittenMemory(kFlashKind).empty());
}

INSTANTIATE_TEST_SUITE_P(Drive, FirmwareUpdateRefusedStepFromTheFrame,
                         testing::Combine(testing::ValuesIn(kRefusedStepCases),
                                          testing::Values(RunKind::Window, RunKind::Batch)),
                         [](const testing::TestParamInfo<std::tuple<RefusedStepCase, RunKind>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == RunKind::Window ? "_Window" : "_Batch");
                         });

// The file is read once, when it is checked: what happens to it while the
// port is chosen and the drive is reset reaches no drive.
TEST_F(FirmwareUpdateFromTheFrame, TheFileIsDecodedOnceBeforeAnythingReachesTheDrive)
{
    ConnectionSuspender::SetPortDialog([this](wxWindow*, const wxString&, const wxString&, wxString& port, int,
                                              const wxString&, int) {
        EXPECT_TRUE(lmtest::WriteFileBytes(m_path, srectest::DataRecord('3', kImageAddress, {0x55}) + "\n"));
        port = kPortText;
        return wxID_OK;
    });
    EXPECT_EQ(m_frame->UpdateFirmware(wxString(m_path)), wxID_OK);
    ConnectionSuspender::SetPortDialog({});
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(m_drive.Page(kFlashKind, kImageAddress, m_image.size()), m_image);
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
}

INSTANTIATE_TEST_SUITE_P(Drive, FirmwareUpdateFaults,
                         testing::Combine(testing::ValuesIn(kFaultCases), testing::Values(RunKind::Window, RunKind::Batch)),
                         [](const testing::TestParamInfo<std::tuple<FaultCase, RunKind>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == RunKind::Window ? "_Window" : "_Batch");
                         });

} // namespace
