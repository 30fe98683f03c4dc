/*
 * Checks the GUI test setup itself: a frame can be shown, and a message box is recorded and
 * answered with the button given to the recorder.
 */
#include "common.wx/lmxmessagedialog.h"
#include "tests/support/messagerecorder.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

TEST(GuiHarness, WindowsShowOnTheXServerAndBoxesAreRecorded)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("harness"));
    frame->Show();
    EXPECT_TRUE(frame->IsShown());

    lmtest::MessageRecorder recorder(wxID_CLOSE);
    EXPECT_EQ(lmx::ShowErrorMessage(frame, wxT("boom")), wxID_CLOSE);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Messages()[0].caption, wxT("Error - DRAVONpc"));
    frame->Destroy();
}
