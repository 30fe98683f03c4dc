/*
 * Checks the numeric helpers: conversion to float, rounding, classification of special numbers,
 * integer signs and differences, and operations on bits. The cases concentrate on inputs where the
 * obvious formula fails, such as a sum that rounds, a negation that overflows or a shift by the
 * full 64 bits. Functions that can refuse their input report it through a returned bool or an
 * overflow flag, and both outcomes are tested.
 */
#include "core/lmnumeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const double kInf = HUGE_VAL;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Needed for the signalling NaN, whose exact bits must reach the function under test.
double DoubleFromBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// An infinite input becomes an infinite float without being an overflow; only a finite number that
// turns infinite is one. The flag's pointer may be left out, as in the NaN case.
TEST(DoubleToFloat, OverflowOnlyForFiniteNumbersBeyondTheRange)
{
    struct Case {
        double x;
        float expected;
        bool overflow;
    };
    const Case cases[] = {
        {1e39, HUGE_VALF, true},
        {-1e39, -HUGE_VALF, true},
        {kInf, HUGE_VALF, false},
        {-kInf, -HUGE_VALF, false},
        {3.4028234663852886e38, FLT_MAX, false},
        {0.5, 0.5f, false},
    };
    for (const Case& c : cases) {
        bool overflow = false;
        EXPECT_EQ(lm::DoubleToFloat(c.x, &overflow), c.expected) << c.x;
        EXPECT_EQ(overflow, c.overflow) << c.x;
    }
    EXPECT_TRUE(std::isnan(lm::DoubleToFloat(kNaN)));
}

// Halves go toward positive infinity, so -2.5 becomes -2. Adding 0.5 and rounding down is not
// enough: 4503599627370497 is 2^52 + 1, where doubles are whole numbers and the sum would move to
// the even neighbour. Rounding a float to seven significant digits gives the double 0.1 for 0.1f,
// free of the float's error.
TEST(Rounding, HalvesGoUpward)
{
    EXPECT_EQ(lm::RoundHalfUp(2.5), 3.0);
    EXPECT_EQ(lm::RoundHalfUp(-2.5), -2.0);
    EXPECT_EQ(lm::RoundHalfUp(-3.4), -3.0);
    EXPECT_EQ(lm::RoundHalfUp(0.49999999999999994), 0.0) << "the plain sum would round to 1";
    EXPECT_EQ(lm::RoundHalfUp(4503599627370497.0), 4503599627370497.0) << "the plain sum would round to even";
    EXPECT_EQ(lm::RoundHalfUp(HUGE_VAL), HUGE_VAL);
    EXPECT_EQ(lm::RoundFloatToSignificant(0.1f), 0.1);
    EXPECT_EQ(lm::RoundFloatToSignificant(0.0f), 0.0);
    EXPECT_EQ(lm::RoundFloatToSignificant(123456789.0f), 123456800.0);
    EXPECT_EQ(lm::RoundFloatToSignificant(-1.5f), -1.5);
}

// The cube root of a negative number is NaN here, unlike with std::cbrt. Clamping NaN gives the
// upper bound, so a caller never gets NaN back from these bounds.
TEST(NumericFunctions, PowersRootsAndClamp)
{
    EXPECT_EQ(lm::Pow10(3), 1000.0);
    EXPECT_EQ(lm::Pow10(-2), 0.01);
    EXPECT_EQ(lm::PowF(2.0f, 10.0f), 1024.0f);
    EXPECT_NEAR(lm::CubeRoot(27.0), 3.0, 1e-15);
    EXPECT_TRUE(std::isnan(lm::CubeRoot(-8.0)));
    EXPECT_NEAR(lm::CubeRootF(8.0f), 2.0f, 1e-6f);
    EXPECT_EQ(lm::Clamp(-1, 0, 10), 0);
    EXPECT_EQ(lm::Clamp(11, 0, 10), 10);
    EXPECT_EQ(lm::Clamp(5, 0, 10), 5);
    EXPECT_EQ(lm::Clamp(kNaN, 0, 10), 10);
    EXPECT_EQ(lm::Max(1, 2), 2);
    EXPECT_EQ(lm::Min(1, 2), 1);
}

// Signalling and quiet NaN exclude each other, and infinity is neither. Zero agrees with either
// sign, while a NaN has a NaN as its sign.
TEST(NumericFunctions, Classification)
{
    const double signalling = DoubleFromBits(0x7FF0000000000001ULL);
    EXPECT_TRUE(lm::IsSNaN(signalling));
    EXPECT_FALSE(lm::IsQNaN(signalling));
    EXPECT_TRUE(lm::IsQNaN(kNaN));
    EXPECT_FALSE(lm::IsSNaN(kNaN));
    EXPECT_FALSE(lm::IsSNaN(kInf));
    EXPECT_TRUE(lm::IsPosInf(lm::PosInfValue()));
    EXPECT_TRUE(lm::IsNegInf(lm::NegInfValue()));
    EXPECT_FALSE(lm::IsFinite(kInf));
    EXPECT_FALSE(lm::IsNormal(DBL_MIN / 2));
    EXPECT_TRUE(lm::EitherNaN(1, lm::NaNValue()));
    EXPECT_EQ(lm::SignOf(-0.0), 0.0);
    EXPECT_EQ(lm::SignOf(-3), -1.0);
    EXPECT_TRUE(std::isnan(lm::SignOf(kNaN)));
    EXPECT_TRUE(lm::HaveSameSignOrZero(0, -1));
    EXPECT_FALSE(lm::HaveSameSignOrZero(1, -1));
}

// The magnitude of INT64_MIN does not fit its type, so the value comes back unchanged and still
// negative. Differences are unsigned because the distance between the two extremes is 2^64 - 1.
TEST(IntegerFunctions, SignsComparisonsAndDifferences)
{
    EXPECT_EQ(lm::AbsInt64(-5), 5);
    EXPECT_EQ(lm::AbsInt64(INT64_MIN), INT64_MIN);
    EXPECT_EQ(lm::SignInt64(-7), -1);
    EXPECT_EQ(lm::SignInt64AsInt64(7), 1);
    EXPECT_EQ(lm::SignUInt64(0), 0);
    EXPECT_EQ(lm::CompareInt64(-1, 1), -1);
    EXPECT_EQ(lm::CompareUInt64(2, 1), 1);
    EXPECT_EQ(lm::MaxInt64(-1, -2), -1);
    EXPECT_EQ(lm::MinUInt64(1, 2), 1u);
    EXPECT_EQ(lm::AbsDiffInt64(INT64_MIN, INT64_MAX), UINT64_MAX);
    EXPECT_EQ(lm::AbsDiffUInt64(3, 10), 7u);
}

// Overflow means that the bits above the width are neither all zero nor a copy of the sign bit:
// 0xFF is a plain -1 in eight bits, 0x1FF gives -1 with the flag set. A width of 1 is not
// extended, so the value 1 stays 1.
TEST(SignExtend, ByWidth)
{
    struct Case {
        int bits;
        uint64_t value;
        int64_t expected;
        bool overflow;
    };
    const Case cases[] = {
        {8, 0xFF, -1, false},
        {8, 0x1FF, -1, true},
        {8, 0xFFFFFFFFFFFFFF80ULL, -128, false},
        {8, 0x7F, 127, false},
        {8, 0x17F, 127, true},
        {16, 0x8000, -32768, false},
        {64, 0x1FF, 0x1FF, false},
        {1, 0x1, 1, false},
    };
    for (const Case& c : cases) {
        bool overflow = false;
        EXPECT_EQ(lm::SignExtend(c.bits, c.value, &overflow), c.expected) << c.bits << " " << c.value;
        EXPECT_EQ(overflow, c.overflow) << c.bits << " " << c.value;
    }
}

// Shifting by 64 is undefined in C++, so masks of 64 or more bits and bit number 64 need their own
// handling. Inserting refuses an empty field, one that passes bit 63 and a value wider than the
// field; 0x12 put into bits 4 to 11 of 0xFFFF gives 0xF12F.
TEST(BitFunctions, MasksAndFields)
{
    EXPECT_EQ(lm::LowMask(4, 8), 0xF00u);
    EXPECT_EQ(lm::LowMask(0), 0u);
    EXPECT_EQ(lm::LowMask(64), UINT64_MAX);
    EXPECT_EQ(lm::LowMask(70), UINT64_MAX);

    uint64_t value = 0;
    EXPECT_TRUE(lm::SetBit(value, 63, true));
    EXPECT_TRUE(lm::TestBit(value, 63));
    EXPECT_FALSE(lm::SetBit(value, 64, true));
    EXPECT_FALSE(lm::TestBit(value, 64));
    EXPECT_TRUE(lm::SetBit(value, 63, false));
    EXPECT_EQ(value, 0u);

    EXPECT_EQ(lm::ExtractBits(0xABCD, 4, 8), 0xBCu);
    EXPECT_EQ(lm::ExtractBits(UINT64_MAX, 0, 64), UINT64_MAX);
    value = 0xFFFF;
    EXPECT_TRUE(lm::InsertBits(value, 4, 8, 0x12));
    EXPECT_EQ(value, 0xF12Fu);
    EXPECT_FALSE(lm::InsertBits(value, 60, 8, 0));
    EXPECT_FALSE(lm::InsertBits(value, 64, 1, 0));
    EXPECT_FALSE(lm::InsertBits(value, 0, 0, 0));
    EXPECT_FALSE(lm::InsertBits(value, 0, 4, 0x10));
    EXPECT_TRUE(lm::InsertBits(value, 0, 64, 7));
    EXPECT_EQ(value, 7u);
}

// The searches return their second argument when no bit is set. BitSelect takes the second
// operand's bits where the mask is set and the first's elsewhere: 0xF000 from the first and 0x00F0
// from the second make 0xF0F0.
TEST(BitFunctions, CountsAndSearches)
{
    EXPECT_EQ(lm::PopCount(0xF0F0), 8);
    EXPECT_EQ(lm::CountZeroBits(0xF0F0), 56);
    EXPECT_EQ(lm::Parity(7), 1);
    EXPECT_TRUE(lm::IsPowerOfTwo(1ULL << 40));
    EXPECT_FALSE(lm::IsPowerOfTwo(0));
    EXPECT_EQ(lm::HighestSetBit(0x1234, 99), 0x1000u);
    EXPECT_EQ(lm::HighestSetBitIndex(0x1234, 99), 12);
    EXPECT_EQ(lm::LowestSetBit(0x1230, 99), 0x10u);
    EXPECT_EQ(lm::LowestSetBitIndex(0x1230, 99), 4);
    EXPECT_EQ(lm::HighestSetBitIndex(0, -1), -1);
    EXPECT_EQ(lm::LowestSetBit(0, 99), 99u);
    EXPECT_EQ(lm::BitSelect(0xFF00, 0x00FF, 0x0FF0), 0xF0F0u);
}

// The input's sixteen hex digits all differ, so each result shows which unit was moved: bits,
// digits, bytes, 16-bit words or halves. For single bits, 0x12 is 00010010 and turns into
// 01001000, which is 0x48.
TEST(BitFunctions, Reversals)
{
    EXPECT_EQ(lm::ReverseBits8(0x01), 0x80);
    EXPECT_EQ(lm::ReverseBits8(0x3C), 0x3C);
    EXPECT_EQ(lm::ReverseBits8(0x12), 0x48);
    EXPECT_EQ(lm::ReverseBits64(1), 0x8000000000000000ULL);
    EXPECT_EQ(lm::ReverseBits64(0x0123456789ABCDEFULL), 0xF7B3D591E6A2C480ULL);
    EXPECT_EQ(lm::ReverseNibbles64(0x0123456789ABCDEFULL), 0xFEDCBA9876543210ULL);
    EXPECT_EQ(lm::ByteSwap64(0x0123456789ABCDEFULL), 0xEFCDAB8967452301ULL);
    EXPECT_EQ(lm::ReverseWords64(0x0123456789ABCDEFULL), 0xCDEF89AB45670123ULL);
    EXPECT_EQ(lm::SwapHalves64(0x0123456789ABCDEFULL), 0x89ABCDEF01234567ULL);
}

} // namespace
