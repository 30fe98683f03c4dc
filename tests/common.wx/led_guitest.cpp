/*
 * Renders lamp windows and transparent static controls into images and checks single pixels,
 * states and offsets. Each test gets a fresh frame whose panel paints one colour while reporting
 * another as its background, so a pixel tells which of the two a child took. Lamps are grabbed on
 * their own; the transparent controls are judged in a grab of the whole panel, where their
 * surroundings show through. The controls belong to the frame's window tree and go when the
 * fixture deletes the frame.
 */
#include "common.wx/lmxled.h"

#include "tests/common.wx/instrument_support.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

namespace {

// This must differ from kPictureColour: a lamp fills its surroundings with the parent's background
// colour, while a transparent control shows what the parent painted.
const wxColour kParentColour(0, 128, 255);
const wxColour kPictureColour(40, 200, 40);
const wxColour kOffBody(128, 128, 128);
const wxColour kRedBody(255, 0, 0);
const wxColour kYellowBody(255, 224, 0);
const wxColour kGreenBody(0, 224, 0);

// A parent that paints its own background, as a schematic picture would.
class PicturePanel : public wxPanel {
public:
    explicit PicturePanel(wxWindow* parent) : wxPanel(parent)
    {
        // Leaves the background to the paint handler, so the colour set next is a property for
        // children to read and does not appear on the panel itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetBackgroundColour(kParentColour);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(kPictureColour));
            dc.Clear();
        });
    }
};

class LedTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("led"), wxPoint(40, 40), wxSize(300, 200));
        panel = new PicturePanel(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // Queued events are delivered while the windows they refer to still exist.
        wxTheApp->ProcessPendingEvents();
        // At once: a deferred destruction would let a later test's event loop paint it.
        delete frame;
    }

    wxFrame* frame = nullptr;
    PicturePanel* panel = nullptr;
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Comparing text instead of colour objects makes a failed expectation readable, for example
// "rgb(255, 0, 0)" for red.
std::string Str(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

// The pixel in the middle of the lamp placed at offset.
wxColour LampBody(awxLed* led)
{
    const wxImage image = lmtest::GrabPainted(led);
    // The icon is 16 by 16, so its middle is 8 pixels in from its offset: a 40x20 window has the
    // offset (12, 2) and is read at (20, 10).
    const wxPoint at = led->GetIconOffset() + wxPoint(8, 8);
    return Pixel(image, at.x, at.y);
}

TEST_F(LedTest, CentredIconOnTheBackgroundColour)
{
    auto* led = new awxLed(panel, wxID_ANY, wxPoint(10, 10), wxSize(40, 20));
    // Half the space around the icon: (40 - 16) / 2 = 12 and (20 - 16) / 2 = 2.
    EXPECT_EQ(led->GetIconOffset(), wxPoint(12, 2));
    EXPECT_EQ(led->GetBackgroundColour(), kParentColour);
    const wxImage image = lmtest::GrabPainted(led);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(Str(Pixel(image, 20, 10)), Str(kOffBody));
    EXPECT_EQ(Str(Pixel(image, 12, 2)), Str(kParentColour)); // the icon's transparent corner
    // The icon covers x from 12 to 27, so this pixel is the window's own fill.
    EXPECT_EQ(Str(Pixel(image, 5, 10)), Str(kParentColour));
    EXPECT_EQ(led->GetMinSize(), wxSize(16, 16));
    EXPECT_FALSE(led->AcceptsFocus());
}

TEST_F(LedTest, IconOffsets)
{
    struct Case {
        wxSize window;
        wxPoint offset;
    };
    // Half the spare space, rounded down and never below zero: 17x19 leaves 1 and 3 and gives (0,
    // 1), while 10x10 is 6 short each way and gives (0, 0).
    const Case cases[] = {{{40, 20}, {12, 2}}, {{16, 16}, {0, 0}}, {{10, 10}, {0, 0}}, {{17, 19}, {0, 1}},
                          {{0, 0}, {0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(lmx::CentreIconOffset(c.window, wxSize(16, 16)), c.offset) << c.window.x << "x" << c.window.y;
}

TEST_F(LedTest, StatesAndColours)
{
    auto* led = new awxLed(panel, wxID_ANY, wxPoint(0, 0), wxSize(16, 16));
    EXPECT_EQ(led->GetState(), 0);
    EXPECT_EQ(Str(LampBody(led)), Str(kOffBody));
    led->SetState(1);
    EXPECT_EQ(Str(LampBody(led)), Str(kRedBody));
    // A new colour shows from the next redraw on.
    led->SetColour(2);
    led->Redraw();
    EXPECT_EQ(Str(LampBody(led)), Str(kGreenBody));
    // There is no Redraw this time: the change of state that follows has to bring the new colour
    // with it.
    led->SetColour(3);
    led->SetState(3); // odd: on
    EXPECT_EQ(led->GetState(), 3);
    EXPECT_EQ(Str(LampBody(led)), Str(kYellowBody));
    // A number without a colour of its own must not break the lamp: once lit again below, it is
    // expected to be red.
    led->SetColour(7);
    led->SetState(4); // even: off
    EXPECT_EQ(Str(LampBody(led)), Str(kOffBody));
    led->SetState(1);
    EXPECT_EQ(Str(LampBody(led)), Str(kRedBody));
}

TEST_F(LedTest, BlinkingAlternatesUntilAnotherState)
{
    auto* led = new awxLed(panel, wxID_ANY, wxPoint(0, 0), wxSize(16, 16));
    EXPECT_FALSE(led->IsBlinkTimerRunning());
    // No event loop runs here, so the real timer stays quiet and the ticks are the test's.
    led->SetState(2);
    EXPECT_TRUE(led->IsBlinkTimerRunning());
    EXPECT_FALSE(led->IsLit());
    led->ToggleBlinkPhase();
    EXPECT_TRUE(led->IsLit());
    led->ToggleBlinkPhase();
    EXPECT_FALSE(led->IsLit());
    // The phases so far are off, on, off, on. Leaving the lamp lit makes SetState(0) prove that it
    // turns the light off as well as stopping the timer.
    led->ToggleBlinkPhase();
    led->SetState(0);
    EXPECT_FALSE(led->IsBlinkTimerRunning());
    EXPECT_FALSE(led->IsLit());
    EXPECT_EQ(Str(LampBody(led)), Str(kOffBody));
}

TEST_F(LedTest, SmallAndEmptyWindows)
{
    auto* small = new awxLed(panel, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    small->SetState(1);
    const wxImage image = lmtest::GrabPainted(small);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(Str(Pixel(image, 8, 8)), Str(kRedBody)); // the icon's top-left part at (0, 0)
    EXPECT_EQ(Str(Pixel(image, 0, 0)), Str(kParentColour));

    auto* empty = new awxLed(panel, wxID_ANY, wxPoint(50, 0), wxSize(0, 0));
    // With no area to paint, blinking and redrawing must still pass without trouble and keep the
    // state.
    empty->SetState(2);
    empty->ToggleBlinkPhase();
    empty->Redraw();
    EXPECT_EQ(empty->GetState(), 2);
}

TEST_F(LedTest, TransparentTextShowsTheParentAroundItsGlyphs)
{
    auto* text = new lmx::TransparentStaticText(panel, wxID_ANY, wxT("WWWWWWWWWW"));
    text->SetPosition(wxPoint(10, 10));
    text->SetForegroundColour(*wxBLACK);
    EXPECT_TRUE(text->HasTransparentBackground());
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("TransparentStaticText")) != nullptr);
    // Kept from before the label changes, because the area of the long text is searched again
    // afterwards.
    const wxRect wide(text->GetPosition(), text->GetSize());

    wxImage image = lmtest::GrabPainted(panel);
    ASSERT_TRUE(image.IsOk());
    // Below the glyphs' baseline at the bottom row the picture shows.
    EXPECT_EQ(Str(Pixel(image, wide.x + 1, wide.GetBottom())), Str(kPictureColour));
    int dark = 0;
    for (int x = wide.x; x <= wide.GetRight(); ++x)
        for (int y = wide.y; y <= wide.GetBottom(); ++y)
            dark += Pixel(image, x, y).Red() < 60 ? 1 : 0;
    EXPECT_GT(dark, 20);

    // A shorter text leaves no trace of the longer one.
    text->SetLabel(wxT("i"));
    image = lmtest::GrabPainted(panel);
    int left = 0;
    // Only the right half is searched, since the "i" itself stands in the left part of the space
    // that ten W's took.
    for (int x = wide.x + wide.width / 2; x <= wide.GetRight(); ++x)
        for (int y = wide.y; y <= wide.GetBottom(); ++y)
            left += Pixel(image, x, y) == kPictureColour ? 0 : 1;
    EXPECT_EQ(left, 0);
}

TEST_F(LedTest, TransparentBitmapPaintsOnlyItsOpaquePixels)
{
    wxImage picture(20, 20);
    picture.SetRGB(wxRect(0, 0, 20, 20), 255, 0, 255);
    // The upper left quarter is red and the rest magenta, the colour that the mask below makes
    // transparent.
    picture.SetRGB(wxRect(0, 0, 10, 10), 200, 0, 0);
    wxBitmap masked(picture);
    masked.SetMask(new wxMask(masked, wxColour(255, 0, 255)));
    auto* withMask = new lmx::TransparentStaticBitmap(panel, wxID_ANY, masked);
    withMask->SetPosition(wxPoint(10, 10));
    auto* withoutMask = new lmx::TransparentStaticBitmap(panel, wxID_ANY, wxBitmap(picture));
    withoutMask->SetPosition(wxPoint(60, 10));
    EXPECT_TRUE(withMask->HasTransparentBackground());

    const wxImage image = lmtest::GrabPainted(panel);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(Str(Pixel(image, 15, 15)), Str(wxColour(200, 0, 0)));
    // Relative to the control at (10, 10) this is picture pixel (15, 15), which is masked, so the
    // panel shows. Pixel (15, 15) of the image is picture pixel (5, 5) in the red quarter.
    EXPECT_EQ(Str(Pixel(image, 25, 25)), Str(kPictureColour));
    EXPECT_EQ(Str(Pixel(image, 65, 15)), Str(wxColour(200, 0, 0)));
    EXPECT_EQ(Str(Pixel(image, 75, 25)), Str(wxColour(255, 0, 255))); // no mask: the full rectangle
}

} // namespace
