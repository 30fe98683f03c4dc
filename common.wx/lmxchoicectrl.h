// A flat control that shows the text of one selected value out of a list and
// lets the user pick another in the choice popup instead of a native drop-down
// list. The value, the list (a value table or a comma-separated list of texts)
// and whatever else the popup should see live in the control's properties.
// What happens reaches the parent as queued command events carrying the value.
#pragma once

#include "common.wx/lmxpropertymap.h"

#include <wx/arrstr.h>
#include <wx/control.h>
#include <wx/event.h>

#include <cstdint>

namespace lmx {

class PopupWindowOKEvent;
class PopupWindowCancelEvent;

class ChoiceCtrl : public wxControl {
public:
    ChoiceCtrl();
    ChoiceCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxT("lmxChoiceCtrl"));
    ChoiceCtrl(const wxArrayString& choices, wxWindow* parent, wxWindowID id,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = wxT("lmxChoiceCtrl"));
    ChoiceCtrl(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = wxT("lmxChoiceCtrl"));

    bool Enable(bool enable = true) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    // Merges the list into the control's properties; the shown text is not rebuilt.
    virtual bool SetProperties(const PropertyMap& properties, PropertyMap::SetMode mode);

    // "value": a table value, or a position in the choice list.
    int32_t GetValue() const;
    // True when the value changed; false when it is the same or the properties refuse it.
    bool SetValue(int32_t value);
    // Replaces the choice list and selects its first entry.
    void SetChoices(const wxArrayString& choices);
    // Appends to the choice list without rebuilding the shown text.
    void AppendChoice(const wxString& text);
    void ClearChoices();

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    void SetDisabledBackgroundColour(const wxColour& colour);
    void SetDisabledForegroundColour(const wxColour& colour);

    const PropertyMap& GetProperties() const { return m_properties; }
    const wxString& GetShownText() const { return m_shownText; }

    // Opens the choice popup over the control; false when read-only.
    bool OpenPopup(bool dropDown, const wxString& startText);
    // Rebuilds the shown text from the value and the list.
    void UpdateText();

protected:
    wxSize DoGetBestSize() const override;

private:
    void Init();
    void PostToParent(wxEventType type);
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnPopupCancel(PopupWindowCancelEvent& event);
    void OnPopupOK(PopupWindowOKEvent& event);

    PropertyMap m_properties;
    wxString m_shownText;
    bool m_hasFocus = false;
    bool m_readOnly = false;
    wxColour m_backgroundColour;
    wxColour m_disabledBackgroundColour;
    wxColour m_disabledTextColour;

    wxDECLARE_DYNAMIC_CLASS(ChoiceCtrl);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx

wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_CONFIRMED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_EDIT_STARTED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_CANCELLED, wxCommandEvent);
