/*
 * Builds a row of number, label, optional override box and edit field, and carries values between
 * the field and the document. The constructor chooses m_kind from the type of the stored property
 * before it creates the field, because later reads and writes cast m_field by that kind.
 * UpdateFromDocument refreshes label, unit, limits, value and colour together; the timer and a
 * rejected address lead back to it. Entered values take the other way, through OnValueEntered and
 * the write helpers of valuerow. With a device port, an update of a current, stamped value also
 * arms the timer that greys it later.
 */
#include "src/cockpit/controlitemedit.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlstateshown.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/menutexts.h"
#include "src/kit/sharedlook.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editvalue {

// With a stamp of 10000, a now of 10500 gives a recheck after 2050 - 500 = 1550 ms, and 12000 is
// still current with a recheck after 50 ms. At 12001 the value is outdated and needs no further
// look, so recheckMs stays 0.
Freshness JudgeFreshness(bool hasStamp, uint64_t stamp, uint64_t now)
{
    Freshness freshness;
    if (!hasStamp)
        return freshness;
    // Testing now > stamp first keeps the unsigned subtraction from wrapping to a huge age when
    // the stamp lies ahead.
    if (now > stamp && now - stamp > kCurrentMs) {
        freshness.outdated = true;
        return freshness;
    }
    // A stamp in the future is taken as made now.
    const uint64_t age = now > stamp ? now - stamp : 0;
    // The age is at most kCurrentMs here, so the cast to int loses nothing. The recheck aims 50 ms
    // past the limit, so that a timer firing slightly early still finds the value outdated.
    freshness.recheckMs = std::max(1, kGreyAfterMs - static_cast<int>(age));
    return freshness;
}

} // namespace editvalue

namespace {

constexpr int kBorder = 5;
constexpr long kProcessEnter = 0x400;
const wchar_t kIpv4Unit[] = L"ipv4";

// The field's properties and the parameter's properties they come from.
constexpr std::pair<const wchar_t*, const wchar_t*> kFieldProperties[] = {
    {L"helptext", L"helptext"},
    {L"prec", L"prec"},
    {L"minvalue", L"limit_lo"},
    {L"maxvalue", L"limit_hi"},
    {L"value_tolerable", L"value_tolerable"},
    {L"display int as hex", L"display int as hex"},
};

ControlItemWithEdit::FieldKind ChooseFieldKind(const InverterDocument& doc, lmx::ParameterId id,
                                               const wxString& property, const wxString& unit)
{
    using Kind = ControlItemWithEdit::FieldKind;
    // This test has to come first: an address is stored as a double and would otherwise get a
    // number field, which has no place for dotted text.
    if (unit == kIpv4Unit)
        return Kind::Text;
    if (doc.HasPropertyType(id, property, lm::Variant::kDouble))
        return Kind::Double;
    if (doc.HasPropertyType(id, property, lm::Variant::kLong))
        return Kind::Integer;
    // Unsigned values keep their own field, so that one above the signed range
    // shows and writes as stored.
    if (doc.HasPropertyType(id, property, lm::Variant::kULong))
        return Kind::Unsigned;
    // A property of another type, or one that is absent, is edited as text.
    return Kind::Text;
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemWithEdit, ValueRowItem);

// Data set changes and write replies arrive as text-enter events and are told apart by their ids;
// the handlers for both are inherited.
wxBEGIN_EVENT_TABLE(ControlItemWithEdit, ValueRowItem)
    EVT_TEXT_ENTER(ControlItemWithEdit::kActiveDataSetEventId, ControlItemWithEdit::OnActiveDataSetChanged)
    EVT_TEXT_ENTER(ControlItemWithEdit::kWriteReplyId, ControlItemWithEdit::OnWriteReply)
    EVT_CHECKBOX(ControlItemWithEdit::kManualOverrideId, ControlItemWithEdit::OnManualOverride)
    EVT_TIMER(wxID_ANY, ControlItemWithEdit::OnTimer)
wxEND_EVENT_TABLE()

ControlItemWithEdit::ControlItemWithEdit(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                         wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                         const wxString& name)
    : ValueRowItem(attributes, doc, parent, id, pos, size, style, name), m_timer(this)
{
    const lmx::ParameterId parameterId = GetParameterId();
    const int shownSet = doc ? doc->GetActiveDataSet() : 0;
    m_displayedProperty = valuerow::ReadDisplayedProperty(attributes);
    wxString label;
    wxString number;
    bool manualOverride = false;
    // Without an existing parameter the number stays empty, no override box is made and m_kind
    // keeps its default, Text, so the item still gets a valid field.
    if (valuerow::ParameterExists(doc, parameterId)) {
        label = doc->GetParameterLabel(parameterId);
        number = valuerow::NumberText(*doc, parameterId, wxString());
        manualOverride = doc->HasProperty(parameterId, lmx::kKeyManualOverride);
        m_marker.Choose(*doc, parameterId, m_displayedProperty, shownSet);
        m_unit = doc->GetPropertyText(parameterId, lmx::kKeyUnit, wxString());
        // This is the one place that sets the kind. It must run before CreateField and stays fixed
        // for the item's life, as the field is not built again.
        m_kind = ChooseFieldKind(*doc, parameterId, m_displayedProperty, m_unit);
    }
    m_label = valuerow::ReadLabel(attributes, label);
    m_numberText = new wxStaticText(this, wxID_ANY, number, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_labelText = new wxStaticText(this, wxID_ANY, m_label);
    if (manualOverride) {
        m_box = new lmx::CheckBox(this, kManualOverrideId, wxString());
        m_box->SetInnerToolTip(new wxToolTip(menutext::HelpToolManOverride.GetText()));
    }
    CreateField(attributes);
    // With an unknown layout the item keeps its child windows but has no sizer, so the steps
    // below, which use GetSizer(), must not run. It is then neither registered nor marked as
    // created.
    if (!LayOut(valuerow::ReadLayout(attributes)))
        return;
    AddDragWindow(m_labelText);
    AddDragWindow(m_field);
    AddDragWindow(m_numberText);
    GetSizer()->SetSizeHints(this);
    Layout();
    // An id of 0 stands for no parameter. Otherwise the item fills itself once here and does not
    // wait for the first notification.
    if (doc && parameterId != 0) {
        doc->RegisterListener(this, valuerow::kNotificationId, parameterId);
        UpdateFromDocument();
    }
    SetCreated();
}

ControlItemWithEdit::~ControlItemWithEdit()
{
    // The timer reports to this item, so it is stopped before the members it would lead to are
    // destroyed.
    m_timer.Stop();
}

// The class created here must match m_kind, because GetControlValue and UpdateFromParameter use
// static_cast without a check at run time.
void ControlItemWithEdit::CreateField(const lmx::PropertyMap& attributes)
{
    lmx::PropertyMap properties;
    switch (m_kind) {
    case FieldKind::Double:
        properties.Set(wxT("epsilon_rel"), lm::Variant(1.1920928955078125e-07),
                       lmx::PropertyMap::SetMode::AssignOrCreate);
        properties.Set(wxT("epsilon_abs"), lm::Variant(1.1754943508222875e-38),
                       lmx::PropertyMap::SetMode::AssignOrCreate);
        m_field = new lmx::DoubleWithUnitCtrl(this, kFieldId, wxString(), wxString(), properties, wxDefaultPosition,
                                              wxDefaultSize, kProcessEnter, wxT("text"));
        break;
    case FieldKind::Integer:
        m_field = new lmx::Int32WithUnitCtrl(this, kFieldId, wxString(), wxString(), properties, wxDefaultPosition,
                                             wxDefaultSize, kProcessEnter, wxT("text"));
        break;
    case FieldKind::Unsigned:
        m_field = new lmx::UInt32WithUnitCtrl(this, kFieldId, wxString(), wxString(), properties,
                                              wxDefaultPosition, wxDefaultSize, kProcessEnter, wxT("text"));
        break;
    case FieldKind::Text:
        m_field = new lmx::TextWithUnitCtrl(this, kFieldId, wxString(), wxString(), properties, wxDefaultPosition,
                                            wxDefaultSize, kProcessEnter, wxT("text"));
        break;
    }
    // The number kinds keep ids of their own.
    Bind(lmxEVT_TEXT_WITH_UNIT_CHANGED, &ControlItemWithEdit::OnValueEntered, this, m_field->GetId());
    // Changed and confirmed share one handler, which does not compare with the stored value before
    // it writes.
    Bind(lmxEVT_TEXT_WITH_UNIT_CONFIRMED, &ControlItemWithEdit::OnValueEntered, this, m_field->GetId());
    // Updates from the document go on filling a read-only field.
    if (valuerow::ReadReadOnly(attributes)) {
        m_field->SetReadOnly(true);
        m_field->SetBackgroundColour(GetReadOnlyBackgroundColour());
    }
}

// Puts the box in the middle of the column that holds the number in rows without a box, so that
// the labels line up. A column of 51 and a box of 20 leave 31, split into 15 before and 16 after;
// the odd pixel goes behind. A box wider than the column gets no spacers.
void ControlItemWithEdit::AddBoxCentred(wxSizer* row)
{
    const int spare = GetValueTextWidth() - m_box->GetBestSize().x;
    const int before = spare / 2;
    const int after = spare - before;
    if (spare > 0)
        row->Add(before, before);
    row->Add(m_box, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, kBorder);
    if (after > 0)
        row->Add(after, after);
}

bool ControlItemWithEdit::LayOut(valuerow::Layout layout)
{
    constexpr int kBeside = wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    switch (layout) {
    case valuerow::Layout::Sidebar:
        if (m_box) {
            AddBoxCentred(row);
            m_numberText->Hide();
        } else {
            lmx::AddWithMinSize(row, GetValueTextWidth(), -1, m_numberText, kBeside);
        }
        row->Add(m_labelText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // Only the side bar layout places the data set marker.
        if (GetDocument())
            m_marker.Place(this, row, *GetDocument());
        lmx::AddWithMinSize(row, GetLabelTextWidth() + 10, -1, m_field, wxALIGN_CENTER_VERTICAL | wxALL);
        break;
    case valuerow::Layout::Left:
        if (m_box)
            row->Add(m_box, 0, kBeside, kBorder);
        // An empty number is hidden, not deleted, because the constructor and the info text still
        // use the window.
        if (!m_numberText->GetLabel().empty())
            row->Add(m_numberText, 0, kBeside, kBorder);
        else
            m_numberText->Hide();
        row->Add(m_labelText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        row->Add(m_field, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        break;
    default:
        // The sizer belongs to no window until SetSizer is called, so it has to be freed here.
        delete row;
        valuerow::ReportUnknownLayout(__FILE__, __LINE__);
        return false;
    }
    SetSizer(row);
    return true;
}

// Asks the document at each call, and an item without a document counts as not holding an address.
bool ControlItemWithEdit::IsIpv4() const
{
    InverterDocument* doc = GetDocument();
    return doc && doc->GetPropertyText(GetParameterId(), lmx::kKeyUnit, wxString()) == kIpv4Unit;
}

void ControlItemWithEdit::GetControlValue(lm::Variant& value) const
{
    // Without a field the Text branch is taken, which then yields a null variant and avoids the
    // casts.
    switch (m_field ? m_kind : FieldKind::Text) {
    case FieldKind::Double:
        value = lm::Variant(static_cast<lmx::DoubleWithUnitCtrl*>(m_field)->GetValue());
        return;
    case FieldKind::Integer:
        value = lm::Variant(static_cast<int32_t>(static_cast<lmx::Int32WithUnitCtrl*>(m_field)->GetValue()));
        return;
    case FieldKind::Unsigned:
        value = lm::Variant(static_cast<uint32_t>(static_cast<lmx::UInt32WithUnitCtrl*>(m_field)->GetValue()));
        return;
    case FieldKind::Text:
        value = m_field ? lm::Variant(m_field->GetLabel().ToStdWstring()) : lm::Variant();
        return;
    }
}

void ControlItemWithEdit::UpdateFromParameter(const lm::Variant& value)
{
    if (!m_field)
        return;
    switch (m_kind) {
    case FieldKind::Double:
        // NaN marks a value that gives no number, so that it is not taken for a real 0. The
        // integer fields have no such mark and fall back to 0.
        static_cast<lmx::DoubleWithUnitCtrl*>(m_field)->SetValue(
            value.GetDouble(std::numeric_limits<double>::quiet_NaN()));
        return;
    case FieldKind::Integer:
        static_cast<lmx::Int32WithUnitCtrl*>(m_field)->SetValue(value.GetInt32(0));
        return;
    case FieldKind::Unsigned:
        static_cast<lmx::UInt32WithUnitCtrl*>(m_field)->SetValue(value.GetULong(0));
        return;
    case FieldKind::Text:
        if (!GetDocument())
            return;
        m_field->SetLabel(IsIpv4() ? ZSP::Ipv4ToString(value.GetDouble(0.0)) : wxString(value.ToString()));
        return;
    }
}

void ControlItemWithEdit::UpdateFromDocument()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_field)
        return;
    const lmx::ParameterId id = GetParameterId();
    valuerow::UpdateLabel(m_labelText, *doc, id);
    m_field->SetUnit(doc->GetDisplayUnit(id, m_displayedProperty));
    lmx::PropertyMap properties;
    // The map starts empty at each update, and the table renames on the way: the parameter's
    // limit_lo becomes the field's minvalue, limit_hi its maxvalue.
    for (const auto& entry : kFieldProperties)
        doc->CopyPropertyAs(properties, entry.first, id, entry.second);
    m_field->SetProperties(properties, lmx::PropertyMap::SetMode::AssignOrCreate);
    UpdateFromParameter(doc->GetPropertyValue(id, m_displayedProperty, lm::Variant(0.0)));
    // The modified look takes precedence over age. Without a device port there is nothing to
    // refresh the value, so it keeps the normal colour and starts no timer.
    if (!valuerow::ShowModifiedLook(m_field, *doc, id, m_displayedProperty)) {
        if (doc->HasDevicePort())
            ShowValueAge(*doc);
        else
            valuerow::ShowNormalLook(m_field, GetValueColour());
    }
    // This has to follow UpdateFromParameter, which would otherwise write the value over the text
    // cleared here.
    if (m_box) {
        manualcontrol::ShowOverride(*m_box, *doc, id);
        // A stimulation the drive may still hold is never shown as 0.
        if (!doc->IsControlStateKnown(id))
            m_field->SetLabel(wxString());
    }
    valuerow::ShowInfoText(*doc, id, {this, m_field, m_numberText, m_labelText});
}

void ControlItemWithEdit::ShowValueAge(InverterDocument& doc)
{
    const lmx::ParameterId id = GetParameterId();
    const lm::Variant stamp = doc.GetPropertyValue(id, lmx::kKeyTimestamp, lm::Variant());
    const editvalue::Freshness freshness =
        editvalue::JudgeFreshness(!stamp.IsNull(), stamp.GetUInt64(0), doc.GetParameterVector()->Now());
    valuerow::ShowNormalLook(m_field, freshness.outdated ? GetOutdatedValueColour() : GetValueColour());
    // The timer fires once for each start. A value stamped 300 ms ago is looked at again after
    // 1750 ms; if no newer stamp has come by then, its age is over 2000 ms, it turns grey and the
    // chain ends.
    if (freshness.recheckMs > 0)
        m_timer.StartOnce(freshness.recheckMs);
}

const wxWindow* ControlItemWithEdit::GetValueWindow() const
{
    return m_field;
}

void ControlItemWithEdit::OnValueEntered(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    const lmx::ParameterId id = GetParameterId();
    lm::Variant value;
    GetControlValue(value);
    // The field holds dotted text but the document holds a number, so the text is converted before
    // the write. NaN means that it is no address: the error is reported, nothing is written and
    // the stored value returns to the field.
    if (IsIpv4()) {
        const double address = ZSP::StringToIpv4(wxString(value.ToString()));
        if (std::isnan(address)) {
            valuerow::ReportWriteResult(this, *doc, id, InverterDocument::ErrorInvalidValue);
            UpdateFromDocument();
            return;
        }
        value = lm::Variant(address);
    }
    // The result is used in the opposite sense to that of WriteManualOverride below: here true
    // refills the field from the document, there false does.
    if (valuerow::WriteAndReport(this, *doc, id, m_displayedProperty, value, kWriteReplyId))
        UpdateFromDocument();
}

void ControlItemWithEdit::OnManualOverride(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_box)
        return;
    // The click has already changed the box on screen, so a false result sets it back from the
    // document.
    if (!valuerow::WriteManualOverride(this, *doc, GetParameterId(), m_box->GetValue(), kWriteReplyId))
        UpdateFromDocument();
}

void ControlItemWithEdit::OnTimer(wxTimerEvent&)
{
    // The full update runs, not just the colouring, so that a modified value keeps its own look
    // and is not greyed.
    UpdateFromDocument();
}

namespace {
const ControlItemFactoryOf<ControlItemWithEdit> g_editFactory(wxT("EditwithLabel"));
} // namespace
