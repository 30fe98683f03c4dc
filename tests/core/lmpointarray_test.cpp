/*
 * Exercises an array of value pairs with a fixed capacity that is addressed oldest first. Adding
 * to a full array drops the oldest pair, while pushing to the front drops the last one or refuses.
 * The tests cover access by index, extremes, means, transformation, sorting, copying and moving.
 * The last test compares a small array whose storage has wrapped with a deque that follows the
 * same rules, so an operation that confuses storage position with index shows up there.
 */
#include "core/lmpointarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace {

// The pairs keep the order of the list as indices 0, 1, 2 and so on, provided the list stays
// within the default capacity of 256.
lm::DoubleValuePairArray Filled(std::initializer_list<lm::DoubleValuePair> pairs)
{
    lm::DoubleValuePairArray array;
    for (const lm::DoubleValuePair& p : pairs)
        array.Add(p.x, p.y);
    return array;
}

// Reads through GetX rather than the storage, so the result is in index order. An index the array
// fails to serve would appear as -1.
std::vector<double> Xs(const lm::DoubleValuePairArray& array)
{
    std::vector<double> xs;
    for (uint32_t i = 0; i < array.GetCount(); ++i)
        xs.push_back(array.GetX(i, -1));
    return xs;
}

TEST(DoubleValuePairArray, AddDropsTheOldestWhenFull)
{
    lm::DoubleValuePairArray array;
    // The 257th addition drops the pair of i = 0. Index 0 then holds 1 and index 255 holds 256
    // with its negative.
    for (int i = 0; i < 257; ++i)
        EXPECT_TRUE(array.Add(i, -i));
    EXPECT_EQ(array.GetCount(), 256u);
    EXPECT_EQ(array.GetX(0, -1), 1.0);
    EXPECT_EQ(array.GetY(255, 0), -256.0);

    // With no capacity there is nothing to drop in exchange, so both ways of adding report
    // failure.
    lm::DoubleValuePairArray none;
    none.SetCapacity(0);
    EXPECT_FALSE(none.Add(1, 1));
    EXPECT_FALSE(none.PushFront(1, 1, false));
}

TEST(DoubleValuePairArray, PushFrontDropsTheLastOrRefuses)
{
    lm::DoubleValuePairArray array;
    array.SetCapacity(3);
    for (int i = 0; i < 3; ++i)
        array.Add(i, 0);
    // The third argument chooses refusal when the array is full. Without it the last pair gives
    // way, here the 2, which is the opposite end from the one Add drops.
    EXPECT_FALSE(array.PushFront(9, 0, true));
    EXPECT_EQ(Xs(array), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(array.PushFront(9, 0, false));
    EXPECT_EQ(Xs(array), (std::vector<double>{9, 0, 1}));
}

TEST(DoubleValuePairArray, SetAndAccessByIndex)
{
    lm::DoubleValuePairArray array = Filled({{1, 2}});
    EXPECT_TRUE(array.Set(1, 3, 4)) << "index = count appends";
    EXPECT_FALSE(array.Set(3, 0, 0)) << "index = count + 1";
    EXPECT_TRUE(array.Set(0, 5, 6));
    EXPECT_TRUE(array.SetY(1, 8));
    EXPECT_FALSE(array.SetX(2, 0));
    double x = 0, y = 0;
    EXPECT_TRUE(array.GetPair(1, x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 8);
    EXPECT_FALSE(array.GetPair(2, x, y));
    // The factor is applied before the offset: 5 * 2 + 1 = 11.
    EXPECT_EQ(array.GetScaledX(0, 2, 1, -1), 11);
    EXPECT_EQ(array.GetScaledY(5, 2, 1, -1), -1);
}

TEST(DoubleValuePairArray, ExtremesStartFromTheFirstPair)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(lm::DoubleValuePairArray().GetMaxX(-7), -7);
    // Comparisons with NaN are false, so a NaN met later never replaces the current extreme: 1,
    // NaN, 3 has maximum 3. For the same reason a NaN in the first place is not replaced by the 2
    // or the 0 after it.
    const lm::DoubleValuePairArray withNaN = Filled({{1, nan}, {nan, 2}, {3, 0}});
    EXPECT_EQ(withNaN.GetMaxX(-7), 3);
    EXPECT_EQ(withNaN.GetMinX(-7), 1);
    EXPECT_TRUE(std::isnan(withNaN.GetMaxY(-7))) << "a NaN first value stays";
    EXPECT_TRUE(std::isnan(withNaN.GetMinY(-7)));
}

TEST(DoubleValuePairArray, MeanOverARange)
{
    const lm::DoubleValuePairArray array = Filled({{0, 10}, {0, 20}, {0, 30}, {0, 40}, {0, 50}});
    // Both ends of the range are inclusive and the upper one is clipped to the last index: (30 +
    // 40 + 50) / 3 = 40. A reversed range, or one that starts past the last pair, gives the
    // default.
    EXPECT_EQ(array.GetMeanY(2, 1000, -1), 40);
    EXPECT_EQ(array.GetMeanY(0, 0, -1), 10);
    EXPECT_EQ(array.GetMeanY(3, 2, -1), -1);
    EXPECT_EQ(array.GetMeanX(5, 1000, -1), -1);
    EXPECT_EQ(lm::DoubleValuePairArray().GetMeanX(0, 1, -1), -1);
}

TEST(DoubleValuePairArray, TranslateScaleAndProcess)
{
    lm::DoubleValuePairArray array = Filled({{1, 2}, {3, 4}});
    // The order matters: (3 + 1) * 2 = 8, while scaling first would give 3 * 2 + 1 = 7.
    array.Translate(1, -1);
    array.Scale(2, 10);
    EXPECT_EQ(array.GetX(1, 0), 8);
    EXPECT_EQ(array.GetY(0, 0), 10);

    // Returning false ends the walk, so index 1 is still seen and the call as a whole reports
    // false. An empty array reports false as well.
    struct StopAtSecond : lm::DoubleValuePairProcessor {
        std::vector<uint32_t> seen;
        bool Process(uint32_t index, uint32_t count, const lm::DoubleValuePair&) override
        {
            EXPECT_EQ(count, 2u);
            seen.push_back(index);
            return index == 0;
        }
    } processor;
    EXPECT_FALSE(array.Process(processor));
    EXPECT_EQ(processor.seen, (std::vector<uint32_t>{0, 1}));
    EXPECT_FALSE(lm::DoubleValuePairArray().Process(processor));
}

TEST(DoubleValuePairArray, SortingWithNaNStaysWellDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ordering by a plain less-than breaks the strict weak ordering that std::sort requires once
    // NaN is present, which is undefined behaviour. The expected order puts the NaNs behind the
    // numbers in both directions.
    lm::DoubleValuePairArray array = Filled({{3, 0}, {nan, 0}, {1, 0}, {2, 0}, {nan, 0}, {1, 0}});
    array.SortByX(true);
    std::vector<double> xs = Xs(array);
    EXPECT_EQ(std::vector<double>(xs.begin(), xs.begin() + 4), (std::vector<double>{1, 1, 2, 3}));
    EXPECT_TRUE(std::isnan(xs[4]) && std::isnan(xs[5]));
    array.SortByX(false);
    xs = Xs(array);
    EXPECT_EQ(std::vector<double>(xs.begin(), xs.begin() + 4), (std::vector<double>{3, 2, 1, 1}));

    lm::DoubleValuePairArray byY = Filled({{0, 2}, {1, 1}});
    byY.SortByY(true);
    // Pairs move as a whole: sorting by the second value brings along the first value that belongs
    // to it.
    EXPECT_EQ(byY.GetX(0, -1), 1);
}

TEST(DoubleValuePairArray, CopySwapAndTake)
{
    lm::DoubleValuePairArray source;
    source.SetCapacity(4);
    source.Add(1, 1);
    const lm::DoubleValuePairArray copy(source);
    EXPECT_EQ(copy.GetCapacity(), 4u);
    EXPECT_EQ(copy.GetCount(), 1u);

    lm::DoubleValuePairArray target = Filled({{5, 5}, {6, 6}});
    // TakeFrom replaces the target's pairs and capacity and leaves the source empty with the
    // default capacity of 256. Free, below, drops the pairs but keeps the capacity.
    target.TakeFrom(source);
    EXPECT_EQ(target.GetCount(), 1u);
    EXPECT_EQ(target.GetCapacity(), 4u);
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_EQ(source.GetCapacity(), 256u);

    target.Free();
    EXPECT_EQ(target.GetCount(), 0u);
    EXPECT_EQ(target.GetCapacity(), 4u);
}

// Once the oldest pairs have been dropped the stored pairs wrap around the end
// of their storage; every operation still sees them oldest first. Each row
// runs a sequence of additions on a small array and checks it against a
// plain list that moves its elements.
TEST(DoubleValuePairArray, WrappedPairsKeepTheirOrderInEveryOperation)
{
    struct Step {
        char op; // 'a' Add, 'f' PushFront, 'r' PushFront refused when full
        double x;
    };
    // The second row runs {2, 3, 4}, then {9, 2, 3} after the push to the front, then {2, 3, 6}.
    // The third ends as {8, 3, 4}, the 7 having been refused. The last row goes round the storage
    // more than once.
    const std::vector<std::vector<Step>> rows = {
        {{'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'a', 5}},
        {{'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'f', 9}, {'a', 6}},
        {{'f', 1}, {'f', 2}, {'a', 3}, {'a', 4}, {'r', 7}, {'a', 5}, {'f', 8}},
        {{'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'a', 5}, {'a', 6}, {'a', 7}, {'a', 8}},
    };
    constexpr uint32_t kCapacity = 3;
    for (size_t row = 0; row < rows.size(); ++row) {
        lm::DoubleValuePairArray array;
        array.SetCapacity(kCapacity);
        std::deque<double> model;
        for (const Step& step : rows[row]) {
            if (step.op == 'a') {
                array.Add(step.x, -step.x);
                // The model has to drop its front before it appends, as the array does, to stay at
                // three elements.
                if (model.size() == kCapacity)
                    model.pop_front();
                model.push_back(step.x);
            } else {
                const bool refuse = step.op == 'r';
                const bool full = model.size() == kCapacity;
                // A refusal is expected only when it was asked for and the array is full; in any
                // other case the push succeeds.
                EXPECT_EQ(array.PushFront(step.x, -step.x, refuse), !(refuse && full)) << "row " << row;
                if (full && !refuse)
                    model.pop_back();
                if (!(full && refuse))
                    model.push_front(step.x);
            }
        }
        const std::vector<double> expected(model.begin(), model.end());
        EXPECT_EQ(Xs(array), expected) << "row " << row;
        EXPECT_EQ(array.GetY(0, 0), -expected.front()) << "row " << row;
        double sum = 0;
        for (double x : expected)
            sum += -x;
        // The largest 32-bit index stands past the end and is clipped, so the mean covers the
        // whole array.
        EXPECT_DOUBLE_EQ(array.GetMeanY(0, 0xFFFFFFFF, 0), sum / expected.size()) << "row " << row;
        EXPECT_EQ(lm::DoubleValuePairArray(array).GetX(0, -1), expected.front()) << "a copy keeps the order";

        array.SortByX(true);
        std::vector<double> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Xs(array), sorted) << "row " << row;
        // Sorting may rearrange the storage, so the next addition must still drop index 0, now the
        // smallest, and place 100 at the last index.
        array.Add(100, 0);
        EXPECT_EQ(array.GetX(kCapacity - 1, -1), 100) << "adding after a sort";
    }
}

} // namespace
