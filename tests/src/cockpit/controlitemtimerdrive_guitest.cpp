// The timer item on a cockpit screen of a first-family drive the program
// opened on the fake drive: the main frame shows the screen, the user starts
// a counted time, and the main frame's change of page leaves the listener
// switched off on the drive.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemtimer.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondevicedocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <unistd.h>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr int kComPort = 11;
constexpr uint16_t kParameterTable = 9;
constexpr unsigned kListenerIndex = 0x45;
constexpr lmx::ParameterId kListener = 0x20000 + kListenerIndex;

class TimerOnADriveTest : public lmtest::DriveSessionTest {
protected:
    ~TimerOnADriveTest() override
    {
        lmx::SetProgramDataDir(m_programData);
        // The drive's screen lies in the test's folder.
        CloseSession();
    }

    DravonDeviceDocument* OpenReadyDrive() { return StartDrive(kComPort) ? OpenDrive() : nullptr; }

    // A screen of the drive with one timer item switching the listener.
    void GiveTheDriveATimerScreen(InverterDocument& document, lmx::ParameterId listener = kListener,
                                  const std::string& moreAttributes = std::string())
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
                                               std::to_string(listener) + "' label='Pump'" + moreAttributes +
                                               "/></schematic>"));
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

    // The thread's work and its replies for a fifth of a second.
    static void AWhile()
    {
        for (int i = 0; i < 10; ++i) {
            Settle();
            wxMilliSleep(20);
        }
    }

    // The page's one timer, once the main frame shows the drive's screen.
    static ControlItemTimer* TimerOnScreen(MainFrame& main)
    {
        auto* page = dynamic_cast<SchematicMainPanel*>(main.GetCurrentPage());
        if (page == nullptr || page->GetItems().size() != 1)
            return nullptr;
        return dynamic_cast<ControlItemTimer*>(page->GetItems().front());
    }

    // The writes the drive received to the table, since its log was cleared.
    size_t WritesTo(uint16_t table) const
    {
        const auto exchanges = zsptest::ExchangesOf(m_drive);
        return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(), [table](const zsptest::Exchange& e) {
            return e.op == 'w' && e.where == table;
        }));
    }

    // The drive's listener parameter, known to the document.
    void GiveTheDriveAListener(DravonDeviceDocument& document)
    {
        const ZSP::ParameterRecord listener = zsptest::MakeParameter(kListenerIndex, "Pump", 0.0f);
        m_drive.SetTable(kParameterTable, zsptest::RecordBytes(listener));
        auto* parameters = dynamic_cast<DravonParameterObjectVector*>(document.GetParameterVector());
        ASSERT_NE(parameters, nullptr);
        ASSERT_TRUE(parameters->ImportParameter(listener, nullptr));
    }

    lmtest::TempDir m_data;
    wxString m_programData;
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

// A timer that starts with its screen switches its listener on once per
// document: after the user stopped it, neither the page built again on the
// return to it nor the frame rebuilt for a new access level switches it back on.
TEST_F(TimerOnADriveTest, StartOnInitActsOnceAndNeverAfterTheUserStoppedIt)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    GiveTheDriveAListener(*document);
    const auto written = [&] { return !document->IsPropertyModified(kListener, lmx::kKeyValue); };
    GiveTheDriveATimerScreen(*document, kListener, " StartOnInit='1'");

    main->ShowDocumentSchematicPage();
    Settle();
    ControlItemTimer* timer = TimerOnScreen(*main);
    ASSERT_NE(timer, nullptr) << m_messages.LastMessage();
    ASSERT_TRUE(DeliverUntil([&] { return written() && DriveListenerValue() == 1.0f; })) << DriveListenerValue();

    // The user stops it.
    wxToggleButton* stop = timer->GetButton(ControlItemTimer::kStopId);
    stop->SetValue(true);
    wxCommandEvent pressed(wxEVT_TOGGLEBUTTON, ControlItemTimer::kStopId);
    pressed.SetEventObject(stop);
    stop->ProcessWindowEvent(pressed);
    ASSERT_TRUE(DeliverUntil([&] { return written() && DriveListenerValue() == 0.0f; })) << DriveListenerValue();
    m_drive.ClearLog();

    // The user leaves the page and comes back.
    main->ShowEmptySchematicPage();
    Settle();
    main->ShowDocumentSchematicPage();
    Settle();
    timer = TimerOnScreen(*main);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStopId)->GetValue());
    EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStartId)->IsEnabled());

    // A new access level builds the frame and its page anew; the frame takes
    // its tool pictures from the program's own folder.
    ASSERT_TRUE(wxFileName::DirExists(m_programData + wxT("/resources")));
    ASSERT_EQ(symlink((m_programData + wxT("/resources")).fn_str(), (wxString(m_data.Path()) + wxT("/resources")).fn_str()),
              0);
    main->RecreateFrame(false);
    Settle();
    main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    main->ShowDocumentSchematicPage();
    Settle();
    timer = TimerOnScreen(*main);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStopId)->GetValue());
    lmtest::SaveScreenshot(main, wxT("controlitemtimer_drive_start_on_init_stopped"));

    AWhile();
    EXPECT_EQ(WritesTo(kParameterTable), 0u) << "nothing reaches the drive";
    EXPECT_EQ(document->GetPropertyValue(kListener, lmx::kKeyValue, lm::Variant()).GetDouble(-1), 0.0);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Building a screen writes nothing: a timer without "StartOnInit" shows its
// listener as the document holds it, on the first showing of its page and on
// every return to it, and the drive hears nothing of it.
TEST_F(TimerOnADriveTest, ShowingItsPageAgainAndAgainWritesNothing)
{
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    GiveTheDriveAListener(*document);
    // The drive runs its pump: the listener is on.
    document->GetParameterVector()->SetProperty(kListener, lmx::kKeyValue, lm::Variant(1.0),
                                                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    document->GetParameterVector()->MarkPropertyUnmodified(kListener, lmx::kKeyValue);
    GiveTheDriveATimerScreen(*document);
    m_drive.ClearLog();

    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(testing::Message() << "visit " << visit);
        main->ShowDocumentSchematicPage();
        Settle();
        ControlItemTimer* timer = TimerOnScreen(*main);
        ASSERT_NE(timer, nullptr) << m_messages.LastMessage();
        EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStartId)->GetValue()) << "it shows the pump running";
        EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStopId)->IsEnabled());
        if (visit == 0)
            lmtest::SaveScreenshot(main, wxT("controlitemtimer_drive_shown_as_held"));
        AWhile();
        main->ShowEmptySchematicPage();
        Settle();
    }
    AWhile();
    EXPECT_EQ(WritesTo(kParameterTable), 0u) << "nothing reaches the drive";
    EXPECT_EQ(document->GetPropertyValue(kListener, lmx::kKeyValue, lm::Variant()).GetDouble(-1), 1.0);
    EXPECT_FALSE(document->IsPropertyModified(kListener, lmx::kKeyValue));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A screen never switches on the drive's run command by itself, whatever its
// timer asks for.
TEST_F(TimerOnADriveTest, StartOnInitNeverSwitchesOnTheRunCommand)
{
    constexpr lmx::ParameterId kRemoteOnOff = 0xD005E;
    constexpr uint16_t kRemoteTable = 186;
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    if (!document->ParameterExists(kRemoteOnOff))
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
    GiveTheDriveATimerScreen(*document, kRemoteOnOff, " StartOnInit='1'");
    m_drive.ClearLog();

    for (int build = 0; build < 2; ++build) {
        main->ShowDocumentSchematicPage();
        Settle();
        ControlItemTimer* timer = TimerOnScreen(*main);
        ASSERT_NE(timer, nullptr) << m_messages.LastMessage();
        EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStopId)->GetValue());
        main->ShowEmptySchematicPage();
        Settle();
    }
    AWhile();
    EXPECT_EQ(WritesTo(kRemoteTable), 0u);
    EXPECT_FALSE(document->GetPropertyBool(kRemoteOnOff, lmx::kKeyValue, false));
}

// A timer whose listener is the drive's run command starts it only under
// control the drive confirmed: a start while the drive has not yet answered
// the control taken is refused with a message and sends no run word.
TEST_F(TimerOnADriveTest, AStartOfTheRunCommandWaitsForControlTheDriveConfirmed)
{
    constexpr lmx::ParameterId kRemoteOnOff = 0xD005E;
    constexpr uint16_t kRemoteTable = 186;
    constexpr uint32_t kRunWord = ZSP::kRemoteControlCode + 1;
    const lmtest::ControlWarningAnswer warning{wxID_FORWARD};
    m_messages.SetAnswer(wxID_FORWARD);
    DravonDeviceDocument* document = OpenReadyDrive();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    if (!document->ParameterExists(kRemoteOnOff))
        document->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
    GiveTheDriveATimerScreen(*document, kRemoteOnOff);
    main->ShowDocumentSchematicPage();
    Settle();
    ControlItemTimer* timer = TimerOnScreen(*main);
    ASSERT_NE(timer, nullptr) << m_messages.LastMessage();
    const auto runWords = [&] {
        const auto exchanges = zsptest::ExchangesOf(m_drive);
        return std::count_if(exchanges.begin(), exchanges.end(), [&](const zsptest::Exchange& e) {
            return e.op == 'w' && e.where == kRemoteTable && e.payload.size() >= 4 &&
                   ZSP::GetLE32(e.payload.data()) == kRunWord;
        });
    };
    const auto press = [&](int id) {
        wxToggleButton* button = timer->GetButton(id);
        button->SetValue(true);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(button);
        event.SetInt(1);
        button->GetEventHandler()->ProcessEvent(event);
        Settle();
    };

    // Control taken; the drive has not answered yet.
    m_drive.SetFault({fakedrive::Fault::LateReply, 400, -1});
    document->SetParameterProperty(kRemoteOnOff, lmx::kKeyManualOverride, lm::Variant(true), true, nullptr, -1);
    ASSERT_TRUE(document->GetPropertyBool(kRemoteOnOff, lmx::kKeyManualOverride, false)) << m_messages.LastMessage();
    ASSERT_FALSE(document->GetControl().IsConfirmed());
    m_drive.ClearLog();
    const size_t before = m_messages.Count();
    for (int start : {ControlItemTimer::kStartId, ControlItemTimer::kStartTimerId}) {
        press(start);
        EXPECT_TRUE(timer->GetButton(ControlItemTimer::kStopId)->GetValue());
        EXPECT_FALSE(timer->GetButton(start)->GetValue());
    }
    ASSERT_EQ(m_messages.Count(), before + 2);
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("not confirmed"))) << m_messages.LastMessage();
    EXPECT_FALSE(document->GetPropertyBool(kRemoteOnOff, lmx::kKeyValue, false));
    lmtest::SaveScreenshot(main, wxT("timer_drive_start_refused_before_confirmed_control"));

    // Once the drive confirmed the control, start runs the drive.
    ASSERT_TRUE(DeliverUntil([&] { return document->GetControl().IsConfirmed(); }));
    EXPECT_EQ(runWords(), 0);
    m_drive.SetFault({});
    press(ControlItemTimer::kStartId);
    EXPECT_TRUE(DeliverUntil([&] { return runWords() == 1; }));
    press(ControlItemTimer::kStopId);
    AWhile();
    EXPECT_EQ(m_messages.Count(), before + 2) << m_messages.LastMessage();
}

} // namespace
