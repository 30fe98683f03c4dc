// Characteristic curves from calculator formulas: their points over the x
// range, the top of the y axis from a parameter, recomputation when a
// parameter that a formula reads changes, and formulas or attributes that
// come broken from a screen file.
#include "src/cockpit/controlitemxygraph.h"
#include "tests/src/cockpit/displayitems_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxxygraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr lmx::ParameterId kGain = 0x20014;
constexpr lmx::ParameterId kTop = 0x20005;

// Tests build an item with MakeGraph, read its curves back with Points and, where a parameter
// matters, change it through Report or the document. An item with a refused attribute still comes
// back, so the tests ask IsCreated and GetErrorText instead of expecting a null pointer.
class XYGraphItemTest : public lmtest::DisplayItemTest {
protected:
    ControlItemXYGraph* MakeGraph(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries)
    {
        return MakeGraph(With(entries));
    }
    // Returns null when Make yields something other than a ControlItemXYGraph. A refused attribute
    // is no such case: the item is returned with its error text, which the tests for broken input
    // rely on.
    ControlItemXYGraph* MakeGraph(const lmx::PropertyMap& attributes)
    {
        // Sized by its attributes, as a screen places it.
        lmx::PropertyMap sized = attributes;
        // The size goes into the local copy because the caller's map is const and the loops over
        // rows read their own maps.
        sized.Set(wxT("width"), lm::Variant(static_cast<int32_t>(400)), kAssign);
        sized.Set(wxT("height"), lm::Variant(static_cast<int32_t>(200)), kAssign);
        auto* item = dynamic_cast<ControlItemXYGraph*>(Make(wxT("XYGraph"), sized));
        if (item) {
            const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
            item->ApplyScale(1.0, origin.x, origin.y);
            item->Move(10, 10);
        }
        return item;
    }
    // Copies a curve into a plain vector so that one EXPECT_EQ compares the whole of it, order and
    // count included. The comparison is exact, so it suits results such as whole numbers. A curve
    // with a gap has to be checked with isnan, since NaN is not equal to itself.
    static std::vector<std::pair<double, double>> Points(const ControlItemXYGraph& item, unsigned curve)
    {
        std::vector<std::pair<double, double>> points;
        const lm::DoubleValuePairArray& pairs = item.GetGraph()->GetCurve(curve)->pairs;
        for (uint32_t i = 0; i < pairs.GetCount(); ++i)
            points.emplace_back(pairs.GetX(i, -1), pairs.GetY(i, -1));
        return points;
    }
    static lm::Variant Text(const wchar_t* text) { return lm::Variant(text); }

    lmtest::MessageRecorder messages;
};

TEST_F(XYGraphItemTest, TheCurvesArePointsOfTheFormulasOverTheXRange)
{
    // Both ends of the range are sampled, so three samples over 0 .. 10 lie 10 / (3 - 1) = 5
    // apart, at x = 0, 5 and 10, and adding 1 gives 1, 6 and 11. With one sample that division
    // would be by zero; the curve is expected to stay empty.
    const struct {
        const char* what;
        lmx::PropertyMap attributes;
        std::vector<std::pair<double, double>> points;
    } rows[] = {
        {"three samples over 0 .. 10",
         With({{L"samples", Long(3)}, {L"xmax", Long(10)}, {L"formula1", Text(L"pushreg 0|push 1|+")}}),
         {{0, 1}, {5, 6}, {10, 11}}},
        {"one sample draws nothing", With({{L"samples", Long(1)}, {L"formula1", Text(L"pushreg 0")}}), {}},
        {"no samples draw nothing", With({{L"formula1", Text(L"pushreg 0")}}), {}},
        {"no formula leaves the curve empty", With({{L"samples", Long(5)}}), {}},
    };
    for (const auto& row : rows) {
        ControlItemXYGraph* item = MakeGraph(row.attributes);
        ASSERT_TRUE(item && item->IsCreated()) << row.what;
        EXPECT_EQ(Points(*item, 0), row.points) << row.what;
        item->Destroy();
    }

    // x × x through 11 points from (0, 0) to (1, 1).
    ControlItemXYGraph* parabola = MakeGraph({{L"samples", Long(11)}, {L"formula1", Text(L"pushreg 0|sqr")}});
    // Without xmax the range is 0 .. 1, so 11 samples lie 0.1 apart. The checks below need a
    // tolerance because 0.1 has no exact binary form: 3 * 0.1 is already slightly more than 0.3.
    const auto points = Points(*parabola, 0);
    // The count is asserted first because the loop runs over the points found and would pass
    // without a check on an empty curve.
    ASSERT_EQ(points.size(), 11u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].first, i * 0.1, 1e-12);
        EXPECT_NEAR(points[i].second, i * 0.1 * i * 0.1, 1e-12);
    }
    // Curve 3 has no formula, yet it must carry the default axis ranges as well: the ranges belong
    // to the whole graph, not to the curves that have points.
    const lmx::XYCurve& curve = *parabola->GetGraph()->GetCurve(3);
    EXPECT_EQ(std::make_pair(curve.xMin, curve.xMax), std::make_pair(0.0, 1.0));
    EXPECT_EQ(std::make_pair(curve.yMin, curve.yMax), std::make_pair(0.0, 1.0));
    EXPECT_EQ(parabola->GetGraph()->GetMarkLastPoint(), 0) << "no cross at the last point";
    // No divcount is given here, so ten is the default.
    EXPECT_EQ(parabola->GetGraph()->GetGridCount(), 10);
}

TEST_F(XYGraphItemTest, AFormulaThatReadsAParameterIsComputedAgainWhenItChanges)
{
    // The parameter has to exist before the item is made, because the first points are expected
    // right after creation.
    Add(kGain, 2);
    // The first formula multiplies x by the parameter: with a gain of 2 and x = 0, 1, 2 it gives
    // 0, 2, 4. The second reads the same parameter with its property spelled out after the colon,
    // and the third reads no parameter at all.
    ControlItemXYGraph* item = MakeGraph({{L"samples", Long(3)},
                                          {L"xmax", Long(2)},
                                          {L"ymax", Long(10)},
                                          {L"formula1", Text(L"pushreg 0|pushvar 0x20014|*")},
                                          {L"formula2", Text(L"pushvar 0x20014:value")},
                                          {L"formula3", Text(L"push 1")}});
    ASSERT_TRUE(item->IsCreated());
    EXPECT_EQ(Points(*item, 0), (std::vector<std::pair<double, double>>{{0, 0}, {1, 2}, {2, 4}}));
    // The test does not call Compute here: the report alone must lead to new points. With a gain
    // of 3 the first curve becomes 0, 3, 6 and the second lies flat at 3.
    Report(kGain, lmx::kKeyValue, lm::Variant(3.0));
    EXPECT_EQ(Points(*item, 0), (std::vector<std::pair<double, double>>{{0, 0}, {1, 3}, {2, 6}}));
    EXPECT_EQ(Points(*item, 1), (std::vector<std::pair<double, double>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(Points(*item, 2).size(), 3u) << "every curve is computed again, not only the ones that read it";
    lmtest::SaveScreenshot(frame, wxT("xygraph_curves"));
}

TEST_F(XYGraphItemTest, TheTopOfTheYAxisCanFollowAParameter)
{
    Add(kTop, 250);
    ControlItemXYGraph* item = MakeGraph(
        {{L"samples", Long(2)}, {L"ymax", Text(L"parameter:0x20005")}, {L"formula1", Text(L"pushreg 0")}});
    ASSERT_TRUE(item->IsCreated());
    EXPECT_EQ(item->GetYMaximum(), 250.0);
    // The top is checked on the four curves although just the first has a formula.
    for (unsigned curve = 0; curve < 4; ++curve)
        EXPECT_EQ(item->GetGraph()->GetCurve(curve)->yMax, 250.0) << curve;
    // Read at each computation, though its change alone does not start one.
    doc->GetParameterVector()->SetProperty(kTop, lmx::kKeyValue, lm::Variant(400.0), kAssign, nullptr);
    item->Compute();
    EXPECT_EQ(item->GetGraph()->GetCurve(2)->yMax, 400.0);

    // Four ways for the reference to fail: a parameter the document does not have, a name instead
    // of a number, nothing after the colon, and a number that needs 33 bits. Cut down to 32 bits,
    // the last one would turn into a different id instead of an error.
    const struct {
        const wchar_t* ymax;
    } rows[] = {{L"parameter:0x20006"}, {L"parameter:speed"}, {L"parameter:"}, {L"parameter:0x1FFFFFFFF"}};
    for (const auto& row : rows) {
        ControlItemXYGraph* broken = MakeGraph({{L"samples", Long(2)}, {L"ymax", Text(row.ymax)}});
        EXPECT_FALSE(broken->IsCreated()) << row.ymax;
        EXPECT_EQ(broken->GetErrorText(), wxString::Format(wxT("E1006 Control 'XYGraph' has invalid value for "
                                                               "attribute 'ymax': '%s'!"),
                                                           row.ymax));
        // A refused item still owns a graph, so it can be read here without a null check.
        EXPECT_EQ(broken->GetGraph()->GetCurve(0)->pairs.GetCount(), 0u);
        broken->Destroy();
    }
}

TEST_F(XYGraphItemTest, GridGapsAndBrokenFormulas)
{
    // 1 / (x − 5) has no value at x = 5: that point is a gap in the curve.
    ControlItemXYGraph* item = MakeGraph({{L"samples", Long(11)},
                                          {L"xmax", Long(10)},
                                          {L"ymin", Long(-1)},
                                          {L"divcount", Long(0)},
                                          {L"formula1", Text(L"push 1|pushreg 0|push 5|-|/")}});
    ASSERT_TRUE(item->IsCreated());
    EXPECT_EQ(item->GetGraph()->GetGridCount(), 0);
    // Eleven samples over 0 .. 10 lie 1 apart, so the index equals x. Index 5 is 1 / 0, the gap,
    // and index 6 is 1 / (6 - 5) = 1. The points before the gap are negative, down to -1 at x = 4,
    // hence the ymin of -1.
    EXPECT_TRUE(std::isnan(item->GetGraph()->GetCurve(0)->pairs.GetY(5, 0)));
    EXPECT_EQ(item->GetGraph()->GetCurve(0)->pairs.GetY(6, 0), 1.0);
    lmtest::SaveScreenshot(frame, wxT("xygraph_gap_without_grid"));
    item->Destroy();

    // A formula that does not compile would draw a curve cut off at its fault.
    const struct {
        const wchar_t* key;
        const wchar_t* formula;
    } rows[] = {{L"formula1", L"pushreg 0|frobnicate"}, {L"formula3", L"push 2,5"}, {L"formula2", L"pushreg 0|push \u00e4"}};
    // The faults are an unknown command, a comma in a number and a letter outside ASCII. They sit
    // in different formula attributes, so the message must name the attribute that is at fault and
    // not simply the first one.
    for (const auto& row : rows) {
        ControlItemXYGraph* broken = MakeGraph({{L"samples", Long(3)}, {row.key, Text(row.formula)}});
        EXPECT_FALSE(broken->IsCreated()) << row.formula;
        EXPECT_EQ(broken->GetErrorText(),
                  wxString::Format(wxT("E1006 Control 'XYGraph' has invalid value for attribute '%s': '%s'!"),
                                   row.key, row.formula));
        broken->Destroy();
    }
}

TEST_F(XYGraphItemTest, WithoutADocumentTheItemCarriesTheError)
{
    // The null argument takes the place of the document. The item must still be created as an
    // object, since it is what carries the error text.
    ControlItem* item = Make(wxT("XYGraph"), With({{L"samples", Long(3)}}), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsCreated());
    EXPECT_EQ(item->GetErrorText(), wxT("E1007 No document for control item!"));
    EXPECT_FALSE(item->AcceptsFocus());
}

} // namespace
