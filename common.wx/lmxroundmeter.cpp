/*
 * Derives a round scale from a value's limits and moves the pointer to each new value in timed
 * steps. SetValue stores the target, sets the value text and takes the first step; timer ticks
 * continue until the animation reports arrival, then put the pointer exactly on the target and
 * stop the timer. The scale is written into the property list that the base class paints from, so
 * it is derived again when the list or the window size changes. The colour conversion stands apart
 * and shares no state with the meter.
 */
#include "common.wx/lmxroundmeter.h"

#include "common.wx/lmxnumberformat.h"

#include <cmath>

namespace lmx {

namespace {

// Values outside 0 .. 1 wrap modulo 256 instead of being clamped: 0.5 gives 127, 2.0 gives 510 and
// so 254, -1.0 gives 1.
unsigned char ChannelByte(double channel)
{
    const double scaled = std::trunc(channel * 255);
    if (!std::isfinite(scaled))
        return 0;
    // The remainder is taken first because casting a double beyond the integer's range is
    // undefined.
    return static_cast<unsigned char>(static_cast<long long>(std::fmod(scaled, 256.0)) & 0xFF);
}

// Rounds the mantissa up to a number that reads well on a scale.
double NiceMantissa(double mantissa)
{
    if (mantissa <= 1.2)
        return 1.2;
    if (mantissa <= 1.5)
        return 1.5;
    // Half steps up to 3: 2.1 becomes 2.5.
    if (mantissa <= 3)
        return std::ceil(2 * mantissa) / 2;
    return std::ceil(mantissa);
}

} // namespace

wxColour ColourFromHSV(double hue, double saturation, double value)
{
    double red = value;
    double green = value;
    double blue = value;
    // Without saturation the hue has no effect. The negated test sends a NaN saturation into the
    // sectors, where ChannelByte turns NaN channels into 0.
    if (!(std::fabs(saturation) < 2e-6)) {
        double h = hue / 360 * 6;
        // Negated so that a NaN hue also counts as 0.
        if (!(h < 6))
            h = 0;
        const double i = std::trunc(h);
        const double f = h - i;
        // Within a sector p is the lowest channel, q falls and t rises. Hue 90 at full saturation
        // and value gives h 1.5, sector 1 and q 0.5, hence (127, 255, 0).
        const double p = (1 - saturation) * value;
        const double q = (1 - f * saturation) * value;
        const double t = (1 - (1 - f) * saturation) * value;
        // Truncation alone would put hues just below 0 into the first sector.
        const int sector = h < 0 ? -1 : static_cast<int>(i);
        switch (sector) {
        case 0: red = value; green = t; blue = p; break;
        case 1: red = q; green = value; blue = p; break;
        case 2: red = p; green = value; blue = t; break;
        case 3: red = p; green = q; blue = value; break;
        case 4: red = t; green = p; blue = value; break;
        case 5: red = value; green = p; blue = q; break;
        default: red = green = blue = 0; break;
        }
    }
    return wxColour(ChannelByte(red), ChannelByte(green), ChannelByte(blue), 255);
}

// Example: limits 0 and 230, height 200, text width 10. The decade is 100 and the mantissa 2.3, so
// the range is 250; 423.9 / 2.5 leaves about 170 pixels per decade unit, which selects markers
// every 10 and a number at every tenth marker, that is every 100.
MeterScale ComputeMeterScale(double limitLow, double limitHigh, int windowHeight, int zeroPointWidth)
{
    MeterScale scale;
    const double largest = std::fmax(std::fabs(limitLow), std::fabs(limitHigh));
    // fmax ignores a single NaN, so both limits are tested separately.
    if (std::isnan(limitLow) || std::isnan(limitHigh) || largest == 0 || !std::isfinite(largest))
        return scale;

    double decade = std::pow(10.0, std::floor(std::log10(largest)));
    double mantissa = largest / decade;
    // A limit of exactly 1000 reads 1000 rather than 1200.
    if (mantissa < 1.001) {
        decade /= 10;
        mantissa *= 10;
    }
    const double nice = NiceMantissa(mantissa);
    const double range = decade * nice;
    // Limits at the ends of the double range round to nothing or to infinity.
    if (range == 0 || !std::isfinite(range))
        return scale;
    scale.valid = true;
    // Both sides share the larger magnitude: -50 and 20 give -50 .. 50. A side without a limit
    // ends at 0.
    scale.startValue = limitLow < 0 ? -range : 0;
    scale.endValue = limitHigh > 0 ? range : 0;

    // Pixels per decade unit along the arc: circumference, times the default
    // scale radius 0.9, times the 270 degrees of the default arc.
    double perUnit = windowHeight * 3.14 * 0.9 * 0.75 / ((scale.endValue - scale.startValue) / decade);
    struct Markers {
        double minimum;
        double step;
        unsigned thin, medium, thick;
    };
    static const Markers kMarkers[] = {
        {40, 0.1, 1, 5, 10}, {25, 0.2, 1, 0, 5}, {5, 0.5, 0, 1, 2}, {-INFINITY, 1, 0, 0, 1}};
    const Markers* markers = kMarkers;
    // Minimums descend, so the first row below perUnit wins; the last row also ends the search for
    // NaN.
    while (!(perUnit > markers->minimum) && markers->minimum != -INFINITY)
        ++markers;
    scale.markerIncrement = decade * markers->step;
    scale.thinFactor = markers->thin;
    scale.mediumFactor = markers->medium;
    scale.thickFactor = markers->thick;

    unsigned multiplier = markers->thick;
    // The thick factor is the number of markers per decade unit. A range this short would show
    // hardly any numbers at whole units, so spacing is chosen per marker: with 35 pixels per
    // marker and a width of 10, every second marker gets a number.
    if (nice <= 1.5) {
        perUnit /= multiplier;
        multiplier = 1;
    }
    const double w = zeroPointWidth;
    if (perUnit > 5 * w)
        scale.textFactor = multiplier;
    else if (perUnit > 2 * w)
        scale.textFactor = 2 * multiplier;
    else if (perUnit > w && (nice >= 5 || nice <= 1.5))
        scale.textFactor = 5 * multiplier;
    else
        scale.textFactor = 10 * multiplier;

    // Enough decimals to show the first significant digit of the distance between two numbers.
    const double distance = scale.textFactor * scale.markerIncrement;
    // A subnormal limit can make the distance vanish, and its logarithm infinite.
    if (distance >= 1 || !(distance > 0))
        scale.textPrecision = 0;
    else
        scale.textPrecision = static_cast<int>(std::fmin(-std::floor(std::log10(distance)), double{kMaxFormatDecimals}));
    return scale;
}

void MeterAnimation::Step()
{
    // The pointer jumps from no number, and onto a target that is no finite number.
    if (std::isnan(m_shown) || !std::isfinite(m_target)) {
        m_lastStep = 0;
        m_shown = m_target;
        return;
    }
    // From 0 to 100 the pointer shows 40, 64, 78.4. Leaving an infinite value yields NaN here, and
    // the next step then jumps to the target.
    m_lastStep = (m_target - m_shown) * kStepFraction;
    m_shown += m_lastStep;
}

bool MeterAnimation::HasArrived() const
{
    // Infinity minus infinity is no number: a pointer never settles on such a target.
    if (!std::isfinite(m_target))
        return true;
    const double rest = std::fabs(m_shown - m_target);
    // A relative tolerance around 0 would be 0 and never exceed the rest, so there the last step
    // alone decides.
    const bool close = m_target == 0 || std::fabs(m_target) * 0.001 > rest;
    return close && std::fabs(m_lastStep) < 0.0001;
}

void MeterAnimation::Finish()
{
    m_shown = m_target;
    m_lastStep = 0;
}

wxIMPLEMENT_DYNAMIC_CLASS(CircularMeter, CircularGaugeControl);

wxBEGIN_EVENT_TABLE(CircularMeter, CircularGaugeControl)
    EVT_SIZE(CircularMeter::OnSize)
    EVT_TIMER(CircularMeter::kTimerId, CircularMeter::OnTimer)
wxEND_EVENT_TABLE()

CircularMeter::CircularMeter() : m_timer(this, kTimerId) {}

CircularMeter::CircularMeter(const PropertyMap& properties, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : m_timer(this, kTimerId)
{
    Create(properties, parent, id, pos, size, style, name);
}

bool CircularMeter::Create(const PropertyMap& properties, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
{
    // The window must exist first: AutoScale measures its height and its text.
    const bool created = CircularGaugeControl::Create(properties, parent, id, pos, size, style, name);
    AutoScale(m_properties);
    return created;
}

void CircularMeter::SetProperties(const PropertyMap& properties)
{
    PropertyMap copy(properties);
    copy.SetFrom(wxT("value"), m_properties, PropertyMap::SetMode::CreateIfMissing);
    copy.SetFrom(wxT("display value"), m_properties, PropertyMap::SetMode::CreateIfMissing);
    // Scaled before the handover, so that the repaint already uses the new scale.
    AutoScale(copy);
    CircularGaugeControl::SetProperties(copy);
}

void CircularMeter::SetValue(double value)
{
    // While the timer runs, only the target changes, and the next tick heads there from wherever
    // the pointer stands.
    m_animation.SetTarget(value);
    SetDisplayValue(value);
    if (m_timer.IsRunning())
        return;
    Step();
    m_timer.Start(kStepMs, wxTIMER_CONTINUOUS);
}

void CircularMeter::AutoScale(PropertyMap& properties)
{
    const MeterScale scale =
        ComputeMeterScale(properties.GetDouble(wxT("limit_lo"), 0), properties.GetDouble(wxT("limit_hi"), 0),
                          GetSize().y, GetTextExtent(wxT("0.")).x);
    auto set = [&properties](const wchar_t* key, const lm::Variant& value) {
        properties.Set(key, value, PropertyMap::SetMode::AssignOrCreate);
    };
    set(L"start value", lm::Variant(scale.startValue));
    set(L"end value", lm::Variant(scale.endValue));
    // The other scale attributes keep their previous entries, if any.
    if (!scale.valid)
        return;
    set(L"marker increment", lm::Variant(scale.markerIncrement));
    set(L"thin marker factor", lm::Variant(uint32_t{scale.thinFactor}));
    set(L"medium marker factor", lm::Variant(uint32_t{scale.mediumFactor}));
    set(L"thick marker factor", lm::Variant(uint32_t{scale.thickFactor}));
    set(L"scale text factor", lm::Variant(uint32_t{scale.textFactor}));
    set(L"scale text precision", lm::Variant(int32_t{scale.textPrecision}));
}

void CircularMeter::Step()
{
    m_animation.Step();
    // The base version is called by name: this class's SetValue would make the intermediate value
    // the new target.
    CircularGaugeControl::SetValue(m_animation.GetShown());
}

void CircularMeter::AnimationTick()
{
    Step();
    if (!m_animation.HasArrived())
        return;
    m_animation.Finish();
    m_timer.Stop();
    // Step passed on the value from before Finish, so the exact target must be set once more.
    CircularGaugeControl::SetValue(m_animation.GetTarget());
    SetDisplayValue(m_animation.GetTarget());
}

void CircularMeter::OnTimer(wxTimerEvent& /*event*/)
{
    AnimationTick();
}

void CircularMeter::OnSize(wxSizeEvent& event)
{
    // Marker and number spacing depend on the window's height.
    AutoScale(m_properties);
    event.Skip();
}

} // namespace lmx
