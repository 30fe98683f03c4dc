// A cockpit screen holding every kind of item, on a first-family drive the
// program opened on the fake drive: the main frame shows the screen, leaves
// it and comes back, the refresh ticks ask for values, and the drive hears
// only reads. A screen shows what the document holds; only the user writes.
// The user holds manual control of every manual-control value the screen
// shows, each switched off, so a screen that switched one on by itself would
// reach the drive.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemtimegraph.h"
#include "src/cockpit/graphitemsupport.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondevicedocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tools/fakedrive/drivetables.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>

namespace {

using lmtest::Settle;

constexpr int kComPort = 12;
// The drive's parameter 20, "Speed".
constexpr unsigned kSpeed = 0x20014;

class ScreenBuildsOnADrive : public lmtest::DriveSessionTest {
protected:
    ~ScreenBuildsOnADrive() override
    {
        if (!m_programData.empty())
            lmx::SetProgramDataDir(m_programData);
        CloseSession();
    }

    // The screen of the drive, with the given controls on a plain picture.
    void GiveTheDriveAScreen(InverterDocument& document, const std::string& controls)
    {
        m_programData = lmx::GetProgramDataDir();
        lmx::SetProgramDataDir(wxString(m_data.Path()));
        wxFileName::Mkdir(wxString(m_data.Path()) + wxT("/schematics"));
        wxImage picture(900, 700);
        picture.SetRGB(wxRect(0, 0, 900, 700), 230, 235, 240);
        ASSERT_TRUE(picture.SaveFile(wxString(m_data.File("schematics/every.png")), wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(lmtest::WriteFileBytes(m_data.File("schematics/every.xml"),
                                           "<schematic><description name='Every'/><background src='every.png'/>" +
                                               controls + "</schematic>"));
        document.SetSchematicFile(wxFileName(wxT("schematics/every.xml")));
    }

    // The tables the drive was asked to write, since its log was cleared.
    std::set<uint16_t> WrittenTables() const
    {
        std::set<uint16_t> tables;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op == 'w')
                tables.insert(exchange.where);
        }
        return tables;
    }

    // The user ticks manual override on every manual-control value, the run
    // command last, confirming the warning; returns once the drive took the
    // run command's control word with the run off (the link sends in order,
    // so every override before it went out too) and the log is cleared.
    void TakeControlOfEveryValue(InverterDocument& document)
    {
        const lmtest::ControlWarningAnswer warning;
        m_messages.SetAnswer(wxID_FORWARD);
        for (unsigned id : {0xD005Bu, 0xD005Cu, 0xD005Du, 0xD0001u, 0xD000Bu, 0xD0029u, kRemoteOnOff})
            ASSERT_EQ(document.SetParameterProperty(id, wxT("manual override"), lm::Variant(true), true, nullptr, -1), 0)
                << std::hex << id;
        ASSERT_TRUE(lmtest::DeliverUntil([&] {
            return m_drive.Table(kRemoteTable) == zsptest::LE32(ZSP::kRemoteControlCode) &&
                   document.HasConfirmedControl();
        })) << Said();
    }

    // The drive opened, its speed known to the document and the
    // manual-control values as a drive's document holds them, each under the
    // user's control.
    void OpenDriveUnderControlOfEveryValue(DravonDeviceDocument*& document)
    {
        ASSERT_TRUE(StartDrive(kComPort));
        document = OpenDrive();
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        auto* parameters = dynamic_cast<DravonParameterObjectVector*>(document->GetParameterVector());
        ASSERT_NE(parameters, nullptr);
        ASSERT_TRUE(parameters->ImportParameter(fakedrive::MakeParameter(20, "Speed", 9.0f), nullptr));
        for (unsigned id : {0xD005Bu, 0xD005Du, 0xD0001u}) {
            document->AddControlValue(0, id, lm::Variant(0.0));
            for (const auto& [key, bound] : {std::pair{L"limit_lo", -100.0}, std::pair{L"limit_hi", 100.0}})
                parameters->SetProperty(id, key, lm::Variant(bound), lmx::PropertyMap::SetMode::AssignOrCreate,
                                        nullptr);
        }
        for (unsigned id : {0xD005Cu, 0xD005Eu, 0xD000Bu, 0xD0029u})
            document->AddControlValue(0, id, lm::Variant(false));
        TakeControlOfEveryValue(*document);
    }

    // Every message the program showed, one a line.
    std::string Said() const
    {
        std::string said;
        for (const lmx::MessageBoxRequest& message : m_messages.Messages())
            said += std::string(message.message.utf8_str()) + "\n";
        return said;
    }

    lmtest::TempDir m_data;
    wxString m_programData;
};

std::string Control(const std::string& type, int y, const std::string& attributes)
{
    return "<control type='" + type + "' x='20' y='" + std::to_string(y) + "' " + attributes + "/>";
}

TEST_F(ScreenBuildsOnADrive, ShowingLeavingAndRefreshingAScreenOfEveryKindWritesNothing)
{
    DravonDeviceDocument* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenDriveUnderControlOfEveryValue(document));
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    const std::string speed = "paramobjid='" + std::to_string(kSpeed) + "'";
    const auto on = [](unsigned id) { return "paramobjid='" + std::to_string(id) + "'"; };
    std::string controls;
    int y = 10;
    const auto add = [&](const std::string& type, const std::string& attributes) {
        controls += Control(type, y, attributes);
        y += 30;
    };
    add("EditwithLabel", speed);
    add("ChoiceWithLabel", speed);
    add("ItemWithLed", on(0xD000B));
    add("ItemWithLed", on(0xD0029));
    add("EditwithLabel", on(0xD0001));
    add("ItemPCOnOff", on(0xD005E));
    add("CtrlItemPCSetpoint", on(0xD005D));
    add("ItemSetpointController", on(0xD005B));
    add("Timer", "listener='" + std::to_string(kSpeed) + "' label='Pump'");
    // A start with the screen is refused for the run command.
    add("Timer", "listener='" + std::to_string(kRemoteOnOff) + "' label='Run' StartOnInit='1'");
    add("ControlItemPushButton", on(0xD005C));
    add("BarGraph", speed + " width='200' height='20'");
    add("Gauge", speed + " width='60' height='60'");
    add("Text", speed + " label='Speed'");
    add("TimeGraph", "id1='" + std::to_string(kSpeed) + "' width='200' height='60'");
    add("XYGraph", "idx='" + std::to_string(kSpeed) + "' idy='" + std::to_string(kSpeed) + "' width='100' height='60'");
    add("XYTimeGraph", "id1='" + std::to_string(kSpeed) + "' samplingRate='0.5' width='100' height='60'");
    add("ListCtrlError", "width='200' height='60'");
    const size_t kItems = static_cast<size_t>((y - 10) / 30);
    GiveTheDriveAScreen(*document, controls);
    ASSERT_FALSE(HasFatalFailure());
    m_drive.ClearLog();

    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(testing::Message() << "visit " << visit);
        main->ShowDocumentSchematicPage();
        Settle();
        auto* page = dynamic_cast<SchematicMainPanel*>(main->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetItems().size(), kItems) << Said();
        const size_t repliesBefore = static_cast<size_t>(m_drive.RepliesSent());
        for (int tick = 0; tick < 3; ++tick) {
            wxCommandEvent refresh(lmxEVT_REFRESH_TIMER_TICK, cmd::RefreshTime);
            main->GetEventHandler()->ProcessEvent(refresh);
            Settle();
        }
        // The page's reads were answered.
        EXPECT_TRUE(lmtest::DeliverUntil(
            [&] { return static_cast<size_t>(m_drive.RepliesSent()) > repliesBefore; }));
        if (visit == 0)
            lmtest::SaveScreenshot(main, wxT("screen_every_kind_on_a_drive"));
        main->ShowEmptySchematicPage();
        Settle();
    }
    for (int i = 0; i < 10; ++i) {
        Settle();
        wxMilliSleep(20);
    }
    EXPECT_TRUE(WrittenTables().empty()) << "the drive was written, first table " << *WrittenTables().begin();
    EXPECT_FALSE(document->IsPropertyModified(kSpeed, wxT("value")));
}

// A time graph writes its means on every sample: one whose mean would go to
// a manual-control value (here the PC set-point, under the user's control) is
// refused when the screen is built, and the drive hears only reads.
TEST_F(ScreenBuildsOnADrive, ATimeGraphWhoseMeanIsAManualControlValueIsRefusedAndWritesNothing)
{
    DravonDeviceDocument* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenDriveUnderControlOfEveryValue(document));
    auto* main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    ASSERT_NE(main, nullptr);
    const std::string speed = std::to_string(kSpeed);
    GiveTheDriveAScreen(*document, Control("TimeGraph", 10,
                                           "id1='" + speed + "' idmean1='" + std::to_string(0xD005Du) +
                                               "' width='200' height='60'") +
                                       Control("TimeGraph", 80, "id1='" + speed + "' width='200' height='60'"));
    ASSERT_FALSE(HasFatalFailure());
    m_drive.ClearLog();
    m_messages.Clear();

    main->ShowDocumentSchematicPage();
    Settle();
    auto* page = dynamic_cast<SchematicMainPanel*>(main->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetItems().size(), 1u) << "only the graph without a mean is built";
    EXPECT_EQ(m_messages.Count(), 1u) << Said();
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("idmean1"))) << Said();
    // The user resumes sampling with each graph's context menu, and the
    // document reports the end of a few request cycles: the graph built below
    // samples on each, as the refused one would have.
    ASSERT_FALSE(page->GetItems().empty());
    for (ControlItem* item : page->GetItems()) {
        wxCommandEvent resume(wxEVT_MENU, graphitem::kPauseCommandId);
        item->GetEventHandler()->ProcessEvent(resume);
    }
    auto* witness = dynamic_cast<ControlItemTimeGraph*>(page->GetItems().back());
    ASSERT_NE(witness, nullptr);
    ASSERT_FALSE(witness->IsPaused());
    for (int cycle = 0; cycle < 3; ++cycle) {
        document->NotifyParameterChanged(ControlItemTimeGraph::kCycleEndId);
        Settle();
    }
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return witness->GetGraph()->GetCurve(0)->pairs.GetCount() >= 3; }));
    // What was queued reaches the drive.
    for (int i = 0; i < 10; ++i) {
        Settle();
        wxMilliSleep(20);
    }
    lmtest::SaveScreenshot(main, wxT("screen_time_graph_mean_on_a_control_value"));
    EXPECT_TRUE(WrittenTables().empty()) << "the drive was written, first table " << *WrittenTables().begin();
    EXPECT_EQ(document->GetPropertyDouble(0xD005D, wxT("value"), -1.0), 0.0);
}

} // namespace
