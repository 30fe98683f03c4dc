// A numeric parameter on a round meter: label, unit, precision and scale
// range come from the parameter, the colours from the document's connection
// state; the pointer follows the value.
#pragma once

#include "src/cockpit/controlitem.h"

namespace lmx {
class CircularMeter;
}

namespace gauge {

// Colours as the meter's property list keeps them: red + green × 256 + blue × 65536.
constexpr uint32_t Packed(unsigned red, unsigned green, unsigned blue)
{
    return red | (green << 8) | (blue << 16);
}
constexpr uint32_t kPointerConnected = Packed(255, 0, 0);
constexpr uint32_t kInactive = Packed(192, 192, 192);
constexpr uint32_t kLabel = Packed(96, 96, 96);

// What the meter's look is built from.
struct MeterInputs {
    wxString label;
    wxString unit;
    lm::Variant precision;
    double scaleLow = 0.0;
    double scaleHigh = 0.0;
    bool connected = false;
};

// Label, unit and precision alone.
lmx::PropertyMap TextProperties(const MeterInputs& inputs);
// The meter's properties: the texts, the scale range replaced by the item's
// "limit_lo" / "limit_hi" attributes where present, colours by the connection
// state, a quarter-circle arc for a range that starts at 0.
lmx::PropertyMap MeterProperties(const MeterInputs& inputs, const lmx::PropertyMap& attributes);

} // namespace gauge

class ControlItemGauge : public ControlItem {
public:
    enum : int { ValueNotificationId = 6001, LookNotificationId = 6002 };

    ControlItemGauge(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                     const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    bool AcceptsFocus() const override { return false; }
    void ApplyScale(double scale, int originX, int originY) override;
    void SetDocument(InverterDocument* doc) override;

    // Null when the item was not built.
    lmx::CircularMeter* GetMeter() const { return m_meter; }
    // The meter's properties for the document's present state.
    lmx::PropertyMap BuildMeterProperties();

private:
    void Register();
    void ShowValue();
    // Rebuilds the meter's look unless the event's value is an edit not yet written.
    void RebuildLook(int eventId);
    void OnValueChanged(wxCommandEvent& event);
    void OnLookChanged(wxCommandEvent& event);

    lmx::CircularMeter* m_meter = nullptr;
    int m_initialPointSize = 0;
    double m_lastScaleLow = 0.0;
    double m_lastScaleHigh = 0.0;

    wxDECLARE_CLASS(ControlItemGauge);
};
