// The gauge on a drive document connected to the fake drive: its pointer and
// value text turn light grey when the connection is cut and come back when it
// is restored, through the document's connection notifications.
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemgauge.h"
#include "src/documents/dravondevicedocument.h"
#include "src/shell/appservices.h"
#include "src/shell/appsession.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxroundmeter.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 13;
constexpr lmx::ParameterId kSpeed = 0x20014;

class GaugeOnDriveTest : public testing::Test {
protected:
    GaugeOnDriveTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(3);
    }
    ~GaugeOnDriveTest() override
    {
        // The items go before the document they listen to.
        if (m_screen)
            m_screen->Destroy();
        Settle();
        m_manager->CloseDocuments(true);
        for (lmx::DocFrame* frame : std::vector<lmx::DocFrame*>(lmx::DocFrame::GetFrames()))
            frame->Destroy();
        Settle();
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
    }

    DravonDeviceDocument* OpenReadyDrive()
    {
        if (!m_drive.StartPty(kComPort))
            return nullptr;
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        m_drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 1.5f)));
        m_session->OpenFileArguments(wxArrayString(1, wxString::Format(wxT("COM%d"), kComPort)));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        auto* document = documents.size() == 1 ? dynamic_cast<DravonDeviceDocument*>(documents.front()) : nullptr;
        if (!document ||
            !DeliverUntil([&] { return document->GetConnectionState() == InverterDocument::StateReady; }))
            return nullptr;
        return document;
    }

    lmtest::MessageRecorder m_messages;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    wxFrame* m_screen = nullptr;
};

TEST_F(GaugeOnDriveTest, TheGaugeGreysOutWhileTheConnectionIsCut)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    ASSERT_TRUE(document->ParameterExists(kSpeed));
    m_screen = new wxFrame(nullptr, wxID_ANY, wxT("gauge"), wxPoint(60, 60), wxSize(260, 260));
    auto* panel = new wxPanel(m_screen, wxID_ANY);
    m_screen->Show();
    lmx::PropertyMap attributes;
    attributes.Set(wxT("paramobjid"), lm::Variant(kSpeed), lmx::PropertyMap::SetMode::AssignOrCreate);
    attributes.Set(wxT("limit_hi"), lm::Variant(2.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    auto* item = dynamic_cast<ControlItemGauge*>(CreateControlItem(
        wxT("Gauge"), attributes, document, panel, wxID_ANY, wxPoint(10, 10), wxSize(220, 220), 0, wxT("ControlItem")));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetMeter(), nullptr);
    const auto pointer = [item] { return item->GetMeter()->GetProperties().GetULong(wxT("color pointer"), 0); };
    EXPECT_EQ(pointer(), gauge::kPointerConnected);
    EXPECT_DOUBLE_EQ(item->GetMeter()->GetProperties().GetDouble(wxT("display value"), 0), 1.5);
    lmtest::SaveScreenshot(m_screen, wxT("controlitemgauge_drive_connected"));

    document->Disconnect();
    EXPECT_TRUE(DeliverUntil([&] { return pointer() == gauge::kInactive; }));
    EXPECT_EQ(item->GetMeter()->GetProperties().GetULong(wxT("color value"), 0), gauge::kInactive);
    lmtest::SaveScreenshot(m_screen, wxT("controlitemgauge_drive_disconnected"));

    ASSERT_TRUE(document->OpenDevice());
    EXPECT_TRUE(DeliverUntil([&] { return document->IsConnected() && pointer() == gauge::kPointerConnected; }))
        << m_messages.LastMessage();
}

} // namespace
