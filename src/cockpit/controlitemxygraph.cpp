/*
 * Plots up to four formulas of x over a fixed range. The constructor reads the ranges, compiles
 * the formulas, registers the item for the parameters they read and then calls Compute, which each
 * notification repeats. Setup stops at the first bad attribute with an error text, before
 * listeners are registered and before SetCreated. Compiling and evaluating share the document's
 * calculator variables.
 */
#include "src/cockpit/controlitemxygraph.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/graphitemsupport.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxxygraph.h"
#include "core/lmclocale.h"

#include <string>
#include <wx/textctrl.h>

namespace {

constexpr wchar_t kParameterPrefix[] = L"parameter:";
// Where unsigned long has 64 bits, ToULong accepts larger numbers; this bound refuses them before
// the cast to ParameterId.
constexpr unsigned long kLargestId = 0xFFFFFFFFul;

// The formula as the calculator reads it: ASCII, anything beyond it as "_".
std::string AsciiFormula(const wxString& text)
{
    std::string ascii;
    ascii.reserve(text.length());
    for (wxUniChar c : text)
        ascii.push_back(c.GetValue() < 128 ? static_cast<char>(c.GetValue()) : '_');
    return ascii;
}

wxString InvalidAttributeText(const wxString& key, const wxString& text)
{
    return graphitem::InvalidAttributeText(wxT("XYGraph"), key, text);
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemXYGraph, ControlItem);

ControlItemXYGraph::ControlItemXYGraph(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : ControlItem(attributes, doc, parent, id, lmx::GetPosition(attributes, pos, wxT("x"), wxT("y")),
                  lmx::GetSize(attributes, size, wxT("width"), wxT("height")), style, name)
{
    // Created before the first early return, because CompileFormula and Compute use the
    // calculators without a null check.
    for (auto& formula : m_formulas)
        formula = std::make_unique<lm::RPNCalc>();
    if (!doc) {
        SetErrorText(GetApplicationText(wxT("E1007")));
        return;
    }
    // Lives to the end of the constructor, so that attribute numbers and formulas are parsed
    // independently of the user's locale.
    lm::ScopedCLocale cLocale(LC_ALL);
    m_graph = new lmx::XYGraphControl(this, wxID_ANY, wxString(), wxPoint(0, 0), GetSize(),
                                      graphitem::GraphStyle(*this), wxT("XYGraphControl"));
    m_samples = graphitem::CappedPairCount(attributes.GetULong(wxT("samples"), 0));
    m_xMin = attributes.GetDouble(wxT("xmin"), 0.0);
    m_xMax = attributes.GetDouble(wxT("xmax"), 1.0);
    m_yMin = attributes.GetDouble(wxT("ymin"), 0.0);
    m_yMax = attributes.GetDouble(wxT("ymax"), 1.0);

    const wxString yMaxText = attributes.GetString(wxT("ymax"), wxString());
    wxString idText;
    // The upper limit may be a number or a reference to a parameter. Base 0 lets the id be decimal
    // or hexadecimal: "parameter:0x700C2" and "parameter:458946" name the same one. Text after the
    // number makes ToULong fail.
    if (yMaxText.StartsWith(kParameterPrefix, &idText)) {
        unsigned long yMaxId = 0;
        if (!idText.ToULong(&yMaxId, 0) || yMaxId > kLargestId ||
            !doc->ParameterExists(static_cast<lmx::ParameterId>(yMaxId))) {
            SetErrorText(InvalidAttributeText(wxT("ymax"), yMaxText));
            return;
        }
        m_yMaxId = static_cast<lmx::ParameterId>(yMaxId);
        m_yMax = doc->GetPropertyDouble(m_yMaxId, lmx::kKeyValue, 0.0);
    }

    m_graph->SetCurveCapacity(m_samples);
    m_graph->SetGridCount(static_cast<int>(graphitem::CappedPairCount(attributes.GetULong(wxT("divcount"), 10))));
    m_graph->SetMarkLastPoint(false);
    graphitem::TakeBackground(*m_graph, *this);
    graphitem::DressCurves(*m_graph, attributes);

    // Each formula must compile before listeners are registered, so a failed item never receives
    // notifications for a half-built set of curves.
    for (unsigned curve = 0; curve < m_formulas.size(); ++curve) {
        if (!CompileFormula(curve))
            return;
    }
    for (const auto& formula : m_formulas)
        doc->RegisterFormulaListeners(this, *formula);
    Bind(wxEVT_TEXT_ENTER, &ControlItemXYGraph::OnParameterChanged, this, NotificationId);
    for (unsigned curve = 0; curve < lmx::XYGraphControl::kCurveCount; ++curve)
        m_graph->SetRanges(curve, m_xMin, m_yMin, m_xMax, m_yMax);
    Compute();
    SetCreated();
}

bool ControlItemXYGraph::CompileFormula(unsigned curve)
{
    // Curve 0 reads "formula1". An empty text is no error: its calculator stays empty and Compute
    // skips that curve.
    const wxString key = wxString::Format(wxT("formula%u"), curve + 1);
    const wxString text = GetAttributes().GetString(key, wxString());
    if (text.empty())
        return true;
    if (m_formulas[curve]->Compile(AsciiFormula(text).c_str(), &GetDocument()->GetCalcVariables()))
        return true;
    // A program cut off at its fault would draw a curve nobody wrote.
    m_formulas[curve]->Clear();
    SetErrorText(InvalidAttributeText(key, text));
    return false;
}

void ControlItemXYGraph::Compute()
{
    InverterDocument* doc = GetDocument();
    // Two samples are the minimum because the step divides by m_samples - 1. The "samples"
    // attribute defaults to 0, so without it nothing is drawn.
    if (!m_graph || m_samples < 2 || !doc)
        return;
    // Points are appended, so the old curves must go before the new ones are computed.
    m_graph->ClearCurves();
    // A maximum taken from a parameter may have changed since the last run, so the ranges are set
    // again before points are added.
    if (m_yMaxId != 0) {
        m_yMax = doc->GetPropertyDouble(m_yMaxId, lmx::kKeyValue, 0.0);
        for (unsigned curve = 0; curve < lmx::XYGraphControl::kCurveCount; ++curve)
            m_graph->SetRanges(curve, m_xMin, m_yMin, m_xMax, m_yMax);
    }
    // Both ends are included: xmin 0, xmax 10 and 5 samples give a step of 2.5 and x = 0, 2.5, 5,
    // 7.5, 10. Deriving x from i keeps rounding errors from adding up.
    const double step = (m_xMax - m_xMin) / (m_samples - 1);
    lmx::ParameterObjectRPNCalcVar& variables = doc->GetCalcVariables();
    for (uint32_t i = 0; i < m_samples; ++i) {
        const double x = i * step + m_xMin;
        for (auto& formula : m_formulas)
            formula->SetInput(x);
        for (unsigned curve = 0; curve < m_formulas.size(); ++curve) {
            if (!m_formulas[curve]->IsEmpty())
                m_graph->AddPoint(curve, x, m_formulas[curve]->Evaluate(&variables, nullptr));
        }
    }
    m_graph->Refresh(true);
}

void ControlItemXYGraph::OnParameterChanged(wxCommandEvent&)
{
    Compute();
}

void ControlItemXYGraph::ApplyScale(double scale, int originX, int originY)
{
    // The base class scales the item first, since the graph is then fitted to the item.
    ControlItem::ApplyScale(scale, originX, originY);
    graphitem::FitGraph(*this, m_graph);
}

namespace {
const ControlItemFactoryOf<ControlItemXYGraph> g_xyGraphFactory(wxT("XYGraph"));
} // namespace
