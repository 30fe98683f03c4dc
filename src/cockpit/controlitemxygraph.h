// Up to four characteristic curves y = f(x), each computed by a calculator
// program that may read parameters of the document; the curves are computed
// again whenever one of those parameters changes.
#pragma once

#include "src/cockpit/controlitem.h"

#include "core/lmrpncalc.h"

#include <array>
#include <memory>

namespace lmx {
class XYGraphControl;
}

class ControlItemXYGraph : public ControlItem {
public:
    enum : int { NotificationId = 6001 };

    ControlItemXYGraph(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool AcceptsFocus() const override { return false; }
    void ApplyScale(double scale, int originX, int originY) override;

    // Computes every curve anew from the formulas and the document's values.
    void Compute();

    lmx::XYGraphControl* GetGraph() const { return m_graph; }
    double GetYMaximum() const { return m_yMax; }
    uint32_t GetSamples() const { return m_samples; }

private:
    // Compiles "formula<n>"; false with the item's error text set when it does not compile.
    bool CompileFormula(unsigned curve);
    void OnParameterChanged(wxCommandEvent& event);

    lmx::XYGraphControl* m_graph = nullptr;
    std::array<std::unique_ptr<lm::RPNCalc>, 4> m_formulas;
    double m_xMax = 1.0;
    double m_xMin = 0.0;
    double m_yMax = 1.0;
    double m_yMin = 0.0;
    uint32_t m_samples = 0;
    lmx::ParameterId m_yMaxId = 0;

    wxDECLARE_CLASS(ControlItemXYGraph);
};
