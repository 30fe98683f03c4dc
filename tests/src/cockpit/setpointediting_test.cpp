// The set-point slider's mappings, the rounding and clamping of every entry
// and the key steps, on the range -100 … -10 | 10 … 100 and a slider of
// 200 pixels (a dead zone of ±1000 positions).
#include "src/cockpit/setpointediting.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using setpoint::Range;
using setpoint::SetpointEditing;
using setpoint::SliderGeometry;

// These tests pin down the arithmetic behind the set-point slider without any window: value to
// position, position to value, rounding with clamping, and key steps. Most build a fresh editing
// object from a range and a slider geometry and compare a table of inputs with exact results. The
// range reads lower limit, smallest negative, smallest positive, upper limit; values strictly
// between -10 and 10, other than 0, are the forbidden band. Key results pass through the rounding
// and clamping before they are compared.
const Range kRange{-100, -10, 10, 100};
// 20000 positions over 200 pixels make 100 positions a pixel, so ten pixels either side of the
// middle give the dead zone of 1000.
const SliderGeometry kSlider{-10000, 10000, 200};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The defaults let each test name only the range or slider it varies.
SetpointEditing Editing(const Range& range = kRange, const SliderGeometry& slider = kSlider)
{
    return SetpointEditing(range, slider);
}

TEST(SetpointEditing, DeadZoneIsTwentyPixelsOfTheSlider)
{
    struct Case {
        int width;
        int deadZone;
    };
    // The zone is ten pixels' worth of positions on each side: 20000 / 400 * 10 = 500. At 300
    // pixels it is 666.67, cut to 666. A width of zero or less gives no zone instead of a division
    // by zero.
    const Case cases[] = {{200, 1000}, {400, 500}, {20, 10000}, {0, 0}, {-5, 0}, {300, 666}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Editing(kRange, {-10000, 10000, c.width}).GetDeadZone(), c.deadZone);
    }
}

TEST(SetpointEditing, ValueToSlider)
{
    // 55 lies halfway between 10 and 100, and 5500 halfway between the dead zone's edge at 1000
    // and the end at 10000. The smallest magnitudes, 10 and -10, rest at 0 and not at the edge,
    // and NaN also goes to 0.
    const struct {
        double value;
        int position;
    } cases[] = {{10, 0},     {55, 5500},  {100, 10000}, {-55, -5500}, {-5, 0},
                 {0, 0},      {-10, 0},    {-100, -10000},
                 // Beyond the limits the position stops at the slider's ends.
                 {150, 10000}, {-1e300, -10000}, {1e300, 10000}, {kInf, 10000}, {kNaN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Editing().ValueToSlider(c.value), c.position);
    }
}

TEST(SetpointEditing, SliderToValue)
{
    // The edge of the dead zone already counts as outside it: -999 gives 0 and -1000 gives -10.
    // The two mappings are therefore not exact inverses, since 1000 gives 10 but 10 goes back to
    // position 0.
    const struct {
        int position;
        double value;
    } cases[] = {{500, 0},    {1000, 10},  {5500, 55}, {10000, 100}, {-1000, -10},
                 {-10000, -100}, {-999, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_DOUBLE_EQ(Editing().SliderToValue(c.position), c.value);
    }
}

TEST(SetpointEditing, ASliderNarrowerThanTheDeadZoneGivesOnlyZero)
{
    // At 20 pixels the dead zone is 10000, the whole of each half. Here even the end position,
    // which sits right on the zone's edge, must give 0 and not the limit.
    const SetpointEditing narrow = Editing(kRange, {-10000, 10000, 20});
    for (int position : {-10000, -5000, 0, 5000, 10000})
        EXPECT_EQ(narrow.SliderToValue(position), 0) << position;
}

TEST(SetpointEditing, HalvesWithoutExtentMapToZero)
{
    // H equal to Pm, and Nm equal to L.
    const SetpointEditing flat = Editing({-10, -10, 20, 20});
    EXPECT_EQ(flat.ValueToSlider(50), 0);
    EXPECT_EQ(flat.ValueToSlider(-50), 0);
    // The way back still works without extent: the ends lie outside the dead zone of 1000, so they
    // give the only nonzero value their half has.
    EXPECT_EQ(flat.SliderToValue(10000), 20);
    EXPECT_EQ(flat.SliderToValue(-10000), -10);
}

TEST(SetpointEditing, AnUnusableRangeKeepsTheSliderAtZero)
{
    // A usable range is finite and ordered low <= negMin <= 0 <= posMin <= high; each row breaks
    // one part of that.
    const Range cases[] = {
        {-100, 5, 10, 100},     // smallest negative above 0
        {10, 20, 10, 100},      // lower limit above 0
        {-5, -10, 10, 100},     // lower limit above the smallest negative
        {-100, -10, -1, 100},   // smallest positive below 0
        {-100, -10, 10, -1},    // upper limit below 0
        {-100, -10, 200, 100},  // smallest positive above the upper limit
        {kNaN, -10, 10, 100},   {-100, kNaN, 10, 100}, {-100, -10, kNaN, 100}, {-100, -10, 10, kNaN},
        {-kInf, -10, 10, 100},  {-100, -10, 10, kInf},
    };
    for (const Range& range : cases) {
        SCOPED_TRACE(testing::Message() << range.low << " " << range.negMin << " " << range.posMin << " "
                                        << range.high);
        EXPECT_FALSE(range.IsUsable());
        for (double value : {-1e300, -55.0, 0.0, 55.0, 1e300})
            EXPECT_EQ(Editing(range).ValueToSlider(value), 0) << value;
        // All of these lie beyond the dead zone of 1000, so a 0 can only come from the refused
        // range.
        for (int position : {-10000, -5500, 5500, 10000})
            EXPECT_EQ(Editing(range).SliderToValue(position), 0) << position;
    }
    // Equal bounds are allowed, so the default range counts as usable.
    EXPECT_TRUE(Range{}.IsUsable());
    EXPECT_TRUE(kRange.IsUsable());
}

TEST(SetpointEditing, RoundsToOneDecimalAndClampsOutOfTheBand)
{
    // Rounding comes before the band: 0.04 becomes 0 and stays there, where clamping first would
    // push it out to 10. A nonzero value inside the band moves away from zero to its own side, so
    // 5 becomes 10 and -3 becomes -10.
    const struct {
        double value;
        double result;
    } cases[] = {{55.55, 55.6}, {5, 10},    {-3, -10},   {0.04, 0},     {-0.04, 0}, {150, 100},
                 {-150, -100},  {10, 10},   {-10, -10},  {99.96, 100},
                 {1e300, 100},  {-1e300, -100}, {kInf, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(Editing().RoundAndClamp(c.value), c.result);
    }
    // Halves round up: -1.25 becomes -1.2 before the band moves it to -10.
    EXPECT_DOUBLE_EQ(Editing({-100, 0, 0, 100}).RoundAndClamp(-1.25), -1.2);
    // NaN is handed back unchanged in kind, not turned into a limit; it equals nothing, itself
    // included, so it is tested with isnan.
    EXPECT_TRUE(std::isnan(Editing().RoundAndClamp(kNaN)));
}

TEST(SetpointEditing, KeysStepAndJump)
{
    struct Case {
        const char* what;
        double current;
        int key;
        bool control;
        bool shift;
        // The raw key result may lie outside the limits: Page Up from 99.5 adds one, and clamping
        // brings 100.5 back to 100.
        double value;  // after rounding and clamping
    };
    // Leaving the band's edge towards zero has to land on 0 within the step itself. Left from 10
    // by a plain tenth would give 9.9, which clamping returns to 10, and the key would never get
    // past the edge.
    const Case cases[] = {
        {"Right from 0 jumps to the smallest positive", 0, WXK_RIGHT, false, false, 10},
        {"Left from the smallest positive stops at 0", 10, WXK_LEFT, false, false, 0},
        {"Right from the smallest negative stops at 0", -10, WXK_RIGHT, false, false, 0},
        {"Left from 0 jumps to the smallest negative", 0, WXK_LEFT, false, false, -10},
        {"Ctrl+Shift+Page Up stops at the smallest negative", -20, WXK_PAGEUP, true, true, -10},
        {"Right adds a tenth", 20, WXK_RIGHT, false, false, 20.1},
        {"Ctrl+Right adds a half", 20, WXK_RIGHT, true, false, 20.5},
        {"Shift+Left takes one", 20, WXK_LEFT, false, true, 19},
        {"Up adds a half", 20, WXK_UP, false, false, 20.5},
        {"Shift+Down takes five", 20, WXK_DOWN, false, true, 15},
        {"Page Down takes one", 20, WXK_PAGEDOWN, false, false, 19},
        {"Shift+Page Down stops at the smallest positive", 15, WXK_PAGEDOWN, false, true, 10},
        {"Page Up stops at the upper limit", 99.5, WXK_PAGEUP, false, false, 100},
        {"Page Down stops at the lower limit", -99.5, WXK_PAGEDOWN, false, false, -100},
        {"\"5\" from 0 gives half the upper limit", 0, '5', false, false, 50},
        {"\"5\" below 0 gives half the lower limit", -20, '5', false, false, -50},
        {"\"0\" gives 0", 55, '0', false, false, 0},
        {"Home gives the lower limit", 0, WXK_HOME, false, false, -100},
        {"End gives the upper limit", 0, WXK_END, false, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const setpoint::KeyAction action = Editing().ValueForKey(c.key, c.control, c.shift, c.current);
        // Checked first, because the value means something only for a key that was handled.
        ASSERT_TRUE(action.handled);
        EXPECT_DOUBLE_EQ(Editing().RoundAndClamp(action.value), c.value);
    }
    // Keys without a step are reported as not handled. The casts give the character and the key
    // codes one type, which the braced list needs.
    for (int key : {int('A'), int(WXK_TAB), int(WXK_RETURN)})
        EXPECT_FALSE(Editing().ValueForKey(key, false, false, 0).handled) << key;
}

TEST(SetpointEditing, StepsWithoutBandPassThroughZero)
{
    // With both smallest magnitudes at 0 there is no band to jump, yet a step that would change
    // sign still halts at zero: -0.5 plus 1 gives 0, not 0.5. From 0 itself the full step is
    // taken.
    const SetpointEditing plain = Editing({-100, 0, 0, 100});
    EXPECT_DOUBLE_EQ(plain.StepUp(0, 1), 1);
    EXPECT_DOUBLE_EQ(plain.StepDown(0, 1), -1);
    EXPECT_DOUBLE_EQ(plain.StepUp(-0.5, 1), 0);
    EXPECT_DOUBLE_EQ(plain.StepDown(0.5, 1), 0);
}

} // namespace
