/*
 * Checks a status bar in a real frame: its field layout, the two-lamp picture for the connection
 * state, the extra text and gauge controls, and the short activity flash. The fixture builds a new
 * frame and bar for each of its tests, and small helpers read back what the bar shows. A flash
 * ends only while events are handled, so those tests run the event loop through RunUntil. The
 * picture test needs no bar and stands outside the fixture.
 */
#include "common.wx/lmxstatusbar.h"

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/app.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "status", wxDefaultPosition, wxSize(600, 200));
        // The bar is a child of the frame and is destroyed with it, so TearDown destroys only the
        // frame.
        bar = new lmx::StatusBar(frame);
        frame->SetStatusBar(bar);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    wxStaticBitmap* Lamp() const
    {
        // The search is by window name below the bar, and the cast gives null for a window of
        // another class. ToolTip and LampPixel dereference the result, so they need the lamp to
        // exist.
        return dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("staticBitmap", bar));
    }
    wxString ToolTip() const { return Lamp()->GetToolTipText(); }
    // Colour of a pixel in the lamp picture on screen.
    wxColour LampPixel(int x, int y) const
    {
        const wxImage image = Lamp()->GetBitmap().ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    std::vector<int> FieldWidths() const
    {
        std::vector<int> widths;
        for (int i = 0; i < bar->GetFieldsCount(); ++i)
            widths.push_back(bar->GetStatusWidth(i));
        return widths;
    }
    // Runs the event loop until the condition holds; false after two seconds.
    static bool RunUntil(const std::function<bool()>& condition)
    {
        wxStopWatch watch;
        while (!condition()) {
            // The condition is tested before the time, so one that already holds returns true
            // without handling any event.
            if (watch.Time() > 2000)
                return false;
            // Timers and other events run only here. The argument makes a nested call return
            // quietly instead of asserting, and the short sleep keeps the wait from using a whole
            // processor.
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return true;
    }

    wxFrame* frame = nullptr;
    lmx::StatusBar* bar = nullptr;
};

// The colour of a lamp that is not lit.
const wxColour kGrey(0xC0, 0xC0, 0xC0);

TEST_F(StatusBarTest, ANewBarHasTextAndLampFieldsWithGreyLamps)
{
    // A negative width marks a field that takes the remaining space, so the text field grows with
    // the frame while the lamp field stays 72 wide.
    EXPECT_EQ(FieldWidths(), (std::vector<int>{-1, 72}));
    EXPECT_EQ(bar->GetName(), "statusBar");
    EXPECT_EQ(bar->GetConnectionState(), 0);
    ASSERT_NE(Lamp(), nullptr);
    EXPECT_EQ(ToolTip(), "No device");
    // Columns 9 and 22 lie inside the left and the right lamp, each five columns in from the
    // outlines at columns 4 and 17.
    EXPECT_EQ(LampPixel(9, 7), kGrey);
    EXPECT_EQ(LampPixel(22, 7), kGrey);
    // The lamp sits in the last field.
    wxRect field;
    bar->GetFieldRect(1, field);
    EXPECT_EQ(Lamp()->GetPosition().x, field.x + 1);
}

TEST_F(StatusBarTest, EachStateHasItsPictureAndToolTip)
{
    struct Case {
        int state;
        wxColour left;
        wxColour right;
        const char* toolTip;
    } const cases[] = {
        {1, kGrey, wxColour(0xFF, 0, 0), "Device disconnected"},
        {2, wxColour(0, 0xA0, 0), kGrey, "Device connected"},
        {3, wxColour(0, 0xFF, 0), kGrey, "Device connected (active)"},
        {0, kGrey, kGrey, "No device"},
    };
    // State 0 comes last on purpose: a new bar already has it, so only a return from another state
    // shows that the setter turns both lamps grey again.
    for (const Case& c : cases) {
        bar->SetConnectionState(c.state);
        EXPECT_EQ(bar->GetConnectionState(), c.state);
        EXPECT_EQ(LampPixel(9, 7), c.left) << c.state;
        EXPECT_EQ(LampPixel(22, 7), c.right) << c.state;
        EXPECT_EQ(ToolTip(), c.toolTip);
    }
    EXPECT_EQ(lmx::StatusBar::GetDisconnectedText(), "Device disconnected");
}

TEST(StatusBarPicture, LampsHaveABlackOutlineOnATransparentGround)
{
    const wxImage image = lmx::StatusBar::MakeStateBitmap(1).ConvertToImage();
    ASSERT_EQ(image.GetSize(), wxSize(32, 15));
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(0, 0), wxALPHA_TRANSPARENT);
    // Column 16 is the gap just before the right lamp, whose outline starts at column 17.
    EXPECT_EQ(image.GetAlpha(16, 7), wxALPHA_TRANSPARENT);
    // Leftmost column of each lamp, middle row: the outline.
    for (int x : {4, 17}) {
        EXPECT_EQ(image.GetAlpha(x, 7), wxALPHA_OPAQUE);
        EXPECT_EQ(wxColour(image.GetRed(x, 7), image.GetGreen(x, 7), image.GetBlue(x, 7)), *wxBLACK);
    }
    // These points lie just outside the left lamp: one column before its outline, and six rows
    // above and below the middle row 7.
    EXPECT_EQ(image.GetAlpha(3, 7), wxALPHA_TRANSPARENT);
    EXPECT_EQ(image.GetAlpha(9, 1), wxALPHA_TRANSPARENT);
    EXPECT_EQ(image.GetAlpha(9, 13), wxALPHA_TRANSPARENT);
}

TEST_F(StatusBarTest, ExtraControlsStandRightOfTheTextNewestFirst)
{
    wxTextCtrl* ten = bar->AddTextCtrl(10);
    ASSERT_NE(ten, nullptr);
    wxTextCtrl* eleven = bar->AddTextCtrl(11);
    ASSERT_NE(eleven, nullptr);
    EXPECT_EQ(ten->GetName(), "text");
    EXPECT_TRUE(ten->HasFlag(wxTE_READONLY));
    // The newest control takes the field next to the text, so 11 stands before 10. Each field is
    // two pixels wider than its control, which leaves one pixel on either side.
    EXPECT_EQ(FieldWidths(), (std::vector<int>{-1, eleven->GetSize().x + 2, ten->GetSize().x + 2, 72}));
    wxRect field;
    bar->GetFieldRect(1, field);
    EXPECT_EQ(eleven->GetPosition().x, field.x + 1);

    // Asking again gives the same control and no new field.
    EXPECT_EQ(bar->AddTextCtrl(10), ten);
    EXPECT_EQ(bar->GetFieldsCount(), 4);

    wxGauge* gauge = bar->AddGauge();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetId(), lmx::StatusBar::GaugeId);
    EXPECT_EQ(gauge->GetRange(), 100);
    EXPECT_EQ(bar->GetGauge(lmx::StatusBar::GaugeId), gauge);
    // An id belongs to one kind of control: the gauge's id finds no text control, and asking for a
    // text control under it is refused without adding a field.
    EXPECT_EQ(bar->GetTextCtrl(lmx::StatusBar::GaugeId), nullptr);
    EXPECT_EQ(bar->AddTextCtrl(lmx::StatusBar::GaugeId), nullptr);
    EXPECT_EQ(bar->GetFieldsCount(), 5);

    gauge->SetValue(40);
    // ChangeValue sets the text without sending a text event.
    ten->ChangeValue("busy");
    bar->ResetControl(lmx::StatusBar::GaugeId);
    bar->ResetControl(10);
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(ten->GetValue(), "");

    bar->RemoveControl(11);
    EXPECT_EQ(bar->GetTextCtrl(11), nullptr);
    // With 11 gone the gauge is the newest control and stands first, while 10 keeps its place
    // before the lamp.
    EXPECT_EQ(FieldWidths(), (std::vector<int>{-1, gauge->GetSize().x + 2, ten->GetSize().x + 2, 72}));
    // An unknown id is ignored, so the four fields stay.
    bar->RemoveControl(99);
    EXPECT_EQ(bar->GetFieldsCount(), 4);
}

TEST_F(StatusBarTest, ActivityFlashesOnlyWhileConnected)
{
    bar->SetConnectionState(1);
    bar->ShowActivity();
    EXPECT_EQ(bar->GetConnectionState(), 1);

    bar->SetConnectionState(2);
    bar->ShowActivity();
    // The call itself sets state 3, before any event is handled; the way back to 2 needs the event
    // loop.
    EXPECT_EQ(bar->GetConnectionState(), 3);
    EXPECT_EQ(ToolTip(), "Device connected (active)");
    ASSERT_TRUE(RunUntil([&] { return bar->GetConnectionState() == 2; }));
    EXPECT_EQ(ToolTip(), "Device connected");
    // The pause after a flash ignores further activity.
    bar->ShowActivity();
    EXPECT_EQ(bar->GetConnectionState(), 2);
    wxStopWatch pause;
    // Activity is reported again on each pass because a report made during the pause does not
    // start a flash. The first one accepted ends the wait, which must have lasted at least 100 ms.
    ASSERT_TRUE(RunUntil([&] {
        bar->ShowActivity();
        return bar->GetConnectionState() == 3;
    }));
    EXPECT_GE(pause.Time(), 100);
}

TEST_F(StatusBarTest, AStateSetDuringAFlashStays)
{
    bar->SetConnectionState(2);
    bar->ShowActivity();
    bar->SetConnectionState(1);
    EXPECT_EQ(ToolTip(), "Device disconnected");
    wxStopWatch watch;
    // This is a plain wait of 450 ms with events running, well under the two-second limit, so the
    // result is not needed. A flash end that still put back state 2 would show up in the checks
    // below.
    RunUntil([&] { return watch.Time() > 450; });
    EXPECT_EQ(bar->GetConnectionState(), 1);
    EXPECT_EQ(ToolTip(), "Device disconnected");
    EXPECT_EQ(LampPixel(22, 7), wxColour(0xFF, 0, 0));
}

} // namespace
