// The time graph on a screen: it samples up to four values when the document
// reports the end of a request cycle, scrolls its time axis, draws and writes
// the means over the visible span, and is paused by its context menu or by a
// control parameter. The clock is the test's own, so no test waits.
#include "src/cockpit/controlitemtimegraph.h"
#include "src/cockpit/graphitemsupport.h"
#include "tests/src/cockpit/graphitems_support.h"
#include "tests/src/cockpit/displayitems_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxparameterkeys.h"
#include "src/comm/deviceport.h"

#include <wx/sizer.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using lmtest::Settle;

constexpr lmx::ParameterId kSpeed = 0x20014;
constexpr lmx::ParameterId kTorque = 0x20015;
constexpr lmx::ParameterId kMeanSpeed = 0x20030;
constexpr lmx::ParameterId kMeanTorque = 0x20031;
constexpr lmx::ParameterId kSpan = 0x20040;
constexpr lmx::ParameterId kRun = 0x20041;
constexpr int64_t kPeriodMs = 50;

class TimeGraphTest : public lmtest::DisplayItemTest {
protected:
    ControlItemTimeGraph* MakeGraph(const lmx::PropertyMap& attributes)
    {
        // Sized by its attributes, as a screen places it.
        lmx::PropertyMap sized = attributes;
        sized.Set(wxT("width"), lm::Variant(static_cast<int32_t>(400)), kAssign);
        sized.Set(wxT("height"), lm::Variant(static_cast<int32_t>(200)), kAssign);
        auto* item = dynamic_cast<ControlItemTimeGraph*>(Make(wxT("TimeGraph"), sized));
        if (item) {
            const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
            item->ApplyScale(1.0, origin.x, origin.y);
            item->Move(10, 10);
            item->SetClock([this] { return now; });
        }
        return item;
    }
    // A value with the y range the curve takes from it.
    void AddScaled(lmx::ParameterId id, double value, double low, double high)
    {
        Add(id, value);
        InverterParameterObjectVector& vector = *doc->GetParameterVector();
        vector.SetProperty(id, wxT("scale_lo"), lm::Variant(low), kAssign, nullptr);
        vector.SetProperty(id, wxT("scale_hi"), lm::Variant(high), kAssign, nullptr);
    }
    void SetValue(lmx::ParameterId id, double value)
    {
        doc->GetParameterVector()->SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
    }
    // The document reports the end of a request cycle.
    void EndCycle() { Notify(ControlItemTimeGraph::kCycleEndId); }
    // Samples count times, one sampling period apart, each with value(i).
    template <typename Value>
    void SampleMany(ControlItemTimeGraph* item, int count, lmx::ParameterId id, Value value)
    {
        for (int i = 0; i < count; ++i) {
            SetValue(id, value(i));
            item->Sample();
            now += kPeriodMs;
        }
    }
    std::vector<lmx::ParameterId> RequestedIds() const
    {
        std::vector<lmx::ParameterId> ids;
        for (const auto& call : doc->CallsNamed("RequestValue"))
            ids.push_back(call.id);
        return ids;
    }
    static void ChoosePause(ControlItemTimeGraph* item) { lmtest::ChoosePause(item, item->GetGraph()); }
    static wxImage Render(XYGraphWithMeanValue* graph, wxRect& plot)
    {
        wxBitmap bitmap(graph->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            plot = graph->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }
    // Pixels near the colour (lines have soft edges) along a row.
    static int CountAlongRow(const wxImage& image, int y, int from, int to, const wxColour& colour)
    {
        int hits = 0;
        for (int x = from; x < to; ++x) {
            hits += std::abs(image.GetRed(x, y) - colour.Red()) <= 50 &&
                            std::abs(image.GetGreen(x, y) - colour.Green()) <= 50 &&
                            std::abs(image.GetBlue(x, y) - colour.Blue()) <= 50
                        ? 1
                        : 0;
        }
        return hits;
    }

    lmtest::MessageRecorder messages;
    int64_t now = 1000000;
};

lmx::PropertyMap Attributes(std::initializer_list<std::pair<const wchar_t*, uint32_t>> ids)
{
    lmx::PropertyMap attributes;
    for (const auto& entry : ids)
        attributes.Set(entry.first, lm::Variant(entry.second), lmx::PropertyMap::SetMode::AssignOrCreate);
    return attributes;
}

TEST_F(TimeGraphTest, WithoutAControlParameterItStartsPausedAndTheContextMenuRunsIt)
{
    AddScaled(kSpeed, 100, 0, 1000);
    ControlItemTimeGraph* item = MakeGraph(Attributes({{L"id1", kSpeed}, {L"id3", kTorque}}));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    EXPECT_TRUE(item->IsPaused());
    EXPECT_FALSE(item->GetSamplingTimer().IsRunning()) << "no \"samplingRate\": the container drives the requests";
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCapacity(), 600u) << "30 s / 0.05 s";
    EXPECT_EQ(item->GetGraph()->GetSize(), wxSize(400, 200)) << "the graph fills the scaled item";

    item->RequestValue();
    EndCycle();
    EXPECT_TRUE(RequestedIds().empty());
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCount(), 0u);

    ChoosePause(item);
    EXPECT_FALSE(item->IsPaused());
    // The four value ids as they are, then the end of the cycle.
    item->RequestValue();
    EXPECT_EQ(RequestedIds(), (std::vector<lmx::ParameterId>{kSpeed, 0, kTorque, 0, 0x10013}));
    // One sample per notification of the cycle's end; a missing parameter adds none.
    EndCycle();
    now += kPeriodMs;
    EndCycle();
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCount(), 2u);
    EXPECT_EQ(item->GetGraph()->GetCurve(2)->pairs.GetCount(), 0u);
    EXPECT_DOUBLE_EQ(item->GetGraph()->GetCurve(0)->pairs.GetX(1, -1), 0.05 / 30);
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->yMax, 1000.0);
    lmtest::SaveScreenshot(frame, wxT("timegraph_running"));

    ChoosePause(item);
    EXPECT_TRUE(item->IsPaused());
    doc->ClearCalls();
    item->RequestValue();
    EndCycle();
    EXPECT_TRUE(RequestedIds().empty());
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCount(), 2u) << "pausing keeps the curves";
}

TEST_F(TimeGraphTest, ResumingClearsTheCurvesButKeepsTheTimeAxis)
{
    AddScaled(kSpeed, 1, 0, 10);
    ControlItemTimeGraph* item = MakeGraph(Attributes({{L"id1", kSpeed}}));
    ChoosePause(item);
    EndCycle();
    ChoosePause(item);
    now += 45000; // one and a half spans later
    ChoosePause(item);
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCount(), 0u);
    EndCycle();
    const lmx::XYCurve& curve = *item->GetGraph()->GetCurve(0);
    ASSERT_EQ(curve.pairs.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(curve.pairs.GetX(0, -1), 1.5) << "drawn at the right edge";
    EXPECT_DOUBLE_EQ(curve.xMax, 1.5);
    EXPECT_DOUBLE_EQ(curve.xMin, 0.5);
    EXPECT_EQ(item->GetWindowStart(), 0u);
}

// The control parameter decides at once and on every change of it.
TEST_F(TimeGraphTest, AControlParameterRunsPausesAndRestartsTheGraph)
{
    AddScaled(kSpeed, 3, 0, 10);
    Add(kRun, 1);
    ControlItemTimeGraph* item = MakeGraph(Attributes({{L"id1", kSpeed}, {L"idControl", kRun}}));
    ASSERT_TRUE(item->IsCreated());
    EXPECT_FALSE(item->IsPaused()) << "control value 1 runs at once";
    EndCycle();
    now += 1000;
    EndCycle();
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCount(), 2u);

    // With a control parameter the context menu offers nothing.
    lmtest::RightClickGraph(item->GetGraph());
    Settle();
    EXPECT_FALSE(item->IsPaused());

    const struct {
        double control;
        bool paused;
        int cross;
        uint32_t pairsAfterSample;
    } rows[] = {
        {0, true, 0, 2},  // paused: the cross goes off, the curves stay, nothing is sampled
        {1, false, 1, 1}, // running again: cleared, the axis restarts at 0
        {1, false, 1, 1}, // every further notification while 1 restarts again
    };
    for (const auto& row : rows) {
        now += 2000;
        Report(kRun, lmx::kKeyValue, lm::Variant(row.control));
        EXPECT_EQ(item->IsPaused(), row.paused) << row.control;
        EXPECT_EQ(item->GetGraph()->GetMarkLastPoint(), row.cross) << row.control;
        const lmx::XYCurve& curve = *item->GetGraph()->GetCurve(0);
        EXPECT_EQ(curve.pairs.GetCount(), row.pairsAfterSample) << "the notification samples at once";
        if (!row.paused) {
            EXPECT_EQ(curve.pairs.GetX(0, -1), 0.0) << "the axis starts again";
        }
    }
}

TEST_F(TimeGraphTest, ANewTimeSpanResizesTheCurvesAndRestartsAtZero)
{
    AddScaled(kSpeed, 3, 0, 10);
    Add(kSpan, 30);
    Add(kRun, 1);
    ControlItemTimeGraph* item =
        MakeGraph(Attributes({{L"id1", kSpeed}, {L"idTime", kSpan}, {L"idControl", kRun}}));
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCapacity(), 600u);
    SampleMany(item, 10, kSpeed, [](int) { return 3.0; });

    now += 5000;
    Report(kSpan, lmx::kKeyValue, lm::Variant(60.0));
    EXPECT_EQ(item->GetTimeSpan(), 60.0);
    const lmx::XYCurve& curve = *item->GetGraph()->GetCurve(0);
    EXPECT_EQ(curve.pairs.GetCapacity(), 1200u);
    ASSERT_EQ(curve.pairs.GetCount(), 1u) << "empty, then the notification's own sample";
    EXPECT_EQ(curve.pairs.GetX(0, -1), 0.0);

    // A span that is not a positive number keeps the present one.
    for (double bad : {0.0, -30.0, std::nan("")}) {
        Report(kSpan, lmx::kKeyValue, lm::Variant(bad));
        EXPECT_EQ(item->GetTimeSpan(), 60.0) << bad;
        EXPECT_EQ(curve.pairs.GetCapacity(), 1200u) << bad;
    }
}

// After more than a span the axis scrolls: the newest sample sits on the right
// edge, and the dashed mean line runs from the left edge to it.
TEST_F(TimeGraphTest, TheAxisScrollsAndTheMeanLineSpansTheVisibleWindow)
{
    AddScaled(kSpeed, 0, 0, 10);
    Add(kTorque, 0); // no "scale_lo"/"scale_hi": its y range is 0 .. 0
    Add(kMeanSpeed, -1);
    Add(kMeanTorque, -1);
    Add(kRun, 1);
    lmx::PropertyMap attributes = Attributes({{L"id1", kSpeed}, {L"id2", kTorque}, {L"idmean1", kMeanSpeed},
                                              {L"idmean2", kMeanTorque}, {L"idControl", kRun}});
    attributes.Set(wxT("color1"), lm::Variant(static_cast<uint32_t>(0x00C00000)), kAssign); // blue
    attributes.Set(wxT("color2"), lm::Variant(static_cast<uint32_t>(0x000000C0)), kAssign); // red
    ControlItemTimeGraph* item = MakeGraph(attributes);
    ASSERT_TRUE(item->GetGraph()->IsMeanLineEnabled(0));
    ASSERT_FALSE(item->GetGraph()->IsMeanLineEnabled(2));

    // 40 s at 0.05 s: the last 30 s are visible; speed is 2 in the first half
    // of the visible span and 8 in the second, so its mean is 5.
    SampleMany(item, 800, kSpeed, [](int i) { return i < 500 ? 2.0 : 8.0; });
    const XYGraphWithMeanValue& graph = *item->GetGraph();
    const lmx::XYCurve& speed = *graph.GetCurve(0);
    const double newest = speed.pairs.GetX(speed.pairs.GetCount() - 1, -1);
    EXPECT_NEAR(newest, 799 * 0.05 / 30, 1e-9);
    EXPECT_DOUBLE_EQ(speed.xMax, newest);
    EXPECT_DOUBLE_EQ(speed.xMin, newest - 1);
    EXPECT_EQ(speed.pairs.GetCount(), 600u);
    EXPECT_GE(speed.pairs.GetX(item->GetWindowStart(), -1), newest - 1);
    EXPECT_NEAR(graph.GetMean(0, -1), 5.0, 0.02);
    EXPECT_NEAR(doc->GetPropertyDouble(kMeanSpeed, lmx::kKeyValue, -1), graph.GetMean(0, -1), 1e-12)
        << "written through the document";

    wxRect plot;
    const wxImage image = Render(item->GetGraph(), plot);
    wxPoint from;
    wxPoint to;
    ASSERT_TRUE(graphitem::MeanLine(plot, speed, graph.GetMean(0, 0), from, to));
    EXPECT_EQ(from.x, plot.x);
    EXPECT_NEAR(to.x, plot.GetRight(), 1) << "the newest sample lies on the right edge";
    EXPECT_GT(CountAlongRow(image, from.y, from.x, to.x, wxColour(0, 0, 0xC0)), plot.width / 4) << "dashed";
    // The torque's range is empty: its mean line maps without dividing by zero.
    ASSERT_TRUE(graphitem::MeanLine(plot, *graph.GetCurve(1), 0.0, from, to));
    EXPECT_EQ(from.y, plot.GetBottom());
    item->Refresh();
    lmtest::SaveScreenshot(frame, wxT("timegraph_mean_lines"));
}

TEST_F(TimeGraphTest, AMeanOfAMissingValueIsWrittenAsZeroAndNotDrawn)
{
    Add(kMeanTorque, 7);
    Add(kRun, 1);
    ControlItemTimeGraph* item =
        MakeGraph(Attributes({{L"id2", kTorque}, {L"idmean2", kMeanTorque}, {L"idControl", kRun}}));
    doc->GetParameterVector()->SetProperty(kMeanTorque, lmx::kKeyValue, lm::Variant(7.0), kAssign, nullptr);
    for (int i = 0; i < 3; ++i) {
        EndCycle();
        now += kPeriodMs;
        EXPECT_EQ(doc->GetPropertyDouble(kMeanTorque, lmx::kKeyValue, -1), 0.0);
        doc->GetParameterVector()->SetProperty(kMeanTorque, lmx::kKeyValue, lm::Variant(7.0), kAssign, nullptr);
    }
    wxRect plot;
    const wxImage image = Render(item->GetGraph(), plot);
    EXPECT_EQ(CountAlongRow(image, plot.GetBottom(), plot.x, plot.GetRight(), *wxBLUE), 0);
    EXPECT_TRUE(std::isnan(item->GetGraph()->GetMean(1, std::nan(""))));
}

TEST_F(TimeGraphTest, ItsOwnTimerAndASlowTimersLaterReading)
{
    AddScaled(kSpeed, 4, 0, 10);
    Add(kRun, 1);
    const auto withRate = [](const lm::Variant& rate) {
        lmx::PropertyMap attributes = Attributes({{L"id1", kSpeed}, {L"idControl", kRun}});
        attributes.Set(wxT("samplingRate"), rate, kAssign);
        return attributes;
    };
    ControlItemTimeGraph* fast = MakeGraph(withRate(lm::Variant(wxT("0.5"))));
    EXPECT_TRUE(fast->GetSamplingTimer().IsRunning());
    EXPECT_EQ(fast->GetSamplingTimer().GetInterval(), 500);
    EXPECT_EQ(fast->GetGraph()->GetCurve(0)->pairs.GetCapacity(), 60u);
    fast->RequestValue();
    EXPECT_TRUE(RequestedIds().empty()) << "the container does not ask while the item has its own timer";
    wxTimerEvent tick(fast->GetSamplingTimer());
    fast->ProcessWindowEvent(tick);
    EXPECT_EQ(RequestedIds().size(), 5u);

    // A period above a second reads the values 200 ms after the cycle ends,
    // from a one-shot timer, so the window is never blocked.
    ControlItemTimeGraph* slow = MakeGraph(withRate(lm::Variant(2.0)));
    fast->Destroy();
    EndCycle();
    EXPECT_EQ(slow->GetGraph()->GetCurve(0)->pairs.GetCount(), 0u);
    EXPECT_TRUE(slow->GetDeferredReadingTimer().IsRunning());
    EXPECT_EQ(slow->GetDeferredReadingTimer().GetInterval(), 200);
    wxTimerEvent later(slow->GetDeferredReadingTimer());
    slow->ProcessWindowEvent(later);
    EXPECT_EQ(slow->GetGraph()->GetCurve(0)->pairs.GetCount(), 1u);

    // A period that is not a usable number counts as 0.05 s.
    ControlItemTimeGraph* zero = MakeGraph(withRate(lm::Variant(0.0)));
    EXPECT_EQ(zero->GetSamplingPeriod(), 0.05);
    EXPECT_EQ(zero->GetGraph()->GetCurve(0)->pairs.GetCapacity(), 600u);
    EXPECT_EQ(zero->GetSamplingTimer().GetInterval(), 50);
}

TEST_F(TimeGraphTest, WithoutADocumentTheItemCarriesTheError)
{
    ControlItem* item = Make(wxT("TimeGraph"), Attributes({{L"id1", kSpeed}}), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsCreated());
    EXPECT_EQ(item->GetErrorText(), wxT("E1007 No document for control item!"));
    EXPECT_EQ(dynamic_cast<ControlItemTimeGraph*>(item)->GetGraph(), nullptr);
    EXPECT_FALSE(item->AcceptsFocus());
}

// The means are written on every sample, which goes on while a dialog the
// user opened runs. A mean its parameter refuses is said once: in a box when
// nothing else runs, in the frame's status line while a dialog runs, so that
// no box stands over the dialog.
TEST_F(TimeGraphTest, AMeanItsParameterRefusesIsSaidOnceAndNeverInABoxOverADialog)
{
    struct Case {
        const char* name;
        bool dialogRuns;
        bool box;
        bool statusLine;
    };
    const Case cases[] = {
        {"nothing else runs", false, true, false},
        {"a dialog runs", true, false, true},
    };
    AddScaled(kSpeed, 5, 0, 10);
    Add(kMeanSpeed, 0);
    InverterParameterObjectVector& vector = *doc->GetParameterVector();
    vector.SetProperty(kMeanSpeed, wxT("limit_lo"), lm::Variant(0.0), kAssign, nullptr);
    vector.SetProperty(kMeanSpeed, wxT("limit_hi"), lm::Variant(1.0), kAssign, nullptr);
    vector.SetProperty(kMeanSpeed, wxT("label"), lm::Variant(L"Mean speed"), kAssign, nullptr);
    Add(kRun, 1);
    doc->SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
    frame->CreateStatusBar();
    const wxString refusal = doc->GetParameterErrorText(InverterDocument::ErrorInvalidValue, kMeanSpeed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        frame->SetStatusText(wxString());
        ControlItemTimeGraph* item =
            MakeGraph(Attributes({{L"id1", kSpeed}, {L"idmean1", kMeanSpeed}, {L"idControl", kRun}}));
        ASSERT_NE(item, nullptr);
        // The drive ends two request cycles: the graph samples twice, and its
        // mean of 5 lies beyond the mean parameter's limits.
        const auto twoCycles = [&] {
            for (int i = 0; i < 2; ++i) {
                EndCycle();
                now += kPeriodMs;
            }
        };
        wxString statusWhileItRan;
        if (c.dialogRuns) {
            wxDialog service(frame, wxID_ANY, wxT("service"));
            service.SetSizerAndFit(service.CreateButtonSizer(wxOK));
            lmtest::ModalDriver driver({[&](wxDialog* running) {
                twoCycles();
                statusWhileItRan = frame->GetStatusBar()->GetStatusText();
                lmtest::SaveScreenArea(frame->GetScreenRect().Union(running->GetScreenRect()),
                                       wxT("timegraph_mean_refused_under_a_dialog"));
                lmtest::PressButton(running, wxID_OK);
            }});
            EXPECT_EQ(service.ShowModal(), wxID_OK);
        } else {
            twoCycles();
        }
        EXPECT_EQ(messages.Count(), c.box ? 1u : 0u) << messages.LastMessage();
        if (c.box) {
            EXPECT_EQ(messages.LastMessage(), refusal);
        }
        EXPECT_EQ(statusWhileItRan, c.statusLine ? refusal : wxString());
        EXPECT_EQ(doc->GetPropertyDouble(kMeanSpeed, lmx::kKeyValue, -1), 0.0) << "the refused mean is not stored";
        item->Destroy();
        Settle();
    }
}

} // namespace
