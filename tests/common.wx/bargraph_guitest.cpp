/*
 * Shows a bar graph control in a real frame and checks the pixels it paints. The fixture builds a
 * frame with a panel that fills itself with one distinct colour, so whatever a transparent control
 * leaves unpainted can be told from the control's own white. MakeBar adds a control at half of its
 * range, and the tests read points from a grabbed picture: inside the bar, on its borders, in the
 * gap and in the text row.
 */
#include "common.wx/lmxbargraph.h"

#include "tests/common.wx/instrument_support.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

namespace {

const wxColour kPictureColour(40, 200, 40);
const wxColour kBar(0, 0, 255);
const wxColour kWhite(255, 255, 255);

class BarGraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("bar"), wxPoint(60, 60), wxSize(300, 300));
        panel = new wxPanel(frame);
        // The paint handler below covers the whole panel, so no separate erasing of the background
        // is wanted.
        panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(panel);
            dc.SetBackground(wxBrush(kPictureColour));
            dc.Clear();
        });
        frame->Show();
    }
    void TearDown() override
    {
        // Events still queued are handled while the windows they may refer to exist.
        wxTheApp->ProcessPendingEvents();
        // At once: a deferred destruction would let a later test's event loop paint it.
        delete frame;
    }

    lmx::BarGraphControl* MakeBar(long style)
    {
        // The panel owns the control, which goes with the frame in TearDown. 5000 of 10000 fills
        // half of the available height.
        auto* bar = new lmx::BarGraphControl(panel, wxID_ANY, wxT("50 %"), wxPoint(10, 10), wxSize(100, 200), style);
        bar->SetBackgroundColour(kWhite);
        bar->SetAlignment(wxALIGN_CENTRE_HORIZONTAL);
        bar->SetRange(10000);
        bar->SetValue(5000);
        return bar;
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

TEST_F(BarGraphTest, OpaqueBarOverItsBackground)
{
    lmx::BarGraphControl* bar = MakeBar(0);
    EXPECT_FALSE(bar->AcceptsFocus());
    EXPECT_FALSE(bar->HasTransparentBackground());
    const wxImage image = lmtest::GrabPainted(bar);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(Str(Pixel(image, 50, 180)), Str(kBar));
    EXPECT_EQ(Str(Pixel(image, 50, 190)), Str(kWhite)); // bottom border
    EXPECT_EQ(Str(Pixel(image, 10, 150)), Str(kWhite)); // bar border
    EXPECT_EQ(Str(Pixel(image, 50, 5)), Str(kWhite));   // top
    EXPECT_EQ(Str(Pixel(image, 50, 110)), Str(kWhite)); // gap between text and bar
    // The row's background is white with red 255, so pixels with red below 100 come from the
    // label. The count only has to pass 5, as the glyphs depend on the font.
    int dark = 0; // the text row 85 .. 100 holds the label
    for (int y = 85; y < 101; ++y)
        for (int x = 0; x < 100; ++x)
            dark += Pixel(image, x, y).Red() < 100 ? 1 : 0;
    EXPECT_GT(dark, 5);
}

TEST_F(BarGraphTest, TransparentShowsTheParentAroundBarAndText)
{
    lmx::BarGraphControl* bar = MakeBar(wxTRANSPARENT_WINDOW);
    EXPECT_TRUE(bar->HasTransparentBackground());
    const wxImage image = lmtest::GrabPainted(panel);
    ASSERT_TRUE(image.IsOk());
    // The panel is grabbed here, not the control, which sits at (10,10): panel point (60,190) is
    // (50,180) in the control, the point inside the bar of the opaque test.
    EXPECT_EQ(Str(Pixel(image, 60, 190)), Str(kBar));
    EXPECT_EQ(Str(Pixel(image, 20, 160)), Str(kPictureColour));
    EXPECT_EQ(Str(Pixel(image, 60, 15)), Str(kPictureColour));
}

TEST_F(BarGraphTest, InvisibleTextAndOddRanges)
{
    lmx::BarGraphControl* bar = MakeBar(0);
    // Alpha 0 makes the text invisible, so its row must be plain background.
    bar->SetTextColour(wxColour(0, 0, 0, 0));
    wxImage image = lmtest::GrabPainted(bar);
    for (int y = 85; y < 101; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(Pixel(image, x, y), kWhite) << x << "," << y;

    struct Case {
        int range, value;
        bool bar;
    };
    // A range of 0 or -1 shows no bar, while a value below zero or above the range still shows
    // one. The point checked lies just above the bottom border, so it tells whether there is a
    // bar, not how high it is.
    const Case cases[] = {{0, 5000, false}, {-1, 5000, false}, {10000, -3, true}, {10000, 20000, true}};
    for (const Case& c : cases) {
        bar->SetRange(c.range);
        bar->SetValue(c.value);
        image = lmtest::GrabPainted(bar);
        EXPECT_EQ(Str(Pixel(image, 50, 180)), Str(c.bar ? kBar : kWhite)) << c.range << "/" << c.value;
    }
}

} // namespace
