/*
 * Compares numbers within a tolerance that adds a relative part, scaled by the reference value, to
 * an absolute part. The plain functions take both parts as arguments and test directly, while the
 * others take a TolerancePair, build a ToleranceInterval around the second operand and report
 * where the first one lies. Two shared pairs, one for double and one for float, start at the
 * defaults and can be replaced or reset at run time. The comparators hold just their left operand
 * and read the shared pairs on every call, so a change also affects comparators that already
 * exist.
 */
#include "core/lmtolerance.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace lm {

namespace {

constexpr TolerancePair kDefaultDoublePair(DBL_EPSILON, DBL_MIN);
constexpr TolerancePair kDefaultFloatPair(FLT_EPSILON, FLT_MIN);

// Constant-initialised, so they hold their values before any start-up code runs.
TolerancePair g_doublePair = kDefaultDoublePair;
TolerancePair g_floatPair = kDefaultFloatPair;

// A NaN bound marks an interval as invalid; see IsValid.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

int CompareNumbers(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int CompareNumbers(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Uses the double pair for every right operand, even a float. 64-bit integers go through double,
// which rounds some values beyond 2^53.
class DoubleComparator final : public NumberComparator {
public:
    explicit DoubleComparator(double left) : m_left(left) {}
    int CompareFloat(float right) const override { return CompareTolerant(g_doublePair, m_left, right); }
    int CompareDouble(double right) const override { return CompareTolerant(g_doublePair, m_left, right); }
    int CompareUInt64(uint64_t right) const override
    {
        return CompareTolerant(g_doublePair, m_left, static_cast<double>(right));
    }
    int CompareInt64(int64_t right) const override
    {
        return CompareTolerant(g_doublePair, m_left, static_cast<double>(right));
    }

private:
    double m_left;
};

// Uses the float pair except against a double, where the double pair applies. With the defaults
// 0.1f therefore compares greater than 0.1: they differ by about 1.5e-9, far more than the double
// tolerance there but less than the float one.
class FloatComparator final : public NumberComparator {
public:
    explicit FloatComparator(float left) : m_left(left) {}
    int CompareFloat(float right) const override { return CompareTolerant(g_floatPair, m_left, right); }
    int CompareDouble(double right) const override { return CompareTolerant(g_doublePair, m_left, right); }
    int CompareUInt64(uint64_t right) const override
    {
        return CompareTolerant(g_floatPair, m_left, static_cast<double>(right));
    }
    int CompareInt64(int64_t right) const override
    {
        return CompareTolerant(g_floatPair, m_left, static_cast<double>(right));
    }

private:
    float m_left;
};

// Integers are compared exactly, without tolerance; only a floating-point right operand brings in
// a pair, chosen by that operand's type.
class Int64Comparator final : public NumberComparator {
public:
    explicit Int64Comparator(int64_t left) : m_left(left) {}
    int CompareFloat(float right) const override
    {
        return CompareTolerant(g_floatPair, static_cast<double>(m_left), right);
    }
    int CompareDouble(double right) const override
    {
        return CompareTolerant(g_doublePair, static_cast<double>(m_left), right);
    }
    int CompareUInt64(uint64_t right) const override
    {
        // The sign is settled before the cast, which would turn -1 into the largest uint64_t and
        // make it compare greater.
        return m_left < 0 ? -1 : CompareNumbers(static_cast<uint64_t>(m_left), right);
    }
    int CompareInt64(int64_t right) const override { return CompareNumbers(m_left, right); }

private:
    int64_t m_left;
};

class UInt64Comparator final : public NumberComparator {
public:
    explicit UInt64Comparator(uint64_t left) : m_left(left) {}
    int CompareFloat(float right) const override
    {
        return CompareTolerant(g_floatPair, static_cast<double>(m_left), right);
    }
    int CompareDouble(double right) const override
    {
        return CompareTolerant(g_doublePair, static_cast<double>(m_left), right);
    }
    int CompareUInt64(uint64_t right) const override { return CompareNumbers(m_left, right); }
    int CompareInt64(int64_t right) const override
    {
        // A negative right operand is below every unsigned value; cast first, it would look huge.
        return right < 0 ? 1 : CompareNumbers(m_left, static_cast<uint64_t>(right));
    }

private:
    uint64_t m_left;
};

} // namespace

// Returns a reference to the active pair, so a later set or reset shows through it.
const TolerancePair& DoubleTolerance() { return g_doublePair; }
const TolerancePair& FloatTolerance() { return g_floatPair; }
void SetDoubleTolerance(double relative, double absolute) { g_doublePair = TolerancePair(relative, absolute); }
void SetDoubleTolerance(const TolerancePair& pair) { g_doublePair = pair; }
void SetFloatTolerance(double relative, double absolute) { g_floatPair = TolerancePair(relative, absolute); }
void SetFloatTolerance(const TolerancePair& pair) { g_floatPair = pair; }
void ResetDoubleTolerance() { g_doublePair = kDefaultDoublePair; }
void ResetFloatTolerance() { g_floatPair = kDefaultFloatPair; }

double FloatMinPositive() { return FLT_MIN; }
double FloatEpsilon() { return FLT_EPSILON; }
double DoubleEpsilon() { return DBL_EPSILON; }

// For ref 200, rel 0.01 and abs 0.5 the tolerance is 2 + 0.5 = 2.5.
double Tolerance(double ref, double rel, double abs) { return std::fabs(ref) * rel + abs; }

// Not symmetric, since the tolerance scales with ref. With rel 0.1 and abs 0, x = 100 matches ref
// = 111 (from 99.9), but x = 111 does not match ref = 100 (up to 110).
bool AlmostEqual(double x, double ref, double rel, double abs)
{
    const double t = Tolerance(ref, rel, abs);
    return ref - t <= x && x <= ref + t;
}

bool GreaterOrAlmostEqual(double x, double ref, double rel, double abs)
{
    return x >= ref - Tolerance(ref, rel, abs);
}

bool LessOrAlmostEqual(double x, double ref, double rel, double abs)
{
    return x <= ref + Tolerance(ref, rel, abs);
}

// The opposite of LessOrAlmostEqual except for NaN, where both are false.
bool DefinitelyGreater(double x, double ref, double rel, double abs)
{
    return x > ref + Tolerance(ref, rel, abs);
}

bool DefinitelyLess(double x, double ref, double rel, double abs)
{
    return x < ref - Tolerance(ref, rel, abs);
}

// Against a reference of 0 the relative part vanishes, so abs alone decides for any finite rel.
bool AlmostZero(double x, double rel, double abs) { return AlmostEqual(x, 0.0, rel, abs); }

// Widens the range, each bound by its own tolerance: 0 to 10 with rel 0.1 and abs 0 accepts 0 to
// 11.
bool InRangeWithTolerance(double x, double lo, double hi, double rel, double abs)
{
    return lo - Tolerance(lo, rel, abs) <= x && x <= hi + Tolerance(hi, rel, abs);
}

// Narrows the range and excludes the limits: the same 0 to 10 accepts only values above 0 and
// below 9.
bool InsideWithTolerance(double x, double lo, double hi, double rel, double abs)
{
    return lo + Tolerance(lo, rel, abs) < x && x < hi - Tolerance(hi, rel, abs);
}

// A value outside the range but within tolerance is returned unchanged, so the result can lie
// slightly beyond lo or hi: for 0 to 10 with rel 0.1 and abs 0, 10.5 stays and 12 becomes 10. NaN
// comes back as NaN.
double ClampWithTolerance(double x, double lo, double hi, double rel, double abs)
{
    if (x < lo - Tolerance(lo, rel, abs))
        return lo;
    if (x > hi + Tolerance(hi, rel, abs))
        return hi;
    return x;
}

double ToleranceOf(const TolerancePair& pair, double x)
{
    // Zero for infinities, because infinity minus an infinite tolerance would be NaN and spoil the
    // bounds.
    return std::isfinite(x) ? std::fabs(x) * pair.Relative() + pair.Absolute() : 0.0;
}

double LowerTolerant(const TolerancePair& pair, double x) { return x - ToleranceOf(pair, x); }
double UpperTolerant(const TolerancePair& pair, double x) { return x + ToleranceOf(pair, x); }

ToleranceInterval::ToleranceInterval() : m_lower(kNaN), m_upper(kNaN) {}

// Starts out invalid through the default constructor; a NaN x leaves it so, and IsValid tells.
ToleranceInterval::ToleranceInterval(double x, const TolerancePair& pair) : ToleranceInterval()
{
    SetAround(pair, x);
}

ToleranceInterval::ToleranceInterval(double lo, double hi, int lowerMode, int upperMode,
                                     const TolerancePair& pair)
    : ToleranceInterval()
{
    SetRange(lo, hi, lowerMode, upperMode, pair);
}

void ToleranceInterval::Invalidate() { m_lower = m_upper = kNaN; }

bool ToleranceInterval::SetAround(const TolerancePair& pair, double x)
{
    if (std::isnan(x)) {
        Invalidate();
        return false;
    }
    // An infinity gets no width: only the same infinity compares equal to it.
    if (std::isinf(x)) {
        m_lower = m_upper = x;
        return true;
    }
    const double t = ToleranceOf(pair, x);
    // Keep the bounds finite where widening would pass the largest double.
    m_lower = (t - DBL_MAX > x) ? -DBL_MAX : x - t;
    // Written as a difference because x + t could overflow to infinity, and an infinite upper
    // bound would make infinity compare equal to a finite x.
    m_upper = (x > DBL_MAX - t) ? DBL_MAX : x + t;
    return true;
}

// An included bound is moved outward by its tolerance, any other mode moves it inward. With a
// relative part of 0.1 and no absolute part, an upper bound of 10 becomes 11 or 9.
bool ToleranceInterval::SetRange(double lo, double hi, int lowerMode, int upperMode, const TolerancePair& pair)
{
    if (std::isnan(lo) || std::isnan(hi)) {
        Invalidate();
        return false;
    }
    // Only the values are swapped: lowerMode applies to the smaller one, whichever argument it
    // came from.
    if (lo > hi)
        std::swap(lo, hi);
    // An excluded infinite bound becomes the largest finite double, so finite values stay inside
    // and only the infinity itself falls out.
    if (lo == -HUGE_VAL)
        m_lower = lowerMode == kBoundIncluded ? lo : -DBL_MAX;
    else
        m_lower = lowerMode == kBoundIncluded ? lo - ToleranceOf(pair, lo) : lo + ToleranceOf(pair, lo);
    if (hi == HUGE_VAL)
        m_upper = upperMode == kBoundIncluded ? hi : DBL_MAX;
    else
        m_upper = upperMode == kBoundIncluded ? hi + ToleranceOf(pair, hi) : hi - ToleranceOf(pair, hi);
    return true;
}

int ToleranceInterval::Compare(double y) const
{
    if (std::isnan(y) || !IsValid())
        return kNotComparable;
    // Both bounds count as inside. Where narrowing has moved the lower bound above the upper one,
    // no value gives 0.
    if (y > m_upper)
        return 1;
    return m_lower <= y ? 0 : -1;
}

// A value that cannot be compared is not reported as outside.
bool ToleranceInterval::IsOutside(double y) const
{
    const int result = Compare(y);
    return result == -1 || result == 1;
}

bool ToleranceInterval::IsValid() const { return !std::isnan(m_lower) && !std::isnan(m_upper); }

// The result describes a relative to b. The interval is built around b, so swapping the operands
// can change more than the sign.
int CompareTolerant(const TolerancePair& pair, double a, double b)
{
    return ToleranceInterval(b, pair).Compare(a);
}

bool IsGreaterTolerant(const TolerancePair& pair, double a, double b) { return CompareTolerant(pair, a, b) == 1; }

bool IsGreaterOrEqualTolerant(const TolerancePair& pair, double a, double b)
{
    const int result = CompareTolerant(pair, a, b);
    return result == 1 || result == 0;
}

bool IsLessTolerant(const TolerancePair& pair, double a, double b) { return CompareTolerant(pair, a, b) == -1; }

bool IsLessOrEqualTolerant(const TolerancePair& pair, double a, double b)
{
    const int result = CompareTolerant(pair, a, b);
    return result == -1 || result == 0;
}

// Asks for a definite less or greater; result != 0 would also let kNotComparable through.
bool IsUnequalTolerant(const TolerancePair& pair, double a, double b)
{
    const int result = CompareTolerant(pair, a, b);
    return result == -1 || result == 1;
}

bool IsEqualTolerant(double a, double b) { return CompareTolerant(g_doublePair, a, b) == 0; }

// Only the absolute part counts. A value exactly at the limit already has a sign, whereas
// IsZeroTolerant still takes it as zero.
int GetSignTolerant(const TolerancePair& pair, double x)
{
    if (std::isnan(x))
        return kNotComparable;
    if (x <= -pair.Absolute())
        return -1;
    return x >= pair.Absolute() ? 1 : 0;
}

bool HaveSameSignTolerant(const TolerancePair& pair, double a, double b)
{
    const int signA = GetSignTolerant(pair, a);
    // Checking signA is enough: if only b is NaN, its kNotComparable differs from signA anyway.
    return signA != kNotComparable && signA == GetSignTolerant(pair, b);
}

bool IsZeroTolerant(double x) { return -g_doublePair.Absolute() <= x && x <= g_doublePair.Absolute(); }

// The caller owns the comparator, which keeps its own copy of left.
std::unique_ptr<NumberComparator> NewDoubleComparator(double left)
{
    return std::make_unique<DoubleComparator>(left);
}

std::unique_ptr<NumberComparator> NewFloatComparator(float left) { return std::make_unique<FloatComparator>(left); }

std::unique_ptr<NumberComparator> NewInt64Comparator(int64_t left)
{
    return std::make_unique<Int64Comparator>(left);
}

std::unique_ptr<NumberComparator> NewUInt64Comparator(uint64_t left)
{
    return std::make_unique<UInt64Comparator>(left);
}

} // namespace lm
