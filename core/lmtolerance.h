// Tolerant comparison of floating-point numbers and the number comparators
// through which values of different numeric types are compared.
#pragma once

#include <cstdint>
#include <memory>

namespace lm {

// Result of a comparison in which a NaN takes part.
constexpr int kNotComparable = 2147483647;

// Relative and absolute tolerance; both are kept non-negative.
class TolerancePair {
public:
    constexpr TolerancePair(double relative, double absolute)
        : m_relative(relative < 0 ? -relative : relative), m_absolute(absolute < 0 ? -absolute : absolute)
    {
    }
    constexpr double Relative() const { return m_relative; }
    constexpr double Absolute() const { return m_absolute; }

private:
    double m_relative;
    double m_absolute;
};

// The process-wide pairs used by the value type.
const TolerancePair& DoubleTolerance();
const TolerancePair& FloatTolerance();
void SetDoubleTolerance(double relative, double absolute);
void SetDoubleTolerance(const TolerancePair& pair);
void SetFloatTolerance(double relative, double absolute);
void SetFloatTolerance(const TolerancePair& pair);
void ResetDoubleTolerance();
void ResetFloatTolerance();

double FloatMinPositive();
double FloatEpsilon();
double DoubleEpsilon();

// Comparisons with explicit tolerances: t = |ref| * rel + abs.
double Tolerance(double ref, double rel, double abs);
bool AlmostEqual(double x, double ref, double rel, double abs);
bool GreaterOrAlmostEqual(double x, double ref, double rel, double abs);
bool LessOrAlmostEqual(double x, double ref, double rel, double abs);
bool DefinitelyGreater(double x, double ref, double rel, double abs);
bool DefinitelyLess(double x, double ref, double rel, double abs);
bool AlmostZero(double x, double rel, double abs);
bool InRangeWithTolerance(double x, double lo, double hi, double rel, double abs);
bool InsideWithTolerance(double x, double lo, double hi, double rel, double abs);
double ClampWithTolerance(double x, double lo, double hi, double rel, double abs);

// Tolerance of a finite x under a pair (0 for infinities and NaN) and the bounds around x.
double ToleranceOf(const TolerancePair& pair, double x);
double LowerTolerant(const TolerancePair& pair, double x);
double UpperTolerant(const TolerancePair& pair, double x);

// Interval of numbers that count as equal to a reference; invalid when a bound is NaN.
class ToleranceInterval {
public:
    // How a range bound is treated by SetRange.
    enum BoundMode { kBoundExcluded = 0, kBoundIncluded = 1 };

    ToleranceInterval();
    explicit ToleranceInterval(double x, const TolerancePair& pair = DoubleTolerance());
    ToleranceInterval(double lo, double hi, int lowerMode, int upperMode,
                      const TolerancePair& pair = DoubleTolerance());

    bool SetAround(const TolerancePair& pair, double x);
    bool SetRange(double lo, double hi, int lowerMode, int upperMode, const TolerancePair& pair);
    // -1 below, 0 inside, 1 above, kNotComparable when y or a bound is NaN.
    int Compare(double y) const;
    bool IsOutside(double y) const;
    bool IsValid() const;
    double Lower() const { return m_lower; }
    double Upper() const { return m_upper; }

private:
    void Invalidate();

    double m_lower;
    double m_upper;
};

// a against the tolerance interval around the reference b.
int CompareTolerant(const TolerancePair& pair, double a, double b);
bool IsGreaterTolerant(const TolerancePair& pair, double a, double b);
bool IsGreaterOrEqualTolerant(const TolerancePair& pair, double a, double b);
bool IsLessTolerant(const TolerancePair& pair, double a, double b);
bool IsLessOrEqualTolerant(const TolerancePair& pair, double a, double b);
bool IsUnequalTolerant(const TolerancePair& pair, double a, double b);
bool IsEqualTolerant(double a, double b);
int GetSignTolerant(const TolerancePair& pair, double x);
bool HaveSameSignTolerant(const TolerancePair& pair, double a, double b);
bool IsZeroTolerant(double x);

// Holds a left operand and compares it with a right operand of a given type:
// -1, 0 (equal within tolerance), 1, or kNotComparable.
class NumberComparator {
public:
    virtual ~NumberComparator() = default;
    virtual int CompareFloat(float right) const = 0;
    virtual int CompareDouble(double right) const = 0;
    virtual int CompareUInt64(uint64_t right) const = 0;
    virtual int CompareInt64(int64_t right) const = 0;
};

std::unique_ptr<NumberComparator> NewDoubleComparator(double left);
std::unique_ptr<NumberComparator> NewFloatComparator(float left);
std::unique_ptr<NumberComparator> NewInt64Comparator(int64_t left);
std::unique_ptr<NumberComparator> NewUInt64Comparator(uint64_t left);

} // namespace lm
