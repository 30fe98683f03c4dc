// One value against another as a trail of the last readings: the item's own
// timer asks for the pairs and adds each reading as a point; its context menu
// pauses and resumes it. Timer ticks are delivered by the test.
#include "src/cockpit/controlitemxytimegraph.h"
#include "tests/src/cockpit/graphitems_support.h"
#include "tests/src/cockpit/displayitems_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxxygraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using lmtest::Settle;

constexpr lmx::ParameterId kSpeed = 0x20014;
constexpr lmx::ParameterId kTorque = 0x20015;
constexpr lmx::ParameterId kCurrent = 0x20016;
constexpr lmx::ParameterId kMissing = 0x20099;

// A test sets readings with SetValue, delivers a tick with Tick and looks at the curves with Count
// or through the graph. After MakeGraph the item's own timer may be running, so tests that count
// points stop it first; a real tick in between would add a point of its own.
class XYTimeGraphTest : public lmtest::DisplayItemTest {
protected:
    ControlItemXYTimeGraph* MakeGraph(const lmx::PropertyMap& attributes)
    {
        // Sized by its attributes, as a screen places it.
        lmx::PropertyMap sized = attributes;
        sized.Set(wxT("width"), lm::Variant(static_cast<int32_t>(300)), kAssign);
        sized.Set(wxT("height"), lm::Variant(static_cast<int32_t>(200)), kAssign);
        auto* item = dynamic_cast<ControlItemXYTimeGraph*>(Make(wxT("XYTimeGraph"), sized));
        if (item) {
            const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
            item->ApplyScale(1.0, origin.x, origin.y);
            item->Move(10, 10);
        }
        return item;
    }
    // The four pairs cover different cases. Pair 1 has both parameters once a test adds speed and
    // torque, pair 2 lacks its x, and pair 3 lacks its y because no test adds kCurrent. Pair 4
    // names y before x, so the item must not depend on the order of the attributes.
    static lmx::PropertyMap Pairs(const wchar_t* rate)
    {
        lmx::PropertyMap attributes = With({{L"x1id", Id(kSpeed)},
                                            {L"y1id", Id(kTorque)},
                                            {L"x2id", Id(kMissing)},
                                            {L"y2id", Id(kTorque)},
                                            {L"x3id", Id(kTorque)},
                                            {L"y3id", Id(kCurrent)},
                                            {L"y4id", Id(kCurrent)},
                                            {L"x4id", Id(kSpeed)},
                                            {L"samples", Long(50)},
                                            {L"xmin", Long(-100)},
                                            {L"xmax", Long(100)},
                                            {L"ymax", Long(20)}});
        // A null rate leaves the attribute out altogether, which is a different case from a rate
        // that is there but unusable.
        if (rate)
            attributes.Set(wxT("samplingRate"), lm::Variant(rate), kAssign);
        return attributes;
    }
    void SetValue(lmx::ParameterId id, double value)
    {
        doc->GetParameterVector()->SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
    }
    // The event is built from the timer and so carries its id, which lets the item tell the
    // sampling timer from the deferred one. It is handled before ProcessWindowEvent returns, and
    // it works while the timer is stopped.
    static void Tick(ControlItemXYTimeGraph* item)
    {
        wxTimerEvent tick(item->GetSamplingTimer());
        item->ProcessWindowEvent(tick);
    }
    static void ChoosePause(ControlItemXYTimeGraph* item) { lmtest::ChoosePause(item, item->GetGraph()); }
    static uint32_t Count(ControlItemXYTimeGraph* item, unsigned curve)
    {
        return item->GetGraph()->GetCurve(curve)->pairs.GetCount();
    }

    lmtest::MessageRecorder messages;
};

TEST_F(XYTimeGraphTest, ASamplingRateBelowAMillisecondIsMissing)
{
    // These rates share one error, whether absent, too small, zero, negative or not a number.
    // 0.0005 s is half a millisecond. "nan" needs its own row because comparisons such as rate <
    // 0.001 are false for NaN, so a plain lower limit would let it through.
    for (const wchar_t* rate : {static_cast<const wchar_t*>(nullptr), L"0.0005", L"0", L"-1", L"nan", L"fast"}) {
        ControlItemXYTimeGraph* item = MakeGraph(Pairs(rate));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->IsCreated()) << (rate ? rate : L"none");
        EXPECT_EQ(item->GetErrorText(), wxT("E1009 Missing mandatory attribute 'samplingRate'!"));
        EXPECT_FALSE(item->GetSamplingTimer().IsRunning());
        ASSERT_NE(item->GetGraph(), nullptr) << "the graph is there, dressed and empty";
        // The capacity comes from the samples attribute, so the graph has been set up although the
        // rate was refused.
        EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetCapacity(), 50u);
        item->Destroy();
    }
    // The rate is valid here, so that the absent document is the one thing left to complain about.
    ControlItem* orphan = Make(wxT("XYTimeGraph"), Pairs(L"0.1"), nullptr);
    EXPECT_EQ(orphan->GetErrorText(), wxT("E1007 No document for control item!"));
}

TEST_F(XYTimeGraphTest, EveryTickAddsTheReadingsAndKeepsTheLastSamples)
{
    // Speed and torque are added, while kMissing and kCurrent are left out on purpose for pairs 2
    // and 3.
    Add(kSpeed, 0);
    Add(kTorque, 0);
    ControlItemXYTimeGraph* item = MakeGraph(Pairs(L"0.1"));
    ASSERT_TRUE(item->IsCreated());
    EXPECT_TRUE(item->GetSamplingTimer().IsRunning());
    // The rate is in seconds and the timer counts milliseconds: 0.1 becomes 100.
    EXPECT_EQ(item->GetSamplingTimer().GetInterval(), 100);
    // The test delivers the ticks itself.
    item->GetSamplingTimer().Stop();

    Tick(item);
    std::vector<lmx::ParameterId> requested;
    for (const auto& call : doc->CallsNamed("RequestValue"))
        requested.push_back(call.id);
    // One tick requests x and then y for each pair in turn. Parameters shared by several pairs are
    // requested again, and a parameter the document lacks is requested too. Pair 4 comes out as x,
    // y although its attributes were given the other way round.
    EXPECT_EQ(requested, (std::vector<lmx::ParameterId>{kSpeed, kTorque, kMissing, kTorque, kTorque, kCurrent,
                                                        kSpeed, kCurrent}));

    // With the tick above this makes 60 readings, where speed equals the number of the tick and
    // shows which readings are still in the trail.
    for (int i = 1; i < 60; ++i) {
        SetValue(kSpeed, i);
        SetValue(kTorque, i % 20);
        Tick(item);
    }
    const lmx::XYCurve& trail = *item->GetGraph()->GetCurve(0);
    ASSERT_EQ(trail.pairs.GetCount(), 50u) << "the last 50 readings";
    // Sixty readings went into 50 places, so numbers 0 to 9 have dropped out at the front. The
    // oldest x is 10, the newest is 59, and its y is 59 % 20 = 19.
    EXPECT_EQ(trail.pairs.GetX(0, -1), 10.0);
    EXPECT_EQ(trail.pairs.GetX(49, -1), 59.0);
    EXPECT_EQ(trail.pairs.GetY(49, -1), 19.0);
    EXPECT_EQ(Count(item, 1), 0u) << "no point while the x parameter is missing";
    // Pairs 3 and 4 are sampled like the first two, over the same ranges.
    EXPECT_EQ(Count(item, 2), 50u);
    // The two sides are treated differently: without an x there is no point, while without a y the
    // point is kept with NaN, so this curve still counts 50.
    EXPECT_TRUE(std::isnan(item->GetGraph()->GetCurve(2)->pairs.GetY(0, 0))) << "a missing y is not a number";
    EXPECT_EQ(item->GetGraph()->GetCurve(3)->pairs.GetX(49, -1), 59.0);
    for (unsigned curve = 0; curve < 4; ++curve) {
        const lmx::XYCurve& c = *item->GetGraph()->GetCurve(curve);
        EXPECT_EQ(c.xMin, -100.0) << curve;
        EXPECT_EQ(c.xMax, 100.0) << curve;
        EXPECT_EQ(c.yMax, 20.0) << curve;
    }
    EXPECT_EQ(item->GetGraph()->GetMarkLastPoint(), 1);
    lmtest::SaveScreenshot(frame, wxT("xytimegraph_trail"));
}

TEST_F(XYTimeGraphTest, PausingKeepsThePointsAndResumingClearsThem)
{
    Add(kSpeed, 5);
    Add(kTorque, 2);
    ControlItemXYTimeGraph* item = MakeGraph(Pairs(L"0.05"));
    item->GetSamplingTimer().Stop(); // the test delivers the ticks itself
    Tick(item);
    Tick(item);
    ChoosePause(item);
    EXPECT_TRUE(item->IsPaused());
    // The calls of the first two ticks are dropped, so that the count below covers one tick: four
    // pairs with two requests each make 8.
    doc->ClearCalls();
    Tick(item);
    EXPECT_EQ(doc->CountCalls("RequestValue"), 8u) << "the requests go on while paused";
    EXPECT_EQ(Count(item, 0), 2u);
    ChoosePause(item);
    EXPECT_FALSE(item->IsPaused());
    // The two points from before the pause are gone as soon as the item resumes, before a new tick
    // arrives.
    EXPECT_EQ(Count(item, 0), 0u);
    Tick(item);
    EXPECT_EQ(Count(item, 0), 1u);
}

// A tick slower than 150 ms reads 100 ms after its requests, from a one-shot
// timer, so that the window is never blocked while the replies come in.
TEST_F(XYTimeGraphTest, ASlowTickReadsTheValuesALittleLater)
{
    Add(kSpeed, 5);
    Add(kTorque, 2);
    // The rows lie on both sides of the limit: 0.15 s is exactly 150 ms and is still read at once,
    // 0.2 s is read later.
    const struct {
        const wchar_t* rate;
        bool later;
    } rows[] = {{L"0.15", false}, {L"0.2", true}};
    for (const auto& row : rows) {
        ControlItemXYTimeGraph* item = MakeGraph(Pairs(row.rate));
        item->GetSamplingTimer().Stop(); // the test delivers the ticks itself
        Tick(item);
        EXPECT_EQ(Count(item, 0), row.later ? 0u : 1u) << row.rate;
        EXPECT_EQ(item->GetDeferredReadingTimer().IsRunning(), row.later) << row.rate;
        if (row.later) {
            EXPECT_EQ(item->GetDeferredReadingTimer().GetInterval(), 100);
            // The speed changes from 5 to 7 between request and reading. An x of 7 then shows that
            // the value was taken when the second timer fired and not when the tick came.
            SetValue(kSpeed, 7);
            wxTimerEvent later(item->GetDeferredReadingTimer());
            item->ProcessWindowEvent(later);
            ASSERT_EQ(Count(item, 0), 1u);
            EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetX(0, -1), 7.0) << "the value at the time of reading";
        }
        item->Destroy();
    }
}

} // namespace
