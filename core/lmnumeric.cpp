/*
 * Rounds, classifies and compares floating-point numbers, and takes apart and rearranges 64-bit
 * integers. The functions keep no state; beyond their return values they only raise the optional
 * overflow indicators, which are never cleared here, and edit the caller's value in SetBit and
 * InsertBits. SignExtend, ExtractBits and InsertBits take their masks from LowMask, which also
 * copes with counts and shifts of 64 and more.
 */
#include "core/lmnumeric.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace lm {

namespace {

// The top bit of a double's 52-bit fraction; it is set in a quiet NaN and clear in a signaling
// one.
constexpr uint64_t kQuietBit = uint64_t(1) << 51;

uint64_t BitsOf(double x)
{
    // Copying the bytes is the defined way to see the bit pattern; reading through a cast pointer
    // would break the aliasing rules.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Bit-reversal of each nibble value.
constexpr uint8_t kReversedNibble[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                         0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

} // namespace

float DoubleToFloat(double x, bool* overflow)
{
    // The range is tested before the cast because converting a finite double outside the float
    // range is undefined. NaN and infinities skip this branch and convert as they are.
    if (std::isfinite(x) && (x > FLT_MAX || x < -FLT_MAX)) {
        if (overflow)
            *overflow = true;
        return x > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return static_cast<float>(x);
}

// floor(x + 0.5) taken exactly: the sum itself would round first, turning
// 0.49999999999999994 into 1 and odd integers above 2^52 into the next even one.
double RoundHalfUp(double x)
{
    const double down = std::floor(x);
    // Halves go up for negative numbers too: -2.5 has floor -3 and a difference of 0.5, which
    // gives -2. For an infinite x the difference is NaN, the test fails and x comes back
    // unchanged.
    return x - down >= 0.5 ? down + 1.0 : down;
}

double RoundFloatToSignificant(float f)
{
    // Zero has no finite logarithm, so it must leave before log10.
    if (f == 0.0f)
        return 0.0;
    const double value = f;
    const double exponent = std::floor(std::log10(std::fabs(value)));
    // Scaling puts seven digits before the point: 1234.5678 has exponent 3 and scale 1000, so
    // about 1234567.8 becomes 1234568 and the result is 1234.568.
    const double scale = std::pow(10.0, 6.0 - exponent);
    return std::floor(value * scale + 0.5) / scale;
}

double Pow10(int n) { return std::pow(10.0, n); }
float PowF(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }
double CubeRoot(double x) { return std::pow(x, 1.0 / 3.0); }
float CubeRootF(float x) { return static_cast<float>(std::pow(static_cast<double>(x), 0.33333334f)); }

double Clamp(double x, double lo, double hi)
{
    if (x < lo)
        return lo;
    // Asking for x <= hi instead of x > hi is what sends a NaN to hi, since every comparison with
    // it is false.
    return x <= hi ? x : hi;
}

// The argument order matters for NaN: the comparison fails and a is returned, so Max(NaN, 1) is
// NaN but Max(1, NaN) is 1. Min does the same.
double Max(double a, double b) { return a < b ? b : a; }
double Min(double a, double b) { return b < a ? b : a; }

bool IsNaN(double x) { return std::isnan(x); }
bool IsFinite(double x) { return std::isfinite(x); }
bool IsPosInf(double x) { return std::isinf(x) && x > 0; }
bool IsNegInf(double x) { return std::isinf(x) && x < 0; }
bool IsQNaN(double x) { return std::isnan(x) && (BitsOf(x) & kQuietBit) != 0; }
bool IsSNaN(double x) { return std::isnan(x) && (BitsOf(x) & kQuietBit) == 0; }
bool IsNormal(double x) { return std::isnormal(x); }
bool EitherNaN(double a, double b) { return std::isnan(a) || std::isnan(b); }

double SignOf(double x)
{
    if (std::isnan(x))
        return x;
    if (x > 0)
        return 1.0;
    return x < 0 ? -1.0 : 0.0;
}

double NaNValue() { return std::numeric_limits<double>::quiet_NaN(); }
double PosInfValue() { return HUGE_VAL; }
double NegInfValue() { return -HUGE_VAL; }
double Abs(double x) { return std::fabs(x); }
// A zero of either sign agrees with both signs; a NaN on either side gives false.
bool HaveSameSignOrZero(double a, double b) { return (a >= 0 && b >= 0) || (a <= 0 && b <= 0); }

// Negating as unsigned avoids signed overflow, which would be undefined for the lowest value.
int64_t AbsInt64(int64_t v) { return v < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v; }
int SignInt64(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
int64_t SignInt64AsInt64(int64_t v) { return SignInt64(v); }
int SignUInt64(uint64_t v) { return v != 0 ? 1 : 0; }
int CompareInt64(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int CompareUInt64(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int64_t MaxInt64(int64_t a, int64_t b) { return a < b ? b : a; }
int64_t MinInt64(int64_t a, int64_t b) { return b < a ? b : a; }
uint64_t MaxUInt64(uint64_t a, uint64_t b) { return a < b ? b : a; }
uint64_t MinUInt64(uint64_t a, uint64_t b) { return b < a ? b : a; }

uint64_t AbsDiffInt64(int64_t a, int64_t b)
{
    // The subtraction is done unsigned because the distance may not fit a signed number: from the
    // lowest to the highest value it is 2^64 - 1.
    const uint64_t ua = static_cast<uint64_t>(a);
    const uint64_t ub = static_cast<uint64_t>(b);
    return a < b ? ub - ua : ua - ub;
}

uint64_t AbsDiffUInt64(uint64_t a, uint64_t b) { return a < b ? b - a : a - b; }

int64_t SignExtend(int bits, uint64_t value, bool* overflow)
{
    // Other widths return the value as it is and leave the indicator alone.
    if (bits < 2 || bits > 63)
        return static_cast<int64_t>(value);
    const uint64_t low = LowMask(static_cast<unsigned>(bits));
    const uint64_t above = value & ~low;
    bool outside;
    uint64_t result;
    // The top bit of the field decides the sign. With 8 bits, 0xFF gives -1 without overflow,
    // while 0x180 gives -128 and reports overflow because its upper bits are neither all clear nor
    // all set.
    if (TestBit(value, static_cast<unsigned>(bits - 1))) {
        result = value | ~low;
        outside = above != 0 && above != ~low;
    } else {
        result = value & low;
        outside = above != 0;
    }
    if (overflow && outside)
        *overflow = true;
    return static_cast<int64_t>(result);
}

uint64_t LowMask(unsigned count, unsigned shift)
{
    // Shifting a 64-bit value by 64 or more is undefined, so both large counts and large shifts
    // are caught first. LowMask(4, 8) is 0xF00; mask bits pushed past bit 63 are lost.
    const uint64_t mask = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    return shift >= 64 ? 0 : mask << shift;
}

bool TestBit(uint64_t value, unsigned bit) { return bit < 64 && ((value >> bit) & 1) != 0; }

bool SetBit(uint64_t& value, unsigned bit, bool on)
{
    if (bit >= 64)
        return false;
    if (on)
        value |= uint64_t(1) << bit;
    else
        value &= ~(uint64_t(1) << bit);
    return true;
}

uint64_t ExtractBits(uint64_t value, unsigned shift, unsigned width)
{
    // A field reaching past bit 63 yields just the bits that exist: shift 60 with width 8 returns
    // the top four.
    return shift >= 64 ? 0 : (value >> shift) & LowMask(width);
}

bool InsertBits(uint64_t& value, unsigned shift, unsigned width, uint64_t bits)
{
    // Bits too large for the field are refused rather than cut, and a refusal leaves value
    // untouched. Shift 60 accepts width 4, which ends at bit 63, but not width 5.
    if (shift > 63 || width == 0 || shift + width - 1 > 63 || (bits & ~LowMask(width)) != 0)
        return false;
    const uint64_t mask = LowMask(width, shift);
    value = (value & ~mask) | (bits << shift);
    return true;
}

int PopCount(uint64_t value) { return __builtin_popcountll(value); }
int CountZeroBits(uint64_t value) { return 64 - PopCount(value); }
int Parity(uint64_t value) { return PopCount(value) & 1; }
// Subtracting 1 and masking clears the lowest set bit, so nothing remains if it was the sole one.
// Zero would pass that test and is excluded separately.
bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

int HighestSetBitIndex(uint64_t value, int defaultIndex)
{
    // The count-leading-zeros builtin is undefined for 0, hence the default; LowestSetBitIndex
    // guards its builtin likewise.
    return value == 0 ? defaultIndex : 63 - __builtin_clzll(value);
}

uint64_t HighestSetBit(uint64_t value, uint64_t defaultValue)
{
    return value == 0 ? defaultValue : uint64_t(1) << HighestSetBitIndex(value, 0);
}

int LowestSetBitIndex(uint64_t value, int defaultIndex) { return value == 0 ? defaultIndex : __builtin_ctzll(value); }
uint64_t LowestSetBit(uint64_t value, uint64_t defaultValue) { return value == 0 ? defaultValue : value & (0 - value); }
uint64_t BitSelect(uint64_t a, uint64_t b, uint64_t mask) { return (a & ~mask) | (b & mask); }

uint8_t ReverseBits8(uint8_t value)
{
    // The nibbles trade places and each is reversed by table: 0x12 becomes 0x48.
    return static_cast<uint8_t>((kReversedNibble[value & 0xF] << 4) | kReversedNibble[value >> 4]);
}

uint64_t ReverseBits64(uint64_t value)
{
    uint64_t result = 0;
    for (int nibble = 0; nibble < 16; ++nibble) {
        // The lowest nibble is taken first and is pushed to the top by the later shifts, so bit 0
        // ends up as bit 63.
        result = (result << 4) | kReversedNibble[value & 0xF];
        value >>= 4;
    }
    return result;
}

uint64_t ReverseNibbles64(uint64_t value)
{
    uint64_t result = 0;
    for (int nibble = 0; nibble < 16; ++nibble) {
        result = (result << 4) | (value & 0xF);
        value >>= 4;
    }
    return result;
}

uint64_t ByteSwap64(uint64_t value) { return __builtin_bswap64(value); }

uint64_t ReverseWords64(uint64_t value)
{
    // Each term moves one 16-bit word: 0x1111222233334444 becomes 0x4444333322221111.
    return ((value & 0xFFFF) << 48) | ((value & 0xFFFF0000) << 16) | ((value >> 16) & 0xFFFF0000) | (value >> 48);
}

uint64_t SwapHalves64(uint64_t value) { return (value << 32) | (value >> 32); }

} // namespace lm
