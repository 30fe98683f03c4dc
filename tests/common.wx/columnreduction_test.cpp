#include "common.wx/lmxcolumnreduction.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Points = std::vector<wxPoint>;
using Span = std::tuple<size_t, size_t, int, int>; // first, last, low, high

std::vector<Span> Runs(const Points& points)
{
    std::vector<Span> runs;
    lmx::ForEachColumnRun(points.data(), points.size(), [&](const lmx::ColumnRun& run) {
        runs.emplace_back(run.first, run.last, run.low, run.high);
    });
    return runs;
}

// Both column plots (the X/Y graph and the oscilloscope) draw from these runs:
// a run cut short or a wrong span shows as a missing or stray pixel column.
TEST(ColumnReduction, SplitsPointsIntoRunsOfOneColumnWithTheirSpan)
{
    struct Case {
        const char* name;
        Points points;
        std::vector<Span> runs;
        bool shared;
    };
    const Case cases[] = {
        {"empty", {}, {}, false},
        {"one point", {{3, 4}}, {Span{0, 0, 4, 4}}, false},
        {"one point per column",
         {{0, 5}, {1, 6}, {2, 4}},
         {Span{0, 0, 5, 5}, Span{1, 1, 6, 6}, Span{2, 2, 4, 4}},
         false},
        {"one column", {{0, 5}, {0, 9}, {0, 1}, {0, 7}}, {Span{0, 3, 1, 9}}, true},
        {"runs of two columns", {{0, 2}, {0, 8}, {1, 5}, {1, -3}, {1, 3}}, {Span{0, 1, 2, 8}, Span{2, 4, -3, 5}}, true},
        {"shared column at the end",
         {{0, 1}, {1, 2}, {2, 3}, {2, 0}},
         {Span{0, 0, 1, 1}, Span{1, 1, 2, 2}, Span{2, 3, 0, 3}},
         true},
        {"a column seen again later is a new run",
         {{0, 1}, {1, 2}, {0, 3}},
         {Span{0, 0, 1, 1}, Span{1, 1, 2, 2}, Span{2, 2, 3, 3}},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Runs(c.points), c.runs) << c.name;
        EXPECT_EQ(lmx::HasSharedColumn(c.points.data(), c.points.size()), c.shared) << c.name;
    }
}

} // namespace
