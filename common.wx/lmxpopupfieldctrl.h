// The base of the flat fields that show a value and edit it in a popup opened
// over them: the mouse and the keys that open the popup or move on, the
// popup's answer, the four events the parent hears, the focus frame and the
// colours of the disabled state. A kind of field brings what it shows, which
// popup it opens and what it makes of the answer.
#pragma once

#include "common.wx/lmxpropertymap.h"

#include <wx/control.h>
#include <wx/event.h>

class wxDC;

namespace lmx {

class PopupWindowOKEvent;
class PopupWindowCancelEvent;

class PopupFieldCtrl : public wxControl {
public:
    // The command events a field posts to its parent.
    struct EventTypes {
        wxEventType confirmed;
        wxEventType changed;
        wxEventType editStarted;
        wxEventType cancelled;
    };

    bool Enable(bool enable = true) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    virtual bool SetProperties(const PropertyMap& properties, PropertyMap::SetMode mode);

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    void SetDisabledBackgroundColour(const wxColour& colour);
    void SetDisabledTextColour(const wxColour& colour);

    const PropertyMap& GetProperties() const { return m_properties; }

protected:
    explicit PopupFieldCtrl(const EventTypes& events);
    PopupFieldCtrl(const EventTypes& events, const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                   const wxPoint& position, const wxSize& size, long style, const wxValidator& validator,
                   const wxString& name);

    wxSize DoGetBestSize() const override;

    PropertyMap& MutableProperties() { return m_properties; }
    // False when read-only; otherwise tells the parent that an edit starts.
    bool BeginEdit();
    void PostToParent(wxEventType type);
    // Text drawn in the given colours, or in the disabled ones while disabled.
    void SetTextColours(wxDC& dc, const wxColour& text, const wxColour& background) const;

    // What the parent learns with an event besides its type and id.
    virtual void DescribeEvent(wxCommandEvent& event) = 0;
    virtual void OpenPopupOnDoubleClick() = 0;
    // What Ctrl+C copies.
    virtual wxString TextToCopy() const = 0;
    // The keys other than Ctrl+C, Enter, Tab and the arrows up and down.
    virtual void HandleFieldKey(wxKeyEvent& event) = 0;
    // The printable character a key carries; 0 for keys that carry none
    // (arrows, Home, page keys, function keys, control codes, Delete).
    static wxChar TypedCharacter(const wxKeyEvent& event);
    // Takes the popup's confirmed value; true when the field's value changed.
    virtual bool TakePopupAnswer(const lm::Variant& value) = 0;
    // Draws the value over the background already filled.
    virtual void DrawContent(wxDC& dc, const wxRect& client) = 0;

    // After the popup closed with Tab or Shift+Tab (or Enter, forward): by
    // default the parent hears a navigation key, as after a Tab typed here.
    virtual void MoveFocus(bool forward);

private:
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnPopupCancel(PopupWindowCancelEvent& event);
    void OnPopupOK(PopupWindowOKEvent& event);

    EventTypes m_events;
    PropertyMap m_properties;
    bool m_hasFocus = false;
    bool m_readOnly = false;
    wxColour m_backgroundColour;
    wxColour m_disabledBackgroundColour;
    wxColour m_disabledTextColour;

    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
