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

} // namespace
