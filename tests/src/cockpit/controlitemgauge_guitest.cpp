// The gauge item on a test document: the meter's look follows the scale
// range and the connection, the pointer follows the value.
#include "tests/src/cockpit/displayitems_support.h"

#include "src/cockpit/controlitemgauge.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxroundmeter.h"

namespace {

using lmtest::DisplayItemTest;

constexpr lmx::ParameterId kSpeed = 0x30011;

// Supplies one parameter with value 40 and range 0 to 100, and reads the result from the meter's
// property map instead of its pixels. The document counts as connected before a gauge is made,
// because the gauge takes the connection state into its look when that is built. Several tests
// change the connection without a notification, so the pointer's colour tells whether the look was
// rebuilt.
class GaugeTest : public DisplayItemTest {
protected:
    GaugeTest()
    {
        Add(kSpeed, 40, L"Hz", 1);
        Report(kSpeed, wxT("scale_lo"), lm::Variant(0.0));
        Report(kSpeed, wxT("scale_hi"), lm::Variant(100.0));
        doc->answers.connected = true;
    }
    // The map is passed by value, so the parameter id added here doesn't reach the caller's copy.
    ControlItemGauge* MakeGauge(lmx::PropertyMap attributes = lmx::PropertyMap())
    {
        attributes.Set(wxT("paramobjid"), Id(kSpeed), kAssign);
        return dynamic_cast<ControlItemGauge*>(Make(wxT("Gauge"), attributes));
    }
    static const lmx::PropertyMap& Look(ControlItemGauge* item) { return item->GetMeter()->GetProperties(); }
    // A missing colour is read as 1, which keeps it apart from black, whose value is 0.
    static uint32_t Colour(ControlItemGauge* item, const wxChar* key) { return Look(item).GetULong(key, 1); }
    void SetConnected(bool connected)
    {
        doc->answers.connected = connected;
        // Changing the answer alone doesn't repaint anything: the gauge learns of it through this
        // notification.
        Notify(InverterDocument::kIdConnectionChanged);
    }
};

TEST_F(GaugeTest, TheMeterShowsTheParameterAndItsValue)
{
    ControlItemGauge* item = MakeGauge();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    ASSERT_NE(item->GetMeter(), nullptr);
    EXPECT_EQ(item->GetMeter()->GetSize(), item->GetSize());
    EXPECT_EQ(Look(item).GetString(wxT("unit"), wxString()), wxT("Hz"));
    EXPECT_EQ(Look(item).GetLong(wxT("prec"), -1), 1);
    // The upper limit comes from the parameter's scale_hi, since the item sets no limit of its own
    // here.
    EXPECT_EQ(Look(item).GetDouble(wxT("limit_hi"), 0), 100.0);
    EXPECT_EQ(Look(item).GetDoubleStrict(wxT("end angle"), -1), 90.0);
    EXPECT_EQ(Look(item).GetDouble(wxT("display value"), 0), 40.0);
    EXPECT_FALSE(item->AcceptsFocus());
    EXPECT_TRUE(item->HasFlag(wxTRANSPARENT_WINDOW));
}

// While connected, the pointer is red and the value text has the item's own colour. Disconnecting
// greys both to one shared colour, so the item's colour has to be kept somewhere else to return on
// reconnecting.
TEST_F(GaugeTest, TheConnectionColoursPointerAndValueText)
{
    ControlItemGauge* item = MakeGauge(With({{L"color", lm::Variant(static_cast<uint32_t>(0x008000))}}));
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::Packed(255, 0, 0));
    EXPECT_EQ(Colour(item, wxT("color value")), 0x008000u);
    SetConnected(false);
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::kInactive);
    EXPECT_EQ(Colour(item, wxT("color value")), gauge::kInactive);
    lmtest::SaveScreenshot(frame, wxT("controlitemgauge_disconnected"));
    SetConnected(true);
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::Packed(255, 0, 0));
    EXPECT_EQ(Colour(item, wxT("color value")), 0x008000u);
    lmtest::SaveScreenshot(frame, wxT("controlitemgauge_connected"));
}

TEST_F(GaugeTest, AValueMovesThePointerAndANewRangeRebuildsTheLook)
{
    ControlItemGauge* item = MakeGauge();
    // The look keeps the connection state it was built with until it is rebuilt.
    doc->answers.connected = false;
    // The range is still 0 to 100, so the pointer moves to 75 and the look stays as it was. The
    // pointer remains red even though the document now says it is disconnected.
    Report(kSpeed, lmx::kKeyValue, lm::Variant(75.0));
    EXPECT_EQ(Look(item).GetDouble(wxT("display value"), 0), 75.0);
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::Packed(255, 0, 0));

    InverterParameterObjectVector& vector = *doc->GetParameterVector();
    vector.SetProperty(kSpeed, wxT("scale_hi"), lm::Variant(200.0), kAssign, nullptr);
    // Marking the new limit as unmodified makes it count as a reported value and not as a pending
    // edit. The value reported next then makes the gauge compare ranges.
    vector.MarkPropertyUnmodified(kSpeed, wxT("scale_hi"));
    Report(kSpeed, lmx::kKeyValue, lm::Variant(150.0));
    EXPECT_EQ(Look(item).GetDouble(wxT("limit_hi"), 0), 200.0);
    EXPECT_EQ(Look(item).GetDouble(wxT("display value"), 0), 150.0);
    // The inactive colour proves a full rebuild, as the look has now picked up the connection
    // state changed earlier.
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::kInactive);
}

// Range and value are both changed as edits that have not been written. A notification in that
// state must leave the limit at 100 and the pointer red, so the gauge doesn't follow a value the
// drive has not confirmed.
TEST_F(GaugeTest, AnEditedValueNotYetWrittenKeepsTheLook)
{
    ControlItemGauge* item = MakeGauge();
    doc->answers.connected = false;
    InverterParameterObjectVector& vector = *doc->GetParameterVector();
    vector.SetProperty(kSpeed, wxT("scale_hi"), lm::Variant(200.0), kAssign, nullptr);
    vector.SetProperty(kSpeed, lmx::kKeyValue, lm::Variant(60.0), kAssign, nullptr);
    // Makes sure that the value really counts as edited. Otherwise the checks below would be
    // testing the ordinary update.
    ASSERT_TRUE(doc->IsPropertyModified(kSpeed, lmx::kKeyValue));
    Notify(kSpeed);
    EXPECT_EQ(Look(item).GetDouble(wxT("limit_hi"), 0), 100.0);
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::Packed(255, 0, 0));
}

// The gauge shows the item's limit of 50, but must detect a new range by comparing the parameter's
// own 100 with what it saw before. Comparing with the shown 50 would find a difference at each
// value and rebuild the look, which the red pointer rules out.
TEST_F(GaugeTest, TheItemsLimitReplacesTheRangeButValuesCompareWithTheParameters)
{
    ControlItemGauge* item = MakeGauge(With({{L"limit_hi", lm::Variant(50.0)}}));
    EXPECT_EQ(Look(item).GetDouble(wxT("limit_hi"), 0), 50.0);
    doc->answers.connected = false;
    // The parameter's range is unchanged: only the pointer moves.
    Report(kSpeed, lmx::kKeyValue, lm::Variant(45.0));
    EXPECT_EQ(Colour(item, wxT("color pointer")), gauge::Packed(255, 0, 0));
    EXPECT_EQ(Look(item).GetDouble(wxT("limit_hi"), 0), 50.0);
}

TEST_F(GaugeTest, TheFontFollowsFontsizeAndScaleInBold)
{
    // The panel's font is fixed at 9 points before the gauge is made, so the expected sizes don't
    // depend on the platform's default font.
    wxFont font = panel->GetFont();
    font.SetPointSize(9);
    panel->SetFont(font);
    struct Case {
        double scale;
        int points;
    };
    ControlItemGauge* item = MakeGauge(With({{L"fontsize", Long(10)}, {L"width", Long(200)}, {L"height", Long(200)}}));
    for (const Case& c : {Case{0.5, 6}, Case{1.0, 12}}) {
        SCOPED_TRACE(c.scale);
        // The same item is scaled twice. Going from 6 points at 0.5 to 12 at 1.0 shows that a
        // scale applies to the original size and not to the previous result.
        item->ApplyScale(c.scale, 0, 0);
        EXPECT_EQ(item->GetMeter()->GetFont().GetPointSize(), c.points);
        EXPECT_EQ(item->GetMeter()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        // The meter has to be resized along with its item, starting at the item's corner.
        EXPECT_EQ(item->GetMeter()->GetRect(), wxRect(wxPoint(0, 0), item->GetSize()));
    }
}

// The factor of 1.5 applies to size and position alike: 100 by 80 becomes 150 by 120, and (30, 20)
// becomes (45, 30).
TEST_F(GaugeTest, TheSizeAndPlaceScaleByTheScalingFactor)
{
    ControlItemGauge* item = MakeGauge(With({{L"width", Long(100)}, {L"height", Long(80)}, {L"x", Long(30)},
                                              {L"y", Long(20)}, {L"scaling factor", lm::Variant(1.5)}}));
    EXPECT_EQ(item->GetSize(), wxSize(150, 120));
    EXPECT_EQ(item->GetPosition(), wxPoint(45, 30));
}

} // namespace
