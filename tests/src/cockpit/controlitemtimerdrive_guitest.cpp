// The timer item on a cockpit screen of a first-family drive the program
// opened on the fake drive: the main frame shows the screen, the user starts
// a counted time, and the main frame's change of page leaves the listener
// switched off on the drive.
#include "src/cockpit/controlitemtimer.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondevicedocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 11;
constexpr uint8_t kBoardTypeGDS = 3;
constexpr uint16_t kFirmwareWord = 0x0391;
constexpr uint16_t kParameterTable = 9;
constexpr unsigned kListenerIndex = 0x45;
constexpr lmx::ParameterId kListener = 0x20000 + kListenerIndex;

class TimerOnADriveTest : public testing::Test {
protected:
    TimerOnADriveTest() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(3);
    }
    ~TimerOnADriveTest() override
    {
        lmx::SetProgramDataDir(m_programData);
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
    }

    DravonDeviceDocument* OpenReadyDrive()
    {
        if (!m_drive.StartPty(kComPort))
            return nullptr;
        zsptest::PrepareForConnect(m_drive, kBoardTypeGDS, kFirmwareWord);
        return lmtest::OpenReadyDravonDrive(*m_session, *m_manager, kComPort);
    }

    // A screen of the drive with one timer item switching the listener.
    void GiveTheDriveATimerScreen(InverterDocument& document)
    {
        m_programData = lmx::GetProgramDataDir();
        lmx::SetProgramDataDir(wxString(m_data.Path()));
        wxFileName::Mkdir(wxString(m_data.Path()) + wxT("/schematics"));
        wxImage picture(400, 200);
        picture.SetRGB(wxRect(0, 0, 400, 200), 220, 230, 240);
        ASSERT_TRUE(picture.SaveFile(wxString(m_data.File("schematics/pump.png")), wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(lmtest::WriteFileBytes(m_data.File("schematics/pump.xml"),
                                           "<schematic><description name='Pump'/><background src='pump.png'/>"
                                           "<control type='Timer' x='20' y='20' listener='" +
                                               std::to_string(kListener) + "' label='Pump'/></schematic>"));
        document.SetSchematicFile(wxFileName(wxT("schematics/pump.xml")));
    }

    // The value of the listener in the drive's parameter table, as last written.
    float DriveListenerValue() const
    {
        const fakedrive::Bytes record = m_drive.Table(kParameterTable);
        if (record.size() < ZSP::RecordBase::kValue + 4)
            return -1;
        return ZSP::BitsToFloat(ZSP::GetLE32(record.data() + ZSP::RecordBase::kValue));
    }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_data;
    wxString m_programData;
    fakedrive::FakeDrive m_drive;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
};

TEST_F(TimerOnADriveTest, LeavingThePageDuringACountSwitchesTheListenerOffOnTheDrive)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    const ZSP::ParameterRecord listener = zsptest::MakeParameter(kListenerIndex, "Pump", 0.0f);
    m_drive.SetTable(kParameterTable, zsptest::RecordBytes(listener));
    auto* parameters = dynamic_cast<DravonParameterObjectVector*>(document->GetParameterVector());
    ASSERT_NE(parameters, nullptr);
    ASSERT_TRUE(parameters->ImportParameter(listener, nullptr));
    const auto written = [&] { return !document->IsPropertyModified(kListener, lmx::kKeyValue); };

    GiveTheDriveATimerScreen(*document);
    main->ShowDocumentSchematicPage();
    Settle();
    auto* page = dynamic_cast<SchematicMainPanel*>(main->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetItems().size(), 1u) << m_messages.LastMessage();
    auto* timer = dynamic_cast<ControlItemTimer*>(page->GetItems().front());
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(DeliverUntil(written));

    wxToggleButton* startTimer = timer->GetButton(ControlItemTimer::kStartTimerId);
    startTimer->SetValue(true);
    wxCommandEvent pressed(wxEVT_TOGGLEBUTTON, ControlItemTimer::kStartTimerId);
    pressed.SetEventObject(startTimer);
    startTimer->ProcessWindowEvent(pressed);
    ASSERT_TRUE(timer->IsCounting());
    ASSERT_TRUE(DeliverUntil([&] { return written() && DriveListenerValue() == 1.0f; }))
        << DriveListenerValue();
    lmtest::SaveScreenshot(main, wxT("controlitemtimer_drive_counting"));

    // The user leaves the page while the time still counts.
    m_drive.ClearLog();
    main->ShowEmptySchematicPage();
    Settle();
    EXPECT_TRUE(DeliverUntil([&] { return written() && DriveListenerValue() == 0.0f; })) << DriveListenerValue();
    EXPECT_EQ(document->GetPropertyValue(kListener, lmx::kKeyValue, lm::Variant()).GetDouble(-1), 0.0);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
