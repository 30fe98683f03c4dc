/*
 * Checks comparisons that treat nearly equal numbers as equal. A TolerancePair holds a relative
 * and an absolute part, and the tolerance of a number is the relative part times its magnitude
 * plus the absolute part. CompareTolerant answers -1, 0, 1 or kNotComparable, the last for NaN,
 * and the named predicates follow from that answer. One pair for double and one for float are
 * shared by the whole program, so a test that sets them must reset them. Intervals and number
 * comparators are built on the same pairs.
 */
#include "core/lmtolerance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

const double kInf = HUGE_VAL;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CompareCase {
    double a;
    double b;
    int expected;
};

TEST(CompareTolerant, DoublePairScalesWithTheReference)
{
    // The default relative part is about 2.2e-16. The neighbour of 100 lies about 1.4e-14 away,
    // inside 100 * 2.2e-16 = 2.2e-14, so it is equal; 1.0000000000000002 differs from 1 by just
    // the tolerance and is equal too. An infinity equals only the same infinity, not DBL_MAX.
    const CompareCase cases[] = {
        {1.0, 1.0, 0},
        {1.0000000000000002, 1.0, 0},
        {100.00000000000001, 100.0, 0},
        {1.0, 1.1, -1},
        {1.1, 1.0, 1},
        {kNaN, 1.0, lm::kNotComparable},
        {1.0, kNaN, lm::kNotComparable},
        {kInf, kInf, 0},
        {-kInf, -kInf, 0},
        {kInf, DBL_MAX, 1},
        {DBL_MAX, kInf, -1},
        {5.0, -kInf, 1},
        {DBL_MAX, DBL_MAX, 0},
        {-DBL_MAX, -DBL_MAX, 0},
        // Numbers below the smallest normal double equal each other and zero.
        {DBL_MIN / 4, 0.0, 0},
        {0.0, DBL_MIN / 2, 0},
        {2 * DBL_MIN, 0.0, 1},
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(lm::CompareTolerant(lm::DoubleTolerance(), c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(CompareTolerant, DerivedPredicatesFollowTheComparison)
{
    const lm::TolerancePair& pair = lm::DoubleTolerance();
    EXPECT_TRUE(lm::IsGreaterTolerant(pair, 2.0, 1.0));
    EXPECT_TRUE(lm::IsGreaterOrEqualTolerant(pair, 1.0000000000000002, 1.0));
    EXPECT_TRUE(lm::IsLessTolerant(pair, 1.0, 2.0));
    EXPECT_TRUE(lm::IsLessOrEqualTolerant(pair, 1.0, 1.0));
    EXPECT_TRUE(lm::IsUnequalTolerant(pair, 1.0, 1.1));
    // With NaN both the equal and the unequal test are false, so neither may be replaced by the
    // negation of the other.
    EXPECT_FALSE(lm::IsUnequalTolerant(pair, kNaN, 1.0));
    EXPECT_FALSE(lm::IsLessOrEqualTolerant(pair, kNaN, 1.0));
    EXPECT_TRUE(lm::IsEqualTolerant(0.1 * 3, 0.30000000000000004));
    EXPECT_FALSE(lm::IsEqualTolerant(kNaN, kNaN));
}

TEST(CompareTolerant, FloatPairIsCoarser)
{
    // The difference of 5e-8 lies below the float pair's 1.2e-7 but far above the double pair's
    // 2.2e-16.
    EXPECT_EQ(lm::CompareTolerant(lm::FloatTolerance(), 1.00000005, 1.0), 0);
    EXPECT_EQ(lm::CompareTolerant(lm::DoubleTolerance(), 1.00000005, 1.0), 1);
}

TEST(TolerancePairs, SettersStoreMagnitudesAndResetRestores)
{
    // Signs are dropped. For the comparison with 1.0 below, the tolerance is 0.5 * 1 + 1 = 1.5, so
    // 1.4 counts as equal.
    lm::SetDoubleTolerance(-0.5, -1.0);
    EXPECT_EQ(lm::DoubleTolerance().Relative(), 0.5);
    EXPECT_EQ(lm::DoubleTolerance().Absolute(), 1.0);
    EXPECT_EQ(lm::CompareTolerant(lm::DoubleTolerance(), 1.4, 1.0), 0);
    // The pair is shared, so without this reset the tests that run later would compare with a
    // tolerance of 1.5 around 1. The EXPECT checks above do not leave the test on failure, so the
    // reset is reached either way.
    lm::ResetDoubleTolerance();
    EXPECT_EQ(lm::DoubleTolerance().Relative(), 2.220446049250313e-16);
    EXPECT_EQ(lm::DoubleTolerance().Absolute(), 2.2250738585072014e-308);

    lm::SetFloatTolerance(lm::TolerancePair(1.0, 2.0));
    EXPECT_EQ(lm::FloatTolerance().Absolute(), 2.0);
    lm::ResetFloatTolerance();
    EXPECT_EQ(lm::FloatTolerance().Relative(), 1.1920928955078125e-07);
    EXPECT_EQ(lm::FloatTolerance().Absolute(), 1.1754943508222875e-38);
    EXPECT_EQ(lm::FloatMinPositive(), 1.1754943508222875e-38);
}

TEST(ExplicitTolerance, Comparisons)
{
    // The last two arguments are the relative and then the absolute tolerance. A comparison with
    // zero needs the absolute one, since a relative part of a number near zero is next to nothing.
    EXPECT_TRUE(lm::AlmostEqual(0.1 + 0.2, 0.3, 1e-9, 0));
    EXPECT_FALSE(lm::AlmostEqual(0.31, 0.3, 1e-9, 0));
    EXPECT_TRUE(lm::AlmostZero(1e-12, 0, 1e-9));
    EXPECT_FALSE(lm::AlmostZero(1e-6, 0, 1e-9));
    EXPECT_TRUE(lm::GreaterOrAlmostEqual(9.9999999, 10, 0, 1e-6));
    EXPECT_TRUE(lm::LessOrAlmostEqual(10.0000001, 10, 0, 1e-6));
    EXPECT_TRUE(lm::DefinitelyGreater(10.1, 10, 0, 1e-6));
    EXPECT_FALSE(lm::DefinitelyGreater(10.0000001, 10, 0, 1e-6));
    EXPECT_TRUE(lm::DefinitelyLess(9.9, 10, 0, 1e-6));
    EXPECT_TRUE(lm::InRangeWithTolerance(10.0000001, 0, 10, 0, 1e-6));
    EXPECT_FALSE(lm::InRangeWithTolerance(10.1, 0, 10, 0, 1e-6));
    EXPECT_TRUE(lm::InsideWithTolerance(5, 0, 10, 0, 1e-6));
    // Inside means clear of both bounds by more than the tolerance: 9.9999999 is only 1e-7 below
    // 10, so it counts as lying on the bound, although InRangeWithTolerance would accept it.
    EXPECT_FALSE(lm::InsideWithTolerance(9.9999999, 0, 10, 0, 1e-6));
}

TEST(ExplicitTolerance, NaNMakesEveryComparisonFalse)
{
    EXPECT_FALSE(lm::AlmostEqual(kNaN, 1, 1, 1));
    EXPECT_FALSE(lm::GreaterOrAlmostEqual(kNaN, 1, 1, 1));
    EXPECT_FALSE(lm::LessOrAlmostEqual(1, kNaN, 1, 1));
    EXPECT_FALSE(lm::DefinitelyGreater(kNaN, 1, 1, 1));
    EXPECT_FALSE(lm::DefinitelyLess(kNaN, 1, 1, 1));
    EXPECT_FALSE(lm::InRangeWithTolerance(kNaN, 0, 1, 0, 0));
    // Clamping hands NaN through instead of turning it into a bound.
    EXPECT_TRUE(std::isnan(lm::ClampWithTolerance(kNaN, 0, 10, 0, 1e-6)));
}

TEST(ExplicitTolerance, ClampKeepsValuesWithinTheTolerance)
{
    // A value slightly past the bound comes back as it is, so the result can lie outside the range
    // by up to the tolerance. Beyond that it becomes the bound itself: 10.1 gives 10, not
    // 10.000001.
    EXPECT_EQ(lm::ClampWithTolerance(10.0000001, 0, 10, 0, 1e-6), 10.0000001);
    EXPECT_EQ(lm::ClampWithTolerance(10.1, 0, 10, 0, 1e-6), 10);
    EXPECT_EQ(lm::ClampWithTolerance(-0.1, 0, 10, 0, 1e-6), 0);
}

TEST(ToleranceOf, ZeroForNonFiniteNumbers)
{
    const lm::TolerancePair pair(0.1, 1.0);
    // 0.1 * 10 + 1 = 2, taken from the magnitude, so -10 has the same tolerance as 10.
    EXPECT_DOUBLE_EQ(lm::ToleranceOf(pair, -10.0), 2.0);
    EXPECT_EQ(lm::ToleranceOf(pair, kInf), 0.0);
    EXPECT_EQ(lm::ToleranceOf(pair, kNaN), 0.0);
    EXPECT_DOUBLE_EQ(lm::LowerTolerant(pair, 10.0), 8.0);
    EXPECT_DOUBLE_EQ(lm::UpperTolerant(pair, 10.0), 12.0);
}

TEST(GetSignTolerant, DeadZoneOfTheAbsoluteTolerance)
{
    const lm::TolerancePair pair(0, 1e-3);
    EXPECT_EQ(lm::GetSignTolerant(pair, kNaN), lm::kNotComparable);
    // The edge of the dead zone already has a sign: at 1e-3 the answer is 1, at 5e-4 it is 0.
    // IsZeroTolerant below differs, as it still takes DBL_MIN, its own edge, for zero.
    EXPECT_EQ(lm::GetSignTolerant(pair, -1e-3), -1);
    EXPECT_EQ(lm::GetSignTolerant(pair, 1e-3), 1);
    EXPECT_EQ(lm::GetSignTolerant(pair, 5e-4), 0);
    // Both numbers lie in the dead zone and have sign 0, hence the same sign. Two NaN never have
    // the same sign.
    EXPECT_TRUE(lm::HaveSameSignTolerant(pair, 1e-4, -1e-4));
    EXPECT_FALSE(lm::HaveSameSignTolerant(pair, kNaN, kNaN));
    EXPECT_TRUE(lm::IsZeroTolerant(DBL_MIN));
    EXPECT_FALSE(lm::IsZeroTolerant(kNaN));
    EXPECT_FALSE(lm::IsZeroTolerant(2 * DBL_MIN));
}

TEST(ToleranceInterval, AroundAValue)
{
    lm::ToleranceInterval invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.Compare(1.0), lm::kNotComparable);
    // An invalid interval has no outside, so a false here does not mean that the number lies
    // within.
    EXPECT_FALSE(invalid.IsOutside(1.0));

    lm::ToleranceInterval nan(kNaN);
    EXPECT_FALSE(nan.IsValid());
    EXPECT_FALSE(nan.SetAround(lm::DoubleTolerance(), kNaN));

    // The tolerance equals DBL_MAX here, so the upper bound would overflow; it stops at DBL_MAX
    // instead of becoming infinite, and the lower one comes out as 0.
    lm::ToleranceInterval big(DBL_MAX, lm::TolerancePair(1.0, 0));
    EXPECT_EQ(big.Upper(), DBL_MAX);
    EXPECT_EQ(big.Lower(), 0.0);
    lm::ToleranceInterval low(-DBL_MAX, lm::TolerancePair(1.0, 0));
    EXPECT_EQ(low.Lower(), -DBL_MAX);

    // Around an infinity both bounds are that infinity, so every finite number is outside.
    lm::ToleranceInterval inf(-kInf);
    EXPECT_EQ(inf.Lower(), -kInf);
    EXPECT_EQ(inf.Upper(), -kInf);
    EXPECT_TRUE(inf.IsOutside(0.0));
}

TEST(ToleranceInterval, FromARange)
{
    const lm::TolerancePair pair(0, 0.5);
    struct Case {
        double lo, hi;
        int lowerMode, upperMode;
        double expectedLower, expectedUpper;
    };
    // Mode 1 widens a bound by the tolerance, mode 0 pulls it inward. When the bounds come in the
    // wrong order they are exchanged but the modes are not: 10 and 0 with modes 1 and 0 give 0 -
    // 0.5 and 10 - 0.5. An infinite bound stays infinite with mode 1 and becomes the largest
    // finite number with modes 0 and 2.
    const Case cases[] = {
        {0, 10, 1, 1, -0.5, 10.5},
        {0, 10, 0, 0, 0.5, 9.5},
        {10, 0, 1, 0, -0.5, 9.5},  // bounds exchanged
        {-kInf, kInf, 1, 1, -kInf, kInf},
        {-kInf, kInf, 0, 2, -DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        lm::ToleranceInterval interval(c.lo, c.hi, c.lowerMode, c.upperMode, pair);
        EXPECT_TRUE(interval.IsValid());
        EXPECT_EQ(interval.Lower(), c.expectedLower) << c.lo << " " << c.hi;
        EXPECT_EQ(interval.Upper(), c.expectedUpper) << c.lo << " " << c.hi;
    }
    lm::ToleranceInterval interval;
    EXPECT_FALSE(interval.SetRange(kNaN, 1, 1, 1, pair));
    EXPECT_FALSE(interval.IsValid());
}

// One row of the comparator table. Lambdas without captures convert to the two function pointers,
// so each row can build its own kind of comparator and ask its own question.
struct ComparatorCase {
    const char* name;
    std::unique_ptr<lm::NumberComparator> (*make)();
    int (*ask)(const lm::NumberComparator&);
    int expected;
};

TEST(NumberComparator, MixedKinds)
{
    // Integers are compared by value across signedness: a cast would make -1 equal to UINT64_MAX.
    // A comparison with a float uses the float pair unless the other side is a double. So 16777217
    // equals 16777216.0f, whose tolerance is about 2, but not the double of the same value.
    const ComparatorCase cases[] = {
        {"int64 -1 vs uint64 0", [] { return lm::NewInt64Comparator(-1); },
         [](const lm::NumberComparator& c) { return c.CompareUInt64(0); }, -1},
        {"int64 -1 vs uint64 max", [] { return lm::NewInt64Comparator(-1); },
         [](const lm::NumberComparator& c) { return c.CompareUInt64(UINT64_MAX); }, -1},
        {"int64 5 vs uint64 5", [] { return lm::NewInt64Comparator(5); },
         [](const lm::NumberComparator& c) { return c.CompareUInt64(5); }, 0},
        {"int64 max vs int64 max-1", [] { return lm::NewInt64Comparator(INT64_MAX); },
         [](const lm::NumberComparator& c) { return c.CompareInt64(INT64_MAX - 1); }, 1},
        {"uint64 0 vs int64 -1", [] { return lm::NewUInt64Comparator(0); },
         [](const lm::NumberComparator& c) { return c.CompareInt64(-1); }, 1},
        {"uint64 0 vs int64 min", [] { return lm::NewUInt64Comparator(0); },
         [](const lm::NumberComparator& c) { return c.CompareInt64(INT64_MIN); }, 1},
        {"uint64 max vs uint64 max-1", [] { return lm::NewUInt64Comparator(UINT64_MAX); },
         [](const lm::NumberComparator& c) { return c.CompareUInt64(UINT64_MAX - 1); }, 1},
        {"uint64 7 vs int64 8", [] { return lm::NewUInt64Comparator(7); },
         [](const lm::NumberComparator& c) { return c.CompareInt64(8); }, -1},
        {"int64 5 vs double 5.0", [] { return lm::NewInt64Comparator(5); },
         [](const lm::NumberComparator& c) { return c.CompareDouble(5.0); }, 0},
        {"uint64 5 vs double nan", [] { return lm::NewUInt64Comparator(5); },
         [](const lm::NumberComparator& c) { return c.CompareDouble(kNaN); }, lm::kNotComparable},
        {"double 5.0 vs int64 5", [] { return lm::NewDoubleComparator(5.0); },
         [](const lm::NumberComparator& c) { return c.CompareInt64(5); }, 0},
        {"double 1.5 vs uint64 1", [] { return lm::NewDoubleComparator(1.5); },
         [](const lm::NumberComparator& c) { return c.CompareUInt64(1); }, 1},
        // 0.1f widened is not 0.1 under the double pair, but is under the float pair.
        {"double 0.1 vs float 0.1", [] { return lm::NewDoubleComparator(0.1); },
         [](const lm::NumberComparator& c) { return c.CompareFloat(0.1f); }, -1},
        {"float 0.1 vs float 0.1", [] { return lm::NewFloatComparator(0.1f); },
         [](const lm::NumberComparator& c) { return c.CompareFloat(0.1f); }, 0},
        {"float 0.1 vs double 0.1", [] { return lm::NewFloatComparator(0.1f); },
         [](const lm::NumberComparator& c) { return c.CompareDouble(0.1); }, 1},
        {"int64 16777217 vs float 16777216", [] { return lm::NewInt64Comparator(16777217); },
         [](const lm::NumberComparator& c) { return c.CompareFloat(16777216.0f); }, 0},
        {"int64 16777217 vs double 16777216", [] { return lm::NewInt64Comparator(16777217); },
         [](const lm::NumberComparator& c) { return c.CompareDouble(16777216.0); }, 1},
        {"float 3 vs int64 3", [] { return lm::NewFloatComparator(3.0f); },
         [](const lm::NumberComparator& c) { return c.CompareInt64(3); }, 0},
        {"float 3 vs uint64 4", [] { return lm::NewFloatComparator(3.0f); },
         [](const lm::NumberComparator& c) { return c.CompareUInt64(4); }, -1},
    };
    // The comparator made here is a temporary that lives to the end of the whole expression, so it
    // is still there while ask uses it.
    for (const ComparatorCase& c : cases)
        EXPECT_EQ(c.ask(*c.make()), c.expected) << c.name;
}

} // namespace
