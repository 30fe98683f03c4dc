// Numbers to wide text: the text form of values, and a formatting toolkit with
// grouping, fixed-point, exponents, durations and dates.
#pragma once

#include <cstdint>
#include <string>

namespace lm {

// Flag bits of the toolkit writers.
enum FormatFlags : unsigned {
    kFormatPlusSign = 1u << 0,          // "+" in front of positive numbers
    kFormatSignedMagnitude = 1u << 1,   // hex: "-" and the magnitude (with a negative minimum digit count)
    kFormatZeroFill = 1u << 2,          // fill the width with leading zeros
    kFormatTrimZeros = 1u << 3,         // drop trailing fraction zeros
    kFormatKeepPoint = 1u << 4,         // keep the decimal point when no fraction digit remains
    kFormatCutNegative = 1u << 5,       // hex: cut negative numbers to the minimum digits
    kFormatUpperCase = 1u << 6,         // upper-case hex letters; "E" as exponent mark
    kFormatZeroWithThreeDecimals = 1u << 7,
    kFormatBlankBeforeExponent = 1u << 9,
    kFormatCompactExponent = 1u << 12,
    kFormatTimesTenExponent = 1u << 14, // "·10^" as exponent mark
    kFormatWithExponent = 1u << 15,
};

// The text form of values.
std::wstring Int64ToString(int64_t value);
std::wstring UInt64ToString(uint64_t value);
// "%.*g" with 16 significant digits in the thread's numeric locale; special
// numbers as "inf", "-inf", "nan", "-nan(ind)" and "nan(snan)".
std::wstring DoubleToString(double value);
// The same with 7 significant digits.
std::wstring FloatToString(float value);

// The decimal point or thousands separator of the thread's locale as it stands
// (possibly empty), and with "." and "," in place of an empty one.
std::wstring NumericLocaleText(bool thousandsSeparator);
std::wstring GetDecimalPoint();
std::wstring GetThousandsSeparator();

// Count of decimal (hexadecimal) digits of a value; 0 has one digit.
int CountDigits(uint64_t value);
int CountHexDigits(uint64_t value);
// The letter of an SI power of ten ("k" for 3); empty for powers without one.
std::wstring SIPrefix(int power, bool microSign);

// "0x" and 2, 4, 8 or (for any other count) 16 lower-case hex digits.
std::wstring FormatHexFixed(int64_t value, int digits, bool cut);
int64_t CutToHexDigits(int digits, int64_t value);
std::wstring FormatSignedWithHex(int64_t value, int digits);
std::wstring FormatUnsignedWithHex(uint64_t value, int digits);

std::wstring FormatSignedDecimal(int64_t value, unsigned flags, int groupSize, const std::wstring& separator);
std::wstring FormatUnsignedDecimal(uint64_t value, unsigned flags, int groupSize, const std::wstring& separator);
std::wstring FormatSignedHex(int64_t value, int minDigits, int width, unsigned flags, int groupSize,
                             const std::wstring& separator);
std::wstring FormatUnsignedHex(uint64_t value, int minDigits, int width, unsigned flags, int groupSize,
                               const std::wstring& separator);
// Fixed-point text: 0 to 15 decimals (a negative count means 9), rounded half up.
std::wstring WriteFixed(double value, int decimals, unsigned flags, int groupSize = 0,
                        const std::wstring& separator = std::wstring(), const std::wstring& decimalPoint = L".",
                        wchar_t beforePoint = 0);
std::wstring FormatExponent(int exponent, bool compact);
std::wstring FormatReal(double value, int precision, unsigned flags, int groupSize = 0,
                        const std::wstring& separator = std::wstring(), const std::wstring& nanText = L"nan",
                        const std::wstring& infText = L"inf");

// Durations and dates; seconds, and for dates seconds since 1970-01-01 UTC.
std::wstring FormatHms(double seconds, int precision, unsigned flags, int groupSize = 0,
                       const std::wstring& separator = std::wstring());
std::wstring FormatDays(double seconds, unsigned flags);
std::wstring FormatDaysHms(double seconds, int precision, unsigned flags);
std::wstring FormatDate(double seconds);
std::wstring FormatDateTime(double seconds, int precision, unsigned flags);

// Null text gives an empty result; width 0 to 255, negative pads nothing.
std::wstring PadText(const wchar_t* text, const wchar_t* prefix, bool usePrefix, int width);
std::wstring PadLeft(int width, wchar_t extra, const std::wstring& text);

struct NumberTextParts {
    std::wstring before;
    std::wstring integerDigits;
    std::wstring decimalPoint;
    std::wstring fractionDigits;
    std::wstring after;
};
// Positions of the first digit, the decimal point and the last fraction digit
// (std::wstring::npos where there is none); false when the text has no digit.
bool FindNumberParts(const std::wstring& text, size_t& firstDigit, size_t& point, size_t& lastFractionDigit);
NumberTextParts SplitNumberText(const std::wstring& text);

// Rounded half up; 0 below 0 (and for NaN), the largest value above the range.
uint64_t RoundToUInt64(double value);
bool IsDecimalDigit(wchar_t c);
bool IsHexDigit(wchar_t c);
wchar_t HexDigitChar(int value, bool upperCase, wchar_t fallback);
bool IsNegative(int32_t value);
bool IsBelowSmallestNormal(double value);
std::wstring SelectText(bool first, const std::wstring& firstText, const std::wstring& secondText);
int MapFormatCode(int code);

} // namespace lm
