// The three curve items on a screen fed by the program's simulated drive: the
// time graph samples once per notification of the cycle's end, the XY time
// graph draws a trail of readings and the XY graph a curve over a parameter.
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemtimegraph.h"
#include "src/cockpit/controlitemxygraph.h"
#include "src/cockpit/controlitemxytimegraph.h"
#include "src/documents/inverterdocument.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "tests/src/cockpit/itemscreen_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxxygraph.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

constexpr lmx::ParameterId kActualSpeed = 0x20149;
constexpr lmx::ParameterId kRatedFrequency = 0x2014A;
// The XY graph gets this id as text in its ymax attribute, "parameter:0x20001", and the rated
// frequency as 0x2014A in its formula. Those texts have to change together with the constants.
constexpr lmx::ParameterId kFrequencyRange = 0x20001;

class SimulatedGraphsTest : public lmtest::ItemScreenTest {
protected:
    // Hides the base Add so that each item is also laid out. Place passes a null item through, so
    // a failed creation reaches the test's own null check.
    ControlItem* Add(const wxString& key, std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries,
                     InverterDocument* document)
    {
        return Place(ItemScreenTest::Add(key, entries, document));
    }
    // The three items stand side by side: the last one starts at x = 630 and is 290 wide, so it
    // ends at 920 of the frame's 940.
    void MakeScreen() { ItemScreenTest::MakeScreen(wxT("curves"), wxSize(940, 300)); }
};

TEST_F(SimulatedGraphsTest, TheCurveItemsSampleAndDrawTheSimulatedDrive)
{
    InverterDocument* document = OpenSimulator();
    ASSERT_NE(document, nullptr) << m_messages.LastMessage();
    MakeScreen();
    // Every notification of the cycle's end, as the graph receives them.
    lmtest::NotificationRecorder cycleEnds;
    document->RegisterListener(&cycleEnds, 1, ControlItemTimeGraph::kCycleEndId);

    auto* timeGraph = dynamic_cast<ControlItemTimeGraph*>(
        Add(wxT("TimeGraph"),
            {{L"id1", Id(kActualSpeed)}, {L"id2", Id(kRatedFrequency)}, {L"samplingRate", lm::Variant(0.05)},
             {L"x", Long(10)}, {L"y", Long(10)}, {L"width", Long(300)}, {L"height", Long(240)}},
            document));
    auto* trail = dynamic_cast<ControlItemXYTimeGraph*>(
        Add(wxT("XYTimeGraph"),
            {{L"x1id", Id(kRatedFrequency)}, {L"y1id", Id(kActualSpeed)}, {L"samples", Long(20)},
             {L"xmax", Long(100)}, {L"ymax", Long(2000)}, {L"samplingRate", lm::Variant(0.05)}, {L"x", Long(320)},
             {L"y", Long(10)}, {L"width", Long(300)}, {L"height", Long(240)}},
            document));
    // The formula is in postfix order: register 0 and parameter 0x2014A are pushed, then
    // multiplied. The upper end of the y axis comes from a parameter instead of a number and is
    // compared with that parameter's value below.
    auto* curves = dynamic_cast<ControlItemXYGraph*>(
        Add(wxT("XYGraph"),
            {{L"samples", Long(21)}, {L"xmax", Long(2)}, {L"ymax", lm::Variant(wxT("parameter:0x20001"))},
             {L"formula1", lm::Variant(wxT("pushreg 0|pushvar 0x2014A|*"))}, {L"x", Long(630)}, {L"y", Long(10)},
             {L"width", Long(290)}, {L"height", Long(240)}},
            document));
    // A null here means that creation failed or gave an item of another class. The check stands
    // alone because the next one dereferences all three pointers.
    ASSERT_TRUE(timeGraph && trail && curves);
    ASSERT_TRUE(timeGraph->IsCreated() && trail->IsCreated() && curves->IsCreated())
        << timeGraph->GetErrorText() << trail->GetErrorText() << curves->GetErrorText();
    size_t whileRunning = 0;
    // Set only after the null check, since it asks the graph for its state. Notifications that
    // arrive while the graph is paused are left out, because the count is compared with the
    // samples the graph took.
    cycleEnds.onNotification = [&](const lmtest::NotificationRecorder::Notification&) {
        whileRunning += timeGraph->IsPaused() ? 0 : 1;
    };

    // Started from the context menu's "Pause" command.
    wxCommandEvent resume(wxEVT_MENU, 6004);
    // The command toggles: this first one ends the pause, and the same event sent after the loop
    // pauses the graph again.
    timeGraph->ProcessWindowEvent(resume);
    ASSERT_FALSE(timeGraph->IsPaused());
    // These are references to the curves' own arrays, so the counts read after the loop include
    // the samples added in it.
    const lm::DoubleValuePairArray& speed = timeGraph->GetGraph()->GetCurve(0)->pairs;
    const lm::DoubleValuePairArray& readings = trail->GetGraph()->GetCurve(0)->pairs;
    // The test delivers the timer ticks, 3 s apart on the graph's clock; the
    // replies come from the simulator's thread.
    int64_t now = 0;
    timeGraph->SetClock([&now] { return now; });
    // Both items were created with a period of 0.05 s. A timer left running would add ticks of its
    // own, and the counts of five below would no longer hold.
    timeGraph->GetSamplingTimer().Stop();
    trail->GetSamplingTimer().Stop();
    for (int tick = 0; tick < 5; ++tick) {
        // Taken before the ticks are sent, so a notification that arrives while they are handled
        // also ends the wait.
        const size_t before = whileRunning;
        wxTimerEvent graphTick(timeGraph->GetSamplingTimer());
        timeGraph->ProcessWindowEvent(graphTick);
        wxTimerEvent trailTick(trail->GetSamplingTimer());
        trail->ProcessWindowEvent(trailTick);
        ASSERT_TRUE(DeliverUntil([&] { return whileRunning > before; })) << "tick " << tick;
        // The clock moves on only after the reply has arrived, so the five rounds run at 0, 3000,
        // 6000, 9000 and 12000 ms.
        now += 3000;
    }
    EXPECT_EQ(readings.GetCount(), 5u);
    // Each sample follows one notification of the cycle's end.
    timeGraph->ProcessWindowEvent(resume); // paused again: the count stays
    // Delivers what is still pending. With the graph paused, a late notification is not counted,
    // so the two numbers can be compared.
    Settle();
    EXPECT_EQ(speed.GetCount(), whileRunning);
    // The wait in the loop is content with one or more new notifications per tick. Only this exact
    // count shows that no tick caused a second one.
    EXPECT_EQ(whileRunning, 5u) << "one notification per cycle of requests";
    // Both curves grow together: a sample adds a pair for each of the two parameters.
    EXPECT_EQ(timeGraph->GetGraph()->GetCurve(1)->pairs.GetCount(), speed.GetCount());
    EXPECT_EQ(timeGraph->GetGraph()->GetCurve(0)->yMax, document->GetPropertyDouble(kActualSpeed, wxT("scale_hi"), 0.0));
    EXPECT_EQ(curves->GetYMaximum(), document->GetPropertyDouble(kFrequencyRange, wxT("value"), 0.0));
    EXPECT_EQ(curves->GetGraph()->GetCurve(0)->pairs.GetCount(), 21u);
    lmtest::SaveScreenshot(m_screen, wxT("graphitems_simulator"));
    document->UnregisterListener(&cycleEnds);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
