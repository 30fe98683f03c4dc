/*
 * Checks the curve through a list of points, and the array that holds ten such curves. Points come
 * in through AddPoint, AddPoints or SetPoints; the segments are built from them when Evaluate
 * needs them and dropped when the points change. One point gives a constant, two give a line, and
 * more give cubic pieces with a straight extension at either end. Evaluate takes a default that it
 * returns when it has no answer, so the tests pass one that the curve itself would not give.
 */
#include "core/lmspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Spline, OnePointIsFlat)
{
    lm::Spline spline;
    spline.AddPoint(2, 5);
    // The value holds far outside the point too, without overflow at either end.
    for (double x : {-1e300, -3.0, 2.0, 7.5, 1e300})
        EXPECT_EQ(spline.Evaluate(x, -1), 5) << x;
    EXPECT_EQ(spline.GetSegmentCount(), 1u);
}

TEST(Spline, TwoPointsGiveOneStraightLine)
{
    lm::Spline spline;
    // The slope is 100 / 10 = 10 and the line goes on beyond both points: 20 gives 200 and -5
    // gives -50.
    ASSERT_TRUE(spline.SetPoints(L"0;0|10;100"));
    EXPECT_DOUBLE_EQ(spline.Evaluate(20, -1), 200);
    EXPECT_DOUBLE_EQ(spline.Evaluate(-5, -1), -50);
    EXPECT_DOUBLE_EQ(spline.Evaluate(3, -1), 30);

    lm::Spline vertical;
    ASSERT_TRUE(vertical.SetPoints(L"4;1|4;9"));
    EXPECT_EQ(vertical.Evaluate(100, -1), 1); // equal x: slope 0 through the first point
}

TEST(Spline, ThreePointsPassThroughTheirPointsWithStraightExtensions)
{
    lm::Spline spline;
    ASSERT_TRUE(spline.SetPoints(L"0;0 | 10;100 | 20 ; 150"));
    EXPECT_NEAR(spline.Evaluate(0, -1), 0, 1e-9);
    EXPECT_NEAR(spline.Evaluate(10, -1), 100, 1e-3);
    EXPECT_NEAR(spline.Evaluate(20, -1), 150, 1e-3);
    EXPECT_EQ(spline.GetSegmentCount(), 4u); // extension, two cubic segments, extension

    const double mid1 = spline.Evaluate(5, -1);
    const double mid2 = spline.Evaluate(15, -1);
    EXPECT_GT(mid1, 0);
    EXPECT_LT(mid1, 100);
    EXPECT_GT(mid2, 100);
    EXPECT_LT(mid2, 150);

    // The extensions run through the end points and a point 1/1000 of a step inside.
    const double nearStart = spline.Evaluate(0.01, -1);
    // A step here is 10, so the inner point lies at x = 0.01. The slope of the extension is
    // nearStart / 0.01, and one unit left of the origin the value is minus that slope.
    EXPECT_NEAR(spline.Evaluate(-1, -1), -nearStart / 0.01, 1e-6);
    const double nearEnd = spline.Evaluate(19.99, -1);
    // The same at the other end: one unit past x = 20 adds the slope between 19.99 and 20 to 150.
    EXPECT_NEAR(spline.Evaluate(21, -1), 150 + (150 - nearEnd) / 0.01, 1e-6);
    // Equal differences over equal steps show that the extension is straight.
    EXPECT_NEAR(spline.Evaluate(-2, -1) - spline.Evaluate(-1, -1), spline.Evaluate(-1, -1) - spline.Evaluate(0, -1),
                1e-6);
}

TEST(Spline, CurveIsSmoothAcrossInnerPoints)
{
    lm::Spline spline;
    ASSERT_TRUE(spline.SetPoints(L"0;0|10;50|20;60|30;100|40;90"));
    const double points[][2] = {{0, 0}, {10, 50}, {20, 60}, {30, 100}, {40, 90}};
    for (const auto& p : points)
        EXPECT_NEAR(spline.Evaluate(p[0], kNaN), p[1], 1e-3) << p[0];
    // Compares the slopes just left and just right of each inner point. A kink there would make
    // them differ by more than 0.05.
    for (double x : {10.0, 20.0, 30.0}) {
        const double left = (spline.Evaluate(x, kNaN) - spline.Evaluate(x - 0.01, kNaN)) / 0.01;
        const double right = (spline.Evaluate(x + 0.01, kNaN) - spline.Evaluate(x, kNaN)) / 0.01;
        EXPECT_NEAR(left, right, 0.05) << x;
    }
}

TEST(Spline, PointTexts)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        std::vector<double> x, y;
    };
    // Reading stops at the first error but keeps the points before it, so "1;2|x" fails and still
    // leaves one point. One "|" may end the text, while an empty point at the start or in the
    // middle is an error. An empty or blank text is valid and adds nothing.
    const Case cases[] = {
        {L"0;0 | 10;100 | 20 ; 150", true, {0, 10, 20}, {0, 100, 150}},
        {L"", true, {}, {}},
        {L"   ", true, {}, {}},
        {L"1;2|", true, {1}, {2}},
        {L"\t1 ;\n2 |  3;4  ", true, {1, 3}, {2, 4}},
        {L"1e1;-2.5e-1", true, {10}, {-0.25}},
        {L"1;2|x", false, {1}, {2}},
        {L"1;2||3;4", false, {1}, {2}},
        {L"|1;2", false, {}, {}},
        {L"1;", false, {}, {}},
        {L"1 2", false, {}, {}},
        {L";2", false, {}, {}},
        {L"1;2 3;4", false, {1}, {2}},
        {L"1,5;2", false, {}, {}},
    };
    for (const Case& c : cases) {
        lm::Spline spline;
        EXPECT_EQ(spline.AddPoints(c.text), c.ok) << std::wstring(c.text).size();
        EXPECT_EQ(spline.GetXValues(), c.x);
        EXPECT_EQ(spline.GetYValues(), c.y);
    }
}

TEST(Spline, ChangingPointsDropsTheSegments)
{
    lm::Spline spline;
    ASSERT_TRUE(spline.AddPoints(L"0;0|10;10"));
    EXPECT_EQ(spline.Evaluate(5, -1), 5);
    ASSERT_TRUE(spline.AddPoints(L"20;0"));
    // No segments are left after a change. They come back with the next Evaluate, which must
    // already pass through the new point.
    EXPECT_EQ(spline.GetSegmentCount(), 0u);
    EXPECT_EQ(spline.GetXValues().size(), 3u);
    EXPECT_NEAR(spline.Evaluate(20, -1), 0, 1e-3);
    spline.AddPoint(30, 5);
    EXPECT_EQ(spline.GetSegmentCount(), 0u);
    // SetPoints replaces the points, where AddPoints appends to them.
    ASSERT_TRUE(spline.SetPoints(L"1;7"));
    EXPECT_EQ(spline.GetXValues(), std::vector<double>{1});
    EXPECT_EQ(spline.Evaluate(123, -1), 7);
}

TEST(Spline, NoAnswerGivesTheDefault)
{
    lm::Spline empty;
    EXPECT_EQ(empty.Evaluate(1, 42), 42);
    lm::Spline spline;
    ASSERT_TRUE(spline.SetPoints(L"0;0|10;100|20;150"));
    // Neither NaN nor infinity has a place on the curve, so both give the default, even where the
    // curve is flat.
    EXPECT_EQ(spline.Evaluate(kNaN, 42), 42);
    lm::Spline flat;
    flat.AddPoint(0, 1);
    EXPECT_EQ(flat.Evaluate(std::numeric_limits<double>::infinity(), 42), 42);
}

// Point texts in files always use the C notation, whatever the user's locale.
TEST(Spline, PointTextsIgnoreTheUsersLocale)
{
    const locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        FAIL() << "de_DE.UTF-8 is not installed (the install step provides it)";
    const locale_t previous = uselocale(german);
    lm::Spline spline;
    EXPECT_TRUE(spline.SetPoints(L"0.5;1.5|2.5;3.5"));
    EXPECT_EQ(spline.GetXValues(), (std::vector<double>{0.5, 2.5}));
    // A comma is no decimal point even under the German locale: after the 0 a ";" is required.
    EXPECT_FALSE(spline.SetPoints(L"0,5;1"));
    uselocale(previous);
    freelocale(german);
}

// Whatever the points, evaluation ends: repeated points, NaN, points far from
// increasing x and huge values all give some answer.
TEST(Spline, BadPointListsStillEnd)
{
    const wchar_t* texts[] = {
        L"0;0|0;0|10;100|10;100|20;0",
        L"nan;1|2;nan|3;4|5;6",
        L"0;0|10;100|5;200|20;0|-3;7",
        L"20;150|10;100|0;0",
        L"0;0|1e308;1e308|-1e308;5|3;inf",
        L"0;0|0;1|0;2|0;3",
        L"1;1|1;1|1;1",
        L"0;0|1e-300;1|2e-300;0|1;1",
    };
    // The values are not compared, since such lists have no agreed curve. The test passes if each
    // list is accepted and each call returns.
    for (const wchar_t* text : texts) {
        lm::Spline spline;
        ASSERT_TRUE(spline.SetPoints(text));
        for (double x = -30; x <= 30; x += 0.25)
            spline.Evaluate(x, 0);
        spline.Evaluate(1e308, 0);
        spline.Evaluate(-1e308, 0);
    }
}

TEST(Spline, ArrayOfTen)
{
    lm::SplineArray splines;
    EXPECT_TRUE(splines.AddPoint(0, 0, 1));
    EXPECT_TRUE(splines.AddPoints(9, L"0;0|10;20"));
    EXPECT_TRUE(splines.SetPoints(3, L"0;5"));
    // The failed call adds no point to spline 3, which still answers 5 below.
    EXPECT_FALSE(splines.AddPoints(3, L"oops"));
    EXPECT_EQ(splines.Evaluate(0, 100, -1), 1);
    EXPECT_EQ(splines.Evaluate(9, 5, -1), 10);
    EXPECT_EQ(splines.Evaluate(3, 5, -1), 5);
    // Spline 4 exists but has no points, so the default comes back, just as for the index 10
    // outside the array.
    EXPECT_EQ(splines.Evaluate(4, 5, -1), -1);

    EXPECT_FALSE(splines.AddPoint(10, 0, 1));
    EXPECT_FALSE(splines.AddPoints(10, L"0;1"));
    EXPECT_FALSE(splines.SetPoints(0xFFFFFFFFu, L"0;1"));
    EXPECT_EQ(splines.Evaluate(10, 5, -1), -1);
}

} // namespace
