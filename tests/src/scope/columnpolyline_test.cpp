/*
 * Checks the reduction of a curve to the few points per pixel column that still draw the same
 * outline. The expected lists are written by hand for short curves, while a long one is checked by
 * its point count and its ends. The incremental form is then compared with the one-go reduction,
 * so it relies on the first tests.
 */
#include "src/scope/columnpolyline.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Points = std::vector<wxPoint>;

Points Reduce(const Points& points)
{
    Points out{{99, 99}}; // whatever was there before is replaced
    scope::ReduceToColumnExtremes(points.data(), points.size(), out);
    return out;
}

TEST(ColumnPolyline, KeepsFirstExtremesAndLastOfEachColumnInOrder)
{
    struct Case {
        const char* name;
        Points points;
        Points expected;
    };
    // In "high before low" the column gives its first 5, highest 12, lowest 1 and last 6, in the
    // order they came; the 8 between is dropped. An extreme that is also the first or last point
    // is not listed twice.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {{3, 4}}, {{3, 4}}},
        {"one point per column", {{0, 5}, {1, 6}, {2, 4}}, {{0, 5}, {1, 6}, {2, 4}}},
        {"low before high",
         {{0, 5}, {0, 9}, {0, 1}, {0, 12}, {0, 7}, {0, 6}},
         {{0, 5}, {0, 1}, {0, 12}, {0, 6}}},
        {"high before low", {{2, 5}, {2, 12}, {2, 8}, {2, 1}, {2, 6}}, {{2, 5}, {2, 12}, {2, 1}, {2, 6}}},
        {"first is an extreme", {{0, 1}, {0, 5}, {0, 3}}, {{0, 1}, {0, 5}, {0, 3}}},
        {"last is an extreme", {{0, 3}, {0, 1}, {0, 5}}, {{0, 3}, {0, 1}, {0, 5}}},
        {"flat run", {{0, 4}, {0, 4}, {0, 4}}, {{0, 4}, {0, 4}}}, // first and last
        {"two columns", {{0, 2}, {0, 8}, {0, 5}, {1, 5}, {1, 0}, {1, 3}},
         {{0, 2}, {0, 8}, {0, 5}, {1, 5}, {1, 0}, {1, 3}}},
        {"negative columns", {{-2, 1}, {-2, 3}, {-1, 0}}, {{-2, 1}, {-2, 3}, {-1, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reduce(c.points), c.expected) << c.name;
}

TEST(ColumnPolyline, LongCurveKeepsAtMostFourPointsPerColumnAndItsSpan)
{
    Points points;
    // 250 points share each x, so 100000 points fill columns 0 to 399, with y from -150 to 150.
    for (int i = 0; i < 100000; ++i)
        points.emplace_back(i / 250, (i * 7919) % 301 - 150);
    const Points reduced = Reduce(points);
    std::map<int, int> perColumn;
    for (const wxPoint& point : reduced)
        ++perColumn[point.x];
    EXPECT_EQ(perColumn.size(), 400u);
    for (const auto& column : perColumn)
        EXPECT_LE(column.second, 4) << column.first;
    EXPECT_EQ(reduced.front(), points.front());
    EXPECT_EQ(reduced.back(), points.back());
}

// A recording that grows is reduced piece by piece to the same curve as in one go.
TEST(ColumnPolyline, GrowingCurveIsReducedIncrementallyToTheSameResult)
{
    Points points;
    for (int i = 0; i < 5000; ++i)
        points.emplace_back(i / 37, (i * 131) % 97);
    scope::ReducedCurve curve;
    const scope::ReducedCurve::Key key{3, 10, wxSize(200, 100)};
    // A column holds 37 points, so 36, 37 and 38 stop before, at and just past its end. The
    // repeated 5000 adds no points.
    for (size_t count : {0, 1, 36, 37, 38, 500, 501, 2000, 5000, 5000}) {
        EXPECT_EQ(curve.Update(points.data(), count, key), Reduce(Points(points.begin(), points.begin() + count)))
            << count;
    }

    // Points that moved (a new key, a shorter or another row) are reduced anew.
    Points moved = points;
    for (wxPoint& point : moved)
        point.y = 100 - point.y;
    // Only the first value of the key differs, 3 becoming 4.
    const scope::ReducedCurve::Key newKey{4, 10, wxSize(200, 100)};
    EXPECT_EQ(curve.Update(moved.data(), 4000, newKey), Reduce(Points(moved.begin(), moved.begin() + 4000)));
    // With the key unchanged, only the smaller count tells that the kept result no longer fits.
    EXPECT_EQ(curve.Update(moved.data(), 1000, newKey), Reduce(Points(moved.begin(), moved.begin() + 1000)));
    // Key and count both stay as they were; only the points differ.
    EXPECT_EQ(curve.Update(points.data(), 1000, newKey), Reduce(Points(points.begin(), points.begin() + 1000)));
}

} // namespace
