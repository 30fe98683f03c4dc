// The popup in which one value is typed: a text field with the value's unit,
// confirm and cancel buttons, a red error line while the text is invalid, and
// an optional help text. Only a text its validator accepts is confirmed.
#pragma once

#include "common.wx/lmxfieldpopup.h"
#include "common.wx/lmxpropertymap.h"

#include <wx/validate.h>

class wxBoxSizer;
class wxStaticText;
class wxTextCtrl;

namespace lmx {

class TextEditWithUnitPopupWindow : public FieldPopupWindow {
public:
    enum : int { TextId = 6003, UnitId = 6004 };

    // What the popup shows: the properties "value", "unit", "selectall" and "helptext".
    struct Options {
        wxString value;
        wxString unit;
        // True: the whole text starts selected; false: the caret stands after it.
        bool selectAll = false;
        bool hasHelpText = false;
        wxString helpText;
    };

    // Reads the options from a property list; an entry of another type than the one
    // expected counts as missing ("helptext" of another type gives an empty help text).
    static Options OptionsFromProperties(const PropertyMap& properties);

    TextEditWithUnitPopupWindow();
    // size: the size of the field being edited; validator: the text field's.
    TextEditWithUnitPopupWindow(const Options& options, wxWindow* parent, wxWindowID id, const wxPoint& position,
                                const wxSize& size, long style, const wxValidator& validator,
                                const wxString& name);
    TextEditWithUnitPopupWindow(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                                const wxPoint& position, const wxSize& size, long style, const wxValidator& validator,
                                const wxString& name);

    // Create the popup and show it at once.
    static TextEditWithUnitPopupWindow* Popup(const PropertyMap& properties, wxWindow* parent, const wxPoint& position,
                                              const wxSize& size, const wxValidator& validator,
                                              const wxString& name);
    static TextEditWithUnitPopupWindow* Popup(wxEvtHandler* resultHandler, const PropertyMap& properties,
                                              wxWindow* parent, wxWindowID id, const wxPoint& position,
                                              const wxSize& size, long style, const wxValidator& validator,
                                              const wxString& name);
    static TextEditWithUnitPopupWindow* Popup(const Options& options, wxWindow* parent, const wxPoint& position,
                                              const wxSize& size, const wxValidator& validator,
                                              const wxString& name);
    static TextEditWithUnitPopupWindow* Popup(wxEvtHandler* resultHandler, const Options& options, wxWindow* parent,
                                              wxWindowID id, const wxPoint& position, const wxSize& size,
                                              long style, const wxValidator& validator, const wxString& name);

    // F2 selects the whole text; a typed character replaces it.
    void HandleStartingKey(const wxKeyEvent& event) override;

    wxTextCtrl* GetTextCtrl() const { return m_text; }
    bool IsMessageShown() const { return m_messageShown; }
    wxString GetMessage() const;
    // The frame drawn around text field and unit, in client coordinates.
    const wxRect& GetFrameRect() const { return m_frameRect; }

protected:
    wxWindow* GetField() const override;
    void FocusField() override;
    void SendResult(int32_t closingCode) override;
    void LayOut() override;
    void PaintOverBackground(wxDC& dc) override;

private:
    void BuildControls(const Options& options, const wxSize& size, const wxValidator& validator);
    bool Validate() override;
    void KeepSelection();
    // takeCurrent false: the selection the popup set itself.
    void FocusTextKeepingSelection(bool takeCurrent);
    void OnShow(wxShowEvent& event);
    void OnTextKey(wxKeyEvent& event);
    void OnTextFocus(wxFocusEvent& event);
    void OnTextChanged(wxCommandEvent& event);

    wxTextCtrl* m_text = nullptr;
    wxStaticText* m_unit = nullptr;
    wxStaticText* m_message = nullptr;
    wxBoxSizer* m_messageRow = nullptr;
    wxRect m_frameRect;
    bool m_messageShown = false;
    // The selection to keep when the text field takes the focus.
    long m_keptFrom = 0;
    long m_keptTo = 0;
    bool m_restoreSelection = false;

    wxDECLARE_DYNAMIC_CLASS(TextEditWithUnitPopupWindow);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
