/*
 * Checks the geometry of the bar graph without a window: ComputeBarGraphLayout gets a client area,
 * a text size and settings, and divides the area into nine rectangles. From the bottom up these
 * are a border, the bar with its side borders, a gap, the text row with its pads and the top area.
 * The tests compare rectangles worked out by hand, and ExpectCoversOnce adds the rule that the
 * parts neither overlap nor leave a hole. Cockpit supplies the common settings; fields it does not
 * set keep their defaults, on which the expected margins rest.
 */
#include "common.wx/lmxbargraph.h"

#include <gtest/gtest.h>

namespace {

// Rectangles are compared as text so that a failure shows their numbers.
std::string Str(const wxRect& r)
{
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + ")";
}

lmx::BarGraphSettings Cockpit(int value)
{
    lmx::BarGraphSettings settings;
    settings.range = 10000;
    settings.value = value;
    settings.alignment = wxALIGN_CENTRE_HORIZONTAL;
    return settings;
}

// Every pixel of the client area belongs to exactly one area.
void ExpectCoversOnce(const wxRect& client, const lmx::BarGraphLayout& layout)
{
    const wxRect* areas[] = {&layout.text, &layout.bar, &layout.top, &layout.gap, &layout.bottom,
                             &layout.leftBarBorder, &layout.leftTextPad, &layout.rightBarBorder,
                             &layout.rightTextPad};
    // GetBottom and GetRight name the last pixel inside, hence the + 1 for an exclusive end.
    for (int y = client.y; y < client.GetBottom() + 1; ++y)
        for (int x = client.x; x < client.GetRight() + 1; ++x) {
            int hits = 0;
            for (const wxRect* area : areas)
                if (!area->IsEmpty() && area->Contains(x, y))
                    ++hits;
            // 0 hits mean a hole, 2 an overlap. The assertion leaves only this helper at the first
            // bad pixel; the calling test goes on.
            ASSERT_EQ(hits, 1) << "pixel " << x << "," << y;
        }
}

TEST(BarGraphLayout, HalfValueWithDefaultMargins)
{
    const wxRect client(0, 0, 100, 200);
    lmx::BarGraphLayout layout;
    ASSERT_TRUE(lmx::ComputeBarGraphLayout(client, wxSize(30, 16), Cockpit(5000), layout));
    // b = 15, available height 170 - 15 - 16 = 139, bar 69 high and 20 in from each side.
    EXPECT_EQ(Str(layout.bottom), Str(wxRect(0, 185, 100, 15)));
    // Half of 139 is 69.5, and the fraction is dropped. The bar stands on the bottom border, so
    // its top is 185 - 69 = 116; the gap then starts at 101 and the text at 85.
    EXPECT_EQ(Str(layout.bar), Str(wxRect(20, 116, 60, 69)));
    EXPECT_EQ(Str(layout.leftBarBorder), Str(wxRect(0, 116, 20, 69)));
    EXPECT_EQ(Str(layout.rightBarBorder), Str(wxRect(80, 116, 20, 69)));
    EXPECT_EQ(Str(layout.gap), Str(wxRect(0, 101, 100, 15)));
    EXPECT_EQ(Str(layout.text), Str(wxRect(35, 85, 30, 16)));
    EXPECT_EQ(Str(layout.leftTextPad), Str(wxRect(0, 85, 35, 16)));
    EXPECT_EQ(Str(layout.rightTextPad), Str(wxRect(65, 85, 35, 16)));
    EXPECT_EQ(Str(layout.top), Str(wxRect(0, 0, 100, 85)));
    ExpectCoversOnce(client, layout);
}

TEST(BarGraphLayout, BarHeightAndBorders)
{
    struct Case {
        const char* what;
        wxSize client;
        wxSize text;
        int value, range;
        wxRect bar;
    };
    // A full bar is 139 high and starts at 185 - 139 = 46. The value -1 read as unsigned is far
    // above 10000, so it fills the bar. In the window of 90 both outer borders go and the bar gets
    // 90 - 15 - 16 = 59; a height of 20 is less than the 31 that gap and text need.
    const Case cases[] = {
        {"narrow: no bar borders", {60, 200}, {30, 16}, 5000, 10000, {0, 116, 60, 69}},
        {"above the range: full", {100, 200}, {30, 16}, 20000, 10000, {20, 46, 60, 139}},
        {"negative counts as above the range", {100, 200}, {30, 16}, -1, 10000, {20, 46, 60, 139}},
        {"the initial range -1 shows no bar", {100, 200}, {30, 16}, 5000, -1, {}},
        {"a range of 0 shows no bar", {100, 200}, {30, 16}, 5000, 0, {}},
        // Compared as unsigned numbers the range is the smaller: a full bar, no crash.
        {"a negative range with a negative value", {100, 200}, {30, 16}, -5, -10, {20, 46, 60, 139}},
        {"low window: no top or bottom border", {100, 90}, {30, 16}, 10000, 10000, {20, 31, 60, 59}},
        {"no room for text and gap", {100, 20}, {30, 16}, 10000, 10000, {}},
    };
    for (const Case& c : cases) {
        const wxRect client(wxPoint(0, 0), c.client);
        lmx::BarGraphSettings settings = Cockpit(c.value);
        settings.range = c.range;
        lmx::BarGraphLayout layout;
        ASSERT_TRUE(lmx::ComputeBarGraphLayout(client, c.text, settings, layout)) << c.what;
        // For a missing bar only emptiness counts; its coordinates are left open.
        if (c.bar.IsEmpty()) {
            EXPECT_TRUE(layout.bar.IsEmpty()) << c.what << " " << Str(layout.bar);
        } else {
            EXPECT_EQ(Str(layout.bar), Str(c.bar)) << c.what;
        }
        ExpectCoversOnce(client, layout);
    }
}

TEST(BarGraphLayout, TextAlignment)
{
    struct Case {
        int alignment;
        int textWidth;
        int left, right;
    };
    // Right-aligned text of 30 leaves 100 - 30 - 15 = 55 on the left, and the right flag wins over
    // the centre flag. Centring 31 leaves 69, split into 34 and 35, so the odd pixel goes right.
    // Text of 90 leaves 10, less than the border of 15, and all of it goes to the border side.
    const Case cases[] = {
        {wxALIGN_RIGHT, 30, 55, 15},           // right pad is the text border
        {wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL, 30, 55, 15},
        {wxALIGN_CENTRE_HORIZONTAL, 31, 34, 35},
        {wxALIGN_LEFT, 30, 15, 55},
        {wxALIGN_LEFT, 90, 10, 0},            // less room than the text border
        {wxALIGN_RIGHT, 90, 0, 10},
        {wxALIGN_CENTRE_HORIZONTAL, 100, 0, 0},
        {wxALIGN_CENTRE_HORIZONTAL, 120, 0, 0}, // wider than the control: no pads
    };
    for (const Case& c : cases) {
        lmx::BarGraphSettings settings = Cockpit(5000);
        settings.alignment = c.alignment;
        lmx::BarGraphLayout layout;
        ASSERT_TRUE(lmx::ComputeBarGraphLayout(wxRect(0, 0, 100, 200), wxSize(c.textWidth, 16), settings, layout));
        EXPECT_EQ(layout.leftTextPad.IsEmpty() ? 0 : layout.leftTextPad.width, c.left) << c.alignment << "/" << c.textWidth;
        EXPECT_EQ(layout.rightTextPad.IsEmpty() ? 0 : layout.rightTextPad.width, c.right) << c.alignment << "/" << c.textWidth;
        // The text starts where the left pad ends, and at 0 when there is no pad.
        EXPECT_EQ(layout.text.x, c.left) << c.alignment << "/" << c.textWidth;
    }
}

TEST(BarGraphLayout, EmptyTextLeavesItsRoomToTheTop)
{
    const wxRect client(0, 0, 100, 200);
    lmx::BarGraphLayout layout;
    ASSERT_TRUE(lmx::ComputeBarGraphLayout(client, wxSize(0, 16), Cockpit(10000), layout));
    EXPECT_TRUE(layout.text.IsEmpty());
    EXPECT_TRUE(layout.gap.IsEmpty());
    EXPECT_TRUE(layout.leftTextPad.IsEmpty());
    // The bar still leaves room for gap and text row (139 of 170); that room joins the top area.
    EXPECT_EQ(layout.bar.height, 139);
    // 46 is the top border of 15 plus the 15 of the gap and the 16 of the text row.
    EXPECT_EQ(Str(layout.top), Str(wxRect(0, 0, 100, 46)));
    ExpectCoversOnce(client, layout);
}

TEST(BarGraphLayout, NegativeSizesGiveNoLayout)
{
    // One negative size is enough for a refusal, be it of the client or of the text. Zero is a
    // valid size and gives a layout.
    lmx::BarGraphLayout layout;
    EXPECT_FALSE(lmx::ComputeBarGraphLayout(wxRect(0, 0, -1, 10), wxSize(1, 1), Cockpit(0), layout));
    EXPECT_FALSE(lmx::ComputeBarGraphLayout(wxRect(0, 0, 10, -1), wxSize(1, 1), Cockpit(0), layout));
    EXPECT_FALSE(lmx::ComputeBarGraphLayout(wxRect(0, 0, 10, 10), wxSize(-1, 1), Cockpit(0), layout));
    EXPECT_TRUE(lmx::ComputeBarGraphLayout(wxRect(0, 0, 0, 0), wxSize(0, 0), Cockpit(0), layout));
}

} // namespace
