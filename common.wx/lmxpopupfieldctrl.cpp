/*
 * Turns the mouse, key, focus and popup events of a field into calls of the derived class's
 * virtual methods and into command events for the parent. An edit begins in the derived class,
 * which asks BeginEdit first; the popup's answer comes back through OnPopupOK or OnPopupCancel.
 * The colours, the focus flag and the read-only flag are shared state, and changing one requests a
 * repaint, since OnPaint draws the whole field from them.
 */
#include "common.wx/lmxpopupfieldctrl.h"

#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace lmx {

namespace {

// Ctrl+C arrives in a character event as control code 3, C being the third letter.
constexpr int KeyCtrlC = 3;

// Enter reaches a control only when it asks for every key.
long WithWantedKeys(long style)
{
    return (style & wxTE_PROCESS_ENTER) ? (style | wxWANTS_CHARS) : style;
}

} // namespace

wxBEGIN_EVENT_TABLE(PopupFieldCtrl, wxControl)
    EVT_MOUSE_EVENTS(PopupFieldCtrl::OnMouse)
    EVT_MAGNIFY(PopupFieldCtrl::OnMouse)
    EVT_CHAR(PopupFieldCtrl::OnChar)
    EVT_PAINT(PopupFieldCtrl::OnPaint)
    EVT_KILL_FOCUS(PopupFieldCtrl::OnKillFocus)
    EVT_SET_FOCUS(PopupFieldCtrl::OnSetFocus)
    EVT_ERASE_BACKGROUND(PopupFieldCtrl::OnEraseBackground)
    EVT_POPUP_WINDOW_CANCEL(wxID_ANY, PopupFieldCtrl::OnPopupCancel)
    EVT_POPUP_WINDOW_OK(wxID_ANY, PopupFieldCtrl::OnPopupOK)
wxEND_EVENT_TABLE()

PopupFieldCtrl::PopupFieldCtrl(const EventTypes& events)
    : m_events(events),
      m_backgroundColour(*wxWHITE),
      m_disabledBackgroundColour(212, 208, 200),
      m_disabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
{
}

PopupFieldCtrl::PopupFieldCtrl(const EventTypes& events, const PropertyMap& properties, wxWindow* parent,
                               wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, position, size, WithWantedKeys(style), validator, name),
      m_events(events),
      m_properties(properties),
      m_backgroundColour(*wxWHITE),
      m_disabledBackgroundColour(212, 208, 200),
      m_disabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
{
}

bool PopupFieldCtrl::Enable(bool enable)
{
    // The base returns false when the state was already the requested one, so a repeated call
    // causes no repaint.
    const bool changed = wxControl::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

bool PopupFieldCtrl::SetBackgroundColour(const wxColour& colour)
{
    // OnPaint fills from this copy, not from the colour the base class holds, so both must be set.
    m_backgroundColour = colour;
    Refresh();
    return wxControl::SetBackgroundColour(colour);
}

bool PopupFieldCtrl::SetProperties(const PropertyMap& properties, PropertyMap::SetMode mode)
{
    const bool merged = m_properties.Merge(properties, mode);
    Refresh();
    return merged;
}

void PopupFieldCtrl::SetReadOnly(bool readOnly)
{
    // Blocks BeginEdit and the confirmed event on Enter; focus, copying and navigation keep
    // working.
    m_readOnly = readOnly;
    Refresh();
}

void PopupFieldCtrl::SetDisabledBackgroundColour(const wxColour& colour)
{
    m_disabledBackgroundColour = colour;
    Refresh();
}

void PopupFieldCtrl::SetDisabledTextColour(const wxColour& colour)
{
    m_disabledTextColour = colour;
    Refresh();
}

wxSize PopupFieldCtrl::DoGetBestSize() const
{
    // Only the height follows the font: a text 16 pixels high gives a field of 100 by 26.
    const wxSize extent = lmx::GetTextExtent(const_cast<PopupFieldCtrl*>(this), wxT("MMMMMM"));
    return wxSize(100, extent.GetHeight() + 10);
}

bool PopupFieldCtrl::BeginEdit()
{
    if (m_readOnly)
        return false;
    PostToParent(m_events.editStarted);
    return true;
}

void PopupFieldCtrl::PostToParent(wxEventType type)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCommandEvent event(type, GetId());
    // The event is queued as a copy and handled later, so it must be filled in completely here.
    DescribeEvent(event);
    wxPostEvent(parent, event);
}

void PopupFieldCtrl::SetTextColours(wxDC& dc, const wxColour& text, const wxColour& background) const
{
    const bool enabled = IsEnabled();
    dc.SetTextForeground(enabled ? text : m_disabledTextColour);
    dc.SetTextBackground(enabled ? background : m_disabledBackgroundColour);
}

void PopupFieldCtrl::MoveFocus(bool forward)
{
    // A made-up Tab takes the same path as a typed one in OnChar; Shift carries the backward
    // direction.
    wxKeyEvent tab(wxEVT_CHAR);
    tab.m_keyCode = WXK_TAB;
    tab.SetShiftDown(!forward);
    HandleNavigationKey(this, tab);
}

void PopupFieldCtrl::OnMouse(wxMouseEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    // Button presses are not skipped, so default handling does not set the focus and it is set
    // here.
    if (event.LeftDClick())
        OpenPopupOnDoubleClick();
    else if (event.ButtonDown())
        SetFocus();
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
        event.Skip();
}

wxChar PopupFieldCtrl::TypedCharacter(const wxKeyEvent& event)
{
    // Space (32) and "A" (65) pass; Ctrl+A (1) and Delete (127) give 0.
    const wxChar c = event.GetUnicodeKey();
    return (c == WXK_NONE || c < 32 || c == WXK_DELETE) ? 0 : c;
}

void PopupFieldCtrl::OnChar(wxKeyEvent& event)
{
    if (!IsEnabled()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case KeyCtrlC:
        SetClipboardText(TextToCopy());
        event.Skip();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter in a read-only field still moves on, but confirms nothing.
        if (!m_readOnly)
            PostToParent(m_events.confirmed);
        HandleNavigationKey(this, event);
        return;
    case WXK_TAB:
    case WXK_UP:
    case WXK_DOWN:
        HandleNavigationKey(this, event);
        return;
    default:
        HandleFieldKey(event);
    }
}

void PopupFieldCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // DrawContent may change pens, brushes and colours; restoring them keeps its settings out of
    // the focus frame.
    const SavedDC saved = SaveDC(dc);
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    dc.SetBrush(wxBrush(IsEnabled() ? m_backgroundColour : m_disabledBackgroundColour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(client);
    // Without solid mode the background colour chosen in SetTextColours would not appear behind
    // the text.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    DrawContent(dc, client);
    RestoreDC(dc, saved);

    // Drawn last so that the content cannot cover the frame.
    if (m_hasFocus)
        DrawFocusRect(dc, client);
}

void PopupFieldCtrl::OnKillFocus(wxFocusEvent&)
{
    m_hasFocus = false;
    Refresh();
}

void PopupFieldCtrl::OnSetFocus(wxFocusEvent&)
{
    m_hasFocus = true;
    Refresh();
}

// Left empty because OnPaint fills the whole client area; erasing first would only add flicker.
void PopupFieldCtrl::OnEraseBackground(wxEraseEvent&) {}

void PopupFieldCtrl::OnPopupCancel(PopupWindowCancelEvent&)
{
    Refresh();
    PostToParent(m_events.cancelled);
}

void PopupFieldCtrl::OnPopupOK(PopupWindowOKEvent& event)
{
    // The answer is taken before posting because DescribeEvent reads the field's state. One event
    // goes out: changed for a new value, confirmed for the same one.
    const bool changed = TakePopupAnswer(event.GetValue());
    Refresh();
    PostToParent(changed ? m_events.changed : m_events.confirmed);
    if (GetParent())
        MoveFocus(event.GetClosingCode() != PopupWindow::ConfirmedByShiftTab);
}

} // namespace lmx
