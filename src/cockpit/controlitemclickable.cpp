/*
 * Gives a cockpit item the behaviour of a button, but just while m_command holds text; without one
 * the event handlers skip their events and leave them to the default handling. Mouse entries and
 * exits keep m_hoverCount, focus events keep m_focused, and OnPaint draws from both, so a change
 * that shows has to ask for a repaint. A click and the Enter key meet in RunCommand.
 */
#include "src/cockpit/controlitemclickable.h"

#include "src/kit/externalopen.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/dcclient.h>

wxIMPLEMENT_CLASS(ControlItemClickable, ControlItem);

// clang-format off
wxBEGIN_EVENT_TABLE(ControlItemClickable, ControlItem)
    EVT_MOUSE_EVENTS(ControlItemClickable::OnMouse)
    EVT_CHAR(ControlItemClickable::OnChar)
    EVT_PAINT(ControlItemClickable::OnPaint)
    EVT_SET_FOCUS(ControlItemClickable::OnSetFocus)
    EVT_KILL_FOCUS(ControlItemClickable::OnKillFocus)
wxEND_EVENT_TABLE()
// clang-format on

ControlItemClickable::ControlItemClickable(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                           wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, lmx::GetSize(attributes, size, wxT("width"), wxT("height")),
                  style, name),
      m_borderColour(lmx::GetColourPropertyARGB(attributes, wxT("border"))),
      m_selectedColour(lmx::GetColourPropertyARGB(attributes, wxT("selected"))),
      m_command(attributes.GetStringStrict(wxT("command"), wxString()))
{
}

wxColour ControlItemClickable::GetFrameColour() const
{
    return m_hoverCount > 0 ? m_selectedColour : m_borderColour;
}

void ControlItemClickable::RunCommand()
{
    if (m_command.empty())
        return;
    // Only web addresses reach the browser; everything else is a request to the main frame.
    if (m_command.StartsWith(wxT("http:")) || m_command.StartsWith(wxT("https:"))) {
        external::OpenWebAddress(m_command);
        return;
    }
    // The event is queued, not handled at once, so the parent acts after this item's mouse or key
    // handler has returned, even if it then closes the screen.
    if (wxWindow* parent = GetParent())
        wxPostEvent(parent, lmxCommandEvent(m_command));
}

void ControlItemClickable::OnMouse(wxMouseEvent& event)
{
    if (m_command.empty()) {
        event.Skip();
        return;
    }
    if (event.Entering()) {
        // Only the step from 0 to 1 sets the cursor and repaints; a second entry before a leave
        // changes nothing on screen.
        if (++m_hoverCount == 1) {
            if (GetParent())
                GetParent()->SetCursor(wxCursor(wxCURSOR_HAND));
            Refresh();
        }
    } else if (event.Leaving()) {
        if (--m_hoverCount == 0) {
            if (GetParent())
                GetParent()->SetCursor(wxNullCursor);
            Refresh();
            RefreshParentArea();
        }
    } else if (event.LeftUp()) {
        // Taking the focus here lets Enter repeat the command afterwards. The command itself runs
        // just when the entries counted so far outnumber the leaves.
        SetFocus();
        if (m_hoverCount > 0)
            RunCommand();
    } else {
        event.Skip();
    }
}

void ControlItemClickable::OnChar(wxKeyEvent& event)
{
    if (m_command.empty()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        RunCommand();
        return;
    }
    if (!lmx::HandleNavigationKey(this, event))
        event.Skip();
}

void ControlItemClickable::OnPaint(wxPaintEvent& event)
{
    if (m_command.empty()) {
        event.Skip();
        return;
    }
    // Made only after the command check, since a skipped paint event is left to the default
    // handling.
    wxPaintDC dc(this);
    const wxRect rect(GetClientAreaOrigin(), GetClientSize());
    const wxColour colour = GetFrameColour();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // A colour that is not valid gives a transparent pen, so an item can have a frame under the
    // mouse and none otherwise.
    dc.SetPen(colour.IsOk() ? wxPen(colour, kFrameWidth, wxPENSTYLE_SOLID) : *wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    if (m_focused)
        lmx::DrawFocusRect(dc, rect);
}

void ControlItemClickable::OnSetFocus(wxFocusEvent& event)
{
    if (m_command.empty()) {
        event.Skip();
        return;
    }
    m_focused = true;
    Refresh();
}

void ControlItemClickable::OnKillFocus(wxFocusEvent& event)
{
    if (m_command.empty()) {
        event.Skip();
        return;
    }
    m_focused = false;
    RefreshParentArea();
}

void ControlItemClickable::RefreshParentArea()
{
    // RefreshRect counts from the parent's client area, so the item's own position is added.
    if (GetParent())
        GetParent()->RefreshRect(wxRect(GetPosition() + GetClientAreaOrigin(), GetClientSize()));
}
