// Every kind of window that asks a drive for a reply, closed while the reply
// is on its way: the drive answers late (the fake drive's late replies, or a
// call the second family's stand-in library holds), the user closes the
// window or leaves its page meanwhile, and when the answer comes nothing
// reaches the window (under AddressSanitizer a post to it would be a use
// after free).
#include "src/cockpit/controlitemerror.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/solmaradevicedocument.h"
#include "src/kit/readparametersdialog.h"
#include "src/service/errorstateframe.h"
#include "src/service/errorstatepanel.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/service/selfcommissioning.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/errorstate_support.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/modaldriver.h"
#include "tests/support/tempdir.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrefreshtimerctrl.h"

#include <wx/button.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;
using lmtest::YieldUntil;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr int kComPort = 9;
constexpr int kBootLoaderComPort = 7;
// Longer than a window takes to go, shorter than the thread waits for a reply.
constexpr int kLateReplyMs = 400;
// Long enough for every late answer of a row to have been posted and handled.
constexpr long kAnswersOverMs = 5 * kLateReplyMs;
// A drive that got no request this long has answered what it was asked.
constexpr long kQuietMs = 200;
constexpr uint16_t kStatusTable = 88;
constexpr uint16_t kSelfCommissioningTable = 121;
constexpr uint16_t kAcknowledgeTable = 133;
constexpr uint16_t kDeleteHistoryTable = 196;
constexpr uint16_t kParameterTable = 9;
constexpr const char* kSecondFamilyReset = "ResetDrive";

void Click(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// The error words the error list shows: one error, so Reset is offered.
void GiveOneError(InverterDocument& document)
{
    InverterParameterObjectVector& values = *document.GetParameterVector();
    for (lmx::ParameterId id : {0x70075u, 0x70076u, 0x70077u, 0x7008Du}) {
        if (!values.Exists(id))
            values.Create(id, nullptr);
        values.SetProperty(id, lmx::kKeyValue, lm::Variant(uint32_t(id == 0x70077u ? 1 : 0)), kAssign, nullptr);
    }
}

class SecondFamilyDocument : public SolmaraDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

class WindowsGoneBeforeTheirReply : public lmtest::DriveSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDrive(kComPort));
        // A drive at rest and ready, as the self-commissioning wants it.
        m_drive.SetTable(kStatusTable, fakedrive::Bytes{3, 0, 0, 0});
        m_document = OpenDrive();
        ASSERT_NE(m_document, nullptr) << m_messages.LastMessage();
        m_main = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
        ASSERT_NE(m_main, nullptr);
        // The test's own steps are the only requests besides the windows'.
        if (auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(m_main->FindWindow(cmd::RefreshTime)))
            refresh->Enable(false);
        GiveOneError(*m_document);
        m_drive.ClearLog();
        m_savedDelays = FirmwareUpdateDialog::GetDefaultDelays();
    }
    ~WindowsGoneBeforeTheirReply() override
    {
        FirmwareUpdateDialog::SetDefaultDelays(m_savedDelays);
        m_secondFamily.reset();
        CloseSession();
    }

    // Once the reads the document started are answered, the drive takes
    // kLateReplyMs longer for every answer: the window's request is then the
    // one whose answer is on its way, and it comes within the row's wait.
    static void AnswerLate(fakedrive::FakeDrive& drive)
    {
        size_t seen = drive.Requests().size();
        for (int tries = 0; tries < 25; ++tries) {
            YieldUntil([] { return false; }, kQuietMs);
            const size_t now = drive.Requests().size();
            if (now == seen)
                break;
            seen = now;
        }
        drive.SetFault({fakedrive::Fault::LateReply, kLateReplyMs, -1});
    }

    // Whether the drive has been asked to write (or read) that table.
    static bool HasAsked(const fakedrive::FakeDrive& drive, char op, uint16_t table)
    {
        const auto exchanges = zsptest::ExchangesOf(drive);
        return std::any_of(exchanges.begin(), exchanges.end(),
                           [&](const zsptest::Exchange& e) { return e.op == op && e.where == table; });
    }

    // A frame of the user's that holds one window made on a document.
    static wxFrame* NewFrame(const char* title)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(520, 360));
        frame->Show();
        return frame;
    }

    static ControlItemError* NewErrorList(wxFrame* frame, InverterDocument* document)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("layout"), lm::Variant(std::wstring(L"left")), kAssign);
        attributes.Set(wxT("paramobjid"), lm::Variant(uint32_t(0x70077)), kAssign);
        return dynamic_cast<ControlItemError*>(CreateControlItem(wxT("ListCtrlError"), attributes, document, frame,
                                                                 wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                                                 wxT("ControlItem")));
    }

public:
    // ---- The rows: each asks, and the user closes the window before the answer is back. ----

    void ResetOnTheErrorList()
    {
        wxFrame* frame = NewFrame("error list");
        ControlItemError* errors = NewErrorList(frame, m_document);
        ASSERT_NE(errors, nullptr);
        Settle();
        AnswerLate(m_drive);
        Click(errors->GetResetButton());
        ASSERT_TRUE(YieldUntil([&] { return HasAsked(m_drive, 'w', kAcknowledgeTable); }));
        frame->Close(true);
    }

    void ReadDialogOnTheDocumentsThread()
    {
        wxFrame* frame = NewFrame("read dialog");
        auto* dialog = new ReadParametersDialog(frame, m_document, m_document->GetComThread());
        dialog->GetIdList() = {0x20045};
        AnswerLate(m_drive);
        // Shown, the dialog starts its transfer and asks for the first value.
        dialog->Show();
        ASSERT_TRUE(YieldUntil([&] { return HasAsked(m_drive, 'r', kParameterTable); }));
        frame->Close(true);
    }

    void DeleteOnTheErrorPage()
    {
        lmtest::GiveDriveHistory(m_drive, {{7, 3725, 360000, 565.5f}});
        m_main->ShowErrorStatePage();
        Settle();
        auto* page = dynamic_cast<ErrorStateMainPanel*>(m_main->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        page->RequestValues();
        ErrorStatePanel* panel = page->GetErrorStatePanel();
        // The delete button is there for a drive with an extended history, and
        // offered once the page shows an error of it.
        ASSERT_NE(panel->GetDeleteButton(), nullptr);
        ASSERT_TRUE(DeliverUntil([&] { return panel->GetDeleteButton()->IsEnabled(); }));
        AnswerLate(m_drive);
        Click(panel->GetDeleteButton());
        ASSERT_TRUE(YieldUntil([&] { return HasAsked(m_drive, 'w', kDeleteHistoryTable); }));
        // The user goes to another page.
        m_main->ShowEmptySchematicPage();
    }

    void StartOfTheSelfCommissioning()
    {
        // The fake drive keeps no actual values: the document holds the motor's speed, at rest.
        InverterParameterObjectVector& values = *m_document->GetParameterVector();
        if (!values.Exists(selfcom::kStandstillId))
            values.Create(selfcom::kStandstillId, nullptr);
        values.SetProperty(selfcom::kStandstillId, lmx::kKeyValue, lm::Variant(0.0), kAssign, nullptr);
        lmtest::ModalDriver driver({[&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
            ASSERT_NE(wizard, nullptr);
            const auto nextWhenEnabled = [wizard] {
                ASSERT_TRUE(DeliverUntil([wizard] {
                    wizard->OnTick();
                    return wizard->FindWindow(wxID_FORWARD)->IsEnabled();
                }));
                lmtest::PressButton(wizard, wxID_FORWARD);
                Settle();
            };
            // Intro, Release, Standstill: on to the Start page.
            for (int page = 0; page < 3; ++page)
                nextWhenEnabled();
            ASSERT_EQ(wizard->GetCurrentPage(), wizard->GetPage(SelfCommissioning::Start));
            AnswerLate(m_drive);
            nextWhenEnabled();
            ASSERT_TRUE(YieldUntil([&] { return HasAsked(m_drive, 'w', kSelfCommissioningTable); }));
            lmtest::PressButton(wizard, wxID_CANCEL);
        }});
        wxCommandEvent command(wxEVT_MENU, cmd::Commissioning);
        command.SetEventObject(m_main);
        m_main->GetEventHandler()->ProcessEvent(command);
        EXPECT_EQ(driver.Opened().size(), 1u);
        // Leaving while the start's answer is on its way says once that the
        // drive may be measuring; the late answer itself adds nothing.
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("not confirmed: the drive may be measuring the motor")))
            << m_messages.LastMessage();
        m_messages.Clear();
    }

    void ConnectOfTheFirmwareUpdate()
    {
        // The dialog waits only briefly for its thread when it goes: the
        // thread still waits for the late answer then, and outlives it.
        FirmwareUpdateDialog::Delays delays;
        delays.afterResetMs = delays.afterStartMs = delays.afterDisconnectMs = delays.withoutConnectionMs = 5;
        delays.endWaitTries = delays.destroyWaitTries = 1;
        delays.waitStepMs = 5;
        FirmwareUpdateDialog::SetDefaultDelays(delays);
        zsptest::PrepareForConnect(m_bootLoaderDrive, kBoardTypeGDS, kFirmwareWord);
        m_bootLoaderDrive.SetBootLoader(true);
        ASSERT_TRUE(m_bootLoaderDrive.StartPty(kBootLoaderComPort));
        const std::string file = m_dir.File("fw.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(file, srectest::Image(0x20000, 48, 16)));
        AnswerLate(m_bootLoaderDrive);
        lmtest::ModalDriver driver({[&](wxDialog* dialog) {
            ASSERT_TRUE(YieldUntil([&] { return !m_bootLoaderDrive.Requests().empty(); }));
            // The user closes the dialog while it connects.
            dialog->Close();
        }});
        EXPECT_EQ(m_main->UpdateFirmware(wxString::FromUTF8(file), wxString(),
                                         wxString::Format(wxT("serial.zsp:COM%d"), kBootLoaderComPort)),
                  wxID_CANCEL);
    }

    void ResetOnTheSecondFamilysErrorList()
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(m_library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        m_brand.Set(wxT("Device2"), wxT("Drive S"));
        m_secondFamily = std::make_unique<SecondFamilyDocument>();
        ASSERT_TRUE(m_secondFamily->OnOpenDocument(wxT("serial.axleassist:COM1[1]")));
        ASSERT_TRUE(DeliverUntil([&] { return m_secondFamily->IsConnected(); }));
        m_secondFamily->SetConnectionState(InverterDocument::StateReady);
        GiveOneError(*m_secondFamily);
        wxFrame* frame = NewFrame("second family's error list");
        ControlItemError* errors = NewErrorList(frame, m_secondFamily.get());
        ASSERT_NE(errors, nullptr);
        Settle();
        // The library holds the reset until the window is gone.
        m_library.Bind<decltype(AxSim_Hold)>("AxSim_Hold")(kSecondFamilyReset, 1);
        Click(errors->GetResetButton());
        auto* waitForHeld = m_library.Bind<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall");
        ASSERT_TRUE(YieldUntil([&] { return waitForHeld(kSecondFamilyReset, 0) == 1; }));
        frame->Close(true);
    }

    // Whatever the row left held or late answers now.
    void LetTheAnswersCome()
    {
        Settle();
        if (m_library.IsLoaded())
            m_library.Bind<decltype(AxSim_Hold)>("AxSim_Hold")(kSecondFamilyReset, 0);
        // The threads get their answers and post them; the events are handled.
        YieldUntil([] { return false; }, kAnswersOverMs);
        Settle();
    }

protected:
    DravonDeviceDocument* m_document = nullptr;
    MainFrame* m_main = nullptr;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_bootLoaderDrive;
    FirmwareUpdateDialog::Delays m_savedDelays;
    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    std::unique_ptr<SecondFamilyDocument> m_secondFamily;
};

// One kind of window: how it asks and is closed.
struct AskingWindow {
    const char* name;
    void (WindowsGoneBeforeTheirReply::*askAndClose)();
};

class EveryWindowGoneBeforeItsReply : public WindowsGoneBeforeTheirReply,
                                      public testing::WithParamInterface<AskingWindow> {};

TEST_P(EveryWindowGoneBeforeItsReply, NoReplyReachesAWindowClosedWhileItWasOnItsWay)
{
    (this->*GetParam().askAndClose)();
    LetTheAnswersCome();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

INSTANTIATE_TEST_SUITE_P(
    WindowsGoneBeforeTheirReply, EveryWindowGoneBeforeItsReply,
    testing::Values(AskingWindow{"ErrorListReset", &WindowsGoneBeforeTheirReply::ResetOnTheErrorList},
                    AskingWindow{"ReadDialogOnTheDocumentsThread",
                                 &WindowsGoneBeforeTheirReply::ReadDialogOnTheDocumentsThread},
                    AskingWindow{"ErrorPageDeleteThenAnotherPage", &WindowsGoneBeforeTheirReply::DeleteOnTheErrorPage},
                    AskingWindow{"SelfCommissioningStartThenCancel",
                                 &WindowsGoneBeforeTheirReply::StartOfTheSelfCommissioning},
                    AskingWindow{"FirmwareUpdateClosedWhileItConnects",
                                 &WindowsGoneBeforeTheirReply::ConnectOfTheFirmwareUpdate},
                    AskingWindow{"SecondFamilyErrorListReset",
                                 &WindowsGoneBeforeTheirReply::ResetOnTheSecondFamilysErrorList}),
    [](const testing::TestParamInfo<AskingWindow>& info) { return std::string(info.param.name); });

} // namespace
