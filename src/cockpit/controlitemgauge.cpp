/*
 * Shows one numeric parameter on a round meter that fills the item. The look (texts, range,
 * colours, arc) is built as a property map from the document and the item's attributes, while the
 * pointer value is set separately, so an ordinary value change needs no rebuild. Value
 * notifications compare the parameter's scale range with the one last used and rebuild the look
 * only when it differs; connection changes go straight to the rebuild. An item whose document or
 * parameter check fails in the constructor has no meter, and the later steps then do nothing to
 * it.
 */
#include "src/cockpit/controlitemgauge.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemscaling.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxroundmeter.h"
#include <wx/textctrl.h>

namespace gauge {

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// The value text's colour without a "color" attribute: dark blue.
const wxColour kValueDefault(0, 0, 128);
constexpr double kQuarterArcEnd = 90.0;

// The default dark blue (0, 0, 128) becomes 128 × 65536 = 8388608.
uint32_t PackedColour(const wxColour& colour)
{
    return Packed(colour.Red(), colour.Green(), colour.Blue());
}

} // namespace

lmx::PropertyMap TextProperties(const MeterInputs& inputs)
{
    lmx::PropertyMap properties;
    properties.Set(wxT("label"), lm::Variant(inputs.label.ToStdWstring()), kAssign);
    properties.Set(wxT("unit"), lm::Variant(inputs.unit.ToStdWstring()), kAssign);
    properties.Set(wxT("prec"), inputs.precision, kAssign);
    return properties;
}

// The order matters: the parameter's range goes in first, the item's attributes then replace it,
// and the arc is chosen from the result. A range of 0 to 50 gets the end angle 90; with "limit_lo"
// overridden to the double -10 the meter keeps its own arc. The fallback of -1 makes a low limit
// that cannot be read count as non-zero.
lmx::PropertyMap MeterProperties(const MeterInputs& inputs, const lmx::PropertyMap& attributes)
{
    lmx::PropertyMap properties = TextProperties(inputs);
    properties.Set(wxT("limit_lo"), lm::Variant(inputs.scaleLow), kAssign);
    properties.Set(wxT("limit_hi"), lm::Variant(inputs.scaleHigh), kAssign);
    properties.SetFrom(wxT("limit_lo"), attributes, kAssign);
    properties.SetFrom(wxT("limit_hi"), attributes, kAssign);
    // The "color" attribute affects the value text only while connected; otherwise both pointer
    // and value text turn grey.
    const uint32_t value = PackedColour(attributes.GetColour(wxT("color"), kValueDefault));
    properties.Set(wxT("color pointer"), lm::Variant(inputs.connected ? kPointerConnected : kInactive), kAssign);
    properties.Set(wxT("color label"), lm::Variant(kLabel), kAssign);
    properties.Set(wxT("color value"), lm::Variant(inputs.connected ? value : kInactive), kAssign);
    // Only a low limit that is the double 0 starts the arc at the quarter.
    if (properties.GetDoubleStrict(wxT("limit_lo"), -1.0) == 0.0)
        properties.Set(wxT("end angle"), lm::Variant(kQuarterArcEnd), kAssign);
    properties.Set(wxT("show extra unit"), lm::Variant(true), kAssign);
    return properties;
}

} // namespace gauge

namespace {

constexpr double kFontFactor = 1.2;
constexpr double kFontFloor = 0.7;

} // namespace

wxIMPLEMENT_CLASS(ControlItemGauge, ControlItem);

// The font size is taken before any scaling, as the base for ApplyScale when there is no
// "fontsize" attribute. Returning early leaves the meter null and skips SetCreated.
ControlItemGauge::ControlItemGauge(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                   wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : ControlItem(attributes, doc, parent, id, lmx::GetScaledPosition(attributes, pos),
                  lmx::GetScaledSize(attributes, size), style | wxTRANSPARENT_WINDOW, name),
      m_initialPointSize(GetFont().GetPointSize())
{
    if (!controlitem::CheckDocumentAndParameter(*this, GetParameterId()))
        return;
    m_meter = new lmx::CircularMeter(BuildMeterProperties(), this, wxID_ANY, wxPoint(0, 0), GetSize());
    AddDragWindow(m_meter);
    // Both notifications use the same event type and are told apart by their ids. The handlers are
    // bound before Register asks the document for notifications.
    Bind(wxEVT_TEXT_ENTER, &ControlItemGauge::OnValueChanged, this, ValueNotificationId);
    Bind(wxEVT_TEXT_ENTER, &ControlItemGauge::OnLookChanged, this, LookNotificationId);
    ShowValue();
    Register();
    SetCreated();
}

// Without a document the map is empty; if the check fails it holds the texts alone, and the
// remembered range is left unchanged.
lmx::PropertyMap ControlItemGauge::BuildMeterProperties()
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return lmx::PropertyMap();
    const lmx::ParameterId id = GetParameterId();
    gauge::MeterInputs inputs;
    inputs.label = doc->GetParameterLabel(id);
    inputs.unit = doc->GetDisplayUnit(id, lmx::kKeyValue);
    inputs.precision = doc->GetPropertyValue(id, wxT("prec"), lm::Variant());
    if (!controlitem::CheckDocumentAndParameter(*this, id))
        return gauge::TextProperties(inputs);
    // The parameter's own range is remembered, not the attribute overrides. OnValueChanged
    // compares against the same source, so an override does not cause a rebuild at every value.
    inputs.scaleLow = m_lastScaleLow = doc->GetPropertyDouble(id, wxT("scale_lo"), 0.0);
    inputs.scaleHigh = m_lastScaleHigh = doc->GetPropertyDouble(id, wxT("scale_hi"), 0.0);
    inputs.connected = doc->IsConnected();
    return gauge::MeterProperties(inputs, GetAttributes());
}

void ControlItemGauge::Register()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_meter)
        return;
    doc->RegisterListener(this, ValueNotificationId, GetParameterId());
    doc->RegisterListener(this, LookNotificationId, InverterDocument::kIdConnectionChanged);
}

// The base class goes first because Register and RebuildLook work on GetDocument(). No event is
// involved, so 0 is passed as its id.
void ControlItemGauge::SetDocument(InverterDocument* doc)
{
    ControlItem::SetDocument(doc);
    Register();
    RebuildLook(0);
}

void ControlItemGauge::ShowValue()
{
    InverterDocument* doc = GetDocument();
    if (m_meter && doc)
        m_meter->SetValue(doc->GetPropertyDouble(GetParameterId(), lmx::kKeyValue, 0.0));
}

void ControlItemGauge::RebuildLook(int eventId)
{
    InverterDocument* doc = GetDocument();
    if (!m_meter || !doc)
        return;
    // Neither look nor pointer changes on this path. The remembered range stays old too, so the
    // next value notification still sees a changed range and tries again.
    if (doc->IsPropertyModified(static_cast<lmx::ParameterId>(eventId), lmx::kKeyValue))
        return;
    m_meter->SetProperties(BuildMeterProperties());
    ShowValue();
}

// Exact comparison of doubles is enough, since both sides are readings of the same properties. If
// 0 to 50 was remembered and the parameter now says 0 to 60, the look is rebuilt, which also sets
// the pointer.
void ControlItemGauge::OnValueChanged(wxCommandEvent& event)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    const lmx::ParameterId id = GetParameterId();
    if (doc->GetPropertyDouble(id, wxT("scale_lo"), 0.0) == m_lastScaleLow &&
        doc->GetPropertyDouble(id, wxT("scale_hi"), 0.0) == m_lastScaleHigh)
        ShowValue();
    else
        RebuildLook(event.GetInt());
}

void ControlItemGauge::OnLookChanged(wxCommandEvent& event)
{
    RebuildLook(event.GetInt());
}

// The base class scales the item first, so that GetSize() below gives the new size for the meter.
void ControlItemGauge::ApplyScale(double scale, int originX, int originY)
{
    ControlItem::ApplyScale(scale, originX, originY);
    if (!m_meter)
        return;
    // The base is an unscaled size each time, so repeated scaling does not build up.
    const double base = GetAttributes().GetLong(wxT("fontsize"), m_initialPointSize);
    controlitem::ScaleFont(m_meter, base, scale, m_initialPointSize, kFontFloor, kFontFactor, true);
    m_meter->SetSize(wxRect(wxPoint(0, 0), GetSize()));
}

namespace {
const ControlItemFactoryOf<ControlItemGauge> g_gaugeFactory(wxT("Gauge"));
} // namespace
