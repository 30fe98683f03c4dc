/*
 * Exercises a control made of a check box and a field in seconds that drives a timer, placed in
 * real frames. The fixture installs a file configuration, tests preset it through Store, and
 * controls read it when built and write it when destroyed. User actions are imitated by handing
 * events to the child windows, and results are read from the timer, the configuration or the tick
 * ids collected by the panel. Posted events arrive only once the pending queue is processed, so
 * tests that wait for them call Flush or yield.
 */
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxunittextctrl.h"
#include "tests/support/tempdir.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Has to be the group the control itself uses, because Store and StoredTime reach its settings
// directly through this path.
const wxString kGroup = wxT("/LastRun/Wndcontrol");

// Delivers events that were queued and not sent, so that a test can check their effect straight
// afterwards.
void Flush()
{
    wxTheApp->ProcessPendingEvents();
}

// Frames go only at idle time; their controls must be gone (and have written
// their settings) before the test's configuration and recorder go.
void DeleteDestroyedWindows()
{
    // Queued events are handled before the idle step that deletes the windows.
    Flush();
    wxTheApp->ProcessIdle();
}

// Every test gets a configuration store of its own and a panel that records
// the ids of the ticks it receives.
class RefreshTimerCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_config = new wxFileConfig(wxT("test"), wxT("test"), wxString(m_dir.File("settings.ini")), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE);
        // Set returns the configuration that was active until now; it is kept for TearDown. The
        // new one is installed before any window is made, so a control built later finds it.
        m_previous = wxConfigBase::Set(m_config);
        frame = NewFrame();
        panel = new wxPanel(frame);
        // The handler writes into the fixture through this. That holds because TearDown destroys
        // the frames, and the panel with them, while the fixture still exists.
        panel->Bind(lmxEVT_REFRESH_TIMER_TICK, [this](wxCommandEvent& event) { ticks.push_back(event.GetId()); });
    }
    // The order matters. Destroy only schedules a frame for deletion, so the idle step must run
    // while the test's configuration is still installed and can take the settings of dying
    // controls. Set does not delete the object it replaces, so m_config is deleted here, after the
    // previous one is back. The temporary folder is a member and outlasts this, so the
    // configuration can still write its file.
    void TearDown() override
    {
        for (wxFrame* window : m_frames)
            window->Destroy();
        DeleteDestroyedWindows();
        wxConfigBase::Set(m_previous);
        delete m_config;
    }

    // The frame is remembered and destroyed by TearDown; a test must not destroy it itself, or the
    // stored pointer would dangle.
    wxFrame* NewFrame()
    {
        auto* window = new wxFrame(nullptr, wxID_ANY, wxT("refresh"), wxPoint(40, 40), wxSize(300, 120));
        window->Show();
        m_frames.push_back(window);
        return window;
    }

    // The argument's type selects the setting: a double is the interval, a bool the state of the
    // box. An int would be ambiguous between the two overloads, so callers convert it first, as
    // with storedChecked == 1.
    void Store(double refreshTime) { m_config->Write(kGroup + wxT("/RefreshTime"), refreshTime); }
    void Store(bool checked) { m_config->Write(kGroup + wxT("/CheckboxSelected"), checked); }
    // Gives -1.0 when nothing is stored, which no test stores as an interval.
    double StoredTime() { return m_config->ReadDouble(kGroup + wxT("/RefreshTime"), -1.0); }
    bool HasStoredEntries()
    {
        return m_config->HasEntry(kGroup + wxT("/RefreshTime")) ||
               m_config->HasEntry(kGroup + wxT("/CheckboxSelected"));
    }
    // A missing entry fails the test, so it cannot pass for an unchecked box.
    bool StoredChecked()
    {
        bool checked = false;
        EXPECT_TRUE(m_config->Read(kGroup + wxT("/CheckboxSelected"), &checked));
        return checked;
    }

    // What a user does: confirm a new interval in the field's popup, or click the box.
    static void TypeInterval(lmx::RefreshTimerCtrl* control, const wxString& text)
    {
        // The event carries the text as the popup would on Enter. Flush then delivers whatever was
        // queued in answer, so callers can check the control as soon as this returns.
        lmx::PopupWindowOKEvent ok(lm::Variant(text.ToStdWstring()), lmx::PopupWindow::ConfirmedByEnter);
        control->GetTimeField()->ProcessWindowEvent(ok);
        Flush();
    }
    static void ClickBox(lmx::RefreshTimerCtrl* control, bool checked)
    {
        // SetValue changes the box without sending wxEVT_CHECKBOX, so the event is built by hand.
        // The value is set first so that the box and the event agree, whichever of them a handler
        // reads.
        control->GetCheckBox()->SetValue(checked);
        wxCommandEvent click(wxEVT_CHECKBOX, lmx::RefreshTimerCtrl::CheckBoxId);
        click.SetInt(checked ? 1 : 0);
        click.SetEventObject(control->GetCheckBox());
        control->GetCheckBox()->ProcessWindowEvent(click);
    }

    lmtest::TempDir m_dir;
    wxFileConfig* m_config = nullptr;
    wxConfigBase* m_previous = nullptr;
    std::vector<wxFrame*> m_frames;
    wxFrame* frame = nullptr;
    // Belongs to the frame, and the controls belong to the panel: destroying the frame deletes
    // them all, so a test may leave a control without deleting it.
    wxPanel* panel = nullptr;
    std::vector<int> ticks;
};

TEST_F(RefreshTimerCtrlTest, BuildsACheckedBoxAndAFieldInSeconds)
{
    auto* control = new lmx::RefreshTimerCtrl(panel, 77);
    EXPECT_EQ(control->GetName(), "control");
    EXPECT_STREQ(control->GetClassInfo()->GetClassName(), wxT("RefreshTimerCtrl"));
    EXPECT_TRUE(control->HasFlag(wxBORDER_NONE));

    wxCheckBox* box = control->GetCheckBox();
    EXPECT_EQ(box->GetId(), lmx::RefreshTimerCtrl::CheckBoxId);
    EXPECT_EQ(box->GetName(), "check");
    EXPECT_EQ(box->GetLabel(), "Refresh ");
    EXPECT_EQ(box->GetToolTipText(), "Refresh values periodically");
    EXPECT_TRUE(box->IsChecked());

    lmx::DoubleWithUnitCtrl* field = control->GetTimeField();
    EXPECT_EQ(field->GetId(), lmx::RefreshTimerCtrl::TimeFieldId);
    EXPECT_EQ(field->GetName(), "text");
    EXPECT_EQ(field->GetUnit(), "s");
    EXPECT_EQ(field->GetSize().GetWidth(), 80);
    EXPECT_EQ(field->GetLabel(), "0.5");
    EXPECT_EQ(field->GetProperties().GetDouble(wxT("minvalue"), 0), 0.001);
    EXPECT_EQ(field->GetProperties().GetDouble(wxT("maxvalue"), 0), 60.0);

    EXPECT_EQ(control->GetRefreshTime(), 0.5);
    EXPECT_TRUE(control->GetTimer().IsRunning());
    EXPECT_EQ(control->GetTimer().GetInterval(), 500);
}

TEST_F(RefreshTimerCtrlTest, StoredSettingsDecideTheStartingInterval)
{
    // The minimum applies to a stored interval, the popup's maximum does not: 0.0001 is raised to
    // 0.001, while 120 stays although the popup ends at 60. The seconds keep their fraction even
    // where the timer cannot: 0.0125 s is 12.5 ms and runs as 12.
    const struct {
        const char* name;
        double storedTime; // < 0: not stored
        int storedChecked; // < 0: not stored
        double refreshTime;
        bool running;
        int interval;
    } cases[] = {
        {"nothing stored", -1, -1, 0.5, true, 500},
        {"stored interval", 2.5, -1, 2.5, true, 2500},
        {"below the minimum", 0.0001, -1, 0.001, true, 1},
        {"milliseconds are truncated", 0.0125, -1, 0.0125, true, 12},
        {"above the popup's limit", 120.0, -1, 120.0, true, 120000},
        {"box stored unchecked", 3.0, 0, 3.0, false, 0},
        {"box stored checked", 3.0, 1, 3.0, true, 3000},
    };
    for (const auto& c : cases) {
        // The control destroyed at the end of the previous turn wrote its settings, so the group
        // is emptied before each case.
        m_config->DeleteGroup(kGroup);
        if (c.storedTime >= 0)
            Store(c.storedTime);
        if (c.storedChecked >= 0)
            Store(c.storedChecked == 1);
        auto* control = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
        EXPECT_EQ(control->GetRefreshTime(), c.refreshTime) << c.name;
        EXPECT_EQ(control->GetTimeField()->GetValue(), c.refreshTime) << c.name;
        // -1 means not stored, and the box then starts checked; only a stored 0 unchecks it.
        EXPECT_EQ(control->GetCheckBox()->IsChecked(), c.storedChecked != 0) << c.name;
        EXPECT_EQ(control->GetTimer().IsRunning(), c.running) << c.name;
        // The interval column has no meaning for a timer that does not run.
        if (c.running) {
            EXPECT_EQ(control->GetTimer().GetInterval(), c.interval) << c.name;
        }
        control->Destroy();
    }
}

TEST_F(RefreshTimerCtrlTest, RaisingTheMinimumRaisesTheInterval)
{
    auto* control = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
    // The default of 0.5 lies below the new minimum, so the value, the field's text, its lower
    // limit and the running timer all have to move to 2 seconds.
    control->SetMinRefreshTime(2.0);
    EXPECT_EQ(control->GetRefreshTime(), 2.0);
    EXPECT_EQ(control->GetTimeField()->GetLabel(), "2");
    EXPECT_EQ(control->GetTimeField()->GetProperties().GetDouble(wxT("minvalue"), 0), 2.0);
    EXPECT_EQ(control->GetTimer().GetInterval(), 2000);

    control->SetMinRefreshTime(0.1);
    EXPECT_EQ(control->GetRefreshTime(), 2.0) << "a lower minimum leaves a longer interval alone";
}

TEST_F(RefreshTimerCtrlTest, AFieldWithoutANumberRestartsWithTheMinimum)
{
    auto* control = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
    control->SetMinRefreshTime(0.25);
    // 0.25 is below the current 0.5, so setting that minimum changed nothing yet. A result of 0.25
    // after Restart can therefore only come from the minimum, not from the earlier interval.
    control->GetTimeField()->SetValue(std::numeric_limits<double>::quiet_NaN());
    control->Restart();
    EXPECT_EQ(control->GetRefreshTime(), 0.25);
    EXPECT_EQ(control->GetTimeField()->GetValue(), 0.25);
    EXPECT_EQ(control->GetTimer().GetInterval(), 250);
}

TEST_F(RefreshTimerCtrlTest, ConfirmedIntervalRestartsTheTimer)
{
    auto* control = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
    TypeInterval(control, "1.5");
    EXPECT_EQ(control->GetRefreshTime(), 1.5);
    EXPECT_TRUE(control->GetTimer().IsRunning());
    EXPECT_EQ(control->GetTimer().GetInterval(), 1500);
}

TEST_F(RefreshTimerCtrlTest, TheBoxStopsAndStartsTheTicks)
{
    auto* control = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
    ClickBox(control, false);
    EXPECT_FALSE(control->GetTimer().IsRunning());

    TypeInterval(control, "3");
    EXPECT_FALSE(control->GetTimer().IsRunning()) << "a new interval does not start an unchecked timer";
    EXPECT_EQ(control->GetRefreshTime(), 3.0);

    // Checking the box has to use the interval entered while the timer stood still: 3 s become
    // 3000 ms.
    ClickBox(control, true);
    EXPECT_TRUE(control->GetTimer().IsRunning());
    EXPECT_EQ(control->GetTimer().GetInterval(), 3000);
}

TEST_F(RefreshTimerCtrlTest, DisablingStopsTheTicksAndEnablingFollowsTheBox)
{
    const struct {
        bool checked;
        bool runningWhenEnabledAgain;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        auto* control = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
        ClickBox(control, c.checked);
        // Disabling stops the timer but leaves the box's value alone, and enabling decides from
        // that value whether to start again. An unchecked box therefore stays without ticks in
        // both states.
        EXPECT_TRUE(control->Enable(false));
        EXPECT_FALSE(control->GetTimer().IsRunning());
        EXPECT_FALSE(control->GetCheckBox()->IsEnabled());
        EXPECT_FALSE(control->GetTimeField()->IsEnabled());
        EXPECT_TRUE(control->IsEnabled()) << "only the children change";

        EXPECT_TRUE(control->Enable(true));
        EXPECT_EQ(control->GetTimer().IsRunning(), c.runningWhenEnabledAgain);
        EXPECT_TRUE(control->GetCheckBox()->IsEnabled());
        control->Destroy();
    }
}

TEST_F(RefreshTimerCtrlTest, EachTimerTickIsPostedToTheParentWithTheControlsId)
{
    auto* control = new lmx::RefreshTimerCtrl(panel, 4711);
    // Notify is called by hand, so the result does not depend on elapsed time: two calls, two ids.
    control->GetTimer().Notify();
    control->GetTimer().Notify();
    EXPECT_TRUE(ticks.empty()) << "ticks are queued, not sent";
    Flush();
    EXPECT_EQ(ticks, (std::vector<int>{4711, 4711}));
}

TEST_F(RefreshTimerCtrlTest, ARunningTimerTicks)
{
    Store(0.01);
    new lmx::RefreshTimerCtrl(panel, 5);
    const wxStopWatch watch;
    // Yield lets the timer's event and the posted tick through; true makes a nested call return
    // quietly. The limit of five seconds turns a timer that never fires into a failure instead of
    // an endless loop.
    while (ticks.empty() && watch.Time() < 5000)
        wxTheApp->Yield(true);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), 5);
}

TEST_F(RefreshTimerCtrlTest, AllControlsShareOneSettingsGroupAndTheLastDestroyedWins)
{
    // When both go, the first control holds 1.5 and a checked box, the second 4 and an unchecked
    // one. The later destructor overwrites what the earlier wrote, so destroying the first one
    // first leaves 4 and unchecked.
    const struct {
        bool firstDestroyedFirst;
        double storedTime;
        bool storedChecked;
    } cases[] = {{true, 4.0, false}, {false, 1.5, true}};
    for (const auto& c : cases) {
        m_config->DeleteGroup(kGroup);
        Store(2.0);
        auto* first = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
        auto* second = new lmx::RefreshTimerCtrl(new wxPanel(NewFrame()), wxID_ANY);
        EXPECT_EQ(first->GetRefreshTime(), 2.0);
        EXPECT_EQ(second->GetRefreshTime(), 2.0);

        TypeInterval(first, "1.5");
        TypeInterval(second, "4");
        ClickBox(second, false);
        EXPECT_EQ(StoredTime(), 2.0) << "settings are written only when a control goes";

        if (c.firstDestroyedFirst) {
            // Deleted directly, so that each control writes its settings at this very point and in
            // the order under test. A child window takes itself off its parent's list, so the
            // frames do not delete it again.
            delete first;
            delete second;
        } else {
            delete second;
            delete first;
        }
        EXPECT_EQ(StoredTime(), c.storedTime);
        EXPECT_EQ(StoredChecked(), c.storedChecked);

        auto* next = new lmx::RefreshTimerCtrl(panel, wxID_ANY);
        EXPECT_EQ(next->GetRefreshTime(), c.storedTime);
        EXPECT_EQ(next->GetCheckBox()->IsChecked(), c.storedChecked);
        next->Destroy();
    }
}

TEST_F(RefreshTimerCtrlTest, ADynamicallyCreatedControlKeepsNoSettings)
{
    std::unique_ptr<wxObject> created(wxCreateDynamicObject(wxT("RefreshTimerCtrl")));
    ASSERT_NE(dynamic_cast<lmx::RefreshTimerCtrl*>(created.get()), nullptr);
    // Runs the destructor, the moment at which a fully built control writes its settings; here the
    // group must stay empty.
    created.reset();
    EXPECT_FALSE(HasStoredEntries());
}

} // namespace

namespace {

// The toolkit can make the control by its class name, without parent and
// children: every operation is then safe and starts no timer.
TEST(RefreshTimerCtrlByName, OperationsWithoutChildrenAreSafe)
{
    std::unique_ptr<wxObject> object(wxCreateDynamicObject(wxT("RefreshTimerCtrl")));
    // Only borrows the object, which the unique_ptr deletes at the end.
    auto* control = dynamic_cast<lmx::RefreshTimerCtrl*>(object.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetCheckBox(), nullptr);
    const struct {
        const char* name;
        std::function<void(lmx::RefreshTimerCtrl&)> operation;
    } cases[] = {
        {"Enable", [](lmx::RefreshTimerCtrl& c) { EXPECT_TRUE(c.Enable(true)); }},
        {"Disable", [](lmx::RefreshTimerCtrl& c) { EXPECT_TRUE(c.Enable(false)); }},
        {"Restart", [](lmx::RefreshTimerCtrl& c) { c.Restart(); }},
        {"SetMinRefreshTime", [](lmx::RefreshTimerCtrl& c) { c.SetMinRefreshTime(2.5); }},
    };
    // The operations run one after another on the same control. SetMinRefreshTime comes last, and
    // the check after the loop relies on its 2.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.operation(*control);
        EXPECT_FALSE(control->GetTimer().IsRunning());
    }
    EXPECT_EQ(control->GetMinRefreshTime(), 2.5);
}

} // namespace
