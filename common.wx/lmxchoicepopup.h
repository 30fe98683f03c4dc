// The popup in which one entry of a list is chosen: a drop-down choice box
// with confirm and cancel buttons beside it and an optional help text below.
// The list is the value's table of named values (within its limits), a
// comma-separated list of texts, or the value itself; the answer is the
// chosen table value, or the chosen position in the list.
#pragma once

#include "common.wx/lmxfieldpopup.h"
#include "common.wx/lmxpropertymap.h"
#include "common.wx/lmxvaluetable.h"

#include <wx/arrstr.h>
#include <wx/gdicmn.h>

#include <cstdint>

class wxChoice;

namespace lmx {

class ChoicePopupWindow : public FieldPopupWindow {
public:
    enum : int { ChoiceId = 6003 };

    // The entries of the choice box and the position to select at the start
    // (wxNOT_FOUND when the value is no position of the list).
    struct Entries {
        wxArrayString texts;
        int selection = wxNOT_FOUND;
        // Set when the entries are the texts of a value table; the answer is then its value.
        bool fromValueTable = false;
        ValueTable valueTable;
    };

    // Reads "value", "value_table", "value_table_generate_template", "limit_lo",
    // "limit_hi", "choice_list" and "choice_start_key".
    static Entries EntriesFromProperties(const PropertyMap& properties);

    ChoicePopupWindow();
    // size: the size of the field being edited, which the choice box takes.
    ChoicePopupWindow(const PropertyMap& properties, wxWindow* parent, wxWindowID id, const wxPoint& position,
                      const wxSize& size, long style, const wxString& name);

    // Create the popup and show it at once.
    static ChoicePopupWindow* Popup(const PropertyMap& properties, wxWindow* parent, const wxPoint& position,
                                    const wxSize& size);
    static ChoicePopupWindow* Popup(wxEvtHandler* resultHandler, const PropertyMap& properties, wxWindow* parent,
                                    wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                                    const wxString& name);

    // A typed character selects the first entry that begins with it (case-sensitive).
    void HandleStartingKey(const wxKeyEvent& event) override;

    wxChoice* GetChoice() const { return m_choice; }
    // Whether the choice box's own list is open.
    bool IsListShown() const;
    bool IsValueTableMode() const { return m_valueTableMode; }
    const ValueTable& GetValueTable() const { return m_valueTable; }

protected:
    wxWindow* GetField() const override;
    void FocusField() override;
    void SendResult(int32_t closingCode) override;
    void LayOut() override;

private:
    void BuildControls(const PropertyMap& properties, const wxSize& size);
    void OpenDropDownList();
    void OnShow(wxShowEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnChoiceKey(wxKeyEvent& event);

    wxChoice* m_choice = nullptr;
    ValueTable m_valueTable;
    bool m_valueTableMode = false;
    // Open the choice box's list when the popup is first shown.
    bool m_openDropDownList = false;

    wxDECLARE_DYNAMIC_CLASS(ChoicePopupWindow);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
