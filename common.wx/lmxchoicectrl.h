// A flat control that shows the text of one selected value out of a list and
// lets the user pick another in the choice popup instead of a native drop-down
// list. The value, the list (a value table or a comma-separated list of texts)
// and whatever else the popup should see live in the control's properties.
// What happens reaches the parent as queued command events carrying the value.
#pragma once

#include "common.wx/lmxpopupfieldctrl.h"

#include <wx/arrstr.h>

#include <cstdint>

namespace lmx {

class ChoiceCtrl : public PopupFieldCtrl {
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

    // "value": a table value, or a position in the choice list.
    int32_t GetValue() const;
    // True when the value changed; false when it is the same or the properties refuse it.
    bool SetValue(int32_t value);
    // Replaces the choice list and selects its first entry.
    void SetChoices(const wxArrayString& choices);
    // Appends to the choice list without rebuilding the shown text.
    void AppendChoice(const wxString& text);
    void ClearChoices();

    void SetDisabledForegroundColour(const wxColour& colour) { SetDisabledTextColour(colour); }

    const wxString& GetShownText() const { return m_shownText; }

    // Opens the choice popup over the control; false when read-only.
    bool OpenPopup(bool dropDown, const wxString& startText);
    // Rebuilds the shown text from the value and the list; SetProperties leaves it as it was.
    void UpdateText();

protected:
    void DescribeEvent(wxCommandEvent& event) override;
    wxString TextToCopy() const override;
    void OpenPopupOnDoubleClick() override;
    void HandleFieldKey(wxKeyEvent& event) override;
    bool TakePopupAnswer(const lm::Variant& value) override;
    void DrawContent(wxDC& dc, const wxRect& client) override;
    // Moves the focus at once, the toolkit's own way.
    void MoveFocus(bool forward) override;

private:
    void FinishConstruction();

    wxString m_shownText;

    wxDECLARE_DYNAMIC_CLASS(ChoiceCtrl);
};

} // namespace lmx

wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_CONFIRMED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_EDIT_STARTED, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_CHOICE_CTRL_CANCELLED, wxCommandEvent);
