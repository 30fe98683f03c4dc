// The timer item on a test screen: its buttons pressed with the mouse, its
// count driven by timer events the test delivers, the listener it switches
// and the time it writes seen in the document and in the calls to the drive.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemtimer.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/appsession.h"
#include "tests/src/cockpit/itemscreen_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using lmtest::Settle;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// The parameter Make binds as the time unless a test passes its own "paramobjid". Its value is in
// seconds, 30 at the start of each test.
constexpr lmx::ParameterId kTimeId = 0x20020;
// The parameter the item switches, 1 while it is started or counting and 0 when stopped. Make
// binds it unless a test passes its own "listener".
constexpr lmx::ParameterId kListenerId = 0x20021;

// Holds a document with the two parameters and a visible frame whose sizer takes the items under
// test. Make builds an item, Press and Tick drive it, and WritesOf and ListenerValue read back
// what it did to the document.
class TimerItemTest : public testing::Test {
protected:
    TimerItemTest()
    {
        SetAccessLevel(2);
        Add(kTimeId, lm::Variant(30.0), L"Pump time");
        Set(kTimeId, lmx::kKeyInfotext, lm::Variant(L"Runs the pump"));
        Add(kListenerId, lm::Variant(0.0), L"Pump");
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("timer"), wxPoint(0, 0), wxSize(600, 400));
        panel = new wxPanel(frame, wxID_ANY);
        panel->SetFont(wxFont(wxFontInfo(10)));
        column = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(column);
        frame->Show();
        Settle();
    }
    ~TimerItemTest() override
    {
        // The frame goes here, in the destructor body, while doc and clock still exist. An item
        // closed during a count writes its listener on the way out, so its document must outlive
        // it.
        frame->Destroy();
        Settle();
    }

    void Set(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        lmtest::PutProperty(doc, id, key, value);
    }
    // Makes a parameter out of single properties. The value is put first, then the label an item
    // shows beside its field, and both kKeyPwlRd and kKeyPwlWr are set to 0.
    void Add(lmx::ParameterId id, const lm::Variant& value, const wchar_t* label)
    {
        Set(id, lmx::kKeyValue, value);
        Set(id, wxT("label"), lm::Variant(label));
        Set(id, lmx::kKeyPwlRd, lm::Variant(int32_t{0}));
        Set(id, lmx::kKeyPwlWr, lm::Variant(int32_t{0}));
    }

    // A timer item on the screen; its count reports to the test instead of a real clock.
    ControlItemTimer* Make(lmx::PropertyMap attributes = lmx::PropertyMap(), InverterDocument* document = nullptr,
                           bool withDocument = true)
    {
        // Only a missing key gets the default. A test can therefore pass an explicit 0 for the
        // parameter or the listener and have it reach the item unchanged.
        if (!attributes.HasKey(wxT("paramobjid")))
            attributes.Set(wxT("paramobjid"), lm::Variant(uint32_t{kTimeId}), kAssign);
        if (!attributes.HasKey(wxT("listener")))
            attributes.Set(wxT("listener"), lm::Variant(uint32_t{kListenerId}), kAssign);
        // A null document means the fixture's own; only withDocument = false builds an item with
        // none. The cast gives null when the factory returns nothing or another type, and Make
        // then returns null without touching the sizer.
        auto* item = dynamic_cast<ControlItemTimer*>(
            CreateControlItem(wxT("Timer"), attributes, withDocument ? (document ? document : &doc) : nullptr,
                              panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem")));
        if (item) {
            // The timer's events go to clock, which has no handlers, so real seconds pass without
            // moving the count. The id must stay kCountdownTimerId, because Tick builds its event
            // from this timer and the event takes its id from it.
            item->GetCountdownTimer().SetOwner(&clock, ControlItemTimer::kCountdownTimerId);
            column->Add(item, 0, wxALL, 5);
            panel->Layout();
        }
        Settle();
        return item;
    }

    // One second of the count.
    static void Tick(ControlItemTimer* item)
    {
        // The event is handed straight to the item and handled before the call returns, so one
        // Tick is exactly one step of the count, however long the test takes.
        wxTimerEvent second(item->GetCountdownTimer());
        item->ProcessWindowEvent(second);
        Settle();
    }

    // A press of the button with the mouse, as a user does it.
    void Press(ControlItemTimer* item, int buttonId)
    {
        wxToggleButton* button = item->GetButton(buttonId);
        // The simulator works in screen coordinates, so the pointer goes to the middle of the
        // button's screen rectangle. The item must be laid out and visible by then, which Make
        // sees to.
        const wxRect rect = button->GetScreenRect();
        mouse.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();
        // Counted before the click, so that a growing number proves the press arrived. Press thus
        // fits only a press that writes the listener: on the button already pressed, or on an item
        // with no listener or no document, the wait would fail the test.
        const size_t before = ListenerWrites().size();
        mouse.MouseClick();
        EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return ListenerWrites().size() > before; }));
    }

    // The recorded value writes to one parameter, in the order they were made and since the last
    // ClearCalls. Tests that do not clear the log compare against a count taken earlier.
    std::vector<lmtest::TestFamilyDocument::Call> WritesOf(lmx::ParameterId id) const
    {
        std::vector<lmtest::TestFamilyDocument::Call> writes;
        for (const auto& call : doc.CallsNamed("WriteParameterValue")) {
            if (call.id == id)
                writes.push_back(call);
        }
        return writes;
    }
    std::vector<lmtest::TestFamilyDocument::Call> ListenerWrites() const { return WritesOf(kListenerId); }
    // The default of -1 keeps a missing value apart from a listener that is off, which is 0.
    double ListenerValue() const { return doc.GetPropertyValue(kListenerId, lmx::kKeyValue, lm::Variant()).GetDouble(-1); }

    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument doc;
    // A bare handler that swallows the countdown timer's own events; see Make.
    wxEvtHandler clock;
    wxUIActionSimulator mouse;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxBoxSizer* column = nullptr;
};

// Which button of start, start timer and stop is pressed; the pressed one is the disabled one.
std::vector<bool> Pressed(ControlItemTimer* item)
{
    // The flags come in the order start, start timer, stop, so a stopped item gives {false, false,
    // true}. The enabled state is checked along the way, since a pressed button must not take a
    // second press.
    std::vector<bool> pressed;
    for (int id : {ControlItemTimer::kStartId, ControlItemTimer::kStartTimerId, ControlItemTimer::kStopId}) {
        pressed.push_back(item->GetButton(id)->GetValue());
        EXPECT_EQ(item->GetButton(id)->IsEnabled(), !pressed.back()) << id;
    }
    return pressed;
}

TEST_F(TimerItemTest, EveryStateChangeShowsItsButtonsAndWritesTheListener)
{
    ControlItemTimer* item = Make();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    EXPECT_EQ(item->GetLabelWindow()->GetLabel(), wxT("Pump time"));
    EXPECT_EQ(item->GetTimeField()->GetValue(), 30.0);
    EXPECT_EQ(item->GetTimeField()->GetUnit(), wxT("s"));
    EXPECT_EQ(item->GetButton(ControlItemTimer::kStartTimerId)->GetToolTipText(), wxT("Runs the pump"));
    // Built stopped, as the document holds the listener: nothing is written.
    EXPECT_EQ(ListenerWrites().size(), 0u);
    EXPECT_EQ(ListenerValue(), 0.0);
    EXPECT_EQ(Pressed(item), (std::vector<bool>{false, false, true}));

    // Each row starts from the state the row before left, so the order matters: together they go
    // through all six changes between two different states. The time field is closed only while
    // counting, and the listener is 0 only when stopped.
    const struct {
        int press;
        std::vector<bool> pressed;
        bool fieldEnabled;
        bool counting;
        double listener;
    } steps[] = {
        {ControlItemTimer::kStartId, {true, false, false}, true, false, 1.0},
        {ControlItemTimer::kStartTimerId, {false, true, false}, false, true, 1.0},
        {ControlItemTimer::kStopId, {false, false, true}, true, false, 0.0},
        {ControlItemTimer::kStartTimerId, {false, true, false}, false, true, 1.0},
        {ControlItemTimer::kStartId, {true, false, false}, true, false, 1.0},
        {ControlItemTimer::kStopId, {false, false, true}, true, false, 0.0},
    };
    // The number of listener writes expected so far. It grows by one with each press, so both a
    // missing and a doubled write fail at the step that caused it.
    size_t writes = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "press " << step.press << " after " << writes << " writes");
        Press(item, step.press);
        // Every change writes again, also when the value stays (started to counting).
        EXPECT_EQ(ListenerWrites().size(), ++writes);
        EXPECT_EQ(ListenerValue(), step.listener);
        EXPECT_EQ(Pressed(item), step.pressed);
        EXPECT_EQ(item->GetTimeField()->IsEnabled(), step.fieldEnabled);
        EXPECT_EQ(item->IsCounting(), step.counting);
        if (step.counting) {
            // The interval is in milliseconds, so one timer event stands for one second, as Tick
            // assumes.
            EXPECT_EQ(item->GetCountdownTimer().GetInterval(), 1000);
        }
        if (step.press == ControlItemTimer::kStartTimerId)
            lmtest::SaveScreenshot(frame, wxT("controlitemtimer_counting"));
    }
    // None of the six changes may write the time parameter; only an edit by the user does that.
    EXPECT_TRUE(WritesOf(kTimeId).empty());
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TimerItemTest, TheCountShowsOneSecondLessEachStepAndStopsAtZeroShowingTheStoredTimeAgain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row lists what the field shows while the count still runs; one further step then ends
    // it. From 30 there are 29 steps showing 29 down to 1, and the thirtieth stops. From 2.7 the
    // fraction is dropped, so the first step shows 1 and the second stops. From 0.5 the first step
    // stops at once.
    const struct {
        double time;
        std::vector<double> shown; // after each step while counting
        const wchar_t* shownAtStop;
    } cases[] = {
        {30.0, {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                1},
         nullptr},
        {2.7, {1}, nullptr},
        {0.5, {}, nullptr},
        {0.0, {}, nullptr},
        // Times no count can be made of stop at the first step.
        {-5.0, {}, nullptr},
        {nan, {}, nullptr},
        {1e12, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Set before the item is built, so the item loads this time when it is made.
        Set(kTimeId, lmx::kKeyValue, lm::Variant(c.time));
        // Each item stands lower than the one before: a quick press in the
        // same place would be the second press of a double click begun on
        // the item before, which a start never takes.
        column->AddSpacer(30);
        ControlItemTimer* item = Make();
        Press(item, ControlItemTimer::kStartTimerId);
        ASSERT_TRUE(item->IsCounting());
        // The call log is not cleared between the cases, so the writes of earlier items are still
        // in it and only the difference from here counts.
        const size_t writesWhenStarted = ListenerWrites().size();
        for (double shown : c.shown) {
            Tick(item);
            ASSERT_TRUE(item->IsCounting());
            EXPECT_EQ(item->GetTimeField()->GetValue(), shown);
        }
        // The count itself writes nothing until it stops.
        EXPECT_EQ(ListenerWrites().size(), writesWhenStarted);
        // The step that reaches zero. The item goes back to stopped, writes the listener once,
        // opens the field and shows the document's time instead of 0.
        Tick(item);
        EXPECT_FALSE(item->IsCounting());
        EXPECT_TRUE(item->GetButton(ControlItemTimer::kStopId)->GetValue());
        EXPECT_TRUE(item->GetTimeField()->IsEnabled());
        EXPECT_EQ(ListenerWrites().size(), writesWhenStarted + 1);
        EXPECT_EQ(ListenerValue(), 0.0);
        const double stored = item->GetTimeField()->GetValue();
        // A NaN is not equal to itself, so the NaN case needs its own comparison.
        EXPECT_TRUE(stored == c.time || (std::isnan(c.time) && std::isnan(stored))) << stored;
        EXPECT_TRUE(WritesOf(kTimeId).empty());
        item->Destroy();
        Settle();
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TimerItemTest, ANotificationReloadsTheTimeAndTheCountGoesOnFromIt)
{
    ControlItemTimer* item = Make();
    Press(item, ControlItemTimer::kStartTimerId);
    Tick(item);
    EXPECT_EQ(item->GetTimeField()->GetValue(), 29.0);
    // The field shows 29 at this point. After the notification it shows 5, and the next step gives
    // 4 rather than 28, so the count follows the reloaded time and the notification does not end
    // it.
    Set(kTimeId, lmx::kKeyValue, lm::Variant(5.0));
    doc.NotifyParameterChanged(kTimeId);
    Settle();
    EXPECT_EQ(item->GetTimeField()->GetValue(), 5.0);
    Tick(item);
    EXPECT_EQ(item->GetTimeField()->GetValue(), 4.0);
    EXPECT_TRUE(item->IsCounting());
}

TEST_F(TimerItemTest, StartOnInitTakesOnlyANumberAndOnlyItsStartWritesTheListenerWhileBuilding)
{
    // The attribute counts as a number: the text "1" and the number 2 start the item, since both
    // are numbers other than 0. The text "true" is no number and leaves it stopped, as "0" and a
    // missing attribute do.
    const struct {
        const char* name;
        lm::Variant startOnInit; // null: no attribute
        bool started;
    } cases[] = {
        {"none", lm::Variant(), false},
        {"text 1", lm::Variant(L"1"), true},
        {"text true", lm::Variant(L"true"), false},
        {"text 0", lm::Variant(L"0"), false},
        {"number 2", lm::Variant(int32_t{2}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each in a document of its own: a timer starts with its screen once per document.
        lmtest::TestFamilyDocument document;
        // The local document starts without the fixture's parameters, so both are put in before
        // the item is built and looks for them.
        for (const auto& [id, value] : {std::pair{kTimeId, 30.0}, std::pair{kListenerId, 0.0}}) {
            lmtest::PutProperty(document, id, lmx::kKeyValue, lm::Variant(value));
            lmtest::PutProperty(document, id, lmx::kKeyPwlRd, lm::Variant(int32_t{0}));
            lmtest::PutProperty(document, id, lmx::kKeyPwlWr, lm::Variant(int32_t{0}));
        }
        document.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        lmx::PropertyMap attributes;
        if (!c.startOnInit.IsNull())
            attributes.Set(wxT("StartOnInit"), c.startOnInit, kAssign);
        ControlItemTimer* item = Make(attributes, &document);
        const auto listenerWrites = document.CallsNamed("WriteParameterValue");
        // The log holds the writes to every parameter, so only those to the listener are counted:
        // one for an item that started, none for the others.
        ASSERT_EQ(std::count_if(listenerWrites.begin(), listenerWrites.end(),
                                [](const auto& call) { return call.id == kListenerId; }),
                  c.started ? 1 : 0);
        EXPECT_EQ(document.GetPropertyValue(kListenerId, lmx::kKeyValue, lm::Variant()).GetDouble(-1),
                  c.started ? 1.0 : 0.0);
        EXPECT_EQ(item->GetButton(ControlItemTimer::kStartId)->GetValue(), c.started);
        EXPECT_EQ(item->GetButton(ControlItemTimer::kStopId)->GetValue(), !c.started);
        EXPECT_FALSE(item->IsCounting());
        // The item was given a document local to this pass of the loop, so it has to be gone
        // before that document is.
        item->Destroy();
        Settle();
    }

    // Built again in the same document, after the user stopped it: it stays
    // stopped and writes nothing.
    lmx::PropertyMap startOnInit;
    startOnInit.Set(wxT("StartOnInit"), lm::Variant(L"1"), kAssign);
    ControlItemTimer* first = Make(startOnInit);
    EXPECT_EQ(ListenerValue(), 1.0);
    wxCommandEvent stopFirst(wxEVT_TOGGLEBUTTON, ControlItemTimer::kStopId);
    first->ProcessWindowEvent(stopFirst);
    EXPECT_EQ(ListenerValue(), 0.0);
    first->Destroy();
    Settle();
    // Drops the writes of the first start and stop, so that the check below sees only what the
    // second build does.
    doc.ClearCalls();
    ControlItemTimer* again = Make(startOnInit);
    EXPECT_TRUE(again->GetButton(ControlItemTimer::kStopId)->GetValue());
    EXPECT_TRUE(ListenerWrites().empty());
    EXPECT_EQ(ListenerValue(), 0.0);
    again->Destroy();
    Settle();

    // Listener 0 is written nothing, in any state.
    doc.ClearCalls();
    lmx::PropertyMap noListener;
    noListener.Set(wxT("listener"), lm::Variant(uint32_t{0}), kAssign);
    noListener.Set(wxT("StartOnInit"), lm::Variant(L"1"), kAssign);
    ControlItemTimer* quiet = Make(noListener);
    ASSERT_TRUE(quiet->IsCreated());
    // Sent as an event, not with Press, because Press waits for a write to the listener and
    // listener 0 gets none.
    wxCommandEvent stop(wxEVT_TOGGLEBUTTON, ControlItemTimer::kStopId);
    quiet->ProcessWindowEvent(stop);
    EXPECT_TRUE(quiet->GetButton(ControlItemTimer::kStopId)->GetValue());
    EXPECT_TRUE(doc.CallsNamed("WriteParameterValue").empty());
}

TEST_F(TimerItemTest, WithoutADocumentAnItemOfAParameterStaysEmptyAndOneWithoutCountsFromThirty)
{
    // The item names a parameter but has no document to find it in. It is left without controls,
    // hence the null time field, and this is not reported as an error.
    ControlItemTimer* empty = Make(lmx::PropertyMap(), nullptr, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsCreated());
    EXPECT_EQ(empty->GetTimeField(), nullptr);
    EXPECT_TRUE(empty->GetErrorText().empty());

    lmx::PropertyMap own;
    // Parameter 0 means the item has no parameter to load. It then takes its label from the
    // attribute and can be built without a document.
    own.Set(wxT("paramobjid"), lm::Variant(uint32_t{0}), kAssign);
    own.Set(wxT("label"), lm::Variant(L"Flush"), kAssign);
    ControlItemTimer* plain = Make(own, nullptr, false);
    ASSERT_TRUE(plain->IsCreated());
    EXPECT_EQ(plain->GetLabelWindow()->GetLabel(), wxT("Flush"));
    // The field holds NaN until the first change of state; the stop below fills in the default of
    // 30 seconds.
    EXPECT_TRUE(std::isnan(plain->GetTimeField()->GetValue()));
    wxCommandEvent stop(wxEVT_TOGGLEBUTTON, ControlItemTimer::kStopId);
    plain->ProcessWindowEvent(stop);
    EXPECT_EQ(plain->GetTimeField()->GetValue(), 30.0);
    EXPECT_TRUE(doc.CallsNamed("WriteParameterValue").empty());
}

TEST_F(TimerItemTest, EditingTheTimeWritesTheItemsParameterAtOnceWhileTheFieldIsOpen)
{
    ControlItemTimer* item = Make();
    // The two states in which the field is open. Both must behave alike: Enter writes the time
    // once and leaves the listener alone.
    const struct {
        int state;
        const wchar_t* typed;
        double written;
    } cases[] = {
        {ControlItemTimer::kStopId, L"45", 45.0},
        {ControlItemTimer::kStartId, L"12", 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new item is already stopped, as its listener is 0, and its stop button is disabled.
        // Pressing it would write nothing and Press would fail.
        if (!item->GetButton(c.state)->GetValue())
            Press(item, c.state);
        // Cleared after the press, whose listener write would otherwise spoil the check that
        // editing writes no listener.
        doc.ClearCalls();
        valuerowtest::TypeAndEnter(item->GetTimeField(), c.typed);
        const auto writes = WritesOf(kTimeId);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].key, wxT("value"));
        // The write names the item as its handler along with the item's own reply id, so the
        // answer to the write can find its way back to it.
        EXPECT_EQ(writes[0].handler, item);
        EXPECT_EQ(writes[0].replyId, ControlItemTimer::kWriteReplyId);
        EXPECT_EQ(doc.GetPropertyValue(kTimeId, lmx::kKeyValue, lm::Variant()).GetDouble(0), c.written);
        EXPECT_TRUE(ListenerWrites().empty());
    }
    // A count starts from the time entered, and stopping shows it again.
    Press(item, ControlItemTimer::kStartTimerId);
    EXPECT_FALSE(item->GetTimeField()->IsEnabled());
    Tick(item);
    // The count began at the 12 entered last, so one step shows 11. Stopping then shows the stored
    // 12 again, as the count never wrote its own steps to the parameter.
    EXPECT_EQ(item->GetTimeField()->GetValue(), 11.0);
    Press(item, ControlItemTimer::kStopId);
    EXPECT_EQ(item->GetTimeField()->GetValue(), 12.0);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TimerItemTest, ClosingTheScreenDuringACountSwitchesTheListenerOffButAStartedOneStaysOn)
{
    // A count cannot go on without its item, so closing the item must switch the listener off,
    // with exactly one write.
    ControlItemTimer* counting = Make();
    Press(counting, ControlItemTimer::kStartTimerId);
    ASSERT_EQ(ListenerValue(), 1.0);
    const size_t before = ListenerWrites().size();
    counting->Destroy();
    Settle();
    EXPECT_EQ(ListenerWrites().size(), before + 1);
    EXPECT_EQ(ListenerValue(), 0.0);

    // This item finds the listener at 0 and so begins stopped. Once started without a time it has
    // no count to end, and closing it writes nothing.
    ControlItemTimer* started = Make();
    Press(started, ControlItemTimer::kStartId);
    ASSERT_EQ(ListenerValue(), 1.0);
    const size_t onceStarted = ListenerWrites().size();
    started->Destroy();
    Settle();
    EXPECT_EQ(ListenerWrites().size(), onceStarted);
    EXPECT_EQ(ListenerValue(), 1.0);
}

TEST_F(TimerItemTest, ScalingKeepsTheFontAtSeventyPercentOrMoreAndScalesTheControls)
{
    ControlItemTimer* item = Make();
    ASSERT_EQ(item->GetLabelWindow()->GetFont().GetPointSize(), 10);
    wxToggleButton* stop = item->GetButton(ControlItemTimer::kStopId);
    // The sizes at scale 1, taken before any scaling, as each scale below is measured against
    // them.
    const wxSize buttonStart = stop->GetSize();
    const wxSize fieldStart = item->GetTimeField()->GetSize();
    const struct {
        double scale;
        int points;
    } cases[] = {{0.5, 7}, {2.0, 20}, {1.0, 10}};
    // The scales are not cumulative: 2.0 after 0.5 gives 20 points, not 14, and 1.0 brings back
    // the first 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        item->ApplyScale(c.scale, 0, 0);
        EXPECT_EQ(item->GetLabelWindow()->GetFont().GetPointSize(), c.points);
        EXPECT_EQ(stop->GetFont().GetPointSize(), c.points);
        EXPECT_EQ(item->GetTimeField()->GetFont().GetPointSize(), c.points);
        // The controls follow the font actually used, not the scale asked for. At 0.5 the font
        // stops at 7 points, so the factor is 0.7 and a control 100 pixels wide gets a minimum of
        // 70, not 50. Fractions of a pixel are cut off.
        const double factor = c.points / 10.0;
        EXPECT_EQ(stop->GetMinSize(), wxSize(static_cast<int>(buttonStart.x * factor),
                                             static_cast<int>(buttonStart.y * factor)));
        EXPECT_EQ(item->GetTimeField()->GetMinSize(), wxSize(static_cast<int>(fieldStart.x * factor),
                                                             static_cast<int>(fieldStart.y * factor)));
        if (c.scale == 2.0)
            lmtest::SaveScreenshot(frame, wxT("controlitemtimer_scaled"));
    }
}

// The program's simulated drive: a screen closed while its timer counts
// leaves the listener switched off on the drive.
using TimerOnSimulatorTest = lmtest::ItemScreenTest;

TEST_F(TimerOnSimulatorTest, AScreenClosedDuringTheCountSwitchesTheListenerOffOnTheDrive)
{
    // The simulated drive's frequency range stands in for a listener.
    constexpr lmx::ParameterId kListener = 0x20001;
    InverterDocument* document = OpenSimulator();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    const auto listenerValue = [&] {
        return document->GetPropertyValue(kListener, lmx::kKeyValue, lm::Variant()).GetDouble(-1);
    };
    // True once the document no longer marks the listener as modified. The document's value
    // changes at once, the drive's later, so each change is checked in the document first and then
    // awaited with this.
    const auto written = [&] { return !document->IsPropertyModified(kListener, lmx::kKeyValue); };
    MakeScreen(wxT("screen"), wxSize(400, 200));
    lmx::PropertyMap attributes;
    // No "paramobjid" is given, so the item has no stored time and takes its label from the
    // attribute. Its timer keeps its own owner here, unlike in Make, so real seconds may count
    // while the test waits.
    attributes.Set(wxT("listener"), lm::Variant(uint32_t{kListener}), kAssign);
    attributes.Set(wxT("label"), lm::Variant(L"Pump"), kAssign);
    auto* item = dynamic_cast<ControlItemTimer*>(CreateControlItem(
        wxT("Timer"), attributes, document, m_panel, wxID_ANY, wxPoint(10, 10), wxDefaultSize, 0, wxT("ControlItem")));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    ASSERT_TRUE(lmtest::DeliverUntil(written));
    // Building writes nothing: the item shows the drive's value, which is not 0, as switched on.
    EXPECT_NE(listenerValue(), 0.0);
    EXPECT_TRUE(item->GetButton(ControlItemTimer::kStartId)->GetValue());

    wxCommandEvent startTimer(wxEVT_TOGGLEBUTTON, ControlItemTimer::kStartTimerId);
    item->ProcessWindowEvent(startTimer);
    ASSERT_TRUE(item->IsCounting());
    EXPECT_EQ(listenerValue(), 1.0);
    ASSERT_TRUE(lmtest::DeliverUntil(written));
    lmtest::SaveScreenshot(m_screen, wxT("controlitemtimer_simulator"));

    // Destroying the whole screen takes the counting item with it while the document stays open.
    // The pointer is cleared because the window it named is gone.
    m_screen->Destroy();
    m_screen = nullptr;
    Settle();
    EXPECT_EQ(listenerValue(), 0.0);
    // The item no longer exists here, so the write that switches the listener off has to reach the
    // drive through the document alone.
    EXPECT_TRUE(lmtest::DeliverUntil(written));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
