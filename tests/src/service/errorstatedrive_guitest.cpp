// The error history of a first-family drive end to end: the program opens the
// fake drive on its COM alias, reads it, and the error frame and page show,
// delete and acknowledge its errors over the document's own thread.
#include "src/service/errorstateframe.h"
#include "src/service/errorstatepanel.h"

#include "src/documents/dravondevicedocument.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "src/shell/doctemplates.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/service/errorstate_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxrefreshtimerctrl.h"

#include <wx/button.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

// The fake drive's pty and the program's open call must use the same port number.
constexpr int kComPort = 9;
constexpr uint8_t kBoardTypeGDS = 3;
constexpr uint16_t kFirmwareWord = 0x0391;
constexpr uint16_t kHistoryTable = 116;
constexpr uint16_t kDeleteHistoryTable = 196;
constexpr uint16_t kAcknowledgeTable = 133;
constexpr uint8_t kRefused = 33;

// One slot of the drive's chronology: number, time stamp and active time,
// the DC-link voltage among the measured values, visible to customers.
fakedrive::Bytes HistoryRecord(uint32_t number, uint32_t timeStamp, uint32_t activeTime, float dcLink)
{
    // Bytes that no put call below touches stay zero.
    fakedrive::Bytes record(64, 0);
    const auto put = [&record](size_t offset, uint32_t word) {
        // Words go out least significant byte first, so 4000 (0x0FA0) becomes A0 0F 00 00.
        for (size_t i = 0; i < 4; ++i)
            record[offset + i] = static_cast<uint8_t>(word >> (8 * i));
    };
    uint32_t dcLinkBits = 0;
    // The drive sends the voltage as raw float bits, so they are copied and not converted to an
    // integer.
    std::memcpy(&dcLinkBits, &dcLink, sizeof dcLinkBits);
    put(0, number);
    put(4, timeStamp);
    put(8, activeTime);
    put(24, dcLinkBits);
    put(60, 1);
    return record;
}

// Holds the fake drive and the program's manager and session for one test. The drive and the
// message recorder are declared before the manager and session, so they outlive both.
class ErrorStateDriveTest : public testing::Test {
protected:
    ErrorStateDriveTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        // The session is given the manager's raw pointer, so the manager has to exist first and go
        // last.
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(3);
    }
    ~ErrorStateDriveTest() override
    {
        // Documents close while the session and manager are still alive; then the session goes
        // before the manager it points to.
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
        // The access level is not part of the fixture, so it is put back to 2 for the tests that
        // follow.
        SetAccessLevel(2);
    }

    // A GDS drive with two errors in its chronology, the rest of the slots unused.
    void StartDrive()
    {
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        zsptest::PrepareForConnect(m_drive, kBoardTypeGDS, kFirmwareWord);
        std::map<uint8_t, fakedrive::Bytes> slots;
        // All 20 slots start with the unused error number, and the two real errors then overwrite
        // slots 0 and 1.
        for (uint8_t slot = 0; slot < 20; ++slot)
            slots[slot] = HistoryRecord(0xFFFFFFFF, 0, 0, 0.0f);
        slots[0] = HistoryRecord(7, 3725, 360000, 565.5f);
        // Slot 1 is later than slot 0 (4000 against 3725), so the list must show it in the first
        // row.
        slots[1] = HistoryRecord(9, 4000, 360100, 600.0f);
        m_drive.SetTableRecords(kHistoryTable, slots);
    }

    // The program opens the drive and reads it until it is ready.
    DravonDeviceDocument* OpenReadyDrive()
    {
        return lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
    }

    // Opens the error state view and waits for the history to arrive. Returns nullptr when there
    // is no such frame or the two rows do not appear; on success m_frame is set as well.
    ErrorStatePanel* ShowFrame(DravonDeviceDocument* document)
    {
        InverterView* view = CreateInverterView(document, InverterView::ErrorState);
        m_frame = view ? dynamic_cast<ErrorStateFrame*>(view->GetFrame()) : nullptr;
        if (!m_frame)
            return nullptr;
        // One refresh through the frame's own control.
        wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, ErrorStateFrame::RefreshTimerId);
        // The tick is handed straight to the frame, so the refresh does not depend on when the
        // timer would fire.
        m_frame->GetEventHandler()->ProcessEvent(tick);
        ErrorStatePanel* panel = m_frame->GetErrorStatePanel();
        // Two rows stand for the two used slots; the 18 unused ones must not be listed.
        if (!DeliverUntil([&] { return panel->GetHistoryList()->GetItemCount() == 2; }))
            return nullptr;
        return panel;
    }

    // Counts the writes to a table whose payload is exactly the single byte 1. Reads, other tables
    // and other payloads do not count, and the total covers everything recorded on the drive so
    // far.
    size_t WritesOf(uint16_t table) const
    {
        const auto exchanges = zsptest::ExchangesOf(m_drive);
        return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(), [table](const auto& e) {
            return e.op == 'w' && e.where == table && e.payload == fakedrive::Bytes{1};
        }));
    }

    lmtest::MessageRecorder m_messages;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    // A plain pointer that ShowFrame sets and the fixture does not delete.
    ErrorStateFrame* m_frame = nullptr;
};

TEST_F(ErrorStateDriveTest, TheFrameShowsTheDrivesHistoryAndDeleteWritesTheDeleteTable)
{
    StartDrive();
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    // The kind comes from the board type the fake drive was prepared with.
    ASSERT_TRUE(document->IsKindGDS());
    ErrorStatePanel* panel = ShowFrame(document);
    ASSERT_NE(panel, nullptr) << m_messages.LastMessage();
    wxListCtrl* list = panel->GetHistoryList();
    // Row 0 is slot 1: 4000 seconds are 1 hour, 6 minutes and 40 seconds, and 360100 active
    // seconds are 100:01:40.
    EXPECT_EQ(list->GetItemText(0, 1), wxT("1:06:40"));
    EXPECT_EQ(list->GetItemText(0, 2), wxT("100:01:40"));
    EXPECT_EQ(list->GetItemText(0, 3), wxT("9"));
    // Row 1 is slot 0, the older error: 3725 seconds are 1:02:05.
    EXPECT_EQ(list->GetItemText(1, 1), wxT("1:02:05"));
    EXPECT_EQ(list->GetItemText(1, 2), wxT("100:00:00"));
    lmtest::SaveScreenshot(m_frame, wxT("errorstate_drive_frame"));

    ASSERT_NE(panel->GetDeleteButton(), nullptr);
    // Checked here because ClickButton delivers its event even to a disabled button.
    ASSERT_TRUE(panel->GetDeleteButton()->IsEnabled());
    lmtest::ClickButton(panel->GetDeleteButton());
    // The write goes over the document's own thread, so the test delivers events until the drive
    // has recorded it.
    ASSERT_TRUE(DeliverUntil([&] { return WritesOf(kDeleteHistoryTable) == 1; }));
    // Seeing the write does not mean its reply has been handled; settling first gives an unwanted
    // message time to show up before the count is checked.
    Settle();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    // A drive that refuses the delete.
    m_drive.SetTableWriteError(kDeleteHistoryTable, kRefused);
    lmtest::ClickButton(panel->GetDeleteButton());
    // No message had been recorded up to here, so a count of 1 can only come from the refused
    // delete.
    ASSERT_TRUE(DeliverUntil([&] { return m_messages.Count() == 1; }));
    EXPECT_EQ(m_messages.LastMessage(), wxT("E261 Sending delete error history failed!"));
}

TEST_F(ErrorStateDriveTest, AFailedAcknowledgeOfTheErrorListShowsItsErrorOnThePage)
{
    StartDrive();
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    main->ShowErrorStatePage();
    // The page switch is left to settle before the current page is fetched and cast.
    Settle();
    auto* page = dynamic_cast<ErrorStateMainPanel*>(main->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    // Asks for the values directly, where the frame test sends a timer tick.
    page->RequestValues();
    ErrorStatePanel* panel = page->GetErrorStatePanel();
    ASSERT_TRUE(DeliverUntil([&] { return panel->GetHistoryList()->GetItemCount() == 2; }));
    lmtest::SaveScreenshot(main, wxT("errorstate_drive_page"));

    // The error list's acknowledge names its item inside the panel as the
    // reply's handler; any window inside the panel passes the reply up.
    wxWindow* insidePanel = panel->GetHistoryList();
    ASSERT_TRUE(document->AcknowledgeError(insidePanel));
    // Waiting for exactly one write shows that the acknowledge reached its table as the byte 1.
    ASSERT_TRUE(DeliverUntil([&] { return WritesOf(kAcknowledgeTable) == 1; }));
    Settle();
    // An accepted acknowledge stays silent, which also leaves the count at zero for the refusal
    // below.
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    // Set only after the accepted acknowledge, so the same call on the same page now takes the
    // failure path.
    m_drive.SetTableWriteError(kAcknowledgeTable, kRefused);
    ASSERT_TRUE(document->AcknowledgeError(insidePanel));
    ASSERT_TRUE(DeliverUntil([&] { return m_messages.Count() == 1; }));
    EXPECT_EQ(m_messages.LastMessage(), wxT("E260 Sending error acknowledge failed!"));
}

} // namespace
