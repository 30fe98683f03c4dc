/*
 * Converts a set-point between its value and a slider position, rounds it into its range, and
 * works out the value a key press leads to. The range runs from low to negMin and from posMin to
 * high, with zero between them as a value of its own. The slider shows zero as a dead zone, with
 * one linear stretch on each side of it.
 */
#include "src/cockpit/setpointediting.h"

#include "core/lmtolerance.h"

#include <wx/defs.h>

#include <algorithm>
#include <cmath>

namespace setpoint {

namespace {

// The set-point travels to the drive as a float: compare with its precision.
const double kRelative = lm::FloatEpsilon();
const double kAbsolute = lm::FloatMinPositive();

constexpr int kDeadZonePixels = 20;

bool Equal(double x, double ref)
{
    return lm::AlmostEqual(x, ref, kRelative, kAbsolute);
}

bool IsZero(double x)
{
    return lm::AlmostZero(x, kRelative, kAbsolute);
}

bool InRange(double x, double lo, double hi)
{
    return lm::InRangeWithTolerance(x, lo, hi, kRelative, kAbsolute);
}

// A position computed in double, clipped to the slider's ends before it
// becomes an int, so that NaN and huge values never reach the conversion.
int ToPosition(double position, const SliderGeometry& slider)
{
    if (std::isnan(position))
        return 0;
    const double clipped = std::clamp(position, static_cast<double>(slider.minimum),
                                      static_cast<double>(slider.maximum));
    return static_cast<int>(std::trunc(clipped));
}

} // namespace

bool Range::IsUsable() const
{
    // The order test below would let infinite bounds pass, and those would spoil the divisions
    // made with the range.
    for (double bound : {low, negMin, posMin, high}) {
        if (!std::isfinite(bound))
            return false;
    }
    return low <= negMin && negMin <= 0 && 0 <= posMin && posMin <= high;
}

int SetpointEditing::GetDeadZone() const
{
    if (m_slider.width <= 0)
        return 0;
    // Half of the zone, in slider units: for -1000 to 1000 over 400 pixels, 2000 * 20 / 400 is
    // 100, so 50 on each side.
    return ((m_slider.maximum - m_slider.minimum) * kDeadZonePixels / m_slider.width) / 2;
}

int SetpointEditing::ValueToSlider(double value) const
{
    const Range& r = m_range;
    if (!r.IsUsable() || std::isnan(value))
        return 0;
    const double s0 = GetDeadZone();
    if (lm::GreaterOrAlmostEqual(value, 0, kRelative, kAbsolute)) {
        // Values up to posMin show as zero. The second test keeps the division below from dividing
        // by zero.
        if (lm::LessOrAlmostEqual(value, r.posMin, kRelative, kAbsolute) || Equal(r.high, r.posMin))
            return 0;
        const double smax = m_slider.maximum;
        // With a dead zone of 50, a maximum of 1000 and posMin to high being 5 to 50, 27.5 lands
        // at 50 + 950 * 22.5 / 45 = 525; SliderToValue turns 525 back into 27.5.
        return ToPosition(s0 + (smax - s0) * (value - r.posMin) / (r.high - r.posMin), m_slider);
    }
    if (lm::GreaterOrAlmostEqual(value, r.negMin, kRelative, kAbsolute) || Equal(r.negMin, r.low))
        return 0;
    const double smin = m_slider.minimum;
    return ToPosition(smin + (-s0 - smin) * (value - r.low) / (r.negMin - r.low), m_slider);
}

double SetpointEditing::SliderToValue(int position) const
{
    const Range& r = m_range;
    if (!r.IsUsable())
        return 0;
    const int s0 = GetDeadZone();
    // The edges lie outside the zone: when s0 is 50, position 50 already gives posMin and -50
    // gives negMin.
    if (-s0 < position && position < s0)
        return 0;
    const bool positive = position >= 0;
    const double a = positive ? s0 : m_slider.minimum;
    const double b = positive ? m_slider.maximum : -s0;
    const double from = positive ? r.posMin : r.low;
    const double to = positive ? r.high : r.negMin;
    if (a == b)
        return 0;
    return from + (position - a) * (to - from) / (b - a);
}

double SetpointEditing::RoundAndClamp(double value) const
{
    const Range& r = m_range;
    // A float holds no more than about seven digits: more decimals round to nothing.
    const double scale = std::pow(10.0, std::clamp(r.decimals, 1, 7));
    // Halves go up, also below zero: with one decimal 2.25 becomes 2.3 and -2.25 becomes -2.2.
    const double rounded = std::floor(value * scale + 0.5) / scale;
    if (std::isnan(rounded))
        return rounded;
    if (IsZero(rounded))
        return 0;
    // A value in the gap moves out to its edge, not to zero: with posMin 5, 3.3 becomes 5.
    if (rounded > 0)
        return rounded < r.posMin ? r.posMin : std::min(rounded, r.high);
    return rounded < r.low ? r.low : std::min(rounded, r.negMin);
}

// Stops at each bound on the way: with negMin -5, posMin 5 and a step of 1, -5.5 goes to -5, then
// 0, 5 and 6.
double SetpointEditing::StepUp(double current, double step) const
{
    const Range& r = m_range;
    // Tested before the next check, which would otherwise return negMin again and never let the
    // value leave it.
    if (Equal(current, r.negMin) && !IsZero(r.negMin))
        return 0;
    double next = current + step;
    if (!IsZero(r.negMin) && InRange(r.negMin, current, next))
        return r.negMin;
    // Zero is taken first, because the range test in the other branch would hold for it at each
    // step and keep it there. From zero, a nonzero posMin replaces the step whatever its size.
    if (IsZero(current)) {
        if (!IsZero(r.posMin))
            next = r.posMin;
    } else if (InRange(0, current, next)) {
        return 0;
    }
    return lm::GreaterOrAlmostEqual(next, r.high, kRelative, kAbsolute) ? r.high : next;
}

// The mirror of StepUp: with the same bounds and step, 5.5 goes to 5, then 0, -5 and -6.
double SetpointEditing::StepDown(double current, double step) const
{
    const Range& r = m_range;
    if (Equal(current, r.posMin) && !IsZero(r.posMin))
        return 0;
    const double next = current - step;
    if (!IsZero(r.posMin) && InRange(r.posMin, next, current))
        return r.posMin;
    if (IsZero(current)) {
        if (!IsZero(r.negMin))
            return r.negMin;
    } else if (InRange(0, next, current)) {
        return 0;
    }
    return lm::LessOrAlmostEqual(next, r.low, kRelative, kAbsolute) ? r.low : next;
}

KeyAction SetpointEditing::ValueForKey(int keyCode, bool control, bool shift, double current) const
{
    // Control and Shift together make Right a step of 0.1 * 25 = 2.5, against 0.1 with neither.
    const double unit = control && shift ? 25 : control ? 5 : shift ? 10 : 1;
    const Range& r = m_range;
    switch (keyCode) {
    case '0':
        return {true, 0};
    case '5':
        // A current value of zero counts as positive and gives half of high.
        return {true, current < 0 ? 0.5 * r.low : 0.5 * r.high};
    case WXK_END:
        return {true, r.high};
    case WXK_HOME:
        return {true, r.low};
    case WXK_RIGHT:
        return {true, StepUp(current, 0.1 * unit)};
    case WXK_LEFT:
        return {true, StepDown(current, 0.1 * unit)};
    case WXK_UP:
        return {true, StepUp(current, 0.5 * unit)};
    case WXK_DOWN:
        return {true, StepDown(current, 0.5 * unit)};
    case WXK_PAGEUP:
        return {true, StepUp(current, unit)};
    case WXK_PAGEDOWN:
        return {true, StepDown(current, unit)};
    default:
        return {};
    }
}

} // namespace setpoint
