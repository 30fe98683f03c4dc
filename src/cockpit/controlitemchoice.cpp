/*
 * Shows a parameter as a row of number, label and choice control, and writes the user's pick back
 * to the document. The constructor creates the windows, has LayOut arrange them, registers for
 * changes and then fills the row through UpdateFromDocument. An entry goes through OnValueEntered,
 * which takes the value from GetControlValue, writes it and, on success, reads the document again.
 * The displayed property chosen by the attributes is used for both reading and writing, so it is
 * set before either can happen.
 */
#include "src/cockpit/controlitemchoice.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/sharedlook.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr lmx::ParameterId kParameterGroup = 2;
constexpr int kBorder = 5;

} // namespace

wxIMPLEMENT_CLASS(ControlItemWithChoice, ValueRowItem);

// A change and a confirmation of the choice control end in the same handler, which does not itself
// compare the value with the previous one.
wxBEGIN_EVENT_TABLE(ControlItemWithChoice, ValueRowItem)
    EVT_TEXT_ENTER(ControlItemWithChoice::kActiveDataSetEventId, ControlItemWithChoice::OnActiveDataSetChanged)
    EVT_COMMAND(ControlItemWithChoice::kChoiceId, lmxEVT_CHOICE_CTRL_CHANGED, ControlItemWithChoice::OnValueEntered)
    EVT_COMMAND(ControlItemWithChoice::kChoiceId, lmxEVT_CHOICE_CTRL_CONFIRMED, ControlItemWithChoice::OnValueEntered)
    EVT_TEXT_ENTER(ControlItemWithChoice::kWriteReplyId, ControlItemWithChoice::OnWriteReply)
wxEND_EVENT_TABLE()

ControlItemWithChoice::ControlItemWithChoice(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                             wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style, const wxString& name)
    : ValueRowItem(attributes, doc, parent, id, pos, size, style, name)
{
    const lmx::ParameterId parameterId = GetParameterId();
    const int shownSet = doc ? doc->GetActiveDataSet() : 0;
    m_displayedProperty = valuerow::ReadDisplayedProperty(attributes);
    wxString label;
    wxString number;
    if (valuerow::ParameterExists(doc, parameterId)) {
        label = doc->GetParameterLabel(parameterId);
        // The upper bits of an id hold its group: 0x20005 >> 16 is 2. Only parameters of this
        // group get a number and a data set marker here; for others the number stays empty.
        if ((parameterId >> 16) == kParameterGroup) {
            number = valuerow::NumberText(*doc, parameterId, wxT("?.?"));
            m_marker.Choose(*doc, parameterId, m_displayedProperty, shownSet);
        }
    }
    m_label = valuerow::ReadLabel(attributes, label);
    m_numberText = new wxStaticText(this, wxID_ANY, number, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_labelText = new wxStaticText(this, wxID_ANY, m_label);
    m_choice = new lmx::ChoiceCtrl(this, kChoiceId);
    if (valuerow::ReadReadOnly(attributes)) {
        m_choice->SetReadOnly(true);
        m_choice->SetBackgroundColour(GetReadOnlyBackgroundColour());
    }
    // The item then stays unregistered and IsCreated stays false, although its child windows
    // exist.
    if (!LayOut(valuerow::ReadLayout(attributes)))
        return;
    AddDragWindow(m_labelText);
    AddDragWindow(m_numberText);
    AddDragWindow(m_choice);
    // Needs the sizer that LayOut has set; it makes the row's minimum size the item's minimum.
    GetSizer()->SetSizeHints(this);
    Layout();
    if (doc && parameterId != 0)
        doc->RegisterListener(this, valuerow::kNotificationId, parameterId);
    // Fills in the current value at once instead of waiting for the first notification.
    UpdateFromDocument();
    SetCreated();
}

bool ControlItemWithChoice::LayOut(valuerow::Layout layout)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    switch (layout) {
    case valuerow::Layout::Sidebar:
        lmx::AddWithMinSize(row, GetValueTextWidth(), -1, m_numberText,
                            wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM);
        row->Add(m_labelText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // Sizer order is screen order, so the marker has to be placed between the label and the
        // choice control.
        if (GetDocument())
            m_marker.Place(this, row, *GetDocument());
        lmx::AddWithMinSize(row, GetLabelTextWidth() + 10, -1, m_choice, wxALIGN_CENTER_VERTICAL | wxALL);
        break;
    case valuerow::Layout::Left:
        // An empty number takes no room in the row. Its window is still a child of the item, so
        // unless hidden it would stay at its default position, outside the sizer's control.
        if (!m_numberText->GetLabel().empty())
            row->Add(m_numberText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, kBorder);
        else
            m_numberText->Hide();
        // Proportion 1 gives the label all spare width, which keeps the choice control at the
        // right edge.
        row->Add(m_labelText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        row->Add(m_choice, 0, wxEXPAND | wxALL, kBorder);
        break;
    default:
        // The row belongs to no window yet, so it has to be deleted here. That doesn't delete the
        // windows; they remain children of the item.
        delete row;
        valuerow::ReportUnknownLayout(__FILE__, __LINE__);
        return false;
    }
    SetSizer(row);
    return true;
}

void ControlItemWithChoice::GetControlValue(lm::Variant& value) const
{
    // The choice is passed on as a double: entry value 3 becomes 3.0. Without a control the result
    // is null.
    value = m_choice ? lm::Variant(static_cast<double>(m_choice->GetValue())) : lm::Variant();
}

void ControlItemWithChoice::UpdateFromParameter(const lm::Variant& value)
{
    if (m_choice)
        m_choice->SetValue(value.GetLong(0));
}

void ControlItemWithChoice::UpdateFromDocument()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_choice)
        return;
    const lmx::ParameterId id = GetParameterId();
    valuerow::UpdateLabel(m_labelText, *doc, id);
    lmx::PropertyMap properties;
    // The map starts empty on each update, so it carries only what the document supplies for this
    // parameter now.
    for (const wchar_t* key : {L"value_table_generate_template", L"value_table", L"helptext", L"limit_lo",
                               L"limit_hi"})
        doc->CopyProperty(properties, key, id);
    m_choice->SetProperties(properties, lmx::PropertyMap::SetMode::AssignOrCreate);
    UpdateFromParameter(doc->GetPropertyValue(id, m_displayedProperty, lm::Variant()));
    // Comes after both the table and the value are set, so that the text can be made from the
    // current pair.
    m_choice->UpdateText();
    // The normal look applies only when the modified look was not shown; setting it
    // unconditionally would wipe out the mark of a modified value.
    if (!valuerow::ShowModifiedLook(m_choice, *doc, id, m_displayedProperty))
        valuerow::ShowNormalLook(m_choice, GetValueColour());
    valuerow::ShowInfoText(*doc, id, {this, m_choice, m_numberText, m_labelText});
}

const wxWindow* ControlItemWithChoice::GetValueWindow() const
{
    return m_choice;
}

void ControlItemWithChoice::OnValueEntered(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_choice)
        return;
    lm::Variant value;
    GetControlValue(value);
    // After a successful write the row is read back, so it shows what the document holds. After a
    // failed one this handler leaves the user's pick in the control.
    if (valuerow::WriteAndReport(this, *doc, GetParameterId(), m_displayedProperty, value, kWriteReplyId))
        UpdateFromDocument();
}

namespace {
const ControlItemFactoryOf<ControlItemWithChoice> g_choiceFactory(wxT("ChoiceWithLabel"));
} // namespace
