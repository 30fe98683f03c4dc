/*
 * Lets the user set a number by text field, slider or keys. A derived constructor calls
 * CreateSetpointWindows, then the row builders, then FinishCreation; the order matters because the
 * rows take the windows and FinishCreation binds their events. Typed values, slider moves and
 * handled keys all end in ApplyValue, which rounds, clamps and writes only a changed value.
 * UpdateFromDocument goes the other way and brings value, limits, unit and look from the document
 * into the windows. The slider knows only positions; setpoint::SetpointEditing converts them to
 * values and back.
 */
#include "src/cockpit/controlitemsetpoint.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemvaluerow.h"
#include "src/cockpit/controlstateshown.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/sharedlook.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxdisplayformat.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kBorder = 5;
constexpr int kSliderMinimum = -10000;
constexpr int kSliderMaximum = 10000;
// Of the 20000 positions, a line step covers 1 % and a page step 10 %.
constexpr int kSliderLineSize = 200;
constexpr int kSliderPageSize = 2000;

// At most one error box of the set-point kind at a time, whichever item reports.
bool g_errorBoxOpen = false;

// The registered text differs from the class name, so it has to stay as it is when the class is
// renamed.
const ControlItemFactoryOf<ControlItemPCSetpoint> g_setpointFactory(wxT("CtrlItemPCSetpoint"));

// The properties of the value text: its help, precision and limits, and the
// band around 0 that typed values are kept out of.
lmx::PropertyMap ValueTextProperties(const InverterDocument& doc, lmx::ParameterId id)
{
    constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
    lmx::PropertyMap properties;
    doc.CopyPropertyAs(properties, wxT("helptext"), id, wxT("helptext"));
    doc.CopyPropertyAs(properties, wxT("prec"), id, wxT("prec"));
    // The document's limits go in under the names the text field reads, so the two sets of keys
    // must not be mixed up.
    doc.CopyPropertyAs(properties, wxT("minvalue"), id, lmx::kKeyLimitLo);
    doc.CopyPropertyAs(properties, wxT("maxvalue"), id, lmx::kKeyLimitHi);
    doc.CopyProperty(properties, lmx::kKeyMinValueNeg, id);
    doc.CopyProperty(properties, lmx::kKeyMinValuePos, id);
    // Zero stays allowed although it lies inside the excluded band: with bounds of -5 and 5, 3 is
    // kept out but 0 can be entered.
    properties.Set(lmx::kKeyPermitZero, lm::Variant(true), kAssign);
    return properties;
}

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(ControlItemWithSetpoint, ManualControlItem);
wxIMPLEMENT_CLASS(ControlItemPCSetpoint, ControlItemWithSetpoint);

ControlItemWithSetpoint::ControlItemWithSetpoint(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                                 wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                 const wxSize& size, long style, const wxString& name,
                                                 bool& errorBoxOpen)
    : ManualControlItem(attributes, doc, parent, id, pos, size, style, name, errorBoxOpen)
{
}

bool ControlItemWithSetpoint::CreateSetpointWindows()
{
    InverterDocument* doc = GetDocument();
    const lmx::ParameterId parameterId = GetParameterId();
    // A nonzero id needs a document that has the parameter, and false means that no window was
    // made. Id 0 passes even without a document: the windows are built, but FinishCreation ties
    // them to nothing.
    if (parameterId != 0 && (!doc || !doc->ParameterExists(parameterId)))
        return false;
    m_label = manualcontrol::ItemLabel(GetAttributes(), doc, parameterId);

    m_overrideBox = manualcontrol::CreateOverrideBox(this);
    m_valueText = new lmx::DoubleWithUnitCtrl(this, kValueTextId, wxString(), wxString(), lmx::PropertyMap(),
                                              wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER, wxT("text"));
    m_slider = new wxSlider(this, kSliderId, 0, kSliderMinimum, kSliderMaximum, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL, wxDefaultValidator, wxT("slider"));
    m_slider->SetLineSize(kSliderLineSize);
    m_slider->SetPageSize(kSliderPageSize);
    m_labelWindow = new wxStaticText(this, wxID_ANY, m_label, wxDefaultPosition, wxDefaultSize, 0,
                                     wxT("staticText"));
    // Key and size events do not travel up to the parent, so they are bound on the slider itself;
    // scroll events do, and FinishCreation binds them on the item.
    m_slider->Bind(wxEVT_KEY_DOWN, &ControlItemWithSetpoint::OnKeyDown, this);
    m_slider->Bind(wxEVT_SIZE, &ControlItemWithSetpoint::OnSliderSize, this);
    return true;
}

wxBoxSizer* ControlItemWithSetpoint::CreateValueRow(int labelFlags)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    manualcontrol::AddOverrideBox(row, m_overrideBox, manualcontrol::IsSideBarLayout(GetAttributes()),
                                  GetValueTextWidth());
    row->Add(m_labelWindow, 1, labelFlags, kBorder);
    lmx::AddWithMinSize(row, GetLabelTextWidth() + 10, -1, m_valueText, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM);
    return row;
}

wxBoxSizer* ControlItemWithSetpoint::CreateSliderRow(int sliderFlags)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The spacer has the width that CreateValueRow gives to the override box's column, so the
    // slider starts below the label.
    row->AddSpacer(GetValueTextWidth());
    row->Add(m_slider, 1, sliderFlags, kBorder);
    return row;
}

void ControlItemWithSetpoint::FinishCreation(wxBoxSizer* column)
{
    SetSizer(column);
    column->SetSizeHints(this);
    Layout();
    AddDragWindow(m_labelWindow);
    AddDragWindow(m_valueText);

    BindManualControlEvents();
    Bind(lmxEVT_TEXT_WITH_UNIT_CHANGED, &ControlItemWithSetpoint::OnTextValue, this, kValueTextId);
    Bind(lmxEVT_TEXT_WITH_UNIT_CONFIRMED, &ControlItemWithSetpoint::OnTextValue, this, kValueTextId);
    // Dragging writes while the thumb moves. The events that follow on release may repeat the last
    // position, and ApplyValue drops them as unchanged.
    for (const auto& type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &ControlItemWithSetpoint::OnSliderScroll, this, kSliderId);
    if (GetParameterId() != 0) {
        // The document is used unchecked because CreateSetpointWindows has already refused a
        // nonzero id without one; call this only after it returned true.
        GetDocument()->RegisterListener(this, manualcontrol::kNotificationId, GetParameterId());
        UpdateFromDocument();
    }
    SetCreated();
}

void ControlItemWithSetpoint::UpdateFromDocument()
{
    InverterDocument* doc = GetDocument();
    const lmx::ParameterId id = GetParameterId();
    // The text field is null when CreateSetpointWindows gave up. A value that is not a double
    // leaves the windows as they are.
    if (!doc || !m_valueText || !doc->HasPropertyType(id, documentkeys::kValue, lm::Variant::kDouble))
        return;
    m_valueText->SetUnit(doc->GetDisplayUnit(id, documentkeys::kValue));
    // The limits are kept in the item's own attributes as well as in the text field, and both are
    // renewed on each update because they can change with the parameter.
    for (const wchar_t* key : {lmx::kKeyLimitLo, lmx::kKeyLimitHi, lmx::kKeyMinValueNeg, lmx::kKeyMinValuePos})
        doc->CopyProperty(GetAttributes(), key, id);
    m_valueText->SetProperties(ValueTextProperties(*doc, id), lmx::PropertyMap::SetMode::AssignOrCreate);

    // The value is stored even when the control state is unknown; only its display is withheld.
    m_currentValue = doc->GetPropertyDouble(id, documentkeys::kValue, 0);
    if (doc->IsControlStateKnown(id))
        ShowValue(m_currentValue);
    else
        ShowValueUnknown();
    // The modified look takes precedence; the normal colour is set only when there is none to
    // show.
    if (!valuerow::ShowModifiedLook(m_valueText, *doc, id, documentkeys::kValue))
        valuerow::ShowNormalLook(m_valueText, GetValueColour());
    manualcontrol::ShowOverride(*m_overrideBox, *doc, id);
    const wxString tip = doc->GetPropertyText(id, lmx::kKeyInfotext, wxString());
    SetToolTip(tip);
    m_labelWindow->SetToolTip(tip);
    ShowFurtherState(*doc, tip);
}

// A hook for derived classes, called last in UpdateFromDocument, when value, look and tooltips are
// already set.
void ControlItemWithSetpoint::ShowFurtherState(InverterDocument&, const wxString&) {}

bool ControlItemWithSetpoint::GetRange(setpoint::Range& range) const
{
    range = setpoint::Range();
    const InverterDocument* doc = GetDocument();
    if (!doc)
        return false;
    const lmx::ParameterId id = GetParameterId();
    // Each read passes the current member as its default, so a property the document lacks leaves
    // the default of setpoint::Range in place.
    range.high = doc->GetPropertyDouble(id, lmx::kKeyLimitHi, range.high);
    range.posMin = doc->GetPropertyDouble(id, lmx::kKeyMinValuePos, range.posMin);
    range.negMin = doc->GetPropertyDouble(id, lmx::kKeyMinValueNeg, range.negMin);
    range.low = doc->GetPropertyDouble(id, lmx::kKeyLimitLo, range.low);
    // The precision can only raise the number of decimals, never take it below the default.
    range.decimals = std::max(range.decimals, static_cast<int>(doc->GetPropertyLong(id, lmx::kKeyPrecision, 0)));
    return true;
}

setpoint::SetpointEditing ControlItemWithSetpoint::Editing() const
{
    // Built anew for each conversion, so that changed limits or a new slider width count at once.
    // Without a document GetRange leaves the default range, which is used as it is.
    setpoint::Range range;
    GetRange(range);
    setpoint::SliderGeometry slider;
    if (m_slider) {
        slider.minimum = m_slider->GetMin();
        slider.maximum = m_slider->GetMax();
        slider.width = m_slider->GetClientSize().x;
    }
    return setpoint::SetpointEditing(range, slider);
}

int ControlItemWithSetpoint::GetDeadZone() const
{
    return m_slider ? Editing().GetDeadZone() : 0;
}

int ControlItemWithSetpoint::ValueToSlider(double value) const
{
    return m_slider ? Editing().ValueToSlider(value) : 0;
}

double ControlItemWithSetpoint::SliderToValue(int position) const
{
    return m_slider ? Editing().SliderToValue(position) : 0;
}

void ControlItemWithSetpoint::ShowValue(double value)
{
    m_valueText->SetValue(value);
    if (m_slider)
        m_slider->SetValue(ValueToSlider(value));
}

// The field is empty, and the thumb stays where it was: neither says 0.
void ControlItemWithSetpoint::ShowValueUnknown()
{
    // The NaN also protects the drive: if it is read back from the empty field, ApplyValue
    // refreshes the windows and writes nothing.
    m_valueText->SetValue(std::numeric_limits<double>::quiet_NaN());
    m_valueText->SetLabel(wxString());
}

void ControlItemWithSetpoint::ApplyValue(double value)
{
    // Rounding comes before the comparison: with one decimal and a current value of 2.5, a typed
    // 2.46 becomes 2.5, counts as unchanged, and the refresh puts 2.5 back into the field.
    const double rounded = Editing().RoundAndClamp(value);
    // An empty field answers NaN, and a range of NaN or infinite limits can
    // give a bound that is no number: such a value is never written.
    if (!std::isfinite(rounded) || rounded == ReadCurrentValue()) {
        UpdateFromDocument();
        return;
    }
    // Both windows take the rounded value before the write, so field and thumb agree during a drag
    // without waiting for a notification.
    m_valueText->SetValue(rounded);
    m_slider->SetValue(ValueToSlider(rounded));
    WriteValue(rounded);
}

// During a fast drag the notifications of the item's own writes may still be
// on their way: comparing with a value they have not brought yet would take
// a thumb let go in the dead zone for "unchanged" and leave the drive at the
// last set-point of the drag.
double ControlItemWithSetpoint::ReadCurrentValue()
{
    const InverterDocument* doc = GetDocument();
    const lmx::ParameterId id = GetParameterId();
    // Without a document or a double value, the last value read is the answer.
    if (doc && doc->HasPropertyType(id, documentkeys::kValue, lm::Variant::kDouble))
        m_currentValue = doc->GetPropertyDouble(id, documentkeys::kValue, m_currentValue);
    return m_currentValue;
}

void ControlItemWithSetpoint::WriteValue(double value)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    // The item names itself as receiver of the reply; the result checked here is only the
    // immediate answer of the call.
    const int result = doc->SetParameterProperty(GetParameterId(), documentkeys::kValue, lm::Variant(value), true,
                                                 this, manualcontrol::kWriteReplyId);
    if (result == 0)
        return;
    ShowParameterError(result);
    // ApplyValue has already shown the refused value, so the windows go back to what the document
    // holds. After other errors the entered value stays visible.
    if (result == InverterDocument::ErrorInvalidValue)
        UpdateFromDocument();
}

void ControlItemWithSetpoint::OnTextValue(wxCommandEvent&)
{
    // Changed and confirmed events both arrive here; a confirmation of a value already written is
    // dropped by the comparison in ApplyValue.
    ApplyValue(m_valueText->GetValue());
}

void ControlItemWithSetpoint::OnSliderScroll(wxScrollEvent&)
{
    ApplyValue(SliderToValue(m_slider->GetValue()));
}

// The dead zone and so every position depend on the slider's width: when a
// layout gives the slider another width, the thumb moves to where the shown
// value now lies.
void ControlItemWithSetpoint::OnSliderSize(wxSizeEvent& event)
{
    // Passing the event on lets the native slider handle its own resizing.
    event.Skip();
    m_slider->SetValue(ValueToSlider(m_valueText->GetValue()));
}

// The handled keys are not passed on: the native slider does not move by
// itself, its position comes from the value.
void ControlItemWithSetpoint::OnKeyDown(wxKeyEvent& event)
{
    // The step starts from the document's value, not from the last notification, so quick repeated
    // presses add up: from 10 with a step of 1, two presses give 11 and then 12.
    const setpoint::KeyAction action =
        Editing().ValueForKey(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(), ReadCurrentValue());
    if (!action.handled) {
        event.Skip();
        return;
    }
    ApplyValue(action.value);
}

ControlItemPCSetpoint::ControlItemPCSetpoint(const lmx::PropertyMap& attributes, InverterDocument* doc,
                                             wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                             const wxSize& size, long style, const wxString& name)
    : ControlItemWithSetpoint(attributes, doc, parent, id, pos, size, style, name, g_errorBoxOpen)
{
    // Without windows there is nothing to lay out or bind, so the item ends here and SetCreated is
    // not called.
    if (!CreateSetpointWindows())
        return;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(CreateValueRow(wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM), 0,
                wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    column->Add(CreateSliderRow(wxEXPAND | wxLEFT | wxTOP | wxBOTTOM), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    FinishCreation(column);
}

void ControlItemPCSetpoint::GetControlValue(lm::Variant& value) const
{
    // The answer is an integer 0 whatever the set-point is; code that needs the value has to read
    // it from the document.
    value = lm::Variant(static_cast<int32_t>(0));
}
