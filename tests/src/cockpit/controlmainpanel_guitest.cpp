// The control page: the manual-control layout for each family, the internal
// error for a document of no known family, "Add to sidebar", and a drive
// operated by hand end to end: the simulator's state and the fake drive's log
// show what the drive received while the user works the page.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitempushbutton.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/cockpit/manualcontrollayout.h"
#include "src/comm/dravoncommands.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/popupmenu.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxcommandevent.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/button.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;
using lmtest::TestFamilyDocument;
using lmx::ParameterId;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
constexpr ParameterId kManualControl = 852059;
constexpr ParameterId kReset = 852060;
constexpr ParameterId kSetpoint = 852061;
constexpr ParameterId kOnOff = 852062;

// The layout and the page go by which values a document has, so adding one here is what makes its
// entry appear. The value itself does not matter for that: the tests add 0.0 and false.
void AddValue(InverterDocument& doc, ParameterId id, const lm::Variant& value)
{
    doc.GetParameterVector()->CreateAndSetProperty(id, wxT("value"), value, kAssign, nullptr);
}

// The ids and spaces of a group, spaces written as their negative height.
std::vector<long> Flatten(const manualcontrol::LayoutGroup& group)
{
    std::vector<long> entries;
    // An id of 0 marks an entry as a space. A set-point followed by a space of 20 comes out as
    // 852061, -20, so one flat list shows ids, spaces and their order without mixing them up.
    for (const manualcontrol::LayoutEntry& entry : group)
        entries.push_back(entry.id != 0 ? static_cast<long>(entry.id) : -entry.space);
    return entries;
}

// Gives each test a frame to put the page in, a recorder for messages and a list of the text
// commands that reach the frame. The page lives in the frame until the destructor, longer than a
// document declared in a test body, so such a test has to detach its document from the page before
// it ends.
class ControlPageTest : public testing::Test {
protected:
    ControlPageTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("control"), wxPoint(20, 20), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        // Command events travel up from a window to its parents, so a command sent by an item deep
        // in the page can be caught here at the frame.
        frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT),
                    [this](wxCommandEvent& e) { commands.push_back(e.GetString()); });
    }
    ~ControlPageTest() override
    {
        // Destroying a top-level window is put off until events are processed, so Settle has to
        // follow. The members are still alive at this point, which matters because the handler
        // bound in the constructor writes to commands.
        frame->Destroy();
        Settle();
    }

    ControlMainPanel* ShowPage(InverterDocument* doc)
    {
        auto* page = new ControlMainPanel(doc, frame);
        // A proportion of 1 with wxEXPAND lets the page fill the frame, and settling afterwards
        // means that the caller finds the page laid out.
        frame->GetSizer()->Add(page->GetHostWindow(), 1, wxEXPAND);
        page->Show();
        frame->Show();
        frame->Layout();
        Settle();
        return page;
    }

    // Null has two meanings here: no item has this value id, or the first one that has it is of
    // another kind. Tests that go on to use the item therefore check it first.
    template <typename Kind>
    static Kind* ItemOf(ControlMainPanel* page, ParameterId id)
    {
        for (ControlItem* item : page->GetItems())
            if (item->GetValueId() == id)
                return dynamic_cast<Kind*>(item);
        return nullptr;
    }

    lmtest::MessageRecorder messages;
    wxFrame* frame;
    std::vector<wxString> commands;
};

TEST_F(ControlPageTest, TheLayoutFollowsTheDocumentsFamilyAndValues)
{
    // A case sets what the document answers about its family and which values it has, then names
    // the expected first group and how many times the internal error is reported.
    struct Case {
        const char* name;
        bool dravon, standard, e;
        bool setpoint, onOff;
        std::vector<long> first;
        int reports;
    };
    // The second entry of the first group depends on the family: 0x20005, 0x2000C or 0x20070. It
    // comes with the set-point, as does the space of 20, so without a set-point both vanish too.
    // The 0x20007 entry appears just for the first family, and a document of no family gets no
    // such entry but one report.
    const long mode1 = 0x20005, mode2 = 0x2000C, mode3 = 0x20070, run = 0x20007;
    const Case cases[] = {
        {"first family", true, false, false, true, true, {852059, mode1, 852061, -20, run, 852062}, 0},
        {"first family without set-point", true, false, false, false, true, {852059, run, 852062}, 0},
        {"second family, standard", false, true, false, true, true, {852059, mode2, 852061, -20, 852062}, 0},
        {"second family, E", false, false, true, true, false, {852059, mode3, 852061, -20}, 0},
        {"no family", false, false, false, true, false, {852059, 852061, -20}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFamilyDocument doc;
        doc.answers.dravon = c.dravon;
        doc.answers.solmaraStandard = c.standard;
        doc.answers.solmaraE = c.e;
        if (c.setpoint)
            AddValue(doc, kSetpoint, lm::Variant(0.0));
        if (c.onOff)
            AddValue(doc, kOnOff, lm::Variant(false));
        int reports = 0;
        // The report is handed in as a callback, so a case can count the errors without a message
        // being shown.
        const auto groups = manualcontrol::LayoutGroups(doc, 30, [&reports] { ++reports; });
        // This must be an ASSERT because the lines below index the groups up to 4.
        ASSERT_EQ(groups.size(), 5u);
        EXPECT_EQ(Flatten(groups[0]), c.first);
        EXPECT_EQ(reports, c.reports);
        // The other four groups are the same in each case: they depend neither on the family nor
        // on the values the document has.
        EXPECT_EQ(Flatten(groups[1]), (std::vector<long>{0xD000B, 0xD000C, 0xD000D, 0xD000E}));
        EXPECT_EQ(Flatten(groups[2]), (std::vector<long>{0xD0001, 0xD0002, -40, 0xD0015}));
        EXPECT_EQ(Flatten(groups[3]), (std::vector<long>{0xD001F, 0xD0020, 0xD0029, 0xD002A}));
        EXPECT_EQ(Flatten(groups[4]), (std::vector<long>{852060}));
    }
}

TEST_F(ControlPageTest, ThePageShowsTheTitleAndTheItemsOfTheLayout)
{
    TestFamilyDocument doc;
    doc.answers.dravon = true;
    AddValue(doc, kOnOff, lm::Variant(false));
    AddValue(doc, kReset, lm::Variant(false));
    AddValue(doc, 0xD000B, lm::Variant(false));
    ControlMainPanel* page = ShowPage(&doc);
    EXPECT_FALSE(page->NeedsUpdate());
    wxWindow* title = page->FindWindow(wxT("staticText"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetLabel(), wxT("Control"));
    EXPECT_EQ(title->GetPosition().x, 40);
    // Missing values leave no trace; the ones there come in layout order.
    std::vector<ParameterId> ids;
    for (ControlItem* item : page->GetItems())
        ids.push_back(item->GetValueId());
    // The first family's layout also names 852059 and 0x20007, but this document has neither, so
    // they are skipped. The reset value was added before 0xD000B and still comes last, because its
    // group is the last one.
    EXPECT_EQ(ids, (std::vector<ParameterId>{kOnOff, 0xD000B, kReset}));
    EXPECT_NE(ItemOf<ControlItemPCOnOff>(page, kOnOff), nullptr);
    EXPECT_NE(ItemOf<ControlItemPushButton>(page, kReset), nullptr);
    // Leaving out a missing value is normal and must not be reported.
    EXPECT_EQ(messages.Count(), 0u);

    // "Add to sidebar" on the on/off item asks for its value id.
    ControlItem* item = page->GetItems()[0];
    // The menu is opened at a screen position, so the point just inside the item's corner is
    // converted first.
    EXPECT_TRUE(lmtest::ChooseFromContextMenu(item, item->ClientToScreen(wxPoint(3, 3)), itemcolumn::kAddToSideBarId));
    // The item does not touch the sidebar itself. It sends a text command with its value id,
    // 852062 for on/off, which the frame's handler has recorded.
    EXPECT_EQ(commands, std::vector<wxString>{wxT("add2sidebar(852062)")});
    // The document is a local and goes at the end of this body, while the page lives until the
    // fixture's destructor. Detaching keeps the page from holding a pointer to a document that is
    // gone.
    page->SetDocument(nullptr);
}

TEST_F(ControlPageTest, ADocumentOfNoKnownFamilyGetsTheInternalError)
{
    TestFamilyDocument doc;
    AddValue(doc, kSetpoint, lm::Variant(0.0));
    ControlMainPanel* page = ShowPage(&doc);
    // The layout's report reaches the user as one message when the page is built, although the
    // set-point item would have a value to show.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998"))) << messages.LastMessage();
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("value=-1"))) << messages.LastMessage();
    page->SetDocument(nullptr);
}

using ControlPageInMainFrame = lmtest::MainFrameTest;

TEST_F(ControlPageInMainFrame, TheMainFrameShowsThePageAsItsControlPage)
{
    // Other tests put stand-ins in the page's place.
    ControlMainPanel::RegisterPage();
    TestFamilyDocument* doc = OpenDocument();
    MainFrame* main = FrameOf(doc);
    main->ShowControlPage();
    Settle();
    EXPECT_EQ(main->GetCurrentPageName(), wxT("Control"));
    EXPECT_TRUE(dynamic_cast<ControlMainPanel*>(main->GetCurrentPage()));
}

// ---- A first-family drive operated by hand

class ManualControlTest : public ControlPageTest, public zsptest::DriveHarness {
protected:
    // A request for this parameter makes the drive answer one read of table 9, which its log names
    // "r9". Wire uses that entry as its end mark, so the id, the name and the table filled in
    // SetUp have to change together.
    static constexpr lmx::ParameterId kBarrierId = 0x20005;
    static constexpr const char* kBarrier = "r9";

    void SetUp() override
    {
        setpointtest::OpenSimulatorPortDocument(*this, thread, document);
        // A fatal failure inside the helper ends just the helper, so the document is checked again
        // here before it is dereferenced.
        ASSERT_TRUE(document);
        auto& vector = *document->GetParameterVector();
        // Records 5 and 7 stand behind the ids 0x20005 and 0x20007, which the first family's
        // layout asks for.
        ASSERT_TRUE(static_cast<DravonParameterObjectVector&>(vector).ImportParameter(
            zsptest::MakeParameter(5, "Control mode", 1.0f), nullptr));
        ASSERT_TRUE(static_cast<DravonParameterObjectVector&>(vector).ImportParameter(
            zsptest::MakeParameter(7, "Start mode", 0.0f), nullptr));
        // The control values have to be there before ShowPage, since the page makes items for the
        // values it finds.
        document->AddControlValue(0, kManualControl, lm::Variant(0.0));
        document->AddControlValue(0, kSetpoint, lm::Variant(0.0));
        document->AddControlValue(0, kOnOff, lm::Variant(false));
        document->AddControlValue(0, kReset, lm::Variant(false));
        // This label is more than decoration: the refusal message quotes it, and the test looks
        // for that text.
        vector.SetProperty(kOnOff, wxT("label"), lm::Variant(L"Remote on/off"), kAssign, nullptr);
        vector.SetProperty(kReset, wxT("label"), lm::Variant(L"Give control back"), kAssign, nullptr);
        vector.SetProperty(kReset, wxT("button_label"), lm::Variant(L"Reset"), kAssign, nullptr);
        // The record the barrier request reads back.
        m_drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(5, "Control mode", 1.0f)));
        // Opening the document may have caused exchanges of its own. They are dropped here, so
        // that the first call of Wire reports what the test did.
        m_drive.ClearLog();
    }
    void TearDown() override
    {
        // The page and its items refer to the document, so the windows go first and the document
        // after them. The frame itself is left for the base class destructor, which runs after
        // TearDown.
        frame->DestroyChildren();
        Settle();
        document.reset();
        // The simulator is one shared instance, so a drive left running or under manual control
        // would carry over into the next test.
        DravonSimulator::GetInstance().SetManualOverride(false);
        DravonSimulator::GetInstance().SetRunning(false);
    }

    // The names of the drive's exchanges so far, the log cleared: a value
    // request queued behind them marks where they end, so a late one cannot slip by.
    std::vector<std::string> Wire()
    {
        std::vector<std::string> names;
        // The failure is recorded before the empty list is returned. Otherwise a test that expects
        // no traffic would pass although nothing was measured.
        if (!DravonRequestParameterValue(thread, kBarrierId)) {
            ADD_FAILURE() << "the barrier request was not queued";
            return names;
        }
        // Requests queued earlier are served before the barrier, so once "r9" is the last name,
        // the names in front of it are complete. After a click on start the list reads "w186",
        // "r9", and the caller gets "w186".
        const bool reached = lmtest::DeliverUntil([&] {
            names = ExchangeNames();
            return !names.empty() && names.back() == kBarrier;
        });
        EXPECT_TRUE(reached) << "the barrier request never reached the drive";
        // The end mark is removed just when it was seen; after a timeout the last name is a real
        // exchange and has to stay in the list.
        if (reached)
            names.pop_back();
        // What the replies set off in the page is finished before the log is cleared, so it does
        // not turn up in the next call's list.
        Settle();
        m_drive.ClearLog();
        return names;
    }

    static void Click(wxToggleButton* button) { setpointtest::Click(button); }
    static void Tick(lmx::CheckBox* box) { setpointtest::Tick(box); }

    // The user ticks "I have read ..." in the real warning, then chooses the button.
    static lmtest::ModalDriver::Step Answer(int button)
    {
        // The button is captured by value because the step runs later, when the warning opens and
        // Answer has long returned.
        return [button](wxDialog* dialog) {
            auto* check = dynamic_cast<wxCheckBox*>(dialog->FindWindow(wxT("check")));
            ASSERT_NE(check, nullptr);
            // SetValue changes the box without sending an event, so the event is built and sent by
            // hand. Without it the dialog would not learn that the box was ticked.
            check->SetValue(true);
            wxCommandEvent ticked(wxEVT_CHECKBOX, check->GetId());
            ticked.SetEventObject(check);
            ticked.SetInt(1);
            check->GetEventHandler()->ProcessEvent(ticked);
            lmtest::PressButton(dialog, button);
            // The button ended the warning, not the driver's watchdog.
            EXPECT_FALSE(dialog->IsModal());
            EXPECT_EQ(dialog->GetReturnCode(), button);
        };
    }

    DravonComThread* thread = nullptr;
    std::unique_ptr<DravonDocument> document;
};

// Walks through one session in order: start refused, control declined, control taken, start, stop,
// control given back. The steps build on each other, and each call of Wire also clears the log, so
// its result belongs to the step just before it.
TEST_F(ManualControlTest, TickingOverrideNeverStartsTheDriveAndResetGivesControlBack)
{
    DravonSimulator& simulator = DravonSimulator::GetInstance();
    ControlMainPanel* page = ShowPage(document.get());
    auto* onOff = ItemOf<ControlItemPCOnOff>(page, kOnOff);
    auto* reset = ItemOf<ControlItemPushButton>(page, kReset);
    ASSERT_NE(onOff, nullptr);
    ASSERT_NE(reset, nullptr);

    // Start without control: refused with a message, nothing is kept or sent.
    Click(onOff->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box \"Remote on/off\" first"))) << messages.LastMessage();
    messages.Clear();
    EXPECT_FALSE(document->GetPropertyBool(kOnOff, wxT("value"), true));
    // Wire waits for its barrier, so an empty list means that the drive was sent nothing, not that
    // the test looked too early.
    EXPECT_TRUE(Wire().empty());
    EXPECT_FALSE(simulator.IsRunFlagSet());

    // Cancel in the warning: nothing changes, the box unticks, and the next tick asks again.
    lmtest::ModalDriver driver({Answer(wxID_CANCEL), Answer(wxID_FORWARD)});
    Tick(onOff->GetOverrideBox());
    EXPECT_FALSE(onOff->GetOverrideBox()->GetValue());
    EXPECT_FALSE(simulator.IsManualOverride());
    EXPECT_TRUE(Wire().empty());

    // Continue: control is taken, and the drive does not start.
    Tick(onOff->GetOverrideBox());
    // Two openings for two ticks show that a cancelled warning is not remembered as an answer.
    EXPECT_EQ(driver.Opened().size(), 2u);
    EXPECT_EQ(Wire(), std::vector<std::string>{"w186"});
    // Taking control writes the bare code. Starting later writes the code plus 1 to the same
    // table, so the two values show that ticking the box does not carry a start along with it.
    EXPECT_EQ(m_drive.Table(186), zsptest::LE32(ZSP::kRemoteControlCode));
    EXPECT_TRUE(onOff->GetOverrideBox()->GetValue());
    EXPECT_TRUE(simulator.IsManualOverride());
    EXPECT_FALSE(simulator.IsRunFlagSet());
    EXPECT_TRUE(onOff->GetStartButton()->IsEnabled()) << "the item shows the drive stopped";

    // Start with control: the drive runs.
    Click(onOff->GetStartButton());
    EXPECT_EQ(Wire(), std::vector<std::string>{"w186"});
    EXPECT_EQ(m_drive.Table(186), zsptest::LE32(ZSP::kRemoteControlCode + 1));
    EXPECT_TRUE(simulator.IsRunFlagSet());
    lmtest::SaveScreenshot(frame, wxT("controlmainpanel_manual"));

    // Stop, then the reset button gives control back: every override box unticks.
    Click(onOff->GetStopButton());
    EXPECT_EQ(Wire(), std::vector<std::string>{"w186"});
    EXPECT_FALSE(simulator.IsRunFlagSet());
    // The press is sent as an event with the button's own id and object, the way a real click
    // would arrive at the handlers.
    wxCommandEvent press(wxEVT_BUTTON, ControlItemPushButton::kButtonId);
    press.SetEventObject(reset->GetButton());
    reset->GetButton()->GetEventHandler()->ProcessEvent(press);
    Settle();
    // The exact list is left open here; what counts is the end state, where table 186 holds 0, so
    // neither the control code nor the start is left.
    EXPECT_FALSE(Wire().empty());
    EXPECT_EQ(m_drive.Table(186), zsptest::LE32(0));
    EXPECT_FALSE(onOff->GetOverrideBox()->GetValue());
    EXPECT_FALSE(simulator.IsManualOverride());
    EXPECT_FALSE(document->IsUnderManualControl());
    // Messages were cleared after the refused start, so this covers the steps from the first
    // warning on. The driver's count of 2 likewise shows that start, stop and reset opened no
    // further warning.
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(driver.Opened().size(), 2u);
}

} // namespace
