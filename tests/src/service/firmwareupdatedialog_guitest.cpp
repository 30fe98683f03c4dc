// The firmware update run the way the user runs it: the dialog on its own
// communication thread against the fake drive on a pseudo-terminal behind a
// COM alias, its step delays shortened so that no test waits seconds.
#include "src/service/firmwareupdatedialog.h"

#include "common.wx/lmxconsole.h"
#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zsprm.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/connectionsuspender.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/eventpump.h"
#include "tests/src/service/srecord_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;

constexpr int kComPort = 7;
const wxString kPortText = wxT("serial.zsp:COM7");
constexpr uint8_t kFlashKind = 0x80;
constexpr uint32_t kImageAddress = 0x10000;
constexpr uint32_t kAfterEndAddress = 0x2000;

FirmwareUpdateDialog::Delays ShortDelays()
{
    FirmwareUpdateDialog::Delays delays;
    delays.afterResetMs = 5;
    delays.afterStartMs = 5;
    delays.afterDisconnectMs = 5;
    delays.withoutConnectionMs = 5;
    return delays;
}

// Runs an event loop (the dialog's timer needs one) and delivers the thread's
// replies until the condition holds or 20 s have passed.
bool DeliverUntil(const std::function<bool()>& condition)
{
    wxGUIEventLoop ownLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    if (wxEventLoopBase::GetActive() == nullptr)
        activator = std::make_unique<wxEventLoopActivator>(&ownLoop);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxStopWatch watch;
    while (!condition() && watch.Time() < 20000) {
        loop->DispatchTimeout(5);
        Settle();
    }
    return condition();
}

void ClickAbort(FirmwareUpdateDialog* dialog)
{
    auto* button = wxDynamicCast(dialog->FindWindow(FirmwareUpdateDialog::kAbortButtonId), wxButton);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, FirmwareUpdateDialog::kAbortButtonId);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// What the drive was asked that belongs to an update: commands and flash pages, in order.
std::vector<std::string> UpdateExchanges(const fakedrive::FakeDrive& drive)
{
    std::vector<std::string> names;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(drive)) {
        if (exchange.op == 'w' && exchange.where == 3)
            names.push_back("w3:" + srectest::Hex(exchange.payload));
        else if ((exchange.op == 'W' || exchange.op == 'R') && exchange.kind == kFlashKind)
            names.push_back(exchange.Name());
    }
    return names;
}

// Page writes of the image, pageBytes each, each read back when verify is on.
std::vector<std::string> RecordExchanges(size_t pages, bool verify, size_t pageBytes = 16)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < pages; ++i) {
        char address[16];
        std::snprintf(address, sizeof address, "%X", static_cast<unsigned>(kImageAddress + pageBytes * i));
        names.push_back(std::string("W") + address);
        if (verify)
            names.push_back(std::string("R") + address);
    }
    return names;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A thread whose link gives up on a reply after a short time.
DravonComThread* ShortTimeoutThread()
{
    return new DravonComThread(std::make_unique<zsptest::ShortTimeoutConnection>());
}

class FirmwareUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        m_drive.SetBootLoader(true);
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        // 80 bytes in five rows of 16, then a record after the end that is never programmed.
        m_text = srectest::Image(kImageAddress, 80, 16, &m_image);
        m_text += srectest::DataRecord('1', kAfterEndAddress, {0xAA, 0xBB}) + "\n";
        m_path = m_dir.File("firmware.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(m_path, m_text));
        ASSERT_TRUE(CheckSRecordFile(wxString(m_path), &m_lineCount));
        ASSERT_EQ(m_lineCount, 7u);
    }

    void TearDown() override
    {
        SetBatchMode(false);
        SetQuiet(false);
    }

    // A dialog on the drive's port, shown without a modal loop of its own.
    FirmwareUpdateDialog* Show(bool verify, DravonComThread* thread = nullptr, bool ownThread = false)
    {
        auto* dialog = ownThread ? new FirmwareUpdateDialog(nullptr, kPortText, wxString(m_path), verify, thread)
                                 : new FirmwareUpdateDialog(nullptr, kPortText, wxString(m_path), verify);
        dialog->SetDelays(ShortDelays());
        dialog->Show();
        return dialog;
    }

    int RunToEnd(FirmwareUpdateDialog* dialog)
    {
        EXPECT_TRUE(DeliverUntil([&] { return dialog->HasEnded(); }));
        EXPECT_FALSE(dialog->IsShown());
        return dialog->GetReturnCode();
    }

    fakedrive::Bytes Flash(uint32_t address, size_t count) const { return m_drive.Page(kFlashKind, address, count); }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_drive;
    std::string m_text;
    std::string m_path;
    std::vector<uint8_t> m_image;
    unsigned m_lineCount = 0;
};

TEST_F(FirmwareUpdateTest, ResetsStartsWritesVerifiesAndReturnsTheDriveToNormalMode)
{
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    bool closeTried = false;
    ASSERT_TRUE(DeliverUntil([&] {
        if (dialog->GetStep() == FirmwareUpdateDialog::Programming && !closeTried) {
            closeTried = true;
            // Half programmed: the close box is refused, as Abort is, and
            // asks for no abort either.
            EXPECT_FALSE(dialog->Close());
            EXPECT_NE(dialog->GetStatusText(), g_textFirmwareAborting.GetText());
            EXPECT_FALSE(dialog->FindWindow(FirmwareUpdateDialog::kAbortButtonId)->IsEnabled());
        }
        return dialog->HasEnded();
    }));
    EXPECT_TRUE(closeTried);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(UpdateExchanges(m_drive), Concat(Concat({"w3:80", "w3:04"}, RecordExchanges(5, true)), {"w3:00"}));
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
    EXPECT_EQ(Flash(kAfterEndAddress, 2), fakedrive::Bytes(2, 0)) << "a record after the end was programmed";
    EXPECT_FALSE(m_drive.InBootMode());
    EXPECT_EQ(dialog->GetProgress(), 100);
    EXPECT_EQ(wxDynamicCast(dialog->FindWindow(wxT("gauge")), wxGauge)->GetValue(), 100);
}

TEST_F(FirmwareUpdateTest, ADriveInItsBootLoaderIsReachedAt115200WithoutAReset)
{
    m_drive.SetBootMode(true);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    // The connects at 38400 go unanswered for a while: the dialog as the user sees it then.
    ASSERT_TRUE(DeliverUntil([&] { return dialog->GetStep() == FirmwareUpdateDialog::ConnectSlow; }));
    EXPECT_FALSE(lmtest::SaveScreenshot(dialog.get(), wxT("firmwareupdatedialog")).empty());
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_OK);
    EXPECT_EQ(UpdateExchanges(m_drive), Concat(Concat({"w3:04"}, RecordExchanges(5, true)), {"w3:00"}));
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
    EXPECT_FALSE(m_drive.InBootMode());
}

struct VerifyCase {
    const char* name;
    bool verify;
    int result;
    const char* finalCommand;
};

void PrintTo(const VerifyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateVerify : public FirmwareUpdateTest, public testing::WithParamInterface<VerifyCase> {};

TEST_P(FirmwareUpdateVerify, AFlashThatDoesNotTakeTheWriteIsFoundOnlyByTheReadBack)
{
    m_drive.SetPageKindReadOnly(kFlashKind, true);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(GetParam().verify),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), GetParam().result);
    const std::vector<std::string> exchanges = UpdateExchanges(m_drive);
    ASSERT_FALSE(exchanges.empty());
    EXPECT_EQ(exchanges.back(), GetParam().finalCommand);
    if (!GetParam().verify) {
        EXPECT_EQ(m_messages.Count(), 0u);
        return;
    }
    ASSERT_EQ(m_messages.Count(), 1u);
    const wxString expected = InverterDocument::GetErrorText(InverterDocument::ToParameterError(9),
                                                             wxT("Programming at #00010000 failed.")) +
                              wxT("\nThe drive waits in its boot loader: run the firmware update again.");
    EXPECT_EQ(m_messages.LastMessage(), expected);
    EXPECT_NE(lmx::GetConsoleLines().Last().Find(wxT("Programming at #00010000 failed.")), wxNOT_FOUND);
    // The drive stays in its boot loader: it is restarted, never sent to normal mode.
    EXPECT_EQ(Concat(Concat({"w3:80", "w3:04"}, RecordExchanges(1, true)), {"w3:80"}), exchanges);
}

const VerifyCase kVerifyCases[] = {
    {"VerifyOn", true, wxID_CANCEL, "w3:80"},
    {"VerifyOffAtDeveloperLevel", false, wxID_OK, "w3:00"},
};

INSTANTIATE_TEST_SUITE_P(ReadBack, FirmwareUpdateVerify, testing::ValuesIn(kVerifyCases),
                         [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.name); });

struct AbortCase {
    const char* name;
    bool driveAnswers;
};

void PrintTo(const AbortCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateAbort : public FirmwareUpdateTest, public testing::WithParamInterface<AbortCase> {};

TEST_P(FirmwareUpdateAbort, AbortWhileTheFirstConnectIsPendingEndsWithCancelAndNothingSent)
{
    if (!GetParam().driveAnswers)
        m_drive.SetFault({fakedrive::Fault::NoReply, 0, -1});
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    for (int i = 0; i < 100 && dialog->GetStep() != FirmwareUpdateDialog::ConnectSlow; ++i) {
        wxTheApp->ProcessIdle();
        wxTheApp->ProcessPendingEvents();
    }
    ASSERT_EQ(dialog->GetStep(), FirmwareUpdateDialog::ConnectSlow);
    ClickAbort(dialog.get());
    EXPECT_EQ(dialog->GetStatusText(), wxT("Aborting"));
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    // One message, that says nothing reached the drive.
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("The firmware update was aborted.\nThe drive is unchanged."));
    EXPECT_TRUE(UpdateExchanges(m_drive).empty());
    EXPECT_FALSE(m_drive.InBootMode());
    if (GetParam().driveAnswers) {
        // The link was taken down at the rate it was made at.
        EXPECT_EQ(m_drive.LineBaudRate(), FirmwareUpdateDialog::kSlowBaudRate);
        EXPECT_EQ(dialog->GetStatusText(), wxT("Disconnecting"));
    }
}

const AbortCase kAbortCases[] = {
    {"DriveAnswers", true},
    {"DriveSilent", false},
};

INSTANTIATE_TEST_SUITE_P(FirstConnect, FirmwareUpdateAbort, testing::ValuesIn(kAbortCases),
                         [](const testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

// The link carries 64 bytes in one page write: a record of 128 bytes goes in
// two writes, each read back; a record without data sends nothing.
TEST_P(FirmwareUpdateVerify, RecordsLongerThanOnePageWriteGoInPageSizedPieces)
{
    m_text = srectest::Image(kImageAddress, 256, 128, &m_image);
    m_text.insert(m_text.find('\n') + 1, srectest::DataRecord('3', kImageAddress, {}) + "\n");
    ASSERT_TRUE(lmtest::WriteFileBytes(m_path, m_text));
    ASSERT_TRUE(CheckSRecordFile(wxString(m_path), &m_lineCount));
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(GetParam().verify),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_OK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(UpdateExchanges(m_drive),
              Concat(Concat({"w3:80", "w3:04"}, RecordExchanges(4, GetParam().verify, 64)), {"w3:00"}));
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
    EXPECT_EQ(dialog->GetProgress(), 100);
}

// Whatever the caller checked, a file the update could not write whole ends the
// dialog before the drive is switched to its boot loader and erased.
TEST_F(FirmwareUpdateTest, AFileThatCannotBeWrittenWholeNeverReachesTheDrive)
{
    m_text = srectest::Image(kImageAddress, 32, 16);
    m_text.insert(m_text.find('\n') + 1, srectest::DataRecord('3', 0, std::vector<uint8_t>(241, 0x5A)) + "\n");
    ASSERT_TRUE(lmtest::WriteFileBytes(m_path, m_text));
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxString::Format(wxT("E121 File %s is not a valid SREC file!"), m_path));
    EXPECT_TRUE(m_drive.Requests().empty());
    EXPECT_FALSE(m_drive.InBootMode());
}

TEST_F(FirmwareUpdateTest, AFileThatCannotBeOpenedEndsTheDialogWithCancel)
{
    m_path = m_dir.File("gone.rec");
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxString::Format(wxT("E1003 Can not open '%s'!"), m_path));
    EXPECT_TRUE(m_drive.Requests().empty());
}

struct NoThreadCase {
    const char* name;
    bool batch;
    size_t boxes;
};

void PrintTo(const NoThreadCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateNoThread : public FirmwareUpdateTest, public testing::WithParamInterface<NoThreadCase> {};

TEST_P(FirmwareUpdateNoThread, WithoutACommunicationThreadTheErrorGoesToTheConsoleAndTheDialogEnds)
{
    SetBatchMode(GetParam().batch);
    const size_t linesBefore = lmx::GetConsoleLines().size();
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, nullptr, true), [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    EXPECT_EQ(m_messages.Count(), GetParam().boxes);
    ASSERT_GT(lmx::GetConsoleLines().size(), linesBefore);
    EXPECT_NE(lmx::GetConsoleLines().Last().Find(wxT("Unable to start communication thread")), wxNOT_FOUND);
}

const NoThreadCase kNoThreadCases[] = {
    {"Interactive", false, 1},
    {"Batch", true, 0},
};

INSTANTIATE_TEST_SUITE_P(Start, FirmwareUpdateNoThread, testing::ValuesIn(kNoThreadCases),
                         [](const testing::TestParamInfo<NoThreadCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareUpdateTest, QuietRunsWriteErrorsToTheConsoleOnly)
{
    SetQuiet(true);
    m_drive.SetPageKindReadOnly(kFlashKind, true);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_NE(lmx::GetConsoleLines().Last().Find(wxT("Programming at #00010000 failed.")), wxNOT_FOUND);
}

struct CloseBoxCase {
    const char* name;
    std::function<void(fakedrive::FakeDrive&)> arrange;
    FirmwareUpdateDialog::Step closeAt;
    std::vector<std::string> exchanges; // the update's commands and pages
    const wxChar* message;              // null: none
    bool inBootLoader;                  // where the fake drive ends
};

void PrintTo(const CloseBoxCase& c, std::ostream* os)
{
    *os << c.name;
}

const wxChar* const kBackInFirmware = wxT(
    "The firmware update was aborted.\nThe drive's boot loader confirmed its return to the firmware, which is "
    "unchanged.");

const CloseBoxCase kCloseBoxCases[] = {
    // Nothing reached the drive: the dialog ends at once without a word.
    {"BeforeTheRestart", [](fakedrive::FakeDrive& d) { d.SetFault({fakedrive::Fault::Held, 0, 1}); },
     FirmwareUpdateDialog::ConnectSlow, {}, nullptr, false},
    // From the restart on the close box acts as Abort: the update waits for
    // the restart's reply, reaches the boot loader and sends it back to the
    // firmware before it ends, and says what the boot loader answered.
    {"WhileTheRestartsReplyIsOnItsWay",
     [](fakedrive::FakeDrive& d) { d.SetCommandFault(0x80, {fakedrive::Fault::Held, 0, 1}); },
     FirmwareUpdateDialog::ResetSent, {"w3:80", "w3:00"}, kBackInFirmware, false},
    {"AfterTheRestartWasTaken", {}, FirmwareUpdateDialog::ResetWait, {"w3:80", "w3:00"}, kBackInFirmware, false},
    // The boot loader does not answer the update's connect tries: the drive
    // may wait there, and the update run again reaches it.
    {"WhenTheBootLoaderCannotBeReached",
     [](fakedrive::FakeDrive& d) { d.SetBootFault({fakedrive::Fault::NoReply, 0, -1}); },
     FirmwareUpdateDialog::ResetWait, {"w3:80"},
     wxT("The firmware update was aborted.\nThe drive may be waiting in its boot loader: running the firmware "
         "update again reaches it."),
     true},
};

class FirmwareUpdateCloseBox : public FirmwareUpdateTest, public testing::WithParamInterface<CloseBoxCase> {};

TEST_P(FirmwareUpdateCloseBox, BringsBackADriveSentToRestartAndSaysWhatItIsIn)
{
    const CloseBoxCase& c = GetParam();
    if (c.arrange)
        c.arrange(m_drive);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
    ASSERT_TRUE(DeliverUntil([&] { return dialog->GetStep() == c.closeAt; }));
    const bool restartSent = !c.exchanges.empty();
    // The close box: refused once the restart went, the update ending on its own.
    EXPECT_EQ(dialog->Close(), !restartSent);
    EXPECT_EQ(dialog->HasEnded(), !restartSent);
    if (restartSent) {
        EXPECT_EQ(dialog->GetStatusText(), wxT("Aborting"));
        EXPECT_FALSE(lmtest::SaveScreenshot(dialog.get(), wxT("firmwareupdate_closebox_") + wxString(c.name)).empty());
    }
    m_drive.ReleaseHeldReplies();
    ASSERT_TRUE(DeliverUntil([&] { return dialog->HasEnded(); }));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    Settle();
    EXPECT_EQ(UpdateExchanges(m_drive), c.exchanges);
    if (c.message == nullptr) {
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    } else {
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.LastMessage(), c.message);
    }
    EXPECT_EQ(m_drive.InBootMode(), c.inBootLoader);
    EXPECT_TRUE(m_drive.WrittenMemory(kFlashKind).empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, FirmwareUpdateCloseBox, testing::ValuesIn(kCloseBoxCases),
                         [](const testing::TestParamInfo<CloseBoxCase>& info) { return std::string(info.param.name); });

// An earlier update left the drive waiting in its boot loader; the document's
// link is lost since. Run again, the update is closed while it still looks
// for the boot loader, which does not answer: the message says the drive may
// still wait there, never that it is unchanged.
TEST_F(FirmwareUpdateTest, ClosedBeforeTheBootLoaderAnsweredSaysADriveLeftThereMayStillWait)
{
    m_drive.SetBootMode(true);
    m_drive.SetBootFault({fakedrive::Fault::NoReply, 0, -1});
    lmtest::TestFamilyDocument document;
    document.SetDevicePort(DevicePort(kPortText));
    document.answers.comThread = true;
    document.answers.connected = false;
    document.SetState(InverterDocument::StateReady);
    document.SetDriveLeftInBootLoader(true);
    ConnectionSuspender suspender(nullptr);
    FirmwareSteps steps;
    ASSERT_TRUE(steps.TakeOverFrom(&document, suspender, nullptr));
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
    dialog->SetSteps(steps);
    ASSERT_TRUE(DeliverUntil([&] { return dialog->GetStep() == FirmwareUpdateDialog::ConnectFast; }));
    EXPECT_FALSE(lmtest::SaveScreenshot(dialog.get(), wxT("firmwareupdate_runagain_lookingforbootloader")).empty());
    // Nothing was sent to restart the drive: the close box ends the update at once.
    EXPECT_TRUE(dialog->Close());
    EXPECT_TRUE(dialog->HasEnded());
    Settle();
    EXPECT_TRUE(UpdateExchanges(m_drive).empty());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(),
              wxT("The firmware update was aborted.\nThe drive may be waiting in its boot loader: running the "
                  "firmware update again reaches it."));
    EXPECT_TRUE(m_drive.InBootMode());
    EXPECT_EQ(dialog->GetDriveState(), FirmwareUpdateDialog::DriveState::MayBeInBootLoader);
}

struct LostReplyCase {
    const char* name;
    fakedrive::FaultSetting fault; // of one flash request
    int skip;                      // flash requests answered before it
    std::vector<std::string> exchanges;
};

void PrintTo(const LostReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateLostReply : public FirmwareUpdateTest, public testing::WithParamInterface<LostReplyCase> {};

// One reply lost on the line in the middle of programming, or one request
// the boot loader refused as busy: the page write is made again, and the
// update ends as if nothing had happened.
TEST_P(FirmwareUpdateLostReply, IsRetriedAndTheUpdateEndsWithTheFlashEqualToTheFile)
{
    m_drive.SetFlashFault(GetParam().fault, GetParam().skip);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_OK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(UpdateExchanges(m_drive), GetParam().exchanges);
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
    EXPECT_FALSE(m_drive.InBootMode());
    EXPECT_EQ(dialog->GetProgress(), 100);
}

std::vector<std::string> WithRepeated(std::vector<std::string> exchanges, size_t at, size_t count)
{
    const auto first = exchanges.begin() + static_cast<std::ptrdiff_t>(at);
    const std::vector<std::string> again(first, first + static_cast<std::ptrdiff_t>(count));
    exchanges.insert(exchanges.begin() + static_cast<std::ptrdiff_t>(at), again.begin(), again.end());
    return exchanges;
}

// The boot loader's answer that another service keeps it busy.
constexpr uint8_t kBusy = 0x86;
const fakedrive::FaultSetting kLostOnce{fakedrive::Fault::NoReply, 0, 1};
const fakedrive::FaultSetting kRefusedBusyOnce{fakedrive::Fault::DeviceError, kBusy, 1};

const LostReplyCase kLostReplyCases[] = {
    // The second page write's reply: it and its read-back are made again.
    {"PageWrite", kLostOnce, 2,
     Concat(Concat({"w3:80", "w3:04"}, WithRepeated(RecordExchanges(5, true), 2, 1)), {"w3:00"})},
    // The third read-back's reply: the page is written and read again.
    {"ReadBack", kLostOnce, 5,
     Concat(Concat({"w3:80", "w3:04"}, WithRepeated(RecordExchanges(5, true), 4, 2)), {"w3:00"})},
    // The boot loader refused the second page write: it carried nothing out.
    {"PageWriteRefusedBusy", kRefusedBusyOnce, 2,
     Concat(Concat({"w3:80", "w3:04"}, WithRepeated(RecordExchanges(5, true), 2, 1)), {"w3:00"})},
    // It refused the first read-back: the page is written and read again.
    {"ReadBackRefusedBusy", kRefusedBusyOnce, 1,
     Concat(Concat({"w3:80", "w3:04"}, WithRepeated(RecordExchanges(5, true), 0, 2)), {"w3:00"})},
};

INSTANTIATE_TEST_SUITE_P(Programming, FirmwareUpdateLostReply, testing::ValuesIn(kLostReplyCases),
                         [](const testing::TestParamInfo<LostReplyCase>& info) { return std::string(info.param.name); });

struct GiveUpCase {
    const char* name;
    fakedrive::FaultSetting fault; // of the flash requests from the second page write on
    int code;                      // the failure the message names
    std::vector<std::string> exchanges;
};

void PrintTo(const GiveUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateGivesUp : public FirmwareUpdateTest, public testing::WithParamInterface<GiveUpCase> {};

// A page write that stays unanswered or refused: after the retries the user
// hears of it once, that the drive waits in its boot loader and the update
// can be run again; nothing later adds a second message. Where the drive
// still answers, it gets the closing restart into its boot loader.
TEST_P(FirmwareUpdateGivesUp, WithOneMessageThatNamesTheBootLoader)
{
    m_drive.SetFlashFault(GetParam().fault, 2);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    // Replies that were still on their way have arrived.
    Settle();
    ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
    EXPECT_EQ(m_messages.LastMessage(),
              InverterDocument::GetErrorText(InverterDocument::ToParameterError(GetParam().code),
                                             wxT("Programming at #00010010 failed.")) +
                  wxT("\nThe drive waits in its boot loader: run the firmware update again."));
    EXPECT_EQ(UpdateExchanges(m_drive), GetParam().exchanges);
    EXPECT_TRUE(m_drive.InBootMode());
}

const GiveUpCase kGiveUpCases[] = {
    // The attempts after the first cannot make the link again, nor can the closing restart.
    {"LinkLostForGood", {fakedrive::Fault::Silence, 600000, 1}, CommResult::kNoReply,
     Concat({"w3:80", "w3:04"}, Concat(RecordExchanges(1, true), {"W10010"}))},
    // The drive answers all but this page write: it is tried a few times.
    {"PageWriteNeverAnswered", {fakedrive::Fault::NoReply, 0, ZSP::Connection::kFlashWriteAttempts},
     CommResult::kNoReply,
     Concat({"w3:80", "w3:04"}, Concat(RecordExchanges(1, true), {"W10010", "W10010", "W10010", "w3:80"}))},
    // The boot loader stays busy: the page is asked again three times, then
    // the update ends with the restart into the boot loader that took the start.
    {"PageWriteRefusedForGood", {fakedrive::Fault::DeviceError, kBusy, -1}, CommResult::kServiceBusy,
     Concat({"w3:80", "w3:04"}, Concat(RecordExchanges(1, true), {"W10010", "W10010", "W10010", "W10010", "w3:80"}))},
};

INSTANTIATE_TEST_SUITE_P(Programming, FirmwareUpdateGivesUp, testing::ValuesIn(kGiveUpCases),
                         [](const testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

// The boot loader is not lost with the link: once the drive answers again the
// update runs to its end.
TEST_F(FirmwareUpdateTest, AfterALinkLostForGoodTheUpdateRunsAgain)
{
    m_drive.SetFlashFault({fakedrive::Fault::Silence, 600000, 1}, 2);
    {
        std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
            Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
        ASSERT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    }
    // The drive answers again.
    m_drive.SetFlashFault({});
    m_drive.ClearLog();
    m_messages.Clear();
    // It answers only at 115200 now: the connects at 38400 go unanswered first.
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> again(
        Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(again.get()), wxID_OK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
    EXPECT_FALSE(m_drive.InBootMode());
}

struct RefusedStepCase {
    const char* name;
    std::function<void(fakedrive::FakeDrive&)> arrange;
    std::vector<std::string> exchanges;
    const wxChar* failure; // what the message says before the drive's state
};

void PrintTo(const RefusedStepCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateRefusedStep : public FirmwareUpdateTest, public testing::WithParamInterface<RefusedStepCase> {};

// A drive that does not confirm the step that would change it runs on as it
// was: the update ends there, sends nothing more, and says it is unchanged.
TEST_P(FirmwareUpdateRefusedStep, EndsWithTheDriveUnchangedAndNothingMoreSent)
{
    GetParam().arrange(m_drive);
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, ShortTimeoutThread(), true), [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    Settle();
    EXPECT_EQ(UpdateExchanges(m_drive), GetParam().exchanges);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(GetParam().failure)) << m_messages.LastMessage();
    EXPECT_TRUE(m_messages.LastMessage().EndsWith(wxT("\nThe drive is unchanged."))) << m_messages.LastMessage();
    EXPECT_EQ(dialog->GetDriveState(), FirmwareUpdateDialog::DriveState::Unchanged);
    EXPECT_EQ(m_drive.Restarts(), 0);
    EXPECT_EQ(m_drive.GetFirmwareState(), fakedrive::FakeDrive::FirmwareState::Running);
    EXPECT_TRUE(m_drive.WrittenMemory(kFlashKind).empty());
}

// The drive's command table, whose writes it refuses.
constexpr uint16_t kCommandTable = 3;
constexpr uint8_t kRefusedCode = 0x86;

const RefusedStepCase kRefusedStepCases[] = {
    // No start follows, and no second restart.
    {"RestartRefused", [](fakedrive::FakeDrive& d) { d.SetTableWriteError(kCommandTable, kRefusedCode); },
     {"w3:80"}, wxT("The drive refused to restart into its boot loader.")},
    // The connects at 38400 go unanswered (two requests each); the drive then
    // answers at 115200 but, running its firmware, refuses the start.
    {"AnsweringAt115200WithoutBeingABootLoader",
     [](fakedrive::FakeDrive& d) {
         d.SetFault({fakedrive::Fault::NoReply, 0, 4});
         d.SetCommandFault(FirmwareUpdateDialog::kCommandStartUpdate,
                           {fakedrive::Fault::DeviceError, kRefusedCode, -1});
     },
     {"w3:04"}, wxT("Programming failed.")},
};

INSTANTIATE_TEST_SUITE_P(Drive, FirmwareUpdateRefusedStep, testing::ValuesIn(kRefusedStepCases),
                         [](const testing::TestParamInfo<RefusedStepCase>& info) { return std::string(info.param.name); });

// Steps that did not get the stop of the program's control delivered never
// restart the drive, whoever started the dialog.
TEST_F(FirmwareUpdateTest, WithoutTheStopDeliveredTheDriveIsNeverRestarted)
{
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    dialog->SetSteps(FirmwareSteps());
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    EXPECT_TRUE(UpdateExchanges(m_drive).empty());
    EXPECT_EQ(m_drive.Restarts(), 0);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().EndsWith(wxT("\nThe drive is unchanged."))) << m_messages.LastMessage();
}

struct RefusedFileCase {
    const char* name;
    std::string text;
    const char* message; // $1: the path
};

void PrintTo(const RefusedFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateRefusedFile : public FirmwareUpdateTest, public testing::WithParamInterface<RefusedFileCase> {};

// Files that could not put exactly their bytes into the flash end the dialog
// before anything reaches the drive: it is never reset into its boot loader.
TEST_P(FirmwareUpdateRefusedFile, SendsNothing)
{
    ASSERT_TRUE(lmtest::WriteFileBytes(m_path, GetParam().text));
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxString::Format(GetParam().message, m_path));
    EXPECT_TRUE(m_drive.Requests().empty());
    EXPECT_FALSE(m_drive.InBootMode());
}

const std::string kS7 = srectest::Record('7', "00000000") + "\n";
const std::string kS0 = srectest::Record('0', "000048445200") + "\n";

const RefusedFileCase kRefusedFileCases[] = {
    {"HeaderAndEndOnly", kS0 + srectest::Record('9', "0000") + "\n",
     "The file '%s' holds no data to program. Nothing was sent to the drive."},
    {"RecordsWithoutData", kS0 + srectest::DataRecord('1', 0x1000, {}) + "\n" + kS7,
     "The file '%s' holds no data to program. Nothing was sent to the drive."},
    {"RecordsThatDisagree",
     srectest::DataRecord('1', 0x1010, std::vector<uint8_t>(16, 0x80)) + "\n" +
         srectest::DataRecord('1', 0x1000, std::vector<uint8_t>(17, 0x01)) + "\n" + kS7,
     "Records of the file '%s' give different bytes for address #00001010. Nothing was sent to the drive."},
    {"DataOver240Bytes", srectest::DataRecord('3', 0, std::vector<uint8_t>(241, 0x5A)) + "\n" + kS7,
     "E121 File %s is not a valid SREC file!"},
};

INSTANTIATE_TEST_SUITE_P(Files, FirmwareUpdateRefusedFile, testing::ValuesIn(kRefusedFileCases),
                         [](const testing::TestParamInfo<RefusedFileCase>& info) { return std::string(info.param.name); });

// Records out of address order whose rows meet: each fill carries the bytes
// the other record gives there, so the flash holds exactly the file's bytes,
// and the fill only where the file gives none.
TEST_F(FirmwareUpdateTest, RecordsOutOfOrderThatShareARowLeaveTheFlashEqualToTheFile)
{
    std::vector<uint8_t> high(16);
    std::vector<uint8_t> low(17);
    for (size_t i = 0; i < high.size(); ++i)
        high[i] = static_cast<uint8_t>(0x90 + i);
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = static_cast<uint8_t>(0x10 + i);
    low[16] = high[0]; // the byte both give
    const std::string text = kS0 + srectest::DataRecord('1', 0x1010, high) + "\n" +
                             srectest::DataRecord('1', 0x1000, low) + "\n" +
                             srectest::DataRecord('1', 0x1028, {0xAB, 0xCD}) + "\n" +
                             srectest::DataRecord('1', 0x1020, std::vector<uint8_t>(8, 0x33)) + "\n" + kS7;
    ASSERT_TRUE(lmtest::WriteFileBytes(m_path, text));
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_OK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    std::map<uint32_t, uint8_t> expected;
    // The last record's row runs to 0x1037.
    for (uint32_t a = 0x1000; a < 0x1038; ++a)
        expected[a] = 0xFF;
    for (size_t i = 0; i < low.size(); ++i)
        expected[0x1000 + static_cast<uint32_t>(i)] = low[i];
    for (size_t i = 0; i < high.size(); ++i)
        expected[0x1010 + static_cast<uint32_t>(i)] = high[i];
    for (uint32_t a = 0x1020; a < 0x1028; ++a)
        expected[a] = 0x33;
    expected[0x1028] = 0xAB;
    expected[0x1029] = 0xCD;
    EXPECT_EQ(m_drive.WrittenMemory(kFlashKind), expected);
}

// The file is decoded before the drive is reset: what happens to it while the
// update runs reaches no drive.
TEST_F(FirmwareUpdateTest, AFileChangedWhileProgrammingChangesNothing)
{
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(Show(true),
                                                                                 [](wxWindow* w) { w->Destroy(); });
    bool changed = false;
    ASSERT_TRUE(DeliverUntil([&] {
        if (!changed && dialog->GetStep() == FirmwareUpdateDialog::Programming) {
            changed = true;
            // Other bytes, and no end.
            EXPECT_TRUE(lmtest::WriteFileBytes(
                m_path, kS0 + srectest::DataRecord('3', kImageAddress, std::vector<uint8_t>(16, 0x55)) + "\n"));
        }
        return dialog->HasEnded();
    }));
    EXPECT_TRUE(changed);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(UpdateExchanges(m_drive), Concat(Concat({"w3:80", "w3:04"}, RecordExchanges(5, true)), {"w3:00"}));
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
}

// A drive whose boot loader does not confirm the return to normal mode.
class RefusingNormalModeWrapper : public ZSP::ZSP_RM {
public:
    explicit RefusingNormalModeWrapper(int comPort) : m_comPort(comPort) {}
    uint8_t SetCOMPort(int, int baudRate) override { return ZSP_RM::SetCOMPort(m_comPort, baudRate); }
    uint8_t WR_Table(uint16_t table, uint8_t length, const uint8_t* data) override
    {
        if (table == 3 && length == 1 && data[0] == FirmwareUpdateDialog::kCommandNormalMode)
            return 33;
        return ZSP_RM::WR_Table(table, length, data);
    }

private:
    int m_comPort;
};

class RefusingNormalModeConnection : public ZSP::Connection {
protected:
    std::unique_ptr<ZSP::ZSP_RM> CreateWrapper() override
    {
        return std::make_unique<RefusingNormalModeWrapper>(kComPort);
    }
};

TEST_F(FirmwareUpdateTest, AnUnconfirmedReturnToNormalModeEndsWithCancel)
{
    auto* thread = new DravonComThread(std::make_unique<RefusingNormalModeConnection>());
    std::unique_ptr<FirmwareUpdateDialog, std::function<void(wxWindow*)>> dialog(
        Show(true, thread, true), [](wxWindow* w) { w->Destroy(); });
    EXPECT_EQ(RunToEnd(dialog.get()), wxID_CANCEL);
    EXPECT_EQ(Flash(kImageAddress, m_image.size()), m_image);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_NE(m_messages.LastMessage().Find(wxT("Programming failed.")), wxNOT_FOUND);
}

// A flash that holds its first write until the test lets it go, and tells when
// the thread that owns it has ended.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool open = false;
    std::atomic<bool> wrapperGone {false};
};

class HoldingWrapper : public ZSP::ZSP_RM {
public:
    HoldingWrapper(int comPort, Gate& gate) : m_comPort(comPort), m_gate(gate) {}
    ~HoldingWrapper() override { m_gate.wrapperGone = true; }
    uint8_t SetCOMPort(int, int baudRate) override { return ZSP_RM::SetCOMPort(m_comPort, baudRate); }
    uint8_t WR_Page(uint8_t kind, uint32_t address, uint8_t count, const uint8_t* data) override
    {
        std::unique_lock<std::mutex> lock(m_gate.mutex);
        m_gate.writing = true;
        m_gate.changed.notify_all();
        m_gate.changed.wait(lock, [&] { return m_gate.open; });
        lock.unlock();
        return ZSP_RM::WR_Page(kind, address, count, data);
    }

private:
    int m_comPort;
    Gate& m_gate;
};

class HoldingConnection : public ZSP::Connection {
public:
    explicit HoldingConnection(Gate& gate) : m_gate(gate) {}

protected:
    std::unique_ptr<ZSP::ZSP_RM> CreateWrapper() override { return std::make_unique<HoldingWrapper>(kComPort, m_gate); }

private:
    Gate& m_gate;
};

TEST_F(FirmwareUpdateTest, AThreadThatDoesNotStopInTimeIsAbandonedAndNeverPostsToTheGoneDialog)
{
    auto gate = std::make_shared<Gate>();
    auto* thread = new DravonComThread(std::make_unique<HoldingConnection>(*gate));
    auto* dialog = Show(true, thread, true);
    FirmwareUpdateDialog::Delays delays = ShortDelays();
    delays.destroyWaitTries = 1;
    delays.waitStepMs = 1;
    dialog->SetDelays(delays);
    ASSERT_TRUE(DeliverUntil([&] {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->writing;
    }));
    // The first record is on its way while the dialog goes.
    delete dialog;
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    // The write's reply is dropped and the thread deletes itself when it ends.
    ASSERT_TRUE(DeliverUntil([&] { return gate->wrapperGone.load(); }));
    Settle();
    EXPECT_EQ(m_messages.Count(), 0u);
}

} // namespace
