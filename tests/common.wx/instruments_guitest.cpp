// One of each instrument on one window, saved as artifacts/instruments.png for review.
#include "common.wx/lmxbargraph.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxroundgauge.h"
#include "common.wx/lmxroundmeter.h"
#include "common.wx/lmxtaskbar.h"
#include "common.wx/lmxxygraph.h"

#include "tests/common.wx/instrument_support.h"
#include "tests/support/screenshot.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The mode creates a key that the map does not have yet, so the looks below can be filled from
// empty maps.
void Set(lmx::PropertyMap& properties, const wchar_t* key, const lm::Variant& value)
{
    properties.Set(key, value, lmx::PropertyMap::SetMode::AssignOrCreate);
}

// The test passes once a screenshot path comes back; how the instruments look is left to whoever
// views the picture.
TEST(Instruments, ScreenshotForReview)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("Instruments"), wxPoint(0, 0), wxSize(900, 320));
    // Every control below is a child or grandchild of this panel, so deleting the frame frees them
    // all.
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(230, 230, 230));

    lmx::PropertyMap gaugeLook;
    Set(gaugeLook, L"start value", lm::Variant(-100.0));
    Set(gaugeLook, L"end value", lm::Variant(100.0));
    Set(gaugeLook, L"marker increment", lm::Variant(10.0));
    Set(gaugeLook, L"label", lm::Variant(L"Motor current"));
    Set(gaugeLook, L"unit", lm::Variant(L"A"));
    Set(gaugeLook, L"show extra unit", lm::Variant(true));
    // The braces with uint32_t make the variant hold an unsigned number; a plain literal would be
    // an int.
    Set(gaugeLook, L"color value", lm::Variant(uint32_t{0x000000}));
    Set(gaugeLook, L"color label", lm::Variant(uint32_t{0x404040}));
    auto* gauge = new lmx::CircularGaugeControl(gaugeLook, panel, wxID_ANY, wxPoint(10, 10), wxSize(200, 200));
    gauge->SetValue(35);

    lmx::PropertyMap meterLook;
    Set(meterLook, L"limit_lo", lm::Variant(0.0));
    Set(meterLook, L"limit_hi", lm::Variant(1500.0));
    Set(meterLook, L"label", lm::Variant(L"Speed"));
    Set(meterLook, L"unit", lm::Variant(L"rpm"));
    Set(meterLook, L"color value", lm::Variant(uint32_t{0x000000}));
    Set(meterLook, L"color label", lm::Variant(uint32_t{0x404040}));
    auto* meter = new lmx::CircularMeter(meterLook, panel, wxID_ANY, wxPoint(220, 10), wxSize(200, 200));
    meter->SetValue(1000);
    // No event loop runs at this point, so no timer can move the needle. The steps are made by
    // hand until the meter rests, otherwise the picture could show it on its way to 1000.
    while (meter->IsAnimating())
        meter->AnimationTick();

    auto* bar = new lmx::BarGraphControl(panel, wxID_ANY, wxT("62 %"), wxPoint(430, 10), wxSize(80, 200));
    bar->SetBackgroundColour(*wxWHITE);
    bar->SetAlignment(wxALIGN_CENTRE_HORIZONTAL);
    // 6200 of 10000 is the 62 % of the label.
    bar->SetRange(10000);
    bar->SetValue(6200);

    auto* graph = new lmx::XYGraphControl(panel, wxID_ANY, wxT("graph"), wxPoint(520, 10), wxSize(200, 150));
    graph->SetBackgroundColour(*wxWHITE);
    // The bounds fit the points added below: x runs from 0 to 100, and both the sine and the
    // halved cosine stay within -1 and 1.
    graph->SetRanges(0, 0, -1, 100, 1);
    graph->SetRanges(1, 0, -1, 100, 1);
    graph->SetCurveColour(0, wxColour(224, 0, 0));
    graph->SetCurveColour(1, wxColour(0, 0, 255));
    graph->SetCurveWidth(1, 2);
    for (int i = 0; i <= 100; ++i) {
        graph->AddPoint(0, i, std::sin(i / 10.0));
        graph->AddPoint(1, i, 0.5 * std::cos(i / 15.0));
    }

    // Read the two arrays in pairs: colour 1 appears in state 0 and in state 1, colours 2 and 3 in
    // state 1.
    const int ledStates[] = {0, 1, 1, 1};
    const int ledColours[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        // The LEDs start at 520, 544, 568 and 592. At 16 pixels wide the last one ends at 608,
        // before the text at 620.
        auto* led = new awxLed(panel, wxID_ANY, wxPoint(520 + i * 24, 170), wxSize(16, 16));
        led->SetColour(ledColours[i]);
        led->SetState(ledStates[i]);
    }
    auto* text = new lmx::TransparentStaticText(panel, wxID_ANY, wxT("Transparent text"));
    text->SetPosition(wxPoint(620, 170));

    auto* button = new wxGradientButton(panel, wxID_ANY, wxT("Gradient button"), wxDefaultPosition, wxSize(140, 30));
    button->SetPosition(wxPoint(430, 230)); // it is created at the default position
    auto* host = new wxPanel(panel, wxID_ANY, wxPoint(730, 10), wxSize(160, 300));
    auto* taskBar = new lmx::TaskBar(host);
    const int group = taskBar->AddItem(100, wxT("group"), wxT("Parameters"));
    taskBar->AddItem(200, wxT("group"), wxT("Service"));
    // FindItem returns a more general type, so the cast is needed to reach AddEntry.
    auto* items = dynamic_cast<lmx::TaskBarItemGroup*>(taskBar->FindItem(group));
    items->AddEntry(11, wxT("Read values"), wxBitmap(16, 16));
    items->AddEntry(12, wxT("Write values"), wxBitmap(16, 16));
    taskBar->ExpandItem(group);
    // The best height is asked for after the entries are added and the group is expanded, so that
    // it can account for them.
    taskBar->SetSize(wxSize(150, taskBar->GetBestSize().y + 10));

    frame->Show();
    wxString path;
    {
        // The block ends the loop's active time before the pending events are processed and the
        // frame is deleted.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        path = lmtest::SaveScreenshot(frame, wxT("instruments"));
    }
    EXPECT_FALSE(path.empty());
    wxTheApp->ProcessPendingEvents();
    // A direct delete frees the frame at once, where Destroy would wait for later event
    // processing.
    delete frame;
}

} // namespace
