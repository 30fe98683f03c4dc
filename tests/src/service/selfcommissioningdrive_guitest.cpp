// The self-commissioning of a first-family drive on the fake drive over a
// pseudo-terminal: the drive's state word comes from its status table, the
// start is the one write of 0xAA to table 121, and the run ends on Done.
#include "src/service/selfcommissioning.h"

#include "src/documents/dravondevicedocument.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe.h"
#include "src/shell/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxrefreshtimerctrl.h"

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

    lmtest::MessageRecorder m_messages;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
};

TEST_F(SelfCommissioningDriveTest, AFirstFamilyRunSendsOneStartAndFollowsTheStatusTableToDone)
{
    ASSERT_TRUE(m_drive.StartPty(kComPort));
    zsptest::PrepareForConnect(m_drive, kBoardTypeGDS, kFirmwareWord);
    DriveState(3);
    DravonDeviceDocument* document = lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    // The wizard's own ticks are the only requests of the state word.
    if (auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(main->FindWindow(cmd::RefreshTime)))
        refresh->Enable(false);
    // The fake drive keeps no actual values: the document holds the motor's speed, at rest.
    InverterParameterObjectVector& values = *document->GetParameterVector();
    if (!values.Exists(selfcom::kStandstillId))
        values.Create(selfcom::kStandstillId, nullptr);
    values.SetProperty(selfcom::kStandstillId, wxT("value"), lm::Variant(0.0),
                       lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    m_drive.ClearLog();

    bool sawMeasuring = false;
    lmtest::ModalDriver driver({[&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
        ASSERT_NE(wizard, nullptr);
        const auto stateWord = [document] {
            return document->GetPropertyULong(selfcom::kStateWordId, wxT("value"), 99);
        };
        // The wizard's tick, one in ten passes, while the drive's replies are delivered.
        const auto tickUntil = [wizard](const std::function<bool()>& condition) {
            int pass = 0;
            return DeliverUntil([&] {
                if (pass++ % 10 == 0)
                    wizard->OnTick();
                return condition();
            });
        };
        const auto on = [wizard](Page page) { return wizard->GetCurrentPage() == wizard->GetPage(page); };
        const auto next = [wizard] {
            lmtest::PressButton(wizard, wxID_FORWARD);
            Settle();
        };
        const auto nextEnabled = [wizard] { return wizard->FindWindow(wxID_FORWARD)->IsEnabled(); };
        next();
        ASSERT_TRUE(tickUntil([&] { return on(Page::Release) && nextEnabled(); })) << stateWord();
        next();
        ASSERT_TRUE(tickUntil([&] { return on(Page::Standstill) && nextEnabled(); }));
        next();
        ASSERT_TRUE(on(Page::Start));
        EXPECT_EQ(StartWrites(), 0u);
        next();
        ASSERT_TRUE(tickUntil([&] { return on(Page::ProcessActive); })) << wizard->GetErrorText();
        EXPECT_EQ(StartWrites(), 1u);
        DriveState(4);
        ASSERT_TRUE(tickUntil([&] { return stateWord() == 4; }));
        sawMeasuring = on(Page::ProcessActive);
        lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_drive_active"));
        DriveState(3);
        ASSERT_TRUE(tickUntil([&] { return on(Page::Done); })) << stateWord();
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

} // namespace
