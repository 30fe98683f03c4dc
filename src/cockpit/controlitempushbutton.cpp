/*
 * Builds an item that writes true into its parameter on a click. The constructor gathers picture
 * name, button text and label from the parameter, lets the screen's attributes replace them, then
 * creates the windows, guards the button and lays out the row. ResolvePictureFile turns the
 * picture name into a path, and CreateButton makes a picture button from it or falls back to text.
 * The button has to exist before the gate, the layout and the drag windows use it. OnClick goes
 * straight to the document and keeps no state.
 */
#include "src/cockpit/controlitempushbutton.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/schematicfile.h"
#include "src/cockpit/screenpicture.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/datapath.h"
#include "src/kit/freshinputgate.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

constexpr int kBorder = 5;

const ControlItemFactoryOf<ControlItemPushButton> g_pushButtonFactory(wxT("ControlItemPushButton"));

// The parameter's text, replaced by the attribute when that is a text.
wxString ItemText(const lmx::PropertyMap& attributes, const wxString& key, const wxString& fromParameter)
{
    // An attribute of another type is ignored, but an empty text still wins: it drops the
    // parameter's picture, and as button text it makes the constructor fall back to the label.
    const lmx::Property* attribute = attributes.Find(key);
    if (attribute && attribute->GetType() == lm::Variant::kString)
        return attribute->GetString(wxString());
    return fromParameter;
}

// The button's picture, shared with every button that names it; a picture
// refused for its size is named in the error box and the button shows its text.
wxBitmap LoadPicture(wxWindow* parent, const wxString& path)
{
    if (path.empty())
        return wxBitmap();
    screenpicture::Loaded loaded;
    const wxBitmap bitmap = screenpicture::SharedStore().LoadBitmap(path, loaded);
    // Only a refusal for size is reported; after another failure the bitmap is simply not valid
    // and CreateButton takes its text branch without a message.
    if (loaded.refusal == screenpicture::Refusal::TooLarge)
        lmx::ShowErrorMessage(parent, screenpicture::RefusalText(path, loaded));
    return bitmap;
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemPushButton, ControlItem);

ControlItemPushButton::ControlItemPushButton(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                             wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style, const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style, name)
{
    const lmx::ParameterId parameterId = GetParameterId();
    wxString pictureFile;
    wxString buttonText;
    // With id 0 or no document, the texts come from the attributes alone.
    if (parameterId != 0 && doc) {
        pictureFile = doc->GetPropertyText(parameterId, wxT("bitmap_file"), wxString());
        buttonText = doc->GetPropertyText(parameterId, wxT("button_label"), wxString());
        m_label = doc->GetParameterLabel(parameterId);
    }
    pictureFile = ItemText(attributes, wxT("bitmap_file"), pictureFile);
    buttonText = ItemText(attributes, wxT("button_label"), buttonText);
    m_label = ItemText(attributes, wxT("label"), m_label);
    // A button always says what it does: without a text of its own it takes the item's label.
    if (buttonText.empty())
        buttonText = m_label;

    m_labelWindow = new wxStaticText(this, wxID_ANY, m_label, wxDefaultPosition, wxDefaultSize, 0,
                                     wxT("staticText"));
    CreateButton(ResolvePictureFile(pictureFile, attributes.GetStringStrict(wxT("basepath"), wxString())), buttonText);
    // A screen may put the button on a command that starts the motor: a key
    // held or a double click begun before it was shown never presses it.
    m_gate = std::make_unique<FreshInputGate>(m_button);
    m_gate->Guard();

    const wxString layout = attributes.GetString(wxT("layout"), wxT("left"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (layout == wxT("sidebar")) {
        m_columnWindow = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                          wxALIGN_RIGHT, wxT("staticText"));
        const wxSize column(GetValueTextWidth(), -1);
        m_columnWindow->SetMinSize(column);
        row->Add(m_columnWindow, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, kBorder)->SetMinSize(column);
        row->Add(m_labelWindow, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // The spacer after the button makes up the rest of the column: with a label text width of
        // 120 and a picture button 80 wide it is 120 + 5 - 80 = 45, and from a button width of 125
        // on it is 0.
        row->Add(m_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, kBorder);
        // The label starts where the other side-bar items' labels start.
        row->Add(std::max(0, GetLabelTextWidth() + kBorder - m_button->GetMinSize().x), 0);
    } else if (layout == wxT("left")) {
        row->Add(m_labelWindow, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        row->Add(m_button, 0, wxEXPAND | wxALL, kBorder);
    } else {
        // No window owns the sizer before SetSizer, so it has to be deleted by hand here. The item
        // is left without a click handler and without SetCreated.
        delete row;
        lmx::ReportDefaultCase(0, __FILE__, __LINE__);
        return;
    }
    SetSizer(row);
    AddDragWindow(m_labelWindow);
    if (m_columnWindow)
        AddDragWindow(m_columnWindow);
    AddDragWindow(m_button);
    row->SetSizeHints(this);
    Layout();
    // Button events travel up to the parent window, so the item catches them here by the button's
    // id.
    Bind(wxEVT_BUTTON, &ControlItemPushButton::OnClick, this, kButtonId);
    SetCreated();
}

// Defined here because the header only declares FreshInputGate, and unique_ptr needs the complete
// type to delete it. As a member, the gate is destroyed before the base class destroys the button
// it was made for.
ControlItemPushButton::~ControlItemPushButton() = default;

wxString ControlItemPushButton::ResolvePictureFile(const wxString& name, const wxString& screenFile)
{
    if (name.empty())
        return wxString();
    // GetPath cuts off the last part, so screenFile has to be the path of a file: "/a/b/main.x"
    // gives "/a/b", while a bare "/a/b" would give "/a".
    const wxString screenFolder = screenFile.empty()
                                      ? lmx::GetProgramDataDir() + wxT("/") + schematic::kScreensFolder
                                      : wxFileName(screenFile).GetPath();
    // The screen's own folder comes first, so a picture beside the screen takes precedence over a
    // resource of the same name. A name that would leave its folder ends the search at once.
    for (const wxString& folder : {screenFolder, lmx::GetResourcesDir()}) {
        const wxString path = ResolvePathInside(folder, name);
        if (path.empty())
            return wxString();
        if (wxFileName::FileExists(path))
            return path;
    }
    return wxString();
}

void ControlItemPushButton::CreateButton(const wxString& pictureFile, const wxString& buttonText)
{
    const wxBitmap picture = LoadPicture(this, pictureFile);
    if (picture.IsOk()) {
        // One pixel is added on each side: a 32 × 32 picture gives a 34 × 34 button. The minimum
        // set below is also what the side-bar layout subtracts for its spacer.
        const wxSize size(picture.GetWidth() + 2, picture.GetHeight() + 2);
        m_button = new wxBitmapButton(this, kButtonId, picture, wxDefaultPosition, size, wxBU_AUTODRAW,
                                      wxDefaultValidator, wxT("button"));
        // GTK would grow the button around its own frame; the picture sets the size.
        m_button->SetMinSize(size);
        m_button->SetMaxSize(size);
        m_button->SetSize(size);
        if (!buttonText.empty())
            m_button->SetToolTip(buttonText);
        return;
    }
    m_button = new wxButton(this, kButtonId, buttonText, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxT("button"));
}

wxSize ControlItemPushButton::DoGetBestSize() const
{
    auto* self = const_cast<ControlItemPushButton*>(this);
    // The width comes from the shared calculation; the height grows to the button's, so that a
    // tall picture is not cut. m_button is null until CreateButton has run.
    wxSize best = manualcontrol::BestSize(self, m_label, self->GetValueTextWidth(), self->GetLabelTextWidth());
    if (m_button)
        best.y = std::max(best.y, m_button->GetSize().y);
    return best;
}

// Each click writes true again; the item shows no state, and the device's
// answer is not reported here.
void ControlItemPushButton::OnClick(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    const int result = doc->SetParameterProperty(GetParameterId(), documentkeys::kValue, lm::Variant(true), true,
                                                 nullptr, -1);
    // Zero stays silent; only an error that the call itself returns is shown, in the document's
    // words for this parameter.
    if (result != 0)
        lmx::ShowErrorMessage(this, doc->GetParameterErrorText(result, GetParameterId()));
}
