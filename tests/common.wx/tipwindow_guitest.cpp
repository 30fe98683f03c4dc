/*
 * Checks where a tip window opens relative to its control and how text is turned into lines. The
 * fixture shows a real frame, the tests put plain panels into it at known client coordinates, and
 * each tip is compared with positions worked out from the control, a clearance of 20 pixels and
 * the frame's client area. The last two tests leave tips aside and look at the sizer and the
 * wrapper that split a text into lines.
 */
#include "common.wx/lmxtextsizer.h"
#include "common.wx/lmxtipwindow.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

namespace {

class TipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tips", wxPoint(50, 50), wxSize(400, 300));
        frame->Show();
        frameClient = frame->GetClientSize();
    }
    // The frame takes its child panels with it, so the tests don't delete them. Tips live on the
    // stack and are gone before this runs.
    void TearDown() override { frame->Destroy(); }

    // A control of the given size at the given place of the frame's client area.
    wxPanel* Control(int x, int y, int width, int height)
    {
        return new wxPanel(frame, wxID_ANY, wxPoint(x, y), wxSize(width, height));
    }

    wxFrame* frame = nullptr;
    wxSize frameClient;
};

TEST_F(TipTest, OpensBelowTheControlWithItsLines)
{
    wxPanel* control = Control(10, 10, 100, 20);
    lmx::TipWindow tip(control, "first line\nsecond", wxRect());
    EXPECT_TRUE(tip.IsShown());
    EXPECT_FALSE(tip.IsEnabled());
    EXPECT_EQ(tip.GetParent(), frame);
    ASSERT_EQ(tip.GetLines().size(), 2u);
    EXPECT_EQ(tip.GetLines()[1], "second");
    // Clearance of 20 pixels around the control: bottom row of the grown area.
    EXPECT_EQ(tip.GetPosition(), wxPoint(10 - 20, 10 + 20 + 20 - 1));
    const int lineHeight = tip.GetTextExtent("first line").y;
    // Two lines of text plus 8 pixels in all for both edges; the width uses the longer line with
    // the same 8.
    EXPECT_EQ(tip.GetSize().y, 2 * lineHeight + 8);
    EXPECT_EQ(tip.GetSize().x, tip.GetTextExtent("first line").x + 8);
}

TEST_F(TipTest, OpensAboveAControlNearTheBottomEdge)
{
    wxPanel* control = Control(10, frameClient.y - 30, 100, 20);
    lmx::TipWindow tip(control, "tip", wxRect());
    // Below, the tip would start at the client height - 30 + 20 + 20 - 1, which is 9 pixels past
    // the bottom edge. It therefore ends where the clearance above the control begins.
    EXPECT_EQ(tip.GetPosition().y, control->GetPosition().y - 20 - tip.GetSize().y);
}

TEST_F(TipTest, AWideTipEndsAtTheRightClientEdge)
{
    wxPanel* control = Control(10, 10, 100, 20);
    lmx::TipWindow tip(control, wxString('W', 200), wxRect());
    const int clientWidth = frame->GetClientSize().x;
    ASSERT_GT(tip.GetSize().x, clientWidth);
    // The tip is wider than the client area, so aligning the right edges pushes its left edge to a
    // negative x.
    EXPECT_EQ(tip.GetPosition().x, clientWidth - tip.GetSize().x);
    EXPECT_LT(tip.GetPosition().x, 0);
}

TEST_F(TipTest, ARectangleIsTakenInTheParentsCoordinates)
{
    wxPanel* control = Control(30, 40, 200, 100);
    lmx::TipWindow tip(control, "tip", wxRect(50, 10, 20, 10));
    // The rectangle is relative to the control, so its origin is added to the control's: x is 30 +
    // 50 - 20 = 60 and y is 40 + 10 + 10 + 20 - 1 = 79.
    EXPECT_EQ(tip.GetPosition(), wxPoint(30 + 50 - 20, 40 + 10 + 10 + 20 - 1));
}

TEST_F(TipTest, TextSizerMakesStaticTextsAndSpacers)
{
    wxBoxSizer* sizer = lmx::CreateTextSizer(frame, "Save & close\n\nlast");
    ASSERT_EQ(sizer->GetItemCount(), 3u);
    auto* first = dynamic_cast<wxStaticText*>(sizer->GetItem(size_t(0))->GetWindow());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLabelText(), "Save & close");
    EXPECT_EQ(first->GetName(), "staticText");
    EXPECT_EQ(first->GetParent(), frame);
    ASSERT_TRUE(sizer->GetItem(1)->IsSpacer());
    EXPECT_EQ(sizer->GetItem(1)->GetSize(), wxSize(5, frame->GetCharHeight()));
    EXPECT_NE(dynamic_cast<wxStaticText*>(sizer->GetItem(2)->GetWindow()), nullptr);
    // The sizer was not set on the frame, so the test owns it. The static texts are children of
    // the frame and go with that.
    delete sizer;
}

// Records the lines a width-limited wrap gives.
class LineRecorder : public lmx::TextWrapper {
public:
    wxArrayString Wrap(wxWindow* window, const wxString& text, int widthMax)
    {
        lines.clear();
        TextWrapper::Wrap(window, text, widthMax);
        return lines;
    }

protected:
    void OnOutputLine(const wxString& line) override { lines.Add(line); }

private:
    wxArrayString lines;
};

TEST_F(TipTest, WrappingWithALimitCutsAtTheLastBlank)
{
    LineRecorder wrapper;
    // Exactly the width of the first two words: they fit, and the third has to go to a new line.
    // The long word has no blank to cut at and stays whole.
    const int limit = frame->GetTextExtent("aaa bbb").x;
    const wxArrayString lines = wrapper.Wrap(frame, "aaa bbb ccc\nxxxxxxxxxxxxxxxxxxxxxxxx", limit);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "aaa bbb");
    EXPECT_EQ(lines[1], "ccc");
    EXPECT_EQ(lines[2], "xxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(wrapper.Wrap(frame, "aaa bbb ccc", -1).size(), 1u);
}

} // namespace
