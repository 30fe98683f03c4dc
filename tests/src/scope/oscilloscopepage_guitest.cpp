/*
 * Shows an oscilloscope page in a real frame for a document whose recording is already finished,
 * then checks what a user would see and change. The test fills the document's scope data first, so
 * the page finds it on construction. One spin event then goes through the control panel to that
 * recording, and detaching the document must cut this path in both panels.
 */
#include "src/scope/oscilloscopepage.h"

#include "common.wx/lmxscopedata.h"
#include "src/scope/oscilloscopecontrolpanel.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The recording of a file: two channels over one second. A file fills its
// store from its own records; here they arrive through the store's input.
lmx::ScopeData* FileRecording(InverterDocument& document)
{
    lmx::ScopeData* data = document.CreateScopeData(100, 2);
    data->GetRawData().Create(100, 2, true);
    data->CreateChannelArrays();
    data->SetDuration(1.0);
    for (uint32_t channel = 0; channel < 2; ++channel) {
        data->SetChannelId(channel, channel + 1);
        data->SetChannelInfo(channel, lmx::ChannelInfo(wxString::Format(wxT("Signal %u"), channel + 1), wxT("A"), 1,
                                                       scopetest::ChannelColour(channel)));
    }
    // Sample i lies i/50 s after the start, so the last one, i = 49, is at 0.98 s and inside the
    // duration of one second.
    for (int i = 0; i < 50; ++i) {
        std::vector<double> values{std::sin(i / 8.0) * 3, std::cos(i / 8.0) * 2};
        data->AddSampleAt(values, scopetest::kStart + i * scopetest::kTicksPerSecond / 50);
    }
    data->SetState(lmx::ScopeData::StateFinished);
    return data;
}

TEST(OscilloscopePageTest, ShowsTheFilesRecordingBesideItsControls)
{
    scopetest::ConfigStore config;
    lmtest::TestFamilyDocument document;
    lmx::ScopeData* data = FileRecording(document);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(1000, 760));
    auto* page = new OscilloscopePage(&document, frame, wxT("panel"));
    frame->Show();
    scopetest::Settle();

    OscilloscopeControlPanel* controls = page->GetControlPanel();
    EXPECT_EQ(controls->GetName(), wxT("OscilloscopeControlPanelOffline"));
    EXPECT_TRUE(controls->IsShown());
    EXPECT_EQ(page->GetDiagramPanel()->GetScopeData(), data);
    // The controls must end left of where the diagram begins, so the two panels may not overlap.
    EXPECT_LT(controls->GetRect().GetRight(), page->GetDiagramPanel()->GetRect().GetLeft());
    EXPECT_GT(page->GetDiagramPanel()->GetSize().GetWidth(), 300);

    // The user scales channel 1 up: the diagram's recording takes it.
    wxWindow* spin = controls->FindWindow(6064);
    wxSpinEvent up(wxEVT_SPIN_UP, 6064);
    up.SetEventObject(spin);
    spin->ProcessWindowEvent(up);
    EXPECT_DOUBLE_EQ(data->GetChannelScale(0), 2.0);
    scopetest::Settle();
    lmtest::SaveScreenshot(frame, wxT("scope_file_page"));

    // The document and its recording outlive this call, so the scale can still be read afterwards
    // to show that the second spin event changed nothing.
    page->SetDocument(nullptr);
    EXPECT_EQ(page->GetDiagramPanel()->GetScopeData(), nullptr);
    EXPECT_EQ(controls->GetScopeData(), nullptr);
    spin->ProcessWindowEvent(up);
    EXPECT_DOUBLE_EQ(data->GetChannelScale(0), 2.0) << "a detached panel writes nothing";
    // Destroy only queues a top-level window for deletion. Handling the pending events deletes it
    // while the local document and configuration still exist.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

} // namespace
