// A numeric parameter drawn as a bar whose length is the value's share of a
// second parameter, the maximum, with the value and its unit written on it.
#pragma once

#include "src/cockpit/controlitem.h"

namespace lmx {
class BarGraphControl;
}

namespace bargraph {

// The bar control's range: a full bar.
constexpr unsigned kFullBar = 10000;

// value × 10000 / maximum, truncated and at most a full bar. A maximum of 0,
// below 0 or NaN, and a value below 0 or NaN give an empty bar.
unsigned BarValue(double value, double maximum);

} // namespace bargraph

class ControlItemBarGraph : public ControlItem {
public:
    enum : int { NotificationId = 6001 };

    ControlItemBarGraph(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool AcceptsFocus() const override { return false; }
    void ApplyScale(double scale, int originX, int originY) override;
    void SetDocument(InverterDocument* doc) override;

    // Recomputes bar and label from the document's values.
    void UpdateBar();
    // Null when the item was not built.
    lmx::BarGraphControl* GetBarControl() const { return m_bar; }
    lmx::ParameterId GetMaximumId() const { return m_maximumId; }

private:
    void Register();
    void ConfigureBar();
    void OnNotification(wxCommandEvent& event);

    lmx::BarGraphControl* m_bar = nullptr;
    lmx::ParameterId m_maximumId = 0;
    int m_initialPointSize = 0;

    wxDECLARE_CLASS(ControlItemBarGraph);
};
