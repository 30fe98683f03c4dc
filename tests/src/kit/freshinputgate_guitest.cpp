// The gate in front of a start: with the X server's real keyboard and mouse, a
// key held down since before the start was shown enabled, and the second press
// of a double click begun before, never reach it; input begun afterwards does,
// and input for other windows passes untouched.
#include "src/kit/freshinputgate.h"

#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FreshInputGateTest : public testing::Test {
protected:
    FreshInputGateTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("gate"), wxPoint(40, 40), wxSize(360, 120));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        start = new wxButton(frame, wxID_ANY, wxT("Start"));
        other = new wxButton(frame, wxID_ANY, wxT("Other"));
        row->Add(start, 1, wxALL | wxEXPAND, 10);
        row->Add(other, 1, wxALL | wxEXPAND, 10);
        frame->SetSizer(row);
        start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++starts; });
        other->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++others; });
        gate = std::make_unique<FreshInputGate>(start);
        frame->Show();
        frame->Layout();
        lmtest::DispatchXEvents();
    }
    ~FreshInputGateTest() override
    {
        gate.reset();
        frame->Destroy();
        lmtest::Settle();
    }

    void HoldReturnWithRepeats()
    {
        for (int repeat = 0; repeat < 6; ++repeat) {
            input.KeyDown(WXK_RETURN);
            lmtest::DispatchXEvents();
        }
    }
    void PointAt(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();
    }
    // Longer than a double click.
    static void AWhile() { lmtest::DispatchXEventsUntil([] { return false; }, 60); }

    // Enter is pressed on the target before the gate guards (the start shown
    // enabled while the key is down), held with its repeats, then let go.
    void HoldReturnFromBeforeTheGuard(wxWindow* target)
    {
        // Without a window manager the keys go to the window under the pointer.
        PointAt(target);
        target->SetFocus();
        lmtest::DispatchXEvents();
        input.KeyDown(WXK_RETURN);
        lmtest::DispatchXEvents();
        gate->Guard();
        HoldReturnWithRepeats();
        input.KeyUp(WXK_RETURN);
        AWhile();
    }

    wxUIActionSimulator input;
    wxFrame* frame = nullptr;
    wxButton* start = nullptr;
    wxButton* other = nullptr;
    std::unique_ptr<FreshInputGate> gate;
    int starts = 0;
    int others = 0;
};

TEST_F(FreshInputGateTest, AKeyHeldSinceBeforeTheGuardNeverReachesTheStart)
{
    HoldReturnFromBeforeTheGuard(start);
    EXPECT_LE(starts, 1) << "only the press begun before the guard may act, never its repeats";
    EXPECT_TRUE(gate->SawStaleInput());
    const int afterHeld = starts;

    // Enter pressed afresh acts.
    input.Char(WXK_RETURN);
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return starts == afterHeld + 1; })) << starts;
    EXPECT_FALSE(gate->SawStaleInput());
    lmtest::SaveScreenshot(frame, wxT("freshinputgate_held_key"));
}

TEST_F(FreshInputGateTest, AKeyHeldForAnotherWindowPasses)
{
    HoldReturnFromBeforeTheGuard(other);
    EXPECT_EQ(starts, 0);
    EXPECT_GE(others, 1);
    EXPECT_FALSE(gate->SawStaleInput());
}

TEST_F(FreshInputGateTest, TheSecondPressOfADoubleClickBegunBeforeNeverReachesTheStart)
{
    PointAt(start);
    // The first press, then the start is shown, then the second press.
    input.MouseDown();
    input.MouseUp();
    lmtest::DispatchXEventsUntil([&] { return starts == 1; });
    ASSERT_EQ(starts, 1);
    gate->Guard();
    input.MouseDown();
    input.MouseUp();
    lmtest::DispatchXEvents();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(gate->SawStaleInput());

    // A click of its own, after a double click's time, acts.
    AWhile();
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return starts == 2; })) << starts;
}

// Two quick presses far apart are two clicks, not a double click.
TEST_F(FreshInputGateTest, AQuickClickElsewhereAfterTheGuardActs)
{
    PointAt(other);
    input.MouseClick();
    lmtest::DispatchXEventsUntil([&] { return others == 1; });
    ASSERT_EQ(others, 1);
    gate->Guard();
    PointAt(start);
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return starts == 1; })) << starts;
    EXPECT_FALSE(gate->SawStaleInput());
}

TEST_F(FreshInputGateTest, AnOpenGateLetsEverythingThrough)
{
    PointAt(start);
    input.MouseClick();
    lmtest::DispatchXEventsUntil([&] { return starts == 1; });
    gate->Guard();
    gate->Open();
    input.MouseClick();
    EXPECT_TRUE(lmtest::DispatchXEventsUntil([&] { return starts == 2; })) << starts;
}

} // namespace
