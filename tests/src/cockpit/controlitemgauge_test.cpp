// The round meter's look as the gauge item builds it.
#include "src/cockpit/controlitemgauge.h"

#include <gtest/gtest.h>

namespace {

// With starts from an empty map, so this mode has to create the key as well as assign it.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// Later entries with the same key replace earlier ones, since they are set in list order. Each
// value keeps the Variant type the caller gave it, which the limit cases depend on.
lmx::PropertyMap With(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries)
{
    lmx::PropertyMap attributes;
    for (const auto& entry : entries)
        attributes.Set(entry.first, entry.second, kAssign);
    return attributes;
}

gauge::MeterInputs Inputs(double low, double high, bool connected)
{
    gauge::MeterInputs inputs;
    inputs.label = wxT("Motor current");
    inputs.unit = wxT("A");
    inputs.precision = lm::Variant(static_cast<int32_t>(1));
    inputs.scaleLow = low;
    inputs.scaleHigh = high;
    inputs.connected = connected;
    return inputs;
}

TEST(GaugeMeterProperties, CarryTheParametersTextsAndRange)
{
    // The range straddles 0 on purpose, so the arc check at the end sees a low limit other than 0.
    const lmx::PropertyMap properties = gauge::MeterProperties(Inputs(-100, 100, true), lmx::PropertyMap());
    EXPECT_EQ(properties.GetString(wxT("label"), wxString()), wxT("Motor current"));
    EXPECT_EQ(properties.GetString(wxT("unit"), wxString()), wxT("A"));
    // The fallback differs from the expected value here and in the checks below, so a missing key
    // fails the test instead of passing by accident.
    EXPECT_EQ(properties.GetLong(wxT("prec"), -1), 1);
    EXPECT_EQ(properties.GetDoubleStrict(wxT("limit_lo"), 0), -100.0);
    EXPECT_EQ(properties.GetDoubleStrict(wxT("limit_hi"), 0), 100.0);
    EXPECT_EQ(properties.GetULong(wxT("color label"), 0), gauge::Packed(96, 96, 96));
    EXPECT_TRUE(properties.GetBool(wxT("show extra unit"), false));
    // A range that does not start at 0 keeps the meter's own arc.
    EXPECT_EQ(properties.Find(wxT("end angle")), nullptr);
}

TEST(GaugeMeterProperties, ColoursFollowTheConnection)
{
    // Colours are packed with red in the lowest byte: 0x0000FF is a red pointer and 0x800000 a
    // dark blue text.
    struct Case {
        const char* what;
        bool connected;
        lmx::PropertyMap attributes;
        uint32_t pointer;
        uint32_t value;
    };
    const Case cases[] = {
        {"connected, default dark blue text", true, {}, 0x0000FF, 0x800000},
        {"connected, the item's colour", true, With({{L"color", lm::Variant(static_cast<uint32_t>(0x00FF00))}}),
         0x0000FF, 0x00FF00},
        {"disconnected: light grey", false, With({{L"color", lm::Variant(static_cast<uint32_t>(0x00FF00))}}),
         0xC0C0C0, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const lmx::PropertyMap properties = gauge::MeterProperties(Inputs(0, 100, c.connected), c.attributes);
        // The fallback 1 is no colour of the table, so a key that was left out cannot match.
        EXPECT_EQ(properties.GetULong(wxT("color pointer"), 1), c.pointer);
        EXPECT_EQ(properties.GetULong(wxT("color value"), 1), c.value);
    }
}

TEST(GaugeMeterProperties, TheItemsLimitsReplaceTheParametersRange)
{
    // low is the parameter's own low limit; its high limit is 100 in each case. limitLow and
    // limitHigh are what must remain once the item's attributes are applied.
    struct Case {
        const char* what;
        double low;
        lmx::PropertyMap attributes;
        lm::Variant limitLow;
        lm::Variant limitHigh;
        bool quarterArc;
    };
    const Case cases[] = {
        {"the parameter's range from 0", 0, {}, lm::Variant(0.0), lm::Variant(100.0), true},
        {"the parameter's range below 0", -100, {}, lm::Variant(-100.0), lm::Variant(100.0), false},
        {"a double high limit", 0, With({{L"limit_hi", lm::Variant(50.0)}}), lm::Variant(0.0), lm::Variant(50.0), true},
        {"a double low limit of 0", -100, With({{L"limit_lo", lm::Variant(0.0)}}), lm::Variant(0.0),
         lm::Variant(100.0), true},
        // A screen file stores text: the assignment keeps the double range, so it changes nothing.
        {"a text low limit", -100, With({{L"limit_lo", lm::Variant(L"0")}}), lm::Variant(-100.0),
         lm::Variant(100.0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const lmx::PropertyMap properties = gauge::MeterProperties(Inputs(c.low, 100, true), c.attributes);
        // The type is checked beside the value because a text limit must leave a double behind,
        // not a string that reads the same.
        EXPECT_EQ(properties.GetType(wxT("limit_lo")), c.limitLow.GetType());
        EXPECT_EQ(properties.GetValue(wxT("limit_lo")), c.limitLow);
        EXPECT_EQ(properties.GetType(wxT("limit_hi")), c.limitHigh.GetType());
        EXPECT_EQ(properties.GetValue(wxT("limit_hi")), c.limitHigh);
        // The fallback -1.0 doubles as the mark for an absent arc. The arc follows the final
        // limits: a parameter from -100 with an item limit of 0.0 gets 90, while the text "0"
        // leaves -100 and so no arc.
        EXPECT_EQ(properties.GetDoubleStrict(wxT("end angle"), -1.0), c.quarterArc ? 90.0 : -1.0);
    }
}

TEST(GaugeMeterProperties, WithoutTheParameterOnlyTheTextsAreSet)
{
    // The inputs hold a full range and a connected state, so the missing limits and colours come
    // from the function and not from empty inputs.
    const lmx::PropertyMap properties = gauge::TextProperties(Inputs(0, 100, true));
    EXPECT_NE(properties.Find(wxT("label")), nullptr);
    EXPECT_EQ(properties.Find(wxT("limit_lo")), nullptr);
    EXPECT_EQ(properties.Find(wxT("color pointer")), nullptr);
}

} // namespace
