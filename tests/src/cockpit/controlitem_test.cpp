// Placing and scaling of control items by their attributes.
#include "src/cockpit/controlitem.h"

#include <gtest/gtest.h>

namespace {

// Checks the placing arithmetic of control items without creating a window. This helper builds the
// attribute map with an anchor and a position, and the tests add sizes, scaling or a background
// before passing it to the functions under test. ScaledSize writes its result to the size argument
// and returns whether scaling applies; AnchoredPosition then uses a size to move the point, so
// tests of both call them in that order.
lmx::PropertyMap Attributes(const wxString& anchor, int32_t x, int32_t y)
{
    lmx::PropertyMap attributes;
    attributes.Add(wxT("anchor"), anchor);
    attributes.Add(wxT("x"), x);
    attributes.Add(wxT("y"), y);
    return attributes;
}

} // namespace

TEST(ControlItemPlacing, TheAnchorTextNamesThePointThatLiesAtXY)
{
    // The odd size shows the rounding: half of 41 is 20 and half of 21 is 10, so "center" turns
    // (100, 50) into (80, 40), while "bottom right" subtracts the full size and gives (59, 29).
    // Beside another word, "center" affects just the axis that word leaves open. Separators are
    // irrelevant, but case matters: "Center" counts as no anchor, as does "middle".
    const wxSize size(41, 21);
    const struct {
        const wchar_t* anchor;
        wxPoint expected;
    } cases[] = {
        {L"", {100, 50}},
        {L"left", {100, 50}},
        {L"top", {100, 50}},
        {L"center", {80, 40}},
        {L"bottom center", {80, 29}},
        {L"center,bottom", {80, 29}},
        {L"right center", {59, 40}},
        {L"top+center", {80, 50}},
        {L"left center", {100, 40}},
        {L"bottom right", {59, 29}},
        {L"bottomright", {59, 29}},
        {L"middle", {100, 50}},
        {L"Center", {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString(c.anchor));
        EXPECT_EQ(controlitem::AnchoredPosition(Attributes(c.anchor, 100, 50), 1.0, size), c.expected);
    }
}

TEST(ControlItemPlacing, PositionAndSizeScaleTowardZero)
{
    lmx::PropertyMap attributes = Attributes(wxString(), 10, -10);
    attributes.Add(wxT("width"), 101);
    attributes.Add(wxT("height"), 33);
    wxSize size;
    ASSERT_TRUE(controlitem::ScaledSize(attributes, 1.5, size));
    // 101 x 1.5 is 151.5 and 33 x 1.5 is 49.5; both lose the half.
    EXPECT_EQ(size, wxSize(151, 49));
    EXPECT_EQ(controlitem::AnchoredPosition(attributes, 1.5, size), wxPoint(15, -15));

    lmx::PropertyMap noSize;
    // Missing sizes read as 0 and still count as scaled, so the old content of size is
    // overwritten.
    ASSERT_TRUE(controlitem::ScaledSize(noSize, 2.0, size));
    EXPECT_EQ(size, wxSize(0, 0));

    attributes.Add(wxT("scaling"), wxT("no"));
    // Recognisable numbers show that a refused scaling leaves the argument untouched.
    size = wxSize(7, 8);
    EXPECT_FALSE(controlitem::ScaledSize(attributes, 1.5, size));
    EXPECT_EQ(size, wxSize(7, 8));
}

TEST(ControlItemPlacing, ScreenFileSizesAndPositionsBeyondTheScreenAreHeldAtItsLargestExtent)
{
    const int32_t huge = 1000000000;
    const int largest = controlitem::kLargestExtent;
    // 1000000000 x 3 exceeds the int range, and INT32_MIN has no positive counterpart in 32 bits.
    // A value equal to the limit passes unchanged, and an ordinary one is simply scaled.
    const struct {
        int32_t value;
        double scale;
        int expected;
    } cases[] = {
        {huge, 3.0, largest},
        {-huge, 3.0, -largest},
        {INT32_MAX, 1.0, largest},
        {INT32_MIN, 1.0, -largest},
        {largest, 1.0, largest},
        {1000, 1.5, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " x " << c.scale);
        lmx::PropertyMap attributes = Attributes(wxT("bottom right"), c.value, c.value);
        attributes.Add(wxT("width"), c.value);
        attributes.Add(wxT("height"), c.value);
        wxSize size;
        ASSERT_TRUE(controlitem::ScaledSize(attributes, c.scale, size));
        EXPECT_EQ(size, wxSize(c.expected, c.expected));
        // The anchor moves the point by the size: the sum still fits an int.
        const wxPoint position = controlitem::AnchoredPosition(attributes, c.scale, wxSize(largest, largest));
        // In the negative cases both terms add up: -largest - largest is the extreme that an int
        // has to hold.
        EXPECT_EQ(position, wxPoint(c.expected - largest, c.expected - largest));
    }
}

TEST(ControlItemPlacing, OnlyATextBackgroundCounts)
{
    const struct {
        lm::Variant value;
        const wchar_t* mode;
    } cases[] = {
        {lm::Variant(L"transparent"), L"transparent"},
        {lm::Variant(L"#FF0000"), L"#FF0000"},
        {lm::Variant(static_cast<int32_t>(255)), L"inherit"},
        {lm::Variant(), L"inherit"},
    };
    for (const auto& c : cases) {
        lmx::PropertyMap attributes;
        // A null variant is not entered, so that case tests a map without the attribute.
        if (!c.value.IsNull())
            attributes.Add(wxT("background"), c.value);
        EXPECT_EQ(controlitem::BackgroundMode(attributes), wxString(c.mode));
    }
    EXPECT_EQ(controlitem::BackgroundMode(lmx::PropertyMap()), wxT("inherit"));
}
