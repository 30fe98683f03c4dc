// What the tests of the editing popups and of the fields that open them share:
// property lists in one line, key events, event delivery, a popup's results
// and frames that hold the window under test.
#pragma once

#include "common.wx/lmxpropertymap.h"
#include "core/lmvariant.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class wxFrame;
class wxPanel;
class wxWindow;

namespace lmtest {

lmx::PropertyMap Props(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries);
lm::Variant Long(int32_t value);
lm::Variant Text(const wxString& text);

// Delivers posted events and deletes windows whose destruction is pending.
void Flush();
// Lets the X server and the toolkit catch up (showing, focus, painting).
void Yield();

wxKeyEvent KeyDown(int key, bool ctrl = false, bool alt = false, bool shift = false);
// Sends a typed character to the window; true when the window consumed it.
bool Char(wxWindow* window, int key, bool shift = false);
// Sends the key event to the window as its own; true when the window consumed it.
bool SendKey(wxWindow* window, const wxKeyEvent& key);
// Hands the window the OK event a popup posts when it is confirmed.
void ConfirmWith(wxWindow* window, const lm::Variant& value, int32_t closingCode);

// The popup of the type that the control opened and that is not being deleted, or nullptr.
template <typename Popup>
Popup* FindOpenPopup(wxWindow* control)
{
    for (wxWindow* child : control->GetChildren())
        if (auto* popup = dynamic_cast<Popup*>(child))
            if (!popup->IsBeingDeleted())
                return popup;
    return nullptr;
}

// Test programs running side by side on one X server take the focus from each
// other; a popup here must not cancel itself for that (the popup window tests
// cover cancelling on deactivation).
void KeepOpenWhenOthersTakeTheFocus(wxWindow* popup);

// Collects the results a popup posts to the handler.
struct PopupResults {
    explicit PopupResults(wxEvtHandler* handler);
    // The confirmed values as numbers (-99 for one that is none) and as texts.
    std::vector<int32_t> Longs() const;
    std::vector<wxString> Texts() const;

    std::vector<int> codes; // the closing code of each confirmation
    std::vector<lm::Variant> values;
    std::vector<int> ids; // of every result, confirmed or cancelled
    int cancels = 0;
};

// A shown frame with a panel standing for the control a popup edits.
class PopupFixture : public ::testing::Test {
protected:
    PopupFixture(const wxString& title, const wxRect& frameRect, const wxRect& controlRect);
    void SetUp() override;
    void TearDown() override;
    // Sets destroyed once the popup is gone.
    void WatchDestruction(wxWindow* popup);
    // WatchDestruction, and the popup stays open when other programs take the focus.
    void WatchEditor(wxWindow* popup);
    // Puts the frame near the right edge of its display and the control at the
    // frame's right; gives the display's rectangle.
    wxRect MoveToTheDisplaysRightEdge();

    wxFrame* frame = nullptr;
    wxPanel* control = nullptr;
    bool destroyed = false;

private:
    wxString m_title;
    wxRect m_frameRect;
    wxRect m_controlRect;
};

// A shown frame with a panel as the parent of the fields under test; the panel
// hears the fields' command events and the navigation keys they pass on.
class FieldFixture : public ::testing::Test {
protected:
    FieldFixture(const wxString& title, std::initializer_list<wxEventTypeTag<wxCommandEvent>> eventTypes);
    void SetUp() override;
    void TearDown() override;
    // One of the event types given reached the panel.
    virtual void Record(const wxCommandEvent& event) = 0;

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::vector<bool> navigations; // forward or not
private:
    wxString m_title;
    std::vector<wxEventTypeTag<wxCommandEvent>> m_eventTypes;
};

} // namespace lmtest
