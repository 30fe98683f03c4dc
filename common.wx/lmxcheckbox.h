// A borderless container around a toolkit check box. Without a label the
// check box shows no focus of its own, so the container draws the focus
// rectangle around itself while the inner box has the focus.
#pragma once

#include <wx/control.h>

class wxCheckBox;
class wxToolTip;

namespace lmx {

class CheckBox : public wxControl {
public:
    CheckBox() = default;
    // id goes to the inner check box; the container itself gets a new id.
    CheckBox(wxWindow* parent, wxWindowID id, const wxString& label);
    ~CheckBox() override;

    bool GetValue() const;
    void SetValue(bool value);

    // Enables the inner box only; the container reports success always.
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override;
    virtual void SetInnerToolTip(wxToolTip* tip);

    wxCheckBox* GetInnerCheckBox() const { return m_checkBox; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnInnerFocus(wxFocusEvent& event);

    wxWindow* m_owner = nullptr;
    wxCheckBox* m_checkBox = nullptr;
    bool m_checkBoxHasFocus = false;
    bool m_noLabel = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CheckBox);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
