/*
 * Creates round gauges and meters as real child windows and judges them by the pixels they paint
 * and by the properties they publish. The fixture supplies a shown frame with a panel that paints
 * itself in a known colour, so that a see-through corner can be told from a painted face. Picture
 * tests build a property map, create a control from it and then grab its image, after setting a
 * value where a pointer is wanted. Meter tests read the property list back and drive the animation
 * by calling its tick themselves, so they don't wait for a timer.
 */
#include "common.wx/lmxroundgauge.h"
#include "common.wx/lmxroundmeter.h"

#include "tests/common.wx/instrument_support.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The green of 200 keeps this colour out of IsDark, so a parent showing through cannot be counted
// as pointer.
const wxColour kPictureColour(40, 200, 40);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class GaugeTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("gauge"), wxPoint(20, 20), wxSize(500, 300));
        panel = new wxPanel(frame);
        // The handler below fills the whole area itself; with this style the background is not
        // erased separately before it runs.
        panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        wxPanel* painted = panel;
        panel->Bind(wxEVT_PAINT, [painted](wxPaintEvent&) {
            wxPaintDC dc(painted);
            dc.SetBackground(wxBrush(kPictureColour));
            dc.Clear();
        });
        frame->Show();
    }
    void TearDown() override
    {
        // Queued events are delivered while their windows still exist. Deleting the frame then
        // deletes the panel and its remaining controls, so a test may leave the controls it
        // created to the fixture.
        wxTheApp->ProcessPendingEvents();
        delete frame;
    }

    // A dial of radius 99 over -100 .. 100 with markers every 10.
    static lmx::PropertyMap Scale(long style)
    {
        lmx::PropertyMap properties;
        properties.Set(wxT("gauge style"), lm::Variant(int32_t(style)), lmx::PropertyMap::SetMode::AssignOrCreate);
        properties.Set(wxT("start value"), lm::Variant(-100.0), lmx::PropertyMap::SetMode::AssignOrCreate);
        properties.Set(wxT("end value"), lm::Variant(100.0), lmx::PropertyMap::SetMode::AssignOrCreate);
        properties.Set(wxT("marker increment"), lm::Variant(10.0), lmx::PropertyMap::SetMode::AssignOrCreate);
        return properties;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

std::string Str(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

bool IsDark(const wxColour& colour)
{
    return colour.Red() < 100 && colour.Green() < 100 && colour.Blue() < 100;
}

// Dark pixels on the way from the hub to the top: the pointer at value 0.
int PointerPixels(const wxImage& image)
{
    int dark = 0;
    // Each of the 45 rows counts at most once although two columns are looked at, because a
    // pointer centred near x 99 may cover either of them. The result lies between 0 and 45.
    for (int y = 35; y < 80; ++y)
        dark += IsDark(Pixel(image, 98, y)) || IsDark(Pixel(image, 99, y)) ? 1 : 0;
    return dark;
}

TEST_F(GaugeTest, PointerHubAndNaN)
{
    for (long style : {0L, 1L}) {
        SCOPED_TRACE(style);
        auto* gauge = new lmx::CircularGaugeControl(Scale(style), panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
        gauge->SetValue(0);
        wxImage image = lmtest::GrabPainted(gauge);
        ASSERT_TRUE(image.IsOk());
        // Up to four of the 45 rows may miss the dark limit.
        EXPECT_GT(PointerPixels(image), 40);
        EXPECT_TRUE(IsDark(Pixel(image, 99, 99))); // hub

        // The same control is painted again, so this also shows that the earlier pointer
        // disappears from the picture.
        gauge->SetValue(kNaN);
        image = lmtest::GrabPainted(gauge);
        EXPECT_EQ(PointerPixels(image), 0);
        EXPECT_TRUE(IsDark(Pixel(image, 99, 99))); // the hub stays
        // Makes room for the second style, which is created at the same place on the panel.
        gauge->Destroy();
    }
}

TEST_F(GaugeTest, RoundFaceLetsTheParentShowInTheCorners)
{
    auto* gauge = new lmx::CircularGaugeControl(Scale(0), panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
    EXPECT_TRUE(gauge->HasTransparentBackground());
    const wxImage image = lmtest::GrabPainted(gauge);
    // (3, 3) is 96 pixels left of and above the centre (99, 99), about 136 away and so outside the
    // radius of 99. (60, 140) is about 57 away and lies inside.
    EXPECT_EQ(Str(Pixel(image, 3, 3)), Str(kPictureColour));
    EXPECT_EQ(Str(Pixel(image, 196, 196)), Str(kPictureColour));
    EXPECT_EQ(Str(Pixel(image, 60, 140)), Str(*wxWHITE)); // the face
}

TEST_F(GaugeTest, NoScaleWithoutARange)
{
    lmx::PropertyMap properties = Scale(1);
    // Replaces the 100 set by Scale, so start and end are both -100 and there is no span to map a
    // value onto.
    properties.Set(wxT("end value"), lm::Variant(-100.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    auto* gauge = new lmx::CircularGaugeControl(properties, panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
    const wxImage image = lmtest::GrabPainted(gauge);
    EXPECT_EQ(PointerPixels(image), 0);
    EXPECT_EQ(Str(Pixel(image, 99, 99)), Str(*wxWHITE)); // no hub either
}

TEST_F(GaugeTest, PointerStopsTwoPercentBeyondTheEnd)
{
    // 0 .. 100 over -90 .. 90 degrees: 1e9 is clamped to 102, i.e. 93.6 degrees.
    lmx::PropertyMap properties = Scale(1);
    properties.Set(wxT("start value"), lm::Variant(0.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    properties.Set(wxT("start angle"), lm::Variant(-90.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    properties.Set(wxT("end angle"), lm::Variant(90.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    properties.Set(wxT("marker increment"), lm::Variant(0.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    auto* gauge = new lmx::CircularGaugeControl(properties, panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
    gauge->SetValue(1e9);
    const wxImage image = lmtest::GrabPainted(gauge);
    // 60 pixels out along 93.6 degrees: x 99 + 59.9, y 99 + 3.8 (below the horizontal).
    EXPECT_TRUE(IsDark(Pixel(image, 159, 102)) || IsDark(Pixel(image, 159, 103)));
    // Three pixels above the horizontal is about 87 degrees, so a pointer that stopped short of
    // the end value would show here.
    EXPECT_FALSE(IsDark(Pixel(image, 159, 96)));
}

TEST_F(GaugeTest, MeterDerivesItsScaleFromTheLimits)
{
    lmx::PropertyMap properties;
    properties.Set(wxT("limit_lo"), lm::Variant(0.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    properties.Set(wxT("limit_hi"), lm::Variant(1500.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    properties.Set(wxT("marker increment"), lm::Variant(3.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    auto* meter = new lmx::CircularMeter(properties, panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
    const lmx::PropertyMap& list = meter->GetProperties();
    // The fallback of -1 differs from the expected 0, so a property that was never set cannot
    // pass.
    EXPECT_EQ(list.GetDouble(wxT("start value"), -1), 0);
    EXPECT_EQ(list.GetDouble(wxT("end value"), -1), 1500);
    EXPECT_EQ(list.GetDouble(wxT("marker increment"), -1), 100); // the caller's value is overwritten
    EXPECT_EQ(list.GetULong(wxT("thick marker factor"), 0), 10u);
    EXPECT_EQ(list.GetLong(wxT("scale text precision"), -1), 0);
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("CircularMeter")) != nullptr);

    // New properties keep the current value unless they bring one.
    meter->SetValue(700);
    lmx::PropertyMap limits;
    limits.Set(wxT("limit_lo"), lm::Variant(-50.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    limits.Set(wxT("limit_hi"), lm::Variant(100.0), lmx::PropertyMap::SetMode::AssignOrCreate);
    meter->SetProperties(limits);
    EXPECT_EQ(meter->GetProperties().GetDouble(wxT("display value"), 0), 700);
    // The range is made symmetric around 0 from the larger limit: -50 .. 100 becomes -100 .. 100.
    EXPECT_EQ(meter->GetProperties().GetDouble(wxT("start value"), 0), -100);
    EXPECT_EQ(meter->GetProperties().GetDouble(wxT("end value"), 0), 100);

    // No limits: no scale.
    meter->SetProperties(lmx::PropertyMap());
    EXPECT_EQ(meter->GetProperties().GetDouble(wxT("start value"), -1), 0);
    EXPECT_EQ(meter->GetProperties().GetDouble(wxT("end value"), -1), 0);
}

TEST_F(GaugeTest, MeterAnimationStopsWhenItArrives)
{
    for (double target : {1000.0, 0.0, -250.0}) {
        SCOPED_TRACE(target);
        auto* meter = new lmx::CircularMeter(lmx::PropertyMap(), panel, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
        // Starts away from the target: at 0 before going to 1000, at 1000 before going to 0 or
        // -250. The loop below lets the pointer settle, so the measured run begins at rest.
        meter->SetValue(target == 1000 ? 0 : 1000);
        while (meter->IsAnimating())
            meter->AnimationTick();
        meter->SetValue(target);
        EXPECT_TRUE(meter->IsAnimating());
        EXPECT_EQ(meter->GetProperties().GetDouble(wxT("display value"), kNaN), target); // the text at once
        int ticks = 0;
        // The bound turns an animation that never settles into a failed check instead of a hanging
        // test.
        while (meter->IsAnimating() && ticks < 1000) {
            meter->AnimationTick();
            ++ticks;
        }
        EXPECT_FALSE(meter->IsAnimating());
        // A tick leaves 60% of the distance. 1000 * 0.6^28 is already below 0.001, so 100 ticks
        // leave ample room.
        EXPECT_LT(ticks, 100);
        // Compared exactly: on arrival the pointer value is the target itself, without the small
        // remainder the steps leave.
        EXPECT_EQ(meter->GetProperties().GetDouble(wxT("value"), kNaN), target);
        meter->Destroy();
    }
}

TEST_F(GaugeTest, MeterPointerFollowsFortyPercentSteps)
{
    auto* meter = new lmx::CircularMeter(lmx::PropertyMap(), panel, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
    meter->SetValue(1000);
    // From rest, SetValue takes the first step itself: 0.4 * 1000 = 400 before any tick. The next
    // tick adds 0.4 * 600.
    EXPECT_DOUBLE_EQ(meter->GetProperties().GetDouble(wxT("value"), 0), 400);
    meter->AnimationTick();
    EXPECT_DOUBLE_EQ(meter->GetProperties().GetDouble(wxT("value"), 0), 640);
    // A new value while moving: the timer keeps running, the text changes at once.
    meter->SetValue(500);
    EXPECT_TRUE(meter->IsAnimating());
    EXPECT_EQ(meter->GetProperties().GetDouble(wxT("display value"), 0), 500);
    // While the pointer moves, SetValue only replaces the target and takes no step of its own; the
    // next tick covers 40% of the way from 640 to 500.
    EXPECT_DOUBLE_EQ(meter->GetProperties().GetDouble(wxT("value"), 0), 640);
    meter->AnimationTick();
    EXPECT_DOUBLE_EQ(meter->GetProperties().GetDouble(wxT("value"), 0), 640 - 0.4 * 140);
}

} // namespace
