// A service that borrows the link of a drive whose own oscilloscope is shown
// and polled, as a user meets it: level 4, the Oscilloscope page with
// "Internal oscilloscope active" ticked, then Device > Read everything or a
// firmware update from the Device menu. A dialog stands above the service's
// own one until the service has ended, as a box opened by something else
// would. The scope's poll pauses while the service holds the link and goes on
// after it; no box opens over the service; the service's dialog ends its own
// loop once the dialog above it has closed; the document's link comes back,
// and File > Exit ends it all.
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxtaskbar.h"
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/readparametersdialog.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/scope/scopepane_support.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/src/service/quickfirmwareupdates.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tools/fakedrive/drivetables.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using OnlinePanel = OscilloscopeControlPanelOnline;
using DriveFirmware = fakedrive::FakeDrive::FirmwareState;

constexpr int kComPort = 18;
constexpr uint16_t kScopeTable = 197; // the settings table of a "GDS" drive
constexpr uint32_t kBase = 0x00200000;
constexpr uint32_t kOff = 0xFFFFFFFF;
constexpr uint32_t kImageAddress = 0x30000;
// How long a service may take here before the test gives it up.
constexpr int kServiceLimitMs = 60000;

// Shows a plain dialog modally over parent until done says so (or the limit
// has passed); done's last answer.
bool ShowDialogUntil(wxWindow* parent, const std::function<bool()>& done)
{
    wxDialog dialog(parent, wxID_ANY, wxT("Another dialog"), wxDefaultPosition, wxSize(240, 120));
    wxTimer watch;
    int waitedMs = 0;
    bool answer = false;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        waitedMs += 20;
        answer = done();
        if (answer || waitedMs > kServiceLimitMs) {
            watch.Stop();
            dialog.EndModal(wxID_OK);
        }
    });
    watch.Start(20);
    dialog.ShowModal();
    return answer;
}

// While the first dialog of the service's kind runs, a plain dialog opens
// above it and stays until the service has ended beneath it.
template <class Service>
class DialogAboveTheService : public wxModalDialogHook {
public:
    explicit DialogAboveTheService(std::function<bool(Service*)> ended) : m_ended(std::move(ended)) { Register(); }
    ~DialogAboveTheService() override { Unregister(); }

    bool Opened() const { return m_opened; }
    // The service had ended when the dialog above it closed.
    bool EndedBeneath() const { return m_endedBeneath; }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* service = dynamic_cast<Service*>(dialog);
        if (service == nullptr || m_opened)
            return wxID_NONE;
        m_opened = true;
        wxWeakRef<Service> weak(service);
        wxTheApp->CallAfter([this, weak] {
            if (weak)
                m_endedBeneath = ShowDialogUntil(weak.get(), [&] { return !weak || m_ended(weak.get()); }) && weak;
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<bool(Service*)> m_ended;
    bool m_opened = false;
    bool m_endedBeneath = false;
};

// A service whose loop did not end would hold the test for ever: past the
// limit the innermost loop is ended and the test fails.
class LoopGuard : public wxTimer {
public:
    LoopGuard() { StartOnce(kServiceLimitMs + 10000); }
    ~LoopGuard() override { Stop(); }
    bool Fired() const { return m_fired; }
    void Notify() override
    {
        m_fired = true;
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->Exit();
    }

private:
    bool m_fired = false;
};

class ServiceUnderTheDrivesOwnScope : public lmtest::DriveSessionTest {
protected:
    void SetUp() override
    {
        SetAccessLevel(4);
        ASSERT_TRUE(StartDrive(kComPort));
        fakedrive::SetCompleteDrive(m_drive);
        m_drive.SetInternalScope(kScopeTable, {0, kBase, 0}, {0, 0, 0, kOff, 2, kOff, 1, 0, 10});
        m_drive.SetBootLoader(true);
        m_document = OpenDrive();
        ASSERT_NE(m_document, nullptr) << m_messages.LastMessage();
        m_frame = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
        ASSERT_NE(m_frame, nullptr);
        ASSERT_NO_FATAL_FAILURE(ShowTheDrivesOwnScope());
        ASSERT_TRUE(PollGoesOn()) << "the drive's own oscilloscope is polled";
        m_messages.Clear();
        ASSERT_NE(m_frame->GetStatusBar(), nullptr);
        m_frame->GetStatusBar()->SetStatusText(wxString());
    }

    void ShowTheDrivesOwnScope()
    {
        scopetest::ClickGroup(m_frame, TaskBarPanel::kOscilloscopeId);
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_frame->IsScopePageShown(); }));
        auto* panel = dynamic_cast<OnlinePanel*>(scopetest::TaskBarOf(m_frame)->GetScopePanel());
        ASSERT_NE(panel, nullptr);
        auto* box = dynamic_cast<wxCheckBox*>(panel->FindWindow(OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(lmtest::YieldUntil([&] { return box->IsShownOnScreen() && box->IsEnabled(); }));
        box->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE);
        tick.SetEventObject(box);
        tick.SetInt(1);
        box->ProcessWindowEvent(tick);
        ASSERT_TRUE(lmtest::YieldUntil([&] { return panel->IsInternalLayoutSet(); })) << m_messages.LastMessage();
    }

    size_t ScopeStatusReads() const
    {
        size_t count = 0;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive))
            count += exchange.op == 'r' && exchange.where == kScopeTable;
        return count;
    }

    // The drive's own oscilloscope is asked for its status again and again.
    bool PollGoesOn()
    {
        const size_t before = ScopeStatusReads();
        return lmtest::YieldUntil([&] { return ScopeStatusReads() >= before + 3; }, 10000);
    }

    void Choose(int command)
    {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        lmtest::Settle();
    }

    // After the service: no box, the link back, the scope polled again, and
    // File > Exit closes the drive and its window.
    void ExpectTheLinkBackAndExit(const wxString& screenshot)
    {
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        // No poll went, so none failed over the borrowed link.
        EXPECT_FALSE(m_frame->GetStatusBar()->GetStatusText().Contains(wxT("Oscilloscope")))
            << m_frame->GetStatusBar()->GetStatusText();
        EXPECT_TRUE(m_frame->IsEnabled());
        ASSERT_TRUE(lmtest::YieldUntil([&] { return m_document->IsConnected(); }, 20000))
            << "the document's link came back";
        EXPECT_TRUE(PollGoesOn()) << "the poll goes on after the service";
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        lmtest::SaveScreenshot(m_frame, screenshot);

        // The values read are not kept in a file: the one question, answered
        // with the button that closes without saving.
        wxWeakRef<MainFrame> frame(m_frame);
        m_messages.SetAnswer(wxID_CLOSE);
        Choose(wxID_EXIT);
        EXPECT_LE(m_messages.Count(), 1u) << m_messages.LastMessage();
        EXPECT_TRUE(m_manager->GetDocumentsVector().empty());
        lmtest::Settle();
        EXPECT_FALSE(frame) << "File > Exit closed the drive's window";
    }

    // The scope's status reads from the first look at the service's dialog
    // (the link already borrowed) to the last one (the service ended, the
    // link not yet given back).
    struct ReadsWhileHeld {
        size_t first = 0;
        size_t last = 0;
        bool seen = false;
        void Note(size_t reads)
        {
            if (!seen)
                first = reads;
            seen = true;
            last = reads;
        }
        size_t Count() const { return last - first; }
    };

    DravonDeviceDocument* m_document = nullptr;
    MainFrame* m_frame = nullptr;
    scopetest::ConfigStore m_config;
};

TEST_F(ServiceUnderTheDrivesOwnScope, ReadEverythingEndsAndTheLinkComesBack)
{
    ReadsWhileHeld held;
    DialogAboveTheService<ReadParametersDialog> above([&](ReadParametersDialog* dialog) {
        held.Note(ScopeStatusReads());
        return dialog->GetResult() == wxID_OK;
    });
    LoopGuard guard;
    const size_t exchangesBefore = zsptest::ExchangesOf(m_drive).size();
    Choose(cmd::Read);
    ASSERT_FALSE(guard.Fired()) << "the read's dialog did not end its loop";
    EXPECT_TRUE(above.Opened());
    EXPECT_TRUE(above.EndedBeneath()) << "the read ended while the dialog above it was open";
    EXPECT_TRUE(held.seen);
    EXPECT_EQ(held.Count(), 0u) << "the scope was polled over the borrowed link";
    EXPECT_GT(zsptest::ExchangesOf(m_drive).size(), exchangesBefore + 10) << "the read went to the drive";
    ExpectTheLinkBackAndExit(wxT("service_read_everything_under_the_drives_scope"));
}

TEST_F(ServiceUnderTheDrivesOwnScope, AFirmwareUpdateEndsAndTheLinkComesBack)
{
    lmtest::QuickFirmwareUpdates quick;
    lmtest::TempDir dir;
    const std::string path = dir.File("fw.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(kImageAddress, 32, 16)));
    ReadsWhileHeld held;
    DialogAboveTheService<FirmwareUpdateDialog> above([&](FirmwareUpdateDialog* dialog) {
        held.Note(ScopeStatusReads());
        return dialog->HasEnded();
    });
    LoopGuard guard;
    {
        lmtest::ChosenFiles chosen({wxString::FromUTF8(path)});
        Choose(cmd::FirmwareUpdate);
    }
    ASSERT_FALSE(guard.Fired()) << "the update's dialog did not end its loop";
    EXPECT_TRUE(above.Opened());
    EXPECT_TRUE(above.EndedBeneath()) << "the update ended while the dialog above it was open";
    EXPECT_TRUE(held.seen);
    EXPECT_EQ(held.Count(), 0u) << "the scope was polled while the update held the port";
    EXPECT_EQ(m_drive.Restarts(), 1);
    EXPECT_EQ(m_drive.GetFirmwareState(), DriveFirmware::Running);
    ExpectTheLinkBackAndExit(wxT("service_firmware_update_under_the_drives_scope"));
}

} // namespace
