// The PC on/off item driven as a user drives it: its states follow the
// document, start and stop reach the drive only under manual override, the
// override box asks the warning once per document, and error boxes of the
// kind never stack.
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxmessagehook.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {

using lmtest::TestFamilyDocument;

constexpr lmx::ParameterId kOnOff = 0xD005E;
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

void Click(wxToggleButton* button)
{
    ASSERT_TRUE(button->IsEnabled());
    setpointtest::Click(button);
}

void Click(lmx::CheckBox* box)
{
    setpointtest::Tick(box);
}

// The reply of the drive to a write, as the document posts it.
void Reply(ControlItem* item, long error)
{
    wxCommandEvent event(wxEVT_TEXT_ENTER, manualcontrol::kWriteReplyId);
    event.SetInt(static_cast<int>(item->GetParameterId()));
    event.SetExtraLong(error);
    item->GetEventHandler()->ProcessEvent(event);
}

class ControlItemPCOnOffTest : public testing::Test {
protected:
    ControlItemPCOnOffTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("on/off"), wxPoint(40, 40), wxSize(420, 200));
        panel = new wxPanel(frame);
        frame->Show();
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        Set(wxT("value"), lm::Variant(false));
        Set(wxT("manual override"), lm::Variant(false));
        Set(wxT("label"), lm::Variant(L"Remote on/off"));
        Set(wxT("infotext"), lm::Variant(L"Runs the drive"));
        doc.GetParameterVector()->MarkAllUnmodified(nullptr);
    }
    ~ControlItemPCOnOffTest() override
    {
        frame->Destroy();
        lmtest::Settle();
    }

    void Set(const wxString& key, const lm::Variant& value)
    {
        doc.GetParameterVector()->CreateAndSetProperty(kOnOff, key, value, kAssign, nullptr);
    }

    ControlItemPCOnOff* Make(lmx::ParameterId id = kOnOff, const wxString& layout = wxT("left"))
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(id)), kAssign);
        attributes.Set(wxT("layout"), lm::Variant(layout.ToStdWstring()), kAssign);
        auto* item = new ControlItemPCOnOff(attributes, &doc, panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                            wxT("ControlItem"));
        item->SetSize(item->GetBestSize());
        lmtest::Settle();
        return item;
    }

    size_t Writes() const { return doc.CountCalls("WriteParameterValue"); }

    static int32_t Mask(const ControlItem* item)
    {
        lm::Variant value;
        item->GetControlValue(value);
        return value.GetLong(-1);
    }

    lmtest::MessageRecorder messages;
    lmtest::ControlWarningAnswer warning;
    TestFamilyDocument doc;
    wxFrame* frame;
    wxPanel* panel;
};

TEST_F(ControlItemPCOnOffTest, ShowsTheDocumentsRunStateAndOverride)
{
    struct Case {
        const char* name;
        lm::Variant value;
        bool override;
        bool confirmed; // the drive confirmed the control
        int32_t mask;   // 1 start pressed, 2 stop pressed
        bool startEnabled;
        bool stopEnabled;
        bool boxTicked;
    };
    const Case cases[] = {
        {"running under manual control", lm::Variant(true), true, true, 1, false, true, true},
        // Started only once the drive confirmed the control: until then only stop can be pressed.
        {"running, control not confirmed", lm::Variant(true), true, false, 0, false, true, true},
        {"stopped without manual control", lm::Variant(false), false, false, 2, true, false, false},
        // A value that is no bool leaves the item as it was built.
        {"a value that is not a bool", lm::Variant(1.0), true, true, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh value, so that its type is the case's.
        doc.GetParameterVector()->Remove(kOnOff);
        Set(wxT("label"), lm::Variant(L"Remote on/off"));
        Set(wxT("value"), c.value);
        Set(wxT("manual override"), lm::Variant(c.override));
        doc.GetParameterVector()->MarkAllUnmodified(nullptr);
        doc.NoteControlReply(kOnOff, c.confirmed ? 0 : 7);
        ControlItemPCOnOff* item = Make();
        EXPECT_TRUE(item->IsCreated());
        EXPECT_EQ(Mask(item), c.mask);
        EXPECT_EQ(item->GetStartButton()->IsEnabled(), c.startEnabled);
        EXPECT_EQ(item->GetStopButton()->IsEnabled(), c.stopEnabled);
        EXPECT_EQ(item->GetOverrideBox()->GetValue(), c.boxTicked);
        EXPECT_EQ(item->GetLabelText(), wxT("Remote on/off"));
        item->Destroy();
    }
}

TEST_F(ControlItemPCOnOffTest, StartAndStopReachTheDriveOnlyUnderManualOverride)
{
    ControlItemPCOnOff* item = Make();
    Click(item->GetStartButton());
    // Unticked: the start is refused and the message says why; nothing is kept or sent.
    ASSERT_EQ(messages.Count(), 1u);
    // The box is named by the label beside it.
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box \"Remote on/off\" first"))) << messages.LastMessage();
    EXPECT_FALSE(doc.GetPropertyBool(kOnOff, wxT("value"), true));
    EXPECT_EQ(Mask(item), 2);
    EXPECT_TRUE(item->GetStartButton()->IsEnabled());
    EXPECT_EQ(Writes(), 0u);
    messages.Clear();

    doc.ConfirmManualControl();
    Click(item->GetOverrideBox());
    // Ticked, but the drive has not confirmed the control yet: refused, and said so.
    Click(item->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("not confirmed"))) << messages.LastMessage();
    EXPECT_FALSE(doc.GetPropertyBool(kOnOff, wxT("value"), true));
    EXPECT_EQ(Mask(item), 2);
    messages.Clear();

    // The drive's answer to the override confirms the control.
    doc.NoteControlReply(kOnOff, 0);
    Click(item->GetStartButton());
    EXPECT_TRUE(doc.GetPropertyBool(kOnOff, wxT("value"), false));
    // On its way to the drive: not shown started, and only stop can be pressed.
    EXPECT_EQ(Mask(item), 0);
    EXPECT_FALSE(item->GetStartButton()->IsEnabled());
    EXPECT_TRUE(item->GetStopButton()->IsEnabled());
    Click(item->GetStopButton());
    EXPECT_FALSE(doc.GetPropertyBool(kOnOff, wxT("value"), true));
    EXPECT_EQ(Mask(item), 2);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    const auto writes = doc.CallsNamed("WriteParameterValue");
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].key, wxT("manual override"));
    EXPECT_EQ(writes[1].key, wxT("value"));
    EXPECT_EQ(writes[2].key, wxT("value"));
    for (const auto& write : writes) {
        EXPECT_EQ(write.id, kOnOff);
        EXPECT_EQ(write.handler, item);
        EXPECT_EQ(write.replyId, manualcontrol::kWriteReplyId);
    }
    lmtest::SaveScreenshot(frame, wxT("controlitemonoff"));
}

TEST_F(ControlItemPCOnOffTest, TheWarningIsAskedUntilTheUserContinues)
{
    ControlItemPCOnOff* item = Make();
    Click(item->GetOverrideBox());
    // Declined: the box unticks on the following update, nothing is written.
    EXPECT_FALSE(item->GetOverrideBox()->GetValue());
    EXPECT_FALSE(doc.GetPropertyBool(kOnOff, wxT("manual override"), true));
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(warning.Count(), 1);

    // The message hook answers for the user.
    messages.SetAnswer(wxID_FORWARD);
    Click(item->GetOverrideBox());
    EXPECT_TRUE(item->GetOverrideBox()->GetValue());
    EXPECT_TRUE(doc.GetPropertyBool(kOnOff, wxT("manual override"), false));
    EXPECT_EQ(Writes(), 1u);
    EXPECT_EQ(warning.Count(), 2);

    // Confirmed once for the document: not asked again.
    Click(item->GetOverrideBox());
    Click(item->GetOverrideBox());
    EXPECT_TRUE(item->GetOverrideBox()->GetValue());
    EXPECT_EQ(warning.Count(), 2);
    EXPECT_EQ(messages.Count(), 2u) << "each warning went through the message hook";
}

TEST_F(ControlItemPCOnOffTest, ErrorBoxesOfTheKindNeverStack)
{
    ControlItemPCOnOff* item = Make();
    ControlItemPCOnOff* other = Make();
    int boxes = 0;
    wxString shown;
    const lmx::MessageBoxHandler previous = lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) {
        ++boxes;
        shown = request.message;
        // Replies that arrive while the box runs its own loop.
        Reply(item, 8);
        Reply(other, 8);
        Reply(item, 7);
        return wxID_CLOSE;
    });
    Reply(item, 8);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(shown, doc.GetParameterErrorText(8, kOnOff));
    // The box was closed: the next error shows again; a reply without error shows nothing.
    Reply(other, 0);
    EXPECT_EQ(boxes, 1);
    Reply(other, 5);
    EXPECT_EQ(boxes, 2);
    lmx::SetMessageBoxHandler(previous);
}

TEST_F(ControlItemPCOnOffTest, AWriteThatFailsShowsTheErrorAndTheDocumentsState)
{
    doc.ConfirmManualControl();
    Set(wxT("manual override"), lm::Variant(true));
    doc.NoteControlReply(kOnOff, 0);
    ControlItemPCOnOff* item = Make();
    doc.answers.writeResult = 4;
    Click(item->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), doc.GetParameterErrorText(4, kOnOff));
    // The document stored the request, which the drive has not taken: only stop can be pressed.
    EXPECT_EQ(Mask(item), 0);
    EXPECT_FALSE(item->GetStartButton()->IsEnabled());
    EXPECT_TRUE(item->GetStopButton()->IsEnabled());
}

// The drive's refusal of an earlier write may come while a dialog the user
// opened meanwhile runs (a download): a box then would stand over the dialog
// and outlive it, so the refusal goes to the frame's status line.
TEST_F(ControlItemPCOnOffTest, AWriteRefusedWhileADialogRunsIsSaidInTheStatusLine)
{
    frame->CreateStatusBar();
    ControlItemPCOnOff* item = Make();
    {
        wxDialog download(frame, wxID_ANY, wxT("download"));
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            Reply(item, 8);
            running->EndModal(wxID_OK);
        }});
        EXPECT_EQ(download.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), doc.GetParameterErrorText(8, kOnOff));
}

TEST_F(ControlItemPCOnOffTest, AnItemWithoutParameterIsBuiltButTheDocumentRefusesItsClicks)
{
    ControlItemPCOnOff* item = Make(0);
    EXPECT_TRUE(item->IsCreated());
    EXPECT_EQ(Mask(item), 0);
    Click(item->GetStopButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), doc.GetParameterErrorText(InverterDocument::ErrorInvalidValue, 0));
    EXPECT_EQ(Mask(item), 2) << "the buttons keep the state of the click";
    // Start without control is refused before the document is asked: the buttons are released.
    messages.Clear();
    Click(item->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    // Without a label the box is named by its place.
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box in front of the item"))) << messages.LastMessage();
    EXPECT_EQ(Mask(item), 2);

    // A parameter the document lacks: nothing is built.
    ControlItemPCOnOff* missing = Make(0xD0099);
    EXPECT_FALSE(missing->IsCreated());
    EXPECT_TRUE(missing->GetChildren().empty());
    EXPECT_EQ(missing->GetErrorText(), wxString());
}

TEST_F(ControlItemPCOnOffTest, TheSideBarLayoutKeepsTheBoxesInOneColumn)
{
    struct Case {
        int column;
        int box;
        int before;
        int after;
    };
    for (const Case& c : {Case{40, 13, 13, 14}, Case{41, 13, 14, 14}, Case{14, 13, 0, 1}, Case{13, 13, 0, 0},
                          Case{10, 13, 0, 0}}) {
        SCOPED_TRACE(c.column);
        const manualcontrol::ColumnSpacers spacers = manualcontrol::SideBarColumnSpacers(c.column, c.box);
        EXPECT_EQ(spacers.before, c.before);
        EXPECT_EQ(spacers.after, c.after);
    }
    ControlItemPCOnOff* item = Make(kOnOff, wxT("sidebar"));
    const int column = item->GetValueTextWidth();
    const int box = item->GetOverrideBox()->GetSize().x;
    EXPECT_EQ(item->GetOverrideBox()->GetPosition().x, 5 + manualcontrol::SideBarColumnSpacers(column, box).before);
    // The buttons start after the same column.
    EXPECT_EQ(item->GetStartButton()->GetPosition().x, 5 + column + 5);
}

TEST_F(ControlItemPCOnOffTest, TheFactoryMakesTheKindForTheRemoteOnOffValue)
{
    ControlItem* item = CreateParameterControlItem(lmx::PropertyMap(), panel, wxID_ANY, wxDefaultPosition,
                                                   wxDefaultSize, 0, wxT("ControlItem"), kOnOff, &doc);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsKindOf(CLASSINFO(ControlItemPCOnOff)));
}

} // namespace
