// The bar graph item on a test document: bar and label follow both
// parameters, and a transparent item lets its screen show through.
#include "tests/src/cockpit/displayitems_support.h"

#include "src/cockpit/controlitembargraph.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxbargraph.h"

namespace {

using lmtest::DisplayItemTest;
using lmtest::Settle;

// Tests the bar graph item against a document whose parameters the test sets and reports itself.
// Two parameters feed one bar: the current value and, through maxValueID, the maximum it is
// measured against. The tests create the parameters first, build the item through MakeBar and then
// read range, value, label and geometry from the control inside it. The base fixture supplies the
// panel and the document.
constexpr lmx::ParameterId kCurrent = 0x30010;
constexpr lmx::ParameterId kMaximum = 0x20040;

class BarGraphTest : public DisplayItemTest {
protected:
    // Gives null if the factory returns another kind of item.
    ControlItemBarGraph* MakeBar(const lmx::PropertyMap& attributes)
    {
        return dynamic_cast<ControlItemBarGraph*>(Make(wxT("BarGraph"), attributes));
    }
    lmx::PropertyMap Attributes(lmx::ParameterId maximumId = kMaximum)
    {
        lmx::PropertyMap attributes = With({{L"paramobjid", Id(kCurrent)}, {L"width", Long(120)},
                                            {L"height", Long(160)}, {L"x", Long(20)}, {L"y", Long(20)}});
        // An id of 0 leaves maxValueID out altogether, which is how a test gets an item without a
        // maximum.
        if (maximumId)
            attributes.Set(wxT("maxValueID"), Id(maximumId), kAssign);
        return attributes;
    }
};

TEST_F(BarGraphTest, TheBarIsTheValuesShareOfTheMaximumAndTheLabelItsText)
{
    Add(kCurrent, 25, L"A", 1);
    Add(kMaximum, 200, L"A", 0);
    ControlItemBarGraph* item = MakeBar(Attributes());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    lmx::BarGraphControl* bar = item->GetBarControl();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRange(), 10000);
    // The share is counted in ten-thousandths: 25 of 200 is 0.125, hence 1250 of 10000.
    EXPECT_EQ(bar->GetValue(), 1250);
    EXPECT_EQ(bar->GetLabel(), wxT("25.0 A"));
    EXPECT_EQ(item->GetPosition(), wxPoint(20, 20));
    EXPECT_EQ(bar->GetSize(), wxSize(120, 160));
    EXPECT_FALSE(item->AcceptsFocus());

    // Either parameter's notification recomputes the bar.
    Report(kCurrent, lmx::kKeyValue, lm::Variant(300.0));
    // 300 of 200 would be 15000, so the bar is held at its full range while the label still tells
    // the true value.
    EXPECT_EQ(bar->GetValue(), 10000);
    EXPECT_EQ(bar->GetLabel(), wxT("300.0 A"));
    Report(kMaximum, lmx::kKeyValue, lm::Variant(600.0));
    // The same 300 against the new maximum of 600 is one half.
    EXPECT_EQ(bar->GetValue(), 5000);
    // A maximum of 0 from the drive empties the bar instead of dividing by it.
    Report(kMaximum, lmx::kKeyValue, lm::Variant(0.0));
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(bar->GetLabel(), wxT("300.0 A"));
}

TEST_F(BarGraphTest, MissingReadingsCountAsAMaximumOf100AndAValueOf50)
{
    struct Case {
        const char* what;
        bool withValue;
        lmx::ParameterId maximumId;
        int bar;
        const wchar_t* label;
    };
    // All three cases arrive at 2500 by different routes: 25 of the substitute 100 in the first
    // two, and the substitute 50 of 200 in the last. The label tells the last one apart.
    const Case cases[] = {
        {"no maxValueID", true, 0, 2500, L"25.0 A"},
        {"a maximum the document lacks", true, 0x20099, 2500, L"25.0 A"},
        {"a parameter without value", false, kMaximum, 2500, L"50.0 A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document undoes the removal made by a case. The previous item is destroyed and
        // settled at the end of each round, so it does not outlive the document it was built on.
        doc = std::make_unique<lmtest::StateWordDocument>();
        Add(kCurrent, 25, L"A", 1);
        Add(kMaximum, 200, L"A", 0);
        if (!c.withValue)
            doc->GetParameterVector()->RemoveProperty(kCurrent, lmx::kKeyValue);
        ControlItemBarGraph* item = MakeBar(Attributes(c.maximumId));
        ASSERT_NE(item->GetBarControl(), nullptr);
        EXPECT_EQ(item->GetBarControl()->GetValue(), c.bar);
        EXPECT_EQ(item->GetBarControl()->GetLabel(), c.label);
        item->Destroy();
        Settle();
    }
}

TEST_F(BarGraphTest, ScalingResizesTheBarAndKeepsItsTextReadable)
{
    Add(kCurrent, 25);
    Add(kMaximum, 200);
    wxFont font = panel->GetFont();
    // The font is fixed before the item is made, so the expected point sizes do not depend on the
    // desktop's default.
    font.SetPointSize(9);
    panel->SetFont(font);
    ControlItemBarGraph* item = MakeBar(Attributes());
    const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
    item->ApplyScale(0.5, origin.x, origin.y);
    EXPECT_EQ(item->GetSize(), wxSize(60, 80));
    EXPECT_EQ(item->GetPosition(), wxPoint(10, 10));
    EXPECT_EQ(item->GetBarControl()->GetRect(), wxRect(0, 0, 60, 80));
    // Half of 9 points would be 4.5; the text is kept at 6 so that it can still be read.
    EXPECT_EQ(item->GetBarControl()->GetFont().GetPointSize(), 6);
    item->ApplyScale(2.0, origin.x, origin.y);
    EXPECT_EQ(item->GetBarControl()->GetFont().GetPointSize(), 18);
    // Scaling starts from the attributes each time, not from the current size: 120 x 160 doubled
    // is 240 x 320, although the item was at 60 x 80 just before.
    EXPECT_EQ(item->GetBarControl()->GetRect(), wxRect(0, 0, 240, 320));
}

TEST_F(BarGraphTest, ATransparentItemShowsTheScreenBehindIt)
{
    Add(kCurrent, 25);
    Add(kMaximum, 200);
    lmx::PropertyMap opaque = Attributes();
    opaque.Set(wxT("background"), lm::Variant(L"#FFFFFF"), kAssign);
    lmx::PropertyMap transparent = Attributes();
    // Moved to x 200, clear of the opaque item that spans 20 to 140, so neither covers the other
    // in the grabbed image.
    transparent.Set(wxT("x"), Long(200), kAssign);
    transparent.Set(wxT("background"), lm::Variant(L"transparent"), kAssign);
    ControlItemBarGraph* white = MakeBar(opaque);
    ControlItemBarGraph* clear = MakeBar(transparent);
    ASSERT_TRUE(clear->IsTransparent());
    EXPECT_TRUE(clear->GetBarControl()->HasTransparentBackground());
    EXPECT_EQ(white->GetBarControl()->GetBackgroundColour(), *wxWHITE);

    // Reads the pixels actually drawn, since a colour getter could not prove that the panel shows
    // through.
    const wxImage image = lmtest::GrabWindow(panel);
    ASSERT_TRUE(image.IsOk());
    // A corner of each item lies in the border around the bar.
    const auto colourAt = [&image](const wxPoint& point) {
        return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                        image.GetBlue(point.x, point.y));
    };
    EXPECT_EQ(colourAt(white->GetPosition() + wxPoint(3, 3)), *wxWHITE);
    EXPECT_EQ(colourAt(clear->GetPosition() + wxPoint(3, 3)), panel->GetBackgroundColour());
    lmtest::SaveScreenshot(frame, wxT("controlitembargraph"));
}

} // namespace
