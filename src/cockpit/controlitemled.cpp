/*
 * Builds one row for a parameter (override box or number, label, LED, mark, button) and keeps it
 * in step with the document. Clicks do not set the LED: the handlers write to the document, and
 * UpdateFromDocument reads the value back into the windows. Each change of the LED goes through
 * ShowLedState, which also decides whether the button may act on input already under way. A
 * constructor that stops early leaves m_led null, and the update methods and the button handler
 * test for that.
 */
#include "src/cockpit/controlitemled.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemvaluerow.h"
#include "src/cockpit/controlstateshown.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/freshinputgate.h"
#include "src/kit/menutexts.h"
#include "src/kit/sharedlook.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

namespace {

constexpr lmx::ParameterId kParameterGroup = 2;
constexpr int kBorder = 5;
constexpr int kGreen = 2;
constexpr int kLedWidth = 16;

lmx::ResTextButton g_textOnOffSidebar(wxT("CtrlItemLedSidebar"), wxT("on/off"));
lmx::ResTextButton g_textOnOff(wxT("CtrlItemLed"), wxT("on/off"));

// The height of a single-line text entry, which the button matches.
int TextEntryHeight(wxWindow* parent)
{
    // A real entry is created just to be measured, because its best height depends on the
    // platform's control and font. It is a child of the parent, so it is destroyed before any
    // layout can include it.
    auto* probe = new wxTextCtrl(parent, wxID_ANY);
    const int height = probe->GetBestSize().y + 2;
    probe->Destroy();
    return height;
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemWithLed, ValueRowItem);

// Replies to writes arrive as wxEVT_TEXT_ENTER events told apart by their id; no text entry of
// this item sends them.
wxBEGIN_EVENT_TABLE(ControlItemWithLed, ValueRowItem)
    EVT_TEXT_ENTER(ControlItemWithLed::kWriteReplyId, ControlItemWithLed::OnWriteReply)
    EVT_CHECKBOX(ControlItemWithLed::kManualOverrideId, ControlItemWithLed::OnManualOverride)
    EVT_BUTTON(ControlItemWithLed::kOnOffButtonId, ControlItemWithLed::OnOnOffButton)
wxEND_EVENT_TABLE()

ControlItemWithLed::ControlItemWithLed(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : ValueRowItem(attributes, doc, parent, id, pos, size, style, name)
{
    const lmx::ParameterId parameterId = GetParameterId();
    const valuerow::Layout layout = valuerow::ReadLayout(attributes);
    wxString label;
    wxString number;
    bool manualOverride = false;
    if (parameterId != 0) {
        // An item for a parameter that is not there stays empty.
        if (!valuerow::ParameterExists(doc, parameterId))
            return;
        label = doc->GetParameterLabel(parameterId);
        // The bits above the lower 16 of the id are compared with the group: 0x20005 >> 16 is 2
        // and gets a number, 0x30005 gives 3 and keeps an empty one.
        if ((parameterId >> 16) == kParameterGroup)
            number = valuerow::NumberText(*doc, parameterId, wxT("?.?"));
        manualOverride = doc->HasProperty(parameterId, lmx::kKeyManualOverride);
    }
    m_label = valuerow::ReadLabel(attributes, label);
    // From here on a non-null m_box stands for "this parameter has a manual override"; the layout,
    // the "?" mark and the check before switching on all go by it.
    if (manualOverride) {
        m_box = new lmx::CheckBox(this, kManualOverrideId, wxString());
        m_box->SetInnerToolTip(new wxToolTip(menutext::HelpToolManOverride.GetText()));
    }
    if (doc && doc->IsParameterWritable(parameterId)) {
        // Returning before the LED is created leaves m_led null, so later updates do nothing
        // instead of working on half a row.
        if (layout == valuerow::Layout::Unknown) {
            valuerow::ReportUnknownLayout(__FILE__, __LINE__);
            return;
        }
        const wxString buttonLabel =
            layout == valuerow::Layout::Sidebar ? g_textOnOffSidebar.GetText() : g_textOnOff.GetText();
        m_button = new wxButton(this, kOnOffButtonId, buttonLabel, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxT("button"));
        // The value may be an input wired as "run": a key held or a double
        // click begun on what stood here before never switches it on.
        m_switchOnGate = std::make_unique<FreshInputGate>(m_button);
        m_switchOnGate->Guard();
    }
    m_led = new awxLed(this, wxID_ANY);
    m_led->SetColour(kGreen);
    m_stateText = new wxStaticText(this, wxID_ANY, wxT(" "));
    m_stateText->SetFont(*GetModifiedDeviceValueFont());
    m_stateText->SetForegroundColour(GetModifiedDeviceValueColour());
    m_labelText = new wxStaticText(this, wxID_ANY, m_label);
    if (layout == valuerow::Layout::Unknown) {
        valuerow::ReportUnknownLayout(__FILE__, __LINE__);
        return;
    }
    // LayOut has to run before the lines below: it creates m_numberText, though only in the side
    // bar and without an override box, and it sets the sizer that GetSizer returns.
    LayOut(layout == valuerow::Layout::Sidebar, number);
    AddDragWindow(m_labelText);
    if (m_numberText)
        AddDragWindow(m_numberText);
    AddDragWindow(m_led);
    GetSizer()->SetSizeHints(this);
    Layout();
    // An item without a parameter (id 0) neither listens nor reads a first state. For the others,
    // every window that UpdateFromDocument touches exists by now.
    if (parameterId != 0) {
        doc->RegisterListener(this, valuerow::kNotificationId, parameterId);
        UpdateFromDocument();
    }
    SetCreated();
}

// Defaulted here and not in the header, where FreshInputGate is only declared: the unique_ptr
// needs the complete type to delete it.
ControlItemWithLed::~ControlItemWithLed() = default;

void ControlItemWithLed::LayOut(bool sidebar, const wxString& number)
{
    constexpr int kBeside = wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM;
    constexpr int kAfter = wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM;
    const int entryHeight = TextEntryHeight(this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (sidebar) {
        const int valueWidth = GetValueTextWidth();
        if (m_box) {
            // Centres the box in the value column, with an odd pixel going behind it: a column of
            // 60 and a box of 17 leave 43, split into 21 before and 22 after. A box wider than the
            // column gets no spacers.
            const int spare = valueWidth - m_box->GetBestSize().x;
            if (spare > 0)
                row->Add(spare / 2, spare / 2);
            row->Add(m_box, 0, kBeside, kBorder);
            if (spare - spare / 2 > 0)
                row->Add(spare - spare / 2, spare - spare / 2);
        } else {
            m_numberText = new wxStaticText(this, wxID_ANY, number, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
            lmx::AddWithMinSize(row, valueWidth, -1, m_numberText, kBeside);
        }
    } else if (m_box) {
        row->Add(m_box, 0, kBeside, kBorder);
    }
    // The label alone has a stretch factor, so it takes up extra width and pushes the LED, the
    // mark and the button to the right edge.
    row->Add(m_labelText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(m_led, 0, kBeside, kBorder);
    row->Add(m_stateText, 0, kAfter, kBorder);
    const int labelWidth = GetLabelTextWidth();
    if (sidebar) {
        // With a label width of 100 the button gets at least 100 - 10 - 16 = 74 pixels. Without a
        // button a spacer of 100 - 5 - 16 = 79 holds its place, so that rows with and without one
        // line up.
        if (m_button)
            lmx::AddWithMinSize(row, labelWidth - 10 - kLedWidth, entryHeight, m_button, kAfter);
        else
            row->Add(labelWidth - 5 - kLedWidth, 0);
    } else if (m_button) {
        // Outside the side bar the button is as wide as its own text with two blanks, plus 5
        // pixels.
        const int width = lmx::GetTextExtent(this, m_button->GetLabel() + wxT("  ")).x + 5;
        lmx::AddWithMinSize(row, width, entryHeight, m_button, wxALL);
    }
    SetSizer(row);
}

void ControlItemWithLed::GetControlValue(lm::Variant& value) const
{
    value = m_led ? lm::Variant(static_cast<int32_t>(m_led->GetState())) : lm::Variant();
}

void ControlItemWithLed::UpdateFromParameter(const lm::Variant& value)
{
    // The number is taken as the LED state itself, without the on/off mapping and the mark that
    // UpdateFromDocument adds.
    if (m_led)
        ShowLedState(value.GetLong(0));
}

void ControlItemWithLed::ShowLedState(int state)
{
    // The old state must be read before SetState overwrites it, since only the step from lit to
    // off sets the guard. An update that shows off again leaves the gate alone; guarding anew
    // would make a press already under way stale.
    const bool offBefore = m_led->GetState() == awxLed::kOff;
    m_led->SetState(state);
    if (!m_switchOnGate)
        return;
    // A switch off always acts; a switch on only on input that began after
    // the button came to mean "on".
    if (state != awxLed::kOff)
        m_switchOnGate->Open();
    else if (!offBefore)
        m_switchOnGate->Guard();
}

void ControlItemWithLed::UpdateFromDocument()
{
    InverterDocument* doc = GetDocument();
    const lmx::ParameterId id = GetParameterId();
    // A value that is not a bool leaves the row as it was, rather than showing it as off.
    if (!doc || !m_led || !doc->ParameterExists(id) || !doc->HasPropertyType(id, lmx::kKeyValue, lm::Variant::kBool))
        return;
    if (m_box)
        manualcontrol::ShowOverride(*m_box, *doc, id);
    ShowLedState(doc->GetPropertyBool(id, lmx::kKeyValue, false) ? awxLed::kOn : awxLed::kOff);
    // A stimulation the drive may still hold is marked unknown, never shown as a plain off.
    const bool unknown = m_box && !doc->IsControlStateKnown(id);
    // The marks have an order: an unknown control state shows "?" even when the value is modified
    // too, then "!" for a modified value, else a blank.
    m_stateText->SetLabel(unknown ? wxT("?") : doc->IsPropertyModified(id, lmx::kKeyValue) ? wxT("!") : wxT(" "));
    valuerow::ShowInfoText(*doc, id, {this, m_led, m_button, m_numberText, m_labelText}, true);
}

const wxWindow* ControlItemWithLed::GetValueWindow() const
{
    return nullptr;
}

void ControlItemWithLed::OnManualOverride(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_box)
        return;
    // The click has already toggled the box, so on a false result the document's state is read
    // back into it.
    if (!valuerow::WriteManualOverride(this, *doc, GetParameterId(), m_box->GetValue(), kWriteReplyId))
        UpdateFromDocument();
}

void ControlItemWithLed::OnOnOffButton(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_led)
        return;
    // The request is the opposite of what the LED shows, and any state other than off counts as
    // on, so that a doubtful state leads to switching off.
    const bool switchOn = m_led->GetState() == awxLed::kOff;
    // A stimulation goes on only under control the drive confirmed, as a start does.
    if (switchOn && m_box && !manualcontrol::HoldsConfirmedControl(*doc, GetParameterId())) {
        lmx::ShowErrorMessage(this, manualcontrol::SwitchOnRefusal(*doc, GetParameterId(), m_label));
        UpdateFromDocument();
        return;
    }
    // Once switched off, the button means "on": the rest of this press
    // (its key's repeats, a double click's second press) is stale for it.
    if (!switchOn && m_switchOnGate)
        m_switchOnGate->Guard();
    if (valuerow::WriteAndReport(this, *doc, GetParameterId(), lmx::kKeyValue, lm::Variant(switchOn), kWriteReplyId))
        UpdateFromDocument();
}

namespace {
const ControlItemFactoryOf<ControlItemWithLed> g_ledFactory(wxT("ItemWithLed"));
} // namespace
