#include "src/base/backgroundreport.h"

#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

namespace {

// The drive's answer to an earlier write may come while a service's dialog
// runs: a box then would stand over the dialog and outlive it, so the failure
// goes to the frame's status line. With no dialog running it is a box.
TEST(ReportInBackground, GoesToTheStatusLineWhileADialogRunsAndToABoxOtherwise)
{
    lmtest::MessageRecorder messages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("drive"));
    frame->CreateStatusBar();
    auto* item = new wxPanel(frame);
    frame->Show();
    {
        wxDialog service(frame, wxID_ANY, wxT("service"));
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            ReportInBackground(item, wxT("E214 Parameter Enable: No answer from device!"));
            running->EndModal(wxID_OK);
        }});
        EXPECT_EQ(service.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), wxT("E214 Parameter Enable: No answer from device!"));

    ReportInBackground(item, wxT("E214 Parameter Start: No answer from device!"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("E214 Parameter Start: No answer from device!"));
    frame->Destroy();
}

// A report of a window inside a dialog finds no frame: the status lines of
// the frames behind stay as they were, and no box opens.
TEST(ShowInStatusLine, AWindowOfADialogChangesNoFramesStatusLine)
{
    lmtest::MessageRecorder messages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("drive"));
    frame->CreateStatusBar();
    frame->SetStatusText(wxT("Ready"));
    frame->Show();
    {
        wxDialog service(frame, wxID_ANY, wxT("service"));
        auto* item = new wxPanel(&service);
        ShowInStatusLine(item, wxT("E214 Parameter Enable: No answer from device!"));
    }
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), wxT("Ready"));
    EXPECT_EQ(messages.Count(), 0u);
    frame->Destroy();
}

} // namespace
