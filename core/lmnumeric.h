// Numeric helpers on doubles and floats, and 64-bit integer and bit functions.
#pragma once

#include <cstdint>

namespace lm {

// The float nearest x; finite numbers beyond the float range become infinities
// and set the optional overflow indicator.
float DoubleToFloat(double x, bool* overflow = nullptr);
// The largest integer not above x + 0.5, computed without rounding the sum.
double RoundHalfUp(double x);
// The float rounded to 7 significant decimal digits, as a double.
double RoundFloatToSignificant(float f);
double Pow10(int n);
float PowF(float x, float y);
double CubeRoot(double x);
float CubeRootF(float x);
// lo when x < lo, hi when x > hi (also for a NaN x), else x.
double Clamp(double x, double lo, double hi);
double Max(double a, double b);
double Min(double a, double b);

bool IsNaN(double x);
bool IsFinite(double x);
bool IsPosInf(double x);
bool IsNegInf(double x);
bool IsQNaN(double x);
bool IsSNaN(double x);
bool IsNormal(double x);
bool EitherNaN(double a, double b);
// -1, 0 or 1 by sign (-0 gives 0); NaN for NaN.
double SignOf(double x);
double NaNValue();
double PosInfValue();
double NegInfValue();
double Abs(double x);
bool HaveSameSignOrZero(double a, double b);

// The lowest value stays itself (two's complement has no positive twin for it).
int64_t AbsInt64(int64_t v);
int SignInt64(int64_t v);
int64_t SignInt64AsInt64(int64_t v);
int SignUInt64(uint64_t v);
int CompareInt64(int64_t a, int64_t b);
int CompareUInt64(uint64_t a, uint64_t b);
int64_t MaxInt64(int64_t a, int64_t b);
int64_t MinInt64(int64_t a, int64_t b);
uint64_t MaxUInt64(uint64_t a, uint64_t b);
uint64_t MinUInt64(uint64_t a, uint64_t b);
uint64_t AbsDiffInt64(int64_t a, int64_t b);
uint64_t AbsDiffUInt64(uint64_t a, uint64_t b);

// Takes the low `bits` bits (2 to 63) as a two's complement number; the optional
// overflow indicator tells that the bits above the width did not agree with it.
int64_t SignExtend(int bits, uint64_t value, bool* overflow = nullptr);
uint64_t LowMask(unsigned count, unsigned shift = 0);
bool TestBit(uint64_t value, unsigned bit);
bool SetBit(uint64_t& value, unsigned bit, bool on);
uint64_t ExtractBits(uint64_t value, unsigned shift, unsigned width);
bool InsertBits(uint64_t& value, unsigned shift, unsigned width, uint64_t bits);
int PopCount(uint64_t value);
int CountZeroBits(uint64_t value);
int Parity(uint64_t value);
bool IsPowerOfTwo(uint64_t value);
uint64_t HighestSetBit(uint64_t value, uint64_t defaultValue);
int HighestSetBitIndex(uint64_t value, int defaultIndex);
uint64_t LowestSetBit(uint64_t value, uint64_t defaultValue);
int LowestSetBitIndex(uint64_t value, int defaultIndex);
uint64_t BitSelect(uint64_t a, uint64_t b, uint64_t mask);
uint8_t ReverseBits8(uint8_t value);
uint64_t ReverseBits64(uint64_t value);
uint64_t ReverseNibbles64(uint64_t value);
uint64_t ByteSwap64(uint64_t value);
uint64_t ReverseWords64(uint64_t value);
uint64_t SwapHalves64(uint64_t value);

} // namespace lm
