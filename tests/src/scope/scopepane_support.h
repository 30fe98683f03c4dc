// Reaching the controls of an oscilloscope control panel inside the main
// frame's scrolled task pane the way a user does: the pointer over the pane
// (over a spin button where one shows), the wheel turned until the control
// is in view, then a real click on it.
#pragma once

#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxtaskbar.h"
#include "common.wx/lmxunittextctrl.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/sharedlook.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/support/eventpump.h"
#include "tests/support/mouseclick.h"
#include "tests/support/wheel.h"
#include "tests/support/xevents.h"

#include <wx/eventfilter.h>
#include <wx/scrolwin.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace scopetest {

// A finished recording of 50 samples of the first two signals, in the
// document's oscilloscope data, as a recording read from a file holds it.
inline void FillFinishedTwoChannelRecording(InverterDocument& document, lmx::ScopeData& data,
                                            const lmx::ParameterIdList& signals)
{
    data.RecreateStore(1000, 2, false);
    for (uint32_t c = 0; c < 2; ++c) {
        data.SetChannelId(c, signals[c]);
        data.SetChannelInfo(c, lmx::ChannelInfo(document.GetParameterLabel(signals[c]), wxT("V"), 1,
                                                GetChannelColour(c)));
    }
    for (int i = 0; i < 50; ++i) {
        std::vector<double> values {double(i), double(2 * i)};
        data.AddSampleAt(values, int64_t {i} * 1000000);
    }
    data.UpdatePoints();
    document.SetScopeState(lmx::ScopeData::StateFinished);
}

inline TaskBarPanel* TaskBarOf(MainFrame* frame)
{
    return dynamic_cast<TaskBarPanel*>(frame->GetTaskBar());
}

// A click on a group's caption in the frame's task bar.
inline void ClickGroup(MainFrame* frame, TaskBarPanel::GroupId id)
{
    TaskBarPanel* taskBar = TaskBarOf(frame);
    ASSERT_NE(taskBar, nullptr);
    auto* group = wxDynamicCast(taskBar->GetTaskBar()->FindItem(taskBar->GetItemNumber(id)), lmx::TaskBarItemGroup);
    ASSERT_NE(group, nullptr) << id;
    lmtest::ClickLeft(group->GetCaptionButton(), wxPoint(5, 5));
    lmtest::Settle();
}

// The part of the screen where the pane shows its content.
inline wxRect PaneView(wxWindow* pane)
{
    return wxRect(pane->ClientToScreen(wxPoint(0, 0)), pane->GetClientSize());
}

// Where the user turns the wheel: over a spin button in view (which must
// not take the step), else over the middle of the pane.
inline wxPoint WheelPoint(wxWindow* pane, wxWindow* controls)
{
    const wxRect view = PaneView(pane);
    for (wxWindow* child : controls->GetChildren())
        if (dynamic_cast<wxSpinButton*>(child) && child->IsShownOnScreen() &&
            view.Contains(child->GetScreenRect()))
            return child->GetScreenRect().GetPosition() + child->GetSize() / 2;
    return view.GetPosition() + view.GetSize() / 2;
}

// Turns the wheel over the pane until the control lies whole inside it.
inline bool WheelIntoView(wxScrolledWindow* pane, wxWindow* controls, wxWindow* control)
{
    for (int step = 0; step < 80; ++step) {
        const wxRect view = PaneView(pane);
        const wxRect rect = control->GetScreenRect();
        if (view.Contains(rect))
            return true;
        const int notches = rect.GetTop() < view.GetTop() ? 1 : -1;
        const wxPoint before = pane->GetViewStart();
        if (!lmtest::TurnWheelAt(WheelPoint(pane, controls), notches))
            return false;
        if (!lmtest::DispatchXEventsUntil([&] { return pane->GetViewStart() != before; }, 100))
            return false;
    }
    return false;
}

// Takes note of the first button press the windows are given, whichever
// window the toolkit hands it to, and keeps it from going further.
class FirstPress : public wxEventFilter {
public:
    FirstPress() { wxEvtHandler::AddFilter(this); }
    ~FirstPress() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_LEFT_DOWN)
            return Event_Skip;
        if (!m_window)
            m_window = dynamic_cast<wxWindow*>(event.GetEventObject());
        m_arrived = true;
        return Event_Processed;
    }
    bool Arrived() const { return m_arrived; }
    wxWindow* Window() const { return m_window; }

private:
    bool m_arrived = false;
    wxWindow* m_window = nullptr;
};

// A real click in the middle of the control; it reaches the control (or a
// part of it) and goes no further, so that nothing is changed by it. The wait
// ends when the press has arrived at any window: one that the toolkit gave to
// another window than the control (the control not yet placed on the screen
// where the panel put it) fails at once and says which window took it.
inline testing::AssertionResult ClickReaches(wxWindow* control)
{
    FirstPress press;
    wxUIActionSimulator mouse;
    const wxRect rect = control->GetScreenRect();
    mouse.MouseMove(rect.GetPosition() + rect.GetSize() / 2);
    lmtest::DispatchXEvents();
    mouse.MouseDown();
    // A loaded X server may take its time to deliver the press.
    lmtest::DispatchXEventsUntil([&] { return press.Arrived(); }, 2000);
    mouse.MouseUp();
    lmtest::DispatchXEvents();
    if (!press.Arrived())
        return testing::AssertionFailure() << "the press reached no window";
    wxWindow* window = press.Window();
    while (window && window != control)
        window = window->GetParent();
    if (window == control)
        return testing::AssertionSuccess();
    wxWindow* taker = press.Window();
    return testing::AssertionFailure() << "the press went to "
                                       << (taker ? wxString(taker->GetClassInfo()->GetClassName()).utf8_string()
                                                 : std::string("no window"))
                                       << " at " << rect.x + rect.width / 2 << "," << rect.y + rect.height / 2;
}

// The texts of every value field of the panel.
inline std::map<int, wxString> FieldTexts(wxWindow* controls)
{
    std::map<int, wxString> texts;
    for (wxWindow* child : controls->GetChildren())
        if (auto* field = dynamic_cast<lmx::TextWithUnitCtrl*>(child))
            texts[field->GetId()] = field->GetLabel();
    return texts;
}

// Every control the panel shows is reached with the wheel from over the
// pane (also from over spin buttons, which keep their values) and pressed.
inline void ReachEveryControl(wxScrolledWindow* pane, wxWindow* controls)
{
    const std::map<int, wxString> texts = FieldTexts(controls);
    std::vector<wxWindow*> shown;
    for (wxWindow* child : controls->GetChildren())
        if (child->IsShown() && !dynamic_cast<wxStaticBox*>(child) && !dynamic_cast<wxStaticText*>(child))
            shown.push_back(child);
    ASSERT_GT(shown.size(), 10u);
    // From the last control to the first, so that the wheel turns both ways.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        wxWindow* control = *it;
        SCOPED_TRACE(wxString::Format(wxT("%s %d \"%s\""), control->GetClassInfo()->GetClassName(),
                                      control->GetId(), control->GetLabel())
                         .utf8_string());
        ASSERT_TRUE(WheelIntoView(pane, controls, control));
        if (control->IsEnabled()) {
            EXPECT_TRUE(ClickReaches(control));
            continue;
        }
        // A greyed control takes no click; it is the window the pointer finds there.
        const wxRect rect = control->GetScreenRect();
        wxWindow* found = wxFindWindowAtPoint(rect.GetPosition() + rect.GetSize() / 2);
        while (found && found != control)
            found = found->GetParent();
        EXPECT_EQ(found, control);
    }
    EXPECT_EQ(FieldTexts(controls), texts) << "the wheel changed a value";
}

} // namespace scopetest
