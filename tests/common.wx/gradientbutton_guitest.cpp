#include "common.wx/lmxgradientbutton.h"

#include "tests/common.wx/instrument_support.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

class GradientButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("button"), wxPoint(50, 50), wxSize(300, 200));
        panel = new wxPanel(frame);
        button = new wxGradientButton(panel, 4711, wxT("Tools"), wxDefaultPosition, wxSize(100, 32));
        button->SetPosition(wxPoint(20, 20));
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            ++clicks;
            lastId = event.GetId();
        });
        frame->Show();
    }
    void TearDown() override
    {
        if (button->HasCapture())
            button->ReleaseMouse();
        wxTheApp->ProcessPendingEvents();
        // At once: a deferred destruction would let a later test's event loop paint it.
        delete frame;
    }

    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        wxTheApp->ProcessPendingEvents();
    }

    // The client area as grabbed from the screen (the simple border lies around it).
    wxImage GrabClient()
    {
        const wxImage image = lmtest::GrabPainted(button);
        const wxPoint offset = button->ClientToScreen(wxPoint(0, 0)) - button->GetScreenPosition();
        const wxSize client = button->GetClientSize();
        return image.IsOk() ? image.GetSubImage(wxRect(offset, client)) : image;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxGradientButton* button = nullptr;
    int clicks = 0;
    int lastId = 0;
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The box around the label's light pixels.
wxRect LabelBox(const wxImage& image)
{
    wxRect box;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 160 && image.GetGreen(x, y) > 160)
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    return box;
}

TEST_F(GradientButtonTest, LookAndBestSize)
{
    EXPECT_EQ(button->GetLabel(), wxT("Tools"));
    EXPECT_EQ(button->GetName(), wxT("panel"));
    EXPECT_EQ(button->GetForegroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_TRUE(button->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    auto* natural = new wxGradientButton(panel, wxID_ANY, wxT("Tools"));
    EXPECT_EQ(natural->GetBestSize(), wxGradientButton::BestSizeFor(natural->GetTextExtent(wxT("Tools"))));
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("wxGradientButton")) != nullptr);
}

// Rows from the first one at column x that passes the test, as long as they pass it.
std::pair<int, int> RunOfRows(const wxImage& image, int x, const std::function<bool(const wxColour&)>& test)
{
    int first = 0;
    while (first < image.GetHeight() && !test(Pixel(image, x, first)))
        ++first;
    int last = first;
    while (last < image.GetHeight() && test(Pixel(image, x, last)))
        ++last;
    return {first, last - first};
}

TEST_F(GradientButtonTest, BandsReleasedAndPressed)
{
    ASSERT_EQ(button->GetClientSize().y, 30); // 32 less the simple border
    // Released, the upper band has 30 / 3 = 10 rows, the first of them under the
    // frame: 9 rows of a gradient darkening downwards, then the lower band.
    const wxImage released = GrabClient();
    ASSERT_TRUE(released.IsOk());
    const auto upper = RunOfRows(released, 5, [](const wxColour& c) { return c.Red() > 60; });
    ASSERT_GT(upper.first, 0);
    ASSERT_LT(upper.first + upper.second, released.GetHeight());
    EXPECT_EQ(upper.second, 9);
    const wxColour top = Pixel(released, 5, upper.first);
    const wxColour bandEnd = Pixel(released, 5, upper.first + upper.second - 1);
    EXPECT_NEAR(top.Red(), 132, 12);
    EXPECT_NEAR(bandEnd.Red(), 74, 12);
    EXPECT_LT(Pixel(released, 5, upper.first + upper.second).Red(), 10);
    EXPECT_EQ(Pixel(released, 5, upper.first - 1), wxColour(0, 0, 0)); // the frame in the background colour

    Mouse(wxEVT_LEFT_DOWN, 10, 10);
    ASSERT_TRUE(button->HasCapture());
    const wxImage pressed = GrabClient();
    // Pressed: one row more, in the flat pressed colour.
    const auto flat = RunOfRows(pressed, 5, [](const wxColour& c) { return c == wxColour(57, 56, 57); });
    ASSERT_LT(flat.first + flat.second, pressed.GetHeight());
    EXPECT_EQ(flat.first, upper.first);
    EXPECT_EQ(flat.second, 10);
    EXPECT_EQ(Pixel(pressed, 5, flat.first + flat.second), wxColour(0, 0, 0));

    // The label moves one pixel right and down.
    const wxRect up = LabelBox(released);
    const wxRect down = LabelBox(pressed);
    ASSERT_FALSE(up.IsEmpty());
    EXPECT_EQ(down.GetPosition(), up.GetPosition() + wxPoint(1, 1));
}

TEST_F(GradientButtonTest, ClickSendsOneButtonEvent)
{
    struct Case {
        const char* what;
        wxPoint release;
        int clicks;
    };
    const Case cases[] = {{"release inside", {50, 10}, 1},
                          {"release outside", {150, 10}, 0},
                          {"release above", {50, -3}, 0}};
    for (const Case& c : cases) {
        clicks = 0;
        Mouse(wxEVT_LEFT_DOWN, 10, 10);
        Mouse(wxEVT_LEFT_DOWN, 12, 12); // a second press changes nothing
        Mouse(wxEVT_LEFT_UP, c.release.x, c.release.y);
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_FALSE(button->HasCapture()) << c.what;
    }
    EXPECT_EQ(lastId, 4711);
    // A release without a press sends nothing.
    clicks = 0;
    Mouse(wxEVT_LEFT_UP, 50, 10);
    EXPECT_EQ(clicks, 0);
}

TEST_F(GradientButtonTest, EmptyLabelHasTheMinimumSize)
{
    auto* empty = new wxGradientButton(panel, wxID_ANY, wxString());
    EXPECT_EQ(empty->GetBestSize().x, 40);
    EXPECT_GE(empty->GetBestSize().y, 20);
}

} // namespace
