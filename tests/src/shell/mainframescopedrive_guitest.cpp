// The oscilloscope page on the fake drive that serves its own oscilloscope,
// as a user meets it: a device file holding a two-channel recording is
// written to the drive (the file's document becomes the drive's and keeps the
// recording), the recording is reset, the drive's own oscilloscope is
// switched on and its memory read: the panel's rows follow the drive's four
// channels, and every recorded channel arrives under its own name.
#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxtaskbar.h"
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/deviceport.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/kit/sharedlook.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/scope/scopepane_support.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/mouseclick.h"
#include "tests/support/screenshot.h"
#include "tests/support/toolkitplacement.h"
#include "tests/support/xevents.h"
#include "tools/fakedrive/drivetables.h"

#include <wx/button.h>
#include <wx/checkbox.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;
using scopetest::ClickGroup;
using scopetest::TaskBarOf;
using OnlinePanel = OscilloscopeControlPanelOnline;

constexpr int kComPort = 16;
constexpr uint16_t kScopeTable = 197; // the settings table of a "GDS" drive
constexpr uint32_t kBase = 0x00200000;
constexpr uint32_t kOff = 0xFFFFFFFF;
// The drive's own oscilloscope records signals 1 and 3 on its channels 1 and 3
// (one lower on the wire).
const std::vector<uint32_t> kDriveSettings {0, 0, 0, kOff, 2, kOff, 1, 0, 10};

std::vector<std::vector<float>> DriveMemory()
{
    std::vector<std::vector<float>> buffers(5, std::vector<float>(2000, 7777.0f));
    for (uint32_t i = 0; i < 2000; ++i) {
        buffers[0][i] = static_cast<float>(i) * 0.125f;
        buffers[1][i] = static_cast<float>(100.0 * std::sin(2 * M_PI * i / 500.0));
        buffers[3][i] = static_cast<float>(i % 100);
    }
    return buffers;
}

class ScopeOnTheDrivesOwnOscilloscope : public lmtest::DriveSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDrive(kComPort));
        fakedrive::SetCompleteDrive(m_drive);
        m_drive.SetInternalScope(kScopeTable, {0, kBase, 0}, kDriveSettings);
        m_drive.SetInternalScopeMemory(kBase, DriveMemory());
    }

    static MainFrame* FrameOf(InverterDocument* document)
    {
        return dynamic_cast<MainFrame*>(document->GetDocumentWindow());
    }

    static void Press(wxWindow* panel, int id)
    {
        ASSERT_NO_FATAL_FAILURE(scopetest::PressShownButton(panel, id));
        Settle();
    }

    // A device file of the drive whose recording holds two channels.
    wxString SaveFileWithTwoChannelRecording()
    {
        DravonDeviceDocument* drive = OpenDrive();
        EXPECT_NE(drive, nullptr) << m_messages.LastMessage();
        if (!drive)
            return wxString();
        lmx::ParameterIdList signals;
        drive->GetIdentificationIds(signals);
        EXPECT_GE(signals.size(), 2u);
        if (signals.size() < 2)
            return wxString();
        lmx::ScopeData* data = drive->CreateScopeData(393216, 4);
        scopetest::FillFinishedTwoChannelRecording(*drive, *data, signals);
        const wxString path = wxString::FromUTF8(m_config.Dir().File("two channels.drv"));
        EXPECT_TRUE(drive->OnSaveDocument(path)) << m_messages.LastMessage();
        drive->Modify(false);
        EXPECT_TRUE(m_manager->CloseDocument(drive, true));
        Settle();
        return path;
    }

    struct ScopePage {
        InverterDocument* document = nullptr;
        MainFrame* frame = nullptr;
        lmx::ScopeData* data = nullptr;
        OnlinePanel* panel = nullptr;
    };

    // A device file holding a two-channel recording, opened and written to
    // the drive (the file's document becomes the drive's and keeps the
    // recording), on the oscilloscope page with the recording's two rows.
    void OpenWrittenFileOnTheOscilloscopePage(ScopePage& page)
    {
        SetAccessLevel(4);
        const wxString path = SaveFileWithTwoChannelRecording();
        ASSERT_FALSE(path.empty());

        // The file opened, then written to the drive: its document becomes the drive's.
        m_session->OpenFileArguments(wxArrayString(1, path));
        ASSERT_EQ(m_manager->GetDocumentsVector().size(), 1u);
        auto* document = dynamic_cast<InverterDocument*>(m_manager->GetDocumentsVector().front());
        ASSERT_NE(document, nullptr);
        ASSERT_FALSE(document->HasDevicePort());
        ASSERT_EQ(document->GetScopeRawData()->GetNoOfChannels(), 2u) << "the file's recording";
        MainFrame* frame = FrameOf(document);
        ASSERT_NE(frame, nullptr);
        // What Write does once the drive took the file's values: the file's
        // document keeps what the drive holds and connects to it as the drive's.
        // (The fake drive offers none of the file's values for writing.)
        document->SetDevicePort(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort)));
        lmx::ParameterIdList held;
        document->GetParameterVector()->CollectIds(held, nullptr);
        document->KeepParameters(&held);
        ASSERT_TRUE(document->Connect(wxEmptyString)) << m_messages.LastMessage();
        ASSERT_TRUE(DeliverUntil([&] {
            return document->HasDevicePort() && document->GetConnectionState() == InverterDocument::StateReady &&
                   TaskBarOf(frame) != nullptr;
        })) << m_messages.LastMessage() << " port " << document->HasDevicePort() << " state "
            << document->GetConnectionState() << " taskbar " << (TaskBarOf(frame) != nullptr);
        lmx::ScopeData* data = document->GetScopeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetState(), lmx::ScopeData::StateFinished) << "the document kept the file's recording";

        ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
        ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
        auto* panel = dynamic_cast<OnlinePanel*>(TaskBarOf(frame)->GetScopePanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetChannelControls().size(), 2u);
        page = ScopePage{document, frame, data, panel};
    }

    scopetest::ConfigStore m_config;
};

TEST_F(ScopeOnTheDrivesOwnOscilloscope, AResetFileRecordingGivesWayToTheDrivesFourChannels)
{
    ScopePage page;
    ASSERT_NO_FATAL_FAILURE(OpenWrittenFileOnTheOscilloscopePage(page));
    InverterDocument* document = page.document;
    MainFrame* frame = page.frame;
    lmx::ScopeData* data = page.data;
    OnlinePanel* panel = page.panel;

    // Reset: the rows follow the drive's recorder at once.
    ASSERT_TRUE(lmtest::YieldUntil([&] { return panel->GetNextCommand() == InverterDocument::ScopeReset; }))
        << "state " << data->GetState() << " next " << panel->GetNextCommand() << " samples " << data->GetNoOfSamples()
        << " same " << (document->GetScopeData() == data);
    Press(panel, OnlinePanel::ID_START_STOP_RESET);
    EXPECT_EQ(data->GetNoOfChannels(), 4u);
    ASSERT_EQ(panel->GetChannelControls().size(), 4u);
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_drive_after_reset"));

    // The drive's own oscilloscope, read out.
    auto* box = dynamic_cast<wxCheckBox*>(panel->FindWindow(OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return box->IsShownOnScreen() && box->IsEnabled(); }));
    box->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE);
    tick.SetEventObject(box);
    tick.SetInt(1);
    box->ProcessWindowEvent(tick);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return panel->IsInternalLayoutSet(); })) << m_messages.LastMessage();
    auto* getData = dynamic_cast<wxButton*>(panel->FindWindow(OnlinePanel::ID_INTERNAL_GET_DATA));
    ASSERT_TRUE(lmtest::YieldUntil([&] { return getData->IsEnabled(); }));
    // Every control of the mode, its buttons far down included, is reached with the wheel.
    frame->Raise();
    lmtest::DispatchXEvents();
    scopetest::ReachEveryControl(TaskBarOf(frame), panel);
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_drive_internal_wheel"));
    Press(panel, OnlinePanel::ID_INTERNAL_GET_DATA);
    ASSERT_TRUE(lmtest::YieldUntil(
        [&] { return !panel->IsReadingInternalScope() && data->GetState() == lmx::ScopeData::StateFinished; }, 60000))
        << m_messages.LastMessage();

    const struct {
        lmx::ParameterId id;
        const char* name;
    } expected[] = {{0x1A0001, "U_alpha"}, {0, "Off"}, {0x1A0003, "I_alpha"}, {0, "Off"}};
    const auto first = data->GetRawData().GetFirstSampleIndex();
    const std::vector<std::vector<float>> memory = DriveMemory();
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(data->GetChannelId(c), expected[c].id);
        EXPECT_EQ(data->GetChannelInfo(c).GetName().utf8_string(), expected[c].name);
        EXPECT_EQ(panel->GetChannelControls()[c].signal->GetShownText().utf8_string(), expected[c].name);
        if (expected[c].id != 0) {
            EXPECT_DOUBLE_EQ(data->GetSampleValue(c, first), memory[c + 1][0]);
            EXPECT_DOUBLE_EQ(data->GetSampleValue(c, first + 10), memory[c + 1][10]);
        }
    }
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_drive_readout"));

    // Another page and back: each channel's choice still names what its curve shows.
    ClickGroup(frame, TaskBarPanel::kCockpitId);
    ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
    panel = dynamic_cast<OnlinePanel*>(TaskBarOf(frame)->GetScopePanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetChannelControls().size(), 4u);
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(panel->GetChannelControls()[c].signal->GetShownText(), data->GetChannelInfo(c).GetName());
    }
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_drive_readout_again"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Reset with the pane's scrolled window as a busy machine left it: the
// toolkit counts the scrolled window as still waiting for a size from an
// earlier layout pass while the main frame does not, so the requests of the
// new rows stop there. The rows are still placed: the program asks for a
// layout of the whole main frame, which measures the waiting window anew
// (left to the pane's own request, the new controls stay unplaced, at -1,-1
// with 1x1, and show nothing).
TEST_F(ScopeOnTheDrivesOwnOscilloscope, AResetFileRecordingsRowsArePlacedWhileThePaneWaitsForASize)
{
    ScopePage page;
    ASSERT_NO_FATAL_FAILURE(OpenWrittenFileOnTheOscilloscopePage(page));
    OnlinePanel* panel = page.panel;
    ASSERT_TRUE(lmtest::YieldUntil([&] { return panel->GetNextCommand() == InverterDocument::ScopeReset; }));
    lmtest::DispatchXEvents();
    wxWindow* pane = panel->GetParent();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(lmtest::LeaveWaitingForSize(pane)) << "the toolkit offers no way to leave the pane waiting";

    Press(panel, OnlinePanel::ID_START_STOP_RESET);
    ASSERT_EQ(panel->GetChannelControls().size(), 4u);
    const auto misplaced = [panel]() -> std::string {
        const wxRect area(wxPoint(0, 0), lmtest::ToolkitPlacement(panel).GetSize());
        for (wxWindow* control : panel->GetChildren()) {
            if (!control->IsShown())
                continue;
            const wxRect rect = lmtest::ToolkitPlacement(control);
            if (rect.width > 1 && rect.height > 1 && area.Contains(rect))
                continue;
            return wxString(control->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                   control->GetLabel().utf8_string() + "' placed at " + std::to_string(rect.x) + "," +
                   std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" + std::to_string(rect.height) +
                   " in a panel of " + std::to_string(area.width) + "x" + std::to_string(area.height);
        }
        return std::string();
    };
    std::string broken;
    lmtest::DispatchXEventsUntil([&] { return (broken = misplaced()).empty(); }, 150);
    EXPECT_EQ(broken, "") << "every shown control of the oscilloscope's panel is placed by the toolkit";
    lmtest::SaveScreenshot(page.frame, wxT("mainframe_scope_drive_reset_pane_waiting"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The cockpit of a drive without a screen of its own, at the size the program
// opens with: the picture is made smaller to fit the page, and the card on it
// keeps its frame on every side.
TEST_F(ScopeOnTheDrivesOwnOscilloscope, TheCockpitCardKeepsItsFrameWhenTheScreenIsMadeSmaller)
{
    DravonDeviceDocument* drive = OpenDrive();
    ASSERT_NE(drive, nullptr) << m_messages.LastMessage();
    MainFrame* frame = FrameOf(drive);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetSize(), wxSize(1000, 700));
    ASSERT_TRUE(lmtest::YieldUntil([&] { return dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage()); }));
    auto* cockpit = static_cast<SchematicMainPanel*>(frame->GetCurrentPage());
    ASSERT_TRUE(lmtest::YieldUntil([&] { return cockpit->GetScale() < 1.0; }));
    Settle();
    // The whole picture lies inside the page.
    const wxRect page = cockpit->GetHostWindow()->GetScreenRect();
    const wxRect picture = cockpit->GetScreenRect();
    EXPECT_TRUE(page.Contains(picture)) << picture.width << "x" << picture.height << " in " << page.width << "x"
                                        << page.height;
    const wxImage shown = lmtest::GrabWindow(cockpit);
    ASSERT_TRUE(shown.IsOk());
    lmtest::SaveScreenshot(frame, wxT("mainframe_fake_drive_cockpit"));
    // The card's frame (drawn at 30..970 x 30..570 of the full-size picture) on
    // each side: a pixel darker than the card beside it.
    const double scale = cockpit->GetScale();
    const auto darkerAt = [&](int x, int y) {
        const int card = 232;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const int px = x + dx;
                const int py = y + dy;
                if (px < 0 || py < 0 || px >= shown.GetWidth() || py >= shown.GetHeight())
                    continue;
                if (shown.GetRed(px, py) < card - 12 && shown.GetRed(px, py) > 120)
                    return true;
            }
        return false;
    };
    const int left = int(30 * scale), right = int(969 * scale), top = int(30 * scale), bottom = int(569 * scale);
    const int middleX = int(300 * scale), middleY = int(520 * scale);
    EXPECT_TRUE(darkerAt(left, middleY)) << "left";
    EXPECT_TRUE(darkerAt(right, middleY)) << "right at " << right << " of " << shown.GetWidth();
    EXPECT_TRUE(darkerAt(middleX, bottom)) << "bottom at " << bottom << " of " << shown.GetHeight();
    EXPECT_TRUE(darkerAt(middleX, top)) << "top";
    // The value card (460..950 x 390..540) likewise.
    EXPECT_TRUE(darkerAt(int(949 * scale), int(465 * scale))) << "value card right";
    EXPECT_TRUE(darkerAt(int(700 * scale), int(539 * scale))) << "value card bottom";
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
