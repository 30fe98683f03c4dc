// The self-commissioning of a first-family drive on the fake drive over a
// pseudo-terminal: the drive's state word comes from its status table, the
// start is the one write of 0xAA to table 121, and the run ends on Done.
#include "src/service/selfcommissioning.h"

#include "src/documents/dravondevicedocument.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include "common.wx/lmxrefreshtimerctrl.h"

#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;
using Page = SelfCommissioning::Page;

constexpr int kComPort = 11;
constexpr uint8_t kBoardTypeGDS = 3;
constexpr uint16_t kFirmwareWord = 0x0391;
constexpr uint16_t kStatusTable = 88;
constexpr uint16_t kStartTable = 121;

bool IsOn(SelfCommissioning* wizard, Page page)
{
    return wizard->GetCurrentPage() == wizard->GetPage(page);
}

// Delivers the drive's replies until condition holds, with the wizard's tick
// one in ten passes.
bool TickUntil(SelfCommissioning* wizard, const std::function<bool()>& condition)
{
    int pass = 0;
    return DeliverUntil([&] {
        if (pass++ % 10 == 0)
            wizard->OnTick();
        return condition();
    });
}

class SelfCommissioningDriveTest : public testing::Test {
protected:
    SelfCommissioningDriveTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
    }
    ~SelfCommissioningDriveTest() override
    {
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
    }

    // The drive reports this state word from now on.
    void DriveState(uint8_t state) { m_drive.SetTable(kStatusTable, fakedrive::Bytes{state, 0, 0, 0}); }

    size_t StartWrites() const
    {
        const auto exchanges = zsptest::ExchangesOf(m_drive);
        return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(), [](const zsptest::Exchange& e) {
            return e.where == kStartTable;
        }));
    }

    // The program opens the fake drive, which is ready with its motor at rest;
    // the wizard's own ticks are the only requests of the state word.
    DravonDeviceDocument* OpenDriveAtRest()
    {
        if (!m_drive.StartPty(kComPort))
            return nullptr;
        zsptest::PrepareForConnect(m_drive, kBoardTypeGDS, kFirmwareWord);
        DriveState(3);
        DravonDeviceDocument* document = lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
        if (document == nullptr)
            return nullptr;
        if (auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow())) {
            if (auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(main->FindWindow(cmd::RefreshTime)))
                refresh->Enable(false);
        }
        // The fake drive keeps no actual values: the document holds the motor's speed, at rest.
        InverterParameterObjectVector& values = *document->GetParameterVector();
        if (!values.Exists(selfcom::kStandstillId))
            values.Create(selfcom::kStandstillId, nullptr);
        values.SetProperty(selfcom::kStandstillId, wxT("value"), lm::Variant(0.0),
                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        m_drive.ClearLog();
        return document;
    }

    void ExpectLinkLossShownDuringTheMeasurement(const std::function<void()>& cutLink, const wxString& screenshot);

    lmtest::MessageRecorder m_messages;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
};

TEST_F(SelfCommissioningDriveTest, AFirstFamilyRunSendsOneStartAndFollowsTheStatusTableToDone)
{
    DravonDeviceDocument* document = OpenDriveAtRest();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);

    bool sawMeasuring = false;
    lmtest::ModalDriver driver({[&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
        ASSERT_NE(wizard, nullptr);
        const auto stateWord = [document] {
            return document->GetPropertyULong(selfcom::kStateWordId, wxT("value"), 99);
        };
        const auto next = [wizard] {
            lmtest::PressButton(wizard, wxID_FORWARD);
            Settle();
        };
        const auto nextEnabled = [wizard] { return wizard->FindWindow(wxID_FORWARD)->IsEnabled(); };
        next();
        ASSERT_TRUE(TickUntil(wizard, [&] { return IsOn(wizard, Page::Release) && nextEnabled(); })) << stateWord();
        next();
        ASSERT_TRUE(TickUntil(wizard, [&] { return IsOn(wizard, Page::Standstill) && nextEnabled(); }));
        next();
        ASSERT_TRUE(IsOn(wizard, Page::Start));
        EXPECT_EQ(StartWrites(), 0u);
        next();
        ASSERT_TRUE(TickUntil(wizard, [&] { return IsOn(wizard, Page::ProcessActive); })) << wizard->GetErrorText();
        EXPECT_EQ(StartWrites(), 1u);
        DriveState(4);
        ASSERT_TRUE(TickUntil(wizard, [&] { return stateWord() == 4; }));
        sawMeasuring = IsOn(wizard, Page::ProcessActive);
        lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_drive_active"));
        DriveState(3);
        ASSERT_TRUE(TickUntil(wizard, [&] { return IsOn(wizard, Page::Done); })) << stateWord();
        next();
    }});
    EXPECT_TRUE(RunSelfCommissioning(document, main));
    EXPECT_TRUE(sawMeasuring);
    // The one command of the run: a write-and-read of table 121 carrying 0xAA.
    const auto exchanges = zsptest::ExchangesOf(m_drive);
    const auto start = std::find_if(exchanges.begin(), exchanges.end(),
                                    [](const zsptest::Exchange& e) { return e.where == kStartTable; });
    ASSERT_NE(start, exchanges.end());
    EXPECT_EQ(StartWrites(), 1u);
    EXPECT_NE(std::find(start->payload.begin(), start->payload.end(), 0xAA), start->payload.end())
        << start->Name();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The user's input on the Standstill page's Next lands on the Start page's
// Next, which is in the same place: the second click of a double click and
// the repeats of a held Enter send no start, nor does a click of the button
// that follows those repeats with no input of its own. A click made afterwards does.
TEST_F(SelfCommissioningDriveTest, StartActsOnlyOnAClickOrKeyMadeAfterItWasShown)
{
    DravonDeviceDocument* document = OpenDriveAtRest();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    lmtest::ModalDriver driver({[&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
        ASSERT_NE(wizard, nullptr);
        wxWindow* next = wizard->FindWindow(wxID_FORWARD);
        const auto nextEnabled = [next] { return next->IsEnabled(); };
        const auto toStandstill = [&] {
            lmtest::PressButton(wizard, wxID_FORWARD);
            Settle();
            ASSERT_TRUE(DeliverUntil([&] {
                wizard->OnTick();
                return IsOn(wizard, Page::Release) && nextEnabled();
            }));
            lmtest::PressButton(wizard, wxID_FORWARD);
            ASSERT_TRUE(DeliverUntil([&] { return IsOn(wizard, Page::Standstill) && nextEnabled(); }));
        };
        // Input and the drive's replies for a while, longer than a double click.
        const auto aWhile = [&] {
            lmtest::DispatchXEventsUntil([] { return false; }, 60);
        };
        wxUIActionSimulator input;
        const wxRect rect = next->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();

        toStandstill();
        input.MouseDblClick();
        ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return !IsOn(wizard, Page::Standstill); }));
        aWhile();
        EXPECT_TRUE(IsOn(wizard, Page::Start));
        EXPECT_EQ(StartWrites(), 0u);

        lmtest::PressButton(wizard, wxID_BACKWARD);
        ASSERT_TRUE(DeliverUntil([&] { return IsOn(wizard, Page::Standstill) && nextEnabled(); }));
        next->SetFocus();
        lmtest::DispatchXEvents();
        // Enter pressed on Standstill's Next and held: the keyboard repeats it.
        input.KeyDown(WXK_RETURN);
        ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return !IsOn(wizard, Page::Standstill); }));
        for (int repeat = 0; repeat < 5; ++repeat) {
            input.KeyDown(WXK_RETURN);
            lmtest::DispatchXEvents();
        }
        // The toolkit may still click the button for that Enter (its keyboard
        // activation ends on the release): a click with no fresh input of its
        // own after the repeats leaves the page where it is.
        lmtest::PressButton(wizard, wxID_FORWARD);
        Settle();
        EXPECT_TRUE(IsOn(wizard, Page::Start));
        input.KeyUp(WXK_RETURN);
        aWhile();
        EXPECT_TRUE(IsOn(wizard, Page::Start));
        EXPECT_EQ(StartWrites(), 0u);
        lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_drive_start_waits"));

        // A click of its own starts the drive's measurement.
        input.MouseClick();
        // The start's write and the drive's answer, on a machine that may be loaded.
        ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return StartWrites() == 1 && IsOn(wizard, Page::ProcessActive); },
                                                 1000));
        lmtest::PressButton(wizard, wxID_CANCEL);
    }});
    EXPECT_FALSE(RunSelfCommissioning(document, main));
    EXPECT_EQ(StartWrites(), 1u);
    // The drive took the start: leaving the wizard says that it may be measuring.
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("Self Commissioning was cancelled.")))
        << m_messages.LastMessage();
    EXPECT_TRUE(
        m_messages.LastMessage().Contains(wxT("The drive took the start command: it may be measuring the motor")))
        << m_messages.LastMessage();
}

// The link goes for good while the drive measures: the measuring page gives
// way to the notice at once, which says that the link is lost and that the
// drive measures on, and Cancel adds no word.
void SelfCommissioningDriveTest::ExpectLinkLossShownDuringTheMeasurement(const std::function<void()>& cutLink,
                                                                          const wxString& screenshot)
{
    DravonDeviceDocument* document = OpenDriveAtRest();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    lmtest::ModalDriver driver({[&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
        ASSERT_NE(wizard, nullptr);
        const auto nextOn = [&](Page page) {
            lmtest::PressButton(wizard, wxID_FORWARD);
            Settle();
            return TickUntil(wizard, [&] { return IsOn(wizard, page) && wizard->FindWindow(wxID_FORWARD)->IsEnabled(); });
        };
        ASSERT_TRUE(nextOn(Page::Release));
        ASSERT_TRUE(nextOn(Page::Standstill));
        lmtest::PressButton(wizard, wxID_FORWARD);
        Settle();
        ASSERT_TRUE(IsOn(wizard, Page::Start));
        lmtest::PressButton(wizard, wxID_FORWARD);
        ASSERT_TRUE(TickUntil(wizard, [&] { return IsOn(wizard, Page::ProcessActive); })) << wizard->GetErrorText();
        DriveState(4);
        ASSERT_TRUE(TickUntil(wizard, [&] {
            return document->GetPropertyULong(selfcom::kStateWordId, wxT("value"), 0) == 4;
        }));
        cutLink();
        ASSERT_TRUE(TickUntil(wizard, [&] { return IsOn(wizard, Page::Error); }))
            << "still on the measuring page with the link gone";
        EXPECT_FALSE(document->IsConnected());
        EXPECT_EQ(wizard->GetDriveState(), selfcom::DriveState::Measuring);
        EXPECT_TRUE(wizard->GetErrorText().Contains(wxT("The connection to the device is lost!")))
            << wizard->GetErrorText();
        EXPECT_TRUE(wizard->GetErrorText().Contains(wxT("The drive goes on measuring the motor")))
            << wizard->GetErrorText();
        EXPECT_FALSE(wizard->FindWindow(wxID_FORWARD)->IsEnabled());
        lmtest::SaveScreenshot(wizard, screenshot);
        lmtest::PressButton(wizard, wxID_CANCEL);
    }});
    EXPECT_FALSE(RunSelfCommissioning(document, main));
    EXPECT_EQ(StartWrites(), 1u);
    EXPECT_EQ(m_messages.Count(), 0u) << "the page said it: " << m_messages.LastMessage();
}

TEST_F(SelfCommissioningDriveTest, ADriveFallingSilentDuringTheMeasurementIsShownAsALostLinkWhenItHappens)
{
    ExpectLinkLossShownDuringTheMeasurement([this] { m_drive.SetFault({fakedrive::Fault::Silence, 600000, -1}); },
                                            wxT("selfcommissioning_drive_link_lost"));
    m_drive.SetFault({});
}

TEST_F(SelfCommissioningDriveTest, ALineClosedDuringTheMeasurementIsShownAsALostLinkWhenItHappens)
{
    ExpectLinkLossShownDuringTheMeasurement([this] { m_drive.Stop(); }, wxT("selfcommissioning_drive_line_closed"));
}

} // namespace
