// The display items and the device-info frame on documents the program opens:
// its simulated drive and a drive document connected to the fake drive. Values
// come from the drive, and the gauge greys out while the link is cut and
// lights up again when it is restored.
#include "src/cockpit/controlitembargraph.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemgauge.h"
#include "src/cockpit/controlitemstatus.h"
#include "src/cockpit/deviceinfoframe.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/inverterdocument.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "src/kit/inverterview.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/cockpit/itemscreen_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxbargraph.h"
#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxroundmeter.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

// Runs the display items and the device-info frame against documents that connect, some to the
// simulator and others to a fake drive behind a port. A test opens the document first, then builds
// items on a screen or a device-info view, and compares what they show with the drive's data.
// Connecting, disconnecting and reading may finish later than the calls that start them, so
// DeliverUntil keeps events moving until a condition holds. The gauge tests disconnect and reopen
// the same document, and the items have to follow without being rebuilt.
constexpr int kComPort = 13;
constexpr lmx::ParameterId kSpeed = 0x20014;

class DriveDocumentTest : public lmtest::ItemScreenTest {
protected:
    // A first-family drive on the fake drive with one parameter, 0x20014 "Speed" 1.5.
    DravonDeviceDocument* OpenReadyDrive()
    {
        // Without a port there is nothing to connect to, so the caller gets null and its ASSERT
        // ends the test with the last message.
        if (!m_drive.StartPty(kComPort))
            return nullptr;
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        // Number 20 is 0x14, which gives the id 0x20014 of kSpeed. The table is filled before the
        // document opens, since the parameter is expected to exist as soon as the drive is ready.
        m_drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 1.5f)));
        return lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
    }
    // Hides the base version, which takes a name and size, to give the screens of these tests the
    // same ones.
    void MakeScreen() { ItemScreenTest::MakeScreen(wxT("instruments"), wxSize(620, 300)); }

    fakedrive::FakeDrive m_drive;
};

TEST_F(DriveDocumentTest, TheInstrumentsShowTheSimulatedDriveAndGreyOutWhileItIsCut)
{
    InverterDocument* document = OpenSimulator();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    MakeScreen();
    // The rated frequency against the frequency range: a full bar.
    auto* bar = dynamic_cast<ControlItemBarGraph*>(
        Add(wxT("BarGraph"), {{L"paramobjid", Id(0x2014A)}, {L"maxValueID", Id(0x20001)}, {L"x", Long(20)},
                              {L"y", Long(20)}, {L"width", Long(120)}, {L"height", Long(220)}},
            document));
    auto* meter = dynamic_cast<ControlItemGauge*>(
        Add(wxT("Gauge"), {{L"paramobjid", Id(0x20149)}, {L"limit_hi", lm::Variant(1500.0)},
                           {L"limit_lo", lm::Variant(0.0)}, {L"x", Long(160)}, {L"y", Long(20)},
                           {L"width", Long(220)}, {L"height", Long(220)}},
            document));
    auto* status = dynamic_cast<ControlItemStatus*>(
        Add(wxT("Status"), {{L"x", Long(400)}, {L"y", Long(20)}, {L"width", Long(180)}, {L"height", Long(30)}},
            document));
    // The casts give null for a failed or differently typed item, and the lines below use the
    // pointers unchecked.
    ASSERT_TRUE(bar && meter && status);
    ASSERT_TRUE(bar->IsCreated() && meter->IsCreated() && status->IsCreated());
    const wxPoint origin = m_panel->ClientToScreen(wxPoint(0, 0));
    for (ControlItem* item : std::initializer_list<ControlItem*>{bar, meter, status})
        item->ApplyScale(1.0, origin.x, origin.y);
    Settle();

    // Rated frequency and range are equal in the simulator, so the bar reaches its full 10000.
    EXPECT_EQ(bar->GetBarControl()->GetValue(), 10000);
    EXPECT_EQ(meter->GetMeter()->GetProperties().GetDouble(wxT("display value"), 0), 1420.0);
    EXPECT_EQ(meter->GetMeter()->GetProperties().GetULong(wxT("color pointer"), 0), gauge::kPointerConnected);
    EXPECT_FALSE(status->GetTextField()->GetValue().empty());
    lmtest::SaveScreenshot(m_screen, wxT("displayitems_simulator_connected"));

    document->Disconnect();
    ASSERT_TRUE(DeliverUntil([&] { return !document->IsConnected(); }));
    // Waited for separately, because the gauge may be recoloured later than the document's state
    // changes.
    EXPECT_TRUE(DeliverUntil([&] {
        return meter->GetMeter()->GetProperties().GetULong(wxT("color pointer"), 0) == gauge::kInactive;
    }));
    EXPECT_EQ(meter->GetMeter()->GetProperties().GetULong(wxT("color value"), 0), gauge::kInactive);
    lmtest::SaveScreenshot(m_screen, wxT("displayitems_simulator_disconnected"));

    // Reopens the same document, so the existing gauge must return to its connected colour by
    // itself.
    ASSERT_TRUE(document->OpenDevice());
    ASSERT_TRUE(DeliverUntil([&] { return document->IsConnected(); }));
    EXPECT_TRUE(DeliverUntil([&] {
        return meter->GetMeter()->GetProperties().GetULong(wxT("color pointer"), 0) == gauge::kPointerConnected;
    }));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(DriveDocumentTest, TheDeviceInfoFrameShowsTheSimulatedDrivesIdentity)
{
    InverterDocument* document = OpenSimulator();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    InverterView* view = CreateInverterView(document, InverterView::DeviceInfo);
    auto* frame = view ? dynamic_cast<DeviceInfoFrame*>(view->GetFrame()) : nullptr;
    ASSERT_NE(frame, nullptr);
    std::vector<lmx::ParameterId> ids;
    for (ControlItem* item : frame->GetItems())
        ids.push_back(item->GetParameterId());
    // The identity values the simulated drive carries appear in the frame's order.
    const std::vector<lmx::ParameterId> identity{0x50001, 0xC0001, 0xC0002, 0x50006};
    // std::includes accepts gaps, so the identity ids have to appear in this order but not side by
    // side. It needs both ranges sorted by the given comparison; ids that are not in the upper
    // list rank equal at its end, which fits the lower grid's ids coming last.
    EXPECT_TRUE(std::includes(ids.begin(), ids.end(), identity.begin(), identity.end(),
                              [](lmx::ParameterId a, lmx::ParameterId b) {
                                  // Both searches use one vector, since positions from two
                                  // different vectors cannot be compared.
                                  const auto& order = deviceinfo::UpperIds(wxT("Dravon"), false);
                                  return std::find(order.begin(), order.end(), a) <
                                         std::find(order.begin(), order.end(), b);
                              }));
    Settle();
    lmtest::SaveScreenshot(frame, wxT("deviceinfoframe_simulator"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(DriveDocumentTest, TheGaugeOnTheFakeDriveGreysOutWhileTheConnectionIsCut)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    // Guards the setup: without kSpeed the gauge would report an unknown parameter instead of
    // building its meter.
    ASSERT_TRUE(document->ParameterExists(kSpeed));
    MakeScreen();
    auto* item = dynamic_cast<ControlItemGauge*>(
        Add(wxT("Gauge"), {{L"paramobjid", Id(kSpeed)}, {L"limit_hi", lm::Variant(2.0)}, {L"width", Long(220)},
                           {L"height", Long(220)}},
            document));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetMeter(), nullptr);
    // Reads the colour afresh on each call, so DeliverUntil can poll it.
    const auto pointer = [item] { return item->GetMeter()->GetProperties().GetULong(wxT("color pointer"), 0); };
    EXPECT_EQ(pointer(), gauge::kPointerConnected);
    EXPECT_DOUBLE_EQ(item->GetMeter()->GetProperties().GetDouble(wxT("display value"), 0), 1.5);
    lmtest::SaveScreenshot(m_screen, wxT("controlitemgauge_drive_connected"));

    document->Disconnect();
    EXPECT_TRUE(DeliverUntil([&] { return pointer() == gauge::kInactive; }));
    EXPECT_EQ(item->GetMeter()->GetProperties().GetULong(wxT("color value"), 0), gauge::kInactive);
    lmtest::SaveScreenshot(m_screen, wxT("controlitemgauge_drive_disconnected"));

    ASSERT_TRUE(document->OpenDevice());
    // Both parts must hold at the same moment, so a gauge that lights up before the document is
    // connected does not end the wait.
    EXPECT_TRUE(DeliverUntil([&] { return document->IsConnected() && pointer() == gauge::kPointerConnected; }))
        << m_messages.LastMessage();
}

TEST_F(DriveDocumentTest, TheDeviceInfoFrameShowsTheValuesReadFromTheFakeDrive)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    // The drive's board identification (table 2) with versions of its own; the
    // frame's requests read it again.
    fakedrive::Bytes identification(32, 0);
    // The shown texts follow the byte order in the table: bytes 0 and 1, 0x34 and 0x12, become
    // 34.12, while bytes 7 and 8, 0x78 and 0x56, become 7856.
    identification[0] = 0x34;
    identification[1] = 0x12;
    identification[7] = 0x78;
    identification[8] = 0x56;
    identification[28] = 3;
    // Replaced after the drive is ready, so the new versions can reach the frame only through a
    // fresh read.
    m_drive.SetTable(2, identification);

    InverterView* view = CreateInverterView(document, InverterView::DeviceInfo);
    auto* frame = view ? dynamic_cast<DeviceInfoFrame*>(view->GetFrame()) : nullptr;
    ASSERT_NE(frame, nullptr);
    const std::pair<lmx::ParameterId, std::wstring> expected[] = {{0x50001, L"34.12"}, {0x50005, L"7856"}};
    const auto shown = [frame](lmx::ParameterId id) {
        for (ControlItem* item : frame->GetItems()) {
            if (item->GetParameterId() != id)
                continue;
            lm::Variant value;
            item->GetControlValue(value);
            return value.ToString();
        }
        // Matches no expected text, so a missing cell keeps the wait going and then shows up by
        // name in the failure.
        return std::wstring(L"no item");
    };
    EXPECT_TRUE(DeliverUntil([&] {
        return std::all_of(std::begin(expected), std::end(expected),
                           [&](const auto& entry) { return shown(entry.first) == entry.second; });
    }));
    // Compares again one by one, so that after a wait that ran out the trace names the id that is
    // wrong.
    for (const auto& [id, text] : expected) {
        SCOPED_TRACE(wxString::Format(wxT("%X"), id));
        EXPECT_EQ(shown(id), text);
    }
    lmtest::SaveScreenshot(frame, wxT("deviceinfoframe_fake_drive"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
