/*
 * Shows one parameter as a share of another on a bar with a fixed integer scale. UpdateBar reads
 * both values from the document, has BarValue convert them, and sets bar and text together. The
 * item listens to both parameters, so a change of either recomputes the whole display. When the
 * check at the start of the constructor fails there is no bar, and Register, UpdateBar and
 * ApplyScale then leave it alone.
 */
#include "src/cockpit/controlitembargraph.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemscaling.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxbargraph.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxparameterkeys.h"

#include <cmath>
#include <wx/textctrl.h>

namespace bargraph {

// 25 of 200 gives 1250, 1 of 3 gives 3333, and 300 of 200 would be 15000 and is held at 10000.
unsigned BarValue(double value, double maximum)
{
    // NaN fails every comparison, so it lands here too.
    if (!(maximum > 0.0) || !(value >= 0.0))
        return 0;
    const double share = value * kFullBar / maximum;
    // Written as a negation so that infinity, and the NaN from infinity divided by infinity, also
    // end as a full bar. This keeps the cast below within the range of unsigned, outside which its
    // result would be undefined.
    if (!(share < kFullBar))
        return kFullBar;
    return static_cast<unsigned>(share);
}

} // namespace bargraph

namespace {

// The readings when a parameter is missing: a maximum of 100 and half of it.
constexpr double kDefaultMaximum = 100.0;
// With both readings missing, 50 of 100 draws a half bar, 5000.
constexpr double kDefaultValue = 50.0;
constexpr int kDefaultBorder = 15;
constexpr double kFontFloor = 0.7;

} // namespace

wxIMPLEMENT_CLASS(ControlItemBarGraph, ControlItem);

ControlItemBarGraph::ControlItemBarGraph(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                         wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                         const wxString& name)
    : ControlItem(attributes, doc, parent, id, controlitem::PlacedPosition(attributes, pos),
                  controlitem::PlacedSize(attributes, size), style, name),
      m_initialPointSize(GetFont().GetPointSize())
{
    // Leaves before SetCreated, so IsCreated stays false and tells the creator that the item was
    // not built.
    if (!controlitem::CheckDocumentAndParameter(*this, GetParameterId()))
        return;
    m_maximumId = attributes.GetULong(wxT("maxValueID"), 0);
    m_bar = new lmx::BarGraphControl(this, wxID_ANY, wxString(), wxPoint(0, 0), GetSize(),
                                     IsTransparent() ? wxTRANSPARENT_WINDOW : 0, wxT("BarGraphControl"));
    ConfigureBar();
    if (!IsTransparent())
        m_bar->SetBackgroundColour(GetBackgroundColour());
    AddDragWindow(m_bar);
    // The id must be the one that Register hands to the document, or the notifications find no
    // handler.
    Bind(wxEVT_TEXT_ENTER, &ControlItemBarGraph::OnNotification, this, NotificationId);
    UpdateBar();
    Register();
    SetCreated();
}

void ControlItemBarGraph::ConfigureBar()
{
    const lmx::PropertyMap& attributes = GetAttributes();
    m_bar->SetBarBorderWidth(attributes.GetLong(wxT("barBorderWidth"), kDefaultBorder), false);
    m_bar->SetBarColour(attributes.GetColour(wxT("colorBarGraph"), wxColour(0, 0, 255)), false);
    m_bar->SetBorderHeight(attributes.GetLong(wxT("borderHeight"), kDefaultBorder), false);
    m_bar->SetCenterGapHeight(attributes.GetLong(wxT("centerGapHeight"), kDefaultBorder), false);
    m_bar->SetTextBorderWidth(attributes.GetLong(wxT("textBorderWidth"), kDefaultBorder), false);
    m_bar->SetTextColour(attributes.GetColour(wxT("colorText"), wxColour(0, 0, 0)), false);
    // The text stands centred across the bar, at the control's own height.
    m_bar->SetAlignment(wxALIGN_CENTRE_HORIZONTAL, false);
    // Must equal the scale BarValue returns; with another range the bar would show a wrong share.
    m_bar->SetRange(static_cast<int>(bargraph::kFullBar), false);
    m_bar->SetValue(0, false);
}

void ControlItemBarGraph::Register()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_bar)
        return;
    // Both parameters share one notification id, since the handler recomputes everything and
    // needn't know which of them changed.
    doc->RegisterListener(this, NotificationId, m_maximumId);
    doc->RegisterListener(this, NotificationId, GetParameterId());
}

void ControlItemBarGraph::SetDocument(InverterDocument* doc)
{
    // The base has to leave the old document first; Register then joins the new one. With a null
    // document the two calls below do nothing and the bar keeps its last reading.
    ControlItem::SetDocument(doc);
    Register();
    UpdateBar();
}

void ControlItemBarGraph::UpdateBar()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_bar)
        return;
    const lmx::ParameterId id = GetParameterId();
    // Each default stands in on its own: a value of 30 without a maximum is measured against 100
    // and gives 3000.
    const double maximum = doc->GetPropertyDouble(m_maximumId, lmx::kKeyValue, kDefaultMaximum);
    const double value = doc->GetPropertyDouble(id, lmx::kKeyValue, kDefaultValue);
    const int decimals = doc->GetPropertyLong(id, wxT("prec"), -1);
    const int width = doc->GetPropertyLong(id, wxT("display double width"), -1);
    const wxString unit = doc->GetDisplayUnit(id, lmx::kKeyValue);
    m_bar->SetValue(static_cast<int>(bargraph::BarValue(value, maximum)), false);
    // The text carries the value as read, not the limited one: 300 of 200 shows a full bar
    // labelled with 300.
    m_bar->SetText(lmx::FormatDoubleFixed(value, decimals, width, unit, wxT(" "), wxString()), true);
}

void ControlItemBarGraph::OnNotification(wxCommandEvent&)
{
    UpdateBar();
}

void ControlItemBarGraph::ApplyScale(double scale, int originX, int originY)
{
    ControlItem::ApplyScale(scale, originX, originY);
    if (!m_bar)
        return;
    // Scales from the point size stored at construction, not the current one, so repeated scaling
    // doesn't pile up rounding errors.
    controlitem::ScaleFont(m_bar, m_initialPointSize, scale, m_initialPointSize, kFontFloor);
    // The base has already resized the item, so GetSize gives the new area for the bar to cover.
    m_bar->SetSize(wxRect(wxPoint(0, 0), GetSize()));
}

namespace {
const ControlItemFactoryOf<ControlItemBarGraph> g_barGraphFactory(wxT("BarGraph"));
} // namespace
