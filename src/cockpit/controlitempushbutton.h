// A labelled button that writes true into its parameter's value each time it
// is clicked, for command parameters such as the reset of manual control. It
// shows a picture when the parameter or the screen names one, else a text.
#pragma once

#include "src/cockpit/controlitem.h"

#include <memory>

class FreshInputGate;
class wxButton;
class wxStaticText;

class ControlItemPushButton : public ControlItem {
public:
    static constexpr int kButtonId = 6047;

    ControlItemPushButton(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                          wxWindowID id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemPushButton() override;

    void GetControlValue(lm::Variant& value) const override { value = lm::Variant(); }

    // The picture file named by data: a relative name inside the folder of
    // the screen file that placed the item (the screens' folder for an item
    // no screen placed), else inside the resources folder; empty for a name
    // that would leave its folder or that exists in neither.
    static wxString ResolvePictureFile(const wxString& name, const wxString& screenFile = wxString());

    wxButton* GetButton() const { return m_button; }
    const wxString& GetLabelText() const { return m_label; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void CreateButton(const wxString& pictureFile, const wxString& buttonText);
    void OnClick(wxCommandEvent& event);

    wxButton* m_button = nullptr;
    std::unique_ptr<FreshInputGate> m_gate;
    wxString m_label;
    wxStaticText* m_columnWindow = nullptr;
    wxStaticText* m_labelWindow = nullptr;

    wxDECLARE_CLASS(ControlItemPushButton);
};
