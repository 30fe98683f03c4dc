/*
 * Supplies the parts shared by tests of popup windows and fields: building values, sending keys,
 * running the event queue, recording results and creating test windows. PopupResults and the
 * fixtures bind handlers that store what arrives, and the tests read it from their members. Key
 * and confirm events are processed synchronously, so their effects are visible on return, while
 * work queued by the toolkit needs Flush or Yield first.
 */
#include "tests/common.wx/popuptest_support.h"

#include "common.wx/lmxpopupwindow.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace lmtest {

lmx::PropertyMap Props(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries)
{
    lmx::PropertyMap map;
    for (const auto& entry : entries)
        map.Set(entry.first, entry.second, lmx::PropertyMap::SetMode::AssignOrCreate);
    return map;
}

lm::Variant Long(int32_t value)
{
    return lm::Variant(value);
}

lm::Variant Text(const wxString& text)
{
    return lm::Variant(text.ToStdWstring());
}

// The idle step matters after Destroy: top-level windows are only marked for deletion then, and
// wxWidgets deletes them during idle processing.
void Flush()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

void Yield()
{
    // Handling one event can queue others, so one pass may not be enough. The argument true makes
    // a nested call return quietly instead of raising an assertion.
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);
}

wxKeyEvent KeyDown(int key, bool ctrl, bool alt, bool shift)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(ctrl);
    event.SetAltDown(alt);
    event.SetShiftDown(shift);
    return event;
}

bool Char(wxWindow* window, int key, bool shift)
{
    wxKeyEvent event(wxEVT_CHAR);
    // As the toolkit sends them: keys of their own (arrows, F-keys) carry no character.
    event.m_keyCode = key;
    // 'a' keeps its code 97 as the character, while WXK_LEFT lies above WXK_START and gets
    // WXK_NONE.
    event.m_uniChar = key < WXK_START ? key : WXK_NONE;
    event.SetShiftDown(shift);
    event.SetEventObject(window);
    return window->ProcessWindowEvent(event);
}

bool SendKey(wxWindow* window, const wxKeyEvent& key)
{
    // Copied because the parameter is const and the event object has to be set. The result tells
    // whether a handler took the event.
    wxKeyEvent event(key);
    event.SetEventObject(window);
    return window->ProcessWindowEvent(event);
}

void ConfirmWith(wxWindow* window, const lm::Variant& value, int32_t closingCode)
{
    lmx::PopupWindowOKEvent event(value, closingCode);
    window->ProcessWindowEvent(event);
}

void KeepOpenWhenOthersTakeTheFocus(wxWindow* popup)
{
    // Handlers bound later run first, so leaving out Skip on deactivation keeps the event from the
    // popup's earlier handlers. Activation passes through.
    popup->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        if (event.GetActive())
            event.Skip();
    });
}

// The handlers keep a pointer to this object, so it must stay where it is for as long as the
// handler can receive these events. Both kinds add to ids, which can therefore be longer than
// codes and values.
PopupResults::PopupResults(wxEvtHandler* handler)
{
    handler->Bind(lmxEVT_POPUP_WINDOW_OK, [this](lmx::PopupWindowOKEvent& event) {
        codes.push_back(event.GetClosingCode());
        values.push_back(event.GetValue());
        ids.push_back(event.GetId());
    });
    handler->Bind(lmxEVT_POPUP_WINDOW_CANCEL, [this](lmx::PopupWindowCancelEvent& event) {
        ++cancels;
        ids.push_back(event.GetId());
    });
}

std::vector<int32_t> PopupResults::Longs() const
{
    std::vector<int32_t> longs;
    for (const lm::Variant& value : values)
        longs.push_back(value.GetLong(-99));
    return longs;
}

std::vector<wxString> PopupResults::Texts() const
{
    std::vector<wxString> texts;
    for (const lm::Variant& value : values)
        texts.push_back(wxString(value.ToString()));
    return texts;
}

PopupFixture::PopupFixture(const wxString& title, const wxRect& frameRect, const wxRect& controlRect)
    : m_title(title), m_frameRect(frameRect), m_controlRect(controlRect)
{
}

void PopupFixture::SetUp()
{
    frame = new wxFrame(nullptr, wxID_ANY, m_title, m_frameRect.GetPosition(), m_frameRect.GetSize());
    control = new wxPanel(frame, wxID_ANY, m_controlRect.GetPosition(), m_controlRect.GetSize());
    frame->Show();
}

void PopupFixture::TearDown()
{
    // Flushing deletes the frame now, while the fixture that its handlers point to still exists.
    frame->Destroy();
    Flush();
}

void PopupFixture::WatchDestruction(wxWindow* popup)
{
    popup->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        destroyed = true;
        // Lets the remaining destroy handlers run as well.
        event.Skip();
    });
}

void PopupFixture::WatchEditor(wxWindow* popup)
{
    WatchDestruction(popup);
    KeepOpenWhenOthersTakeTheFocus(popup);
}

wxRect PopupFixture::MoveToTheDisplaysRightEdge()
{
    const wxRect display = wxDisplay(frame).GetGeometry();
    // With a right edge at 1919 the frame starts at 1719 and the control at about 1869, leaving
    // roughly 50 pixels for anything opened to its right.
    frame->Move(display.GetRight() - 200, 100);
    Yield();
    control->Move(150, 40);
    return display;
}

FieldFixture::FieldFixture(const wxString& title, std::initializer_list<wxEventTypeTag<wxCommandEvent>> eventTypes)
    : m_title(title), m_eventTypes(eventTypes)
{
}

void FieldFixture::SetUp()
{
    frame = new wxFrame(nullptr, wxID_ANY, m_title, wxPoint(60, 60), wxSize(500, 300));
    panel = new wxPanel(frame);
    // One handler serves all the types, so Record sees the events in the order they arrive.
    for (const wxEventTypeTag<wxCommandEvent>& type : m_eventTypes)
        panel->Bind(type, [this](wxCommandEvent& event) { Record(event); });
    panel->Bind(wxEVT_NAVIGATION_KEY,
                [this](wxNavigationKeyEvent& event) { navigations.push_back(event.GetDirection()); });
    frame->Show();
}

void FieldFixture::TearDown()
{
    frame->Destroy();
    Flush();
}

} // namespace lmtest
