/*
 * Turns floating-point numbers, integers, limits and time spans into display text. FormatDouble
 * picks the fixed form or, for negative decimals, the automatic one, and both get their printf
 * format from MakeFixedFormat, which clamps precision and width. Times in milliseconds and in 100
 * ns ticks share one integer path: Split takes off the sign, then the seconds or clock form rounds
 * the magnitude at the scale that TimeScale gives.
 */
#include "common.wx/lmxnumberformat.h"

#include "common.wx/lmxnumberparse.h"
#include "common.wx/lmxstandardtexts.h"
#include "core/lmformat.h"

#include <wx/intl.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace lmx {

namespace {

wxString PadLeft(const wxString& text, int width)
{
    width = ClampFormatWidth(width);
    if (width <= 0 || text.length() >= static_cast<size_t>(width))
        return text;
    return wxString(wxT(' '), static_cast<size_t>(width) - text.length()) + text;
}

// Zeros are trimmed first, then digits grouped, then the exponent added, because both helpers
// expect the number to end the text. 12345678901 has exponent 10 and engineering 9, so the
// mantissa 12.345678901 gets 3 decimals and, without a group separator, reads "12.346E+009".
wxString FormatDoubleAutomatic(double value, int width, const wxString& groupSeparator)
{
    if (value == 0)
        return wxT("0");
    // Not a number and infinity take the path of precision 0 without exponent, in the
    // system's own spelling of special numbers.
    if (!std::isfinite(value))
        return PadLeft(wxString(lm::DoubleToString(value)), width);

    // Zero and non-finite values must have returned by now: their logarithm gives no exponent that
    // fits an int.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Large values get an engineering exponent; small values never do.
    const int engineering = exponent > 9 ? 3 * (exponent / 3) : 0;
    const double mantissa = engineering != 0 ? value / std::pow(10.0, engineering) : value;
    // Aims at seven significant digits: 1234.5 has logarithm 3.09, so 7 - 3.09 rounds down to 3
    // decimals, and "1234.500" is trimmed to "1234.5" later. Above a million the result drops
    // below 1 and no decimals are written.
    const double significant = std::floor(7 - std::log10(std::fabs(mantissa)));
    int precision = significant >= 1 ? static_cast<int>(significant) : 0;
    // A mantissa above 10 yields 5 decimals or fewer and is written with 3 instead; 1.5 yields 6
    // and keeps them.
    if (engineering != 0 && precision < 6)
        precision = 3;

    wxString text = wxString::Format(MakeFixedFormat(precision, width), mantissa);
    text = TrimTrailingZeros(text, false);
    if (!groupSeparator.empty())
        text = InsertDigitGroups(text, GetLocaleDecimalPoint(), groupSeparator, groupSeparator, 3);
    if (engineering != 0)
        text += wxString::Format(wxT("%sE%+04d"), groupSeparator, engineering);
    return text;
}

// A negative or too large count means all the decimals the scale has, which also keeps the
// exponents given to PowerOfTen non-negative.
int ClampDecimals(int decimals, int maxDecimals)
{
    return (decimals < 0 || decimals > maxDecimals) ? maxDecimals : decimals;
}

// Fits 64 bits up to exponent 19; the callers here stay at 7 or below.
uint64_t PowerOfTen(int exponent)
{
    uint64_t result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// The buffer holds the 20 digits of the largest 64-bit value and the NUL. The format must take a
// uint64_t, as PRIu64 does.
wxString FormatUnsigned(const char* format, uint64_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return wxString::FromAscii(buffer);
}

// Fills up to the digit count but never cuts: 5 with 2 digits gives "05", 123 stays "123".
wxString ZeroPadded(uint64_t value, int digits)
{
    std::string text = std::to_string(value);
    if (digits > 0 && static_cast<size_t>(digits) > text.size())
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return wxString::FromAscii(text.c_str());
}

// Time units of the two duration families: milliseconds (3 decimal digits per second)
// and 100 ns ticks (7 decimal digits per second).
struct TimeScale {
    // Kept as a power of ten, so that one number gives both the units per second and the most
    // decimals a time can show.
    int digitsPerSecond;
    uint64_t UnitsPerSecond() const { return PowerOfTen(digitsPerSecond); }
};

// Sign and magnitude, so that the most negative value has a magnitude too.
struct SignedMagnitude {
    bool negative;
    uint64_t magnitude;
};

// Unsigned subtraction wraps, so the lowest int64_t gives 2^63, where negating the signed value
// would overflow.
SignedMagnitude Split(int64_t value)
{
    return {value < 0, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)};
}

// Rounds the magnitude, so halves go away from zero for both signs. For -1236 ms with 2 decimals
// the last decimal is worth 10 ms; 1236 + 5 = 1241 gives whole 1 and fraction 241 / 10 = 24, hence
// "-1.24".
wxString FormatSecondsScaled(SignedMagnitude time, int decimals, bool leadingZero, TimeScale scale)
{
    const int d = ClampDecimals(decimals, scale.digitsPerSecond);
    wxString text = time.negative ? wxT("-") : wxT("");
    const uint64_t unitOfLastDecimal = PowerOfTen(scale.digitsPerSecond - d);
    // Cannot overflow: the magnitude is at most 2^63 and the half unit at most 5000000. With all
    // decimals kept the unit is 1, its half is 0 and nothing is rounded.
    const uint64_t rounded = time.magnitude + unitOfLastDecimal / 2;
    const uint64_t whole = rounded / scale.UnitsPerSecond();
    const uint64_t fraction = (rounded % scale.UnitsPerSecond()) / unitOfLastDecimal;
    if (whole != 0) {
        text += FormatUnsigned("%" PRIu64, whole);
    } else {
        // A value that rounds to zero loses its sign.
        if (d == 0 || fraction == 0)
            text.clear();
        if (leadingZero)
            text += wxT("0");
    }
    if (d > 0)
        text += GetLocaleDecimalPoint() + ZeroPadded(fraction, d);
    return text;
}

// Rounds once, before the split into fields, so that a carry runs through all of them: 3599600 ms
// without decimals rounds to 3600 s and reads "1:00:00", not "59:60".
wxString FormatClockScaled(SignedMagnitude time, const DurationFormat& format, TimeScale scale)
{
    wxString text = time.negative ? wxT("-") : wxT("");
    const int decimals = ClampDecimals(format.clockDecimals, scale.digitsPerSecond);
    const uint64_t unitOfLastDecimal = PowerOfTen(scale.digitsPerSecond - decimals);
    const uint64_t rounded = time.magnitude + unitOfLastDecimal / 2;
    const uint64_t seconds = rounded / scale.UnitsPerSecond();
    const uint64_t remainder = rounded % scale.UnitsPerSecond();
    const uint64_t hours = seconds / 3600;
    const uint64_t minutes = (seconds / 60) % 60;
    // The leading field has no padding and the later ones have two digits; hours are left out when
    // 0, so 65 s reads "1:05".
    if (hours != 0)
        text += FormatUnsigned("%" PRIu64, hours) + format.separator + ZeroPadded(minutes, 2);
    else
        text += FormatUnsigned("%" PRIu64, minutes);
    text += format.separator + ZeroPadded(seconds % 60, 2);
    if (decimals > 0)
        text += GetLocaleDecimalPoint() + ZeroPadded(remainder / unitOfLastDecimal, decimals);
    return text;
}

// unitRange* are milliseconds; unitsPerMillisecond converts them to the time's units.
wxString FormatDurationScaled(int64_t time, const DurationFormat& format, int* usedMode, TimeScale scale)
{
    // 1 for milliseconds, 10000 for ticks. The subtraction needs a scale of at least 3 digits per
    // second.
    const int64_t unitsPerMillisecond = static_cast<int64_t>(PowerOfTen(scale.digitsPerSecond - 3));
    int mode = format.mode;
    if (mode == 0) {
        // Widened before multiplying, as a bound in ticks can exceed an int. The unrounded time
        // decides: with the default format 59999 ms takes the unit form and rounds to 60.00
        // seconds, while 60000 ms takes the clock form "1:00".
        const bool inUnitRange = static_cast<int64_t>(format.unitRangeLow) * unitsPerMillisecond < time &&
                                 time < static_cast<int64_t>(format.unitRangeHigh) * unitsPerMillisecond;
        mode = inUnitRange ? 1 : 2;
    }
    if (usedMode != nullptr)
        *usedMode = mode;
    if (mode == 1)
        return FormatSecondsScaled(Split(time), format.unitDecimals, true, scale) + format.unitText;
    return FormatClockScaled(Split(time), format, scale);
}

// Limit lines are joined by line breaks, a break only between lines.
void AddLimitLine(wxString& text, const ResText& line, const wxString& number)
{
    AppendIfNotEmpty(text, wxT("\n"));
    text += line.Format(number);
}

const TimeScale Milliseconds{3};
const TimeScale Ticks{7};

} // namespace

// The fallback matters to the callers that search for the point: an empty one would be found at
// index 0 of every text.
wxString GetLocaleDecimalPoint()
{
    const wxString point = wxLocale::GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER);
    return point.empty() ? wxString(wxT(".")) : point;
}

int ClampFormatDecimals(int decimals)
{
    return decimals < 0 ? -1 : std::min(decimals, kMaxFormatDecimals);
}

int ClampFormatWidth(int width)
{
    return width < 0 ? -1 : std::min(width, kMaxFormatWidth);
}

// The two forms treat NaN differently: the fixed one returns an empty text without unit, the
// automatic one writes it through lm::DoubleToString and still adds the unit. groupSeparator has
// no effect on the fixed form.
wxString FormatDouble(double value, int decimals, int width, const wxString& unit,
                      const wxString& groupSeparator, const wxString& beforeUnit,
                      const wxString& afterUnit)
{
    decimals = ClampFormatDecimals(decimals);
    width = ClampFormatWidth(width);
    if (decimals >= 0)
        return FormatDoubleFixed(value, decimals, width, unit, beforeUnit, afterUnit);
    wxString text = FormatDoubleAutomatic(value, width, groupSeparator);
    if (!unit.empty())
        text += FormatUnit(unit, beforeUnit, afterUnit);
    return text;
}

wxString FormatDoublePlain(double value, int decimals, int width)
{
    if (std::isnan(value))
        return wxString();
    return FormatDouble(value, decimals, width, wxString(), wxString(), wxT(" "), wxString());
}

// The width covers the number alone; the unit follows outside it. With 2 decimals the zero
// threshold is 0.001, so -0.0004 loses its sign.
wxString FormatDoubleFixed(double value, int decimals, int width, const wxString& unit,
                           const wxString& beforeUnit, const wxString& afterUnit)
{
    if (std::isnan(value))
        return wxString();
    decimals = ClampFormatDecimals(decimals);
    width = ClampFormatWidth(width);
    // "%f" writes six decimals when none are asked for; the zero threshold follows what is written.
    const int written = decimals < 0 ? 6 : decimals;
    // A value that vanishes one digit below the last written one is written as 0, not "-0.00".
    if (std::fabs(value) < std::pow(10.0, -(written + 1)))
        value = 0;
    wxString text = wxString::Format(MakeFixedFormat(decimals, width), value);
    if (!unit.empty())
        text += FormatUnit(unit, beforeUnit, afterUnit);
    return text;
}

// An empty unit would still return the two surrounding texts, so FormatDouble and
// FormatDoubleFixed test for it before they call.
wxString FormatUnit(const wxString& unit, const wxString& beforeUnit, const wxString& afterUnit)
{
    // A unit such as "1/min" would read as part of the number without brackets.
    if (IsDigitAt(unit, 0))
        return beforeUnit + wxT("[") + unit + wxT("]") + afterUnit;
    return beforeUnit + unit + afterUnit;
}

// The doubled percent sign leaves one "%" for the second formatting pass, while the numbers are
// filled in now. A point without digits means precision 0 to printf, so "%8.f" writes no decimals
// where "%f" writes six.
wxString MakeFixedFormat(int decimals, int width)
{
    decimals = ClampFormatDecimals(decimals);
    width = ClampFormatWidth(width);
    if (decimals < 0)
        return width < 0 ? wxString(wxT("%f")) : wxString::Format(wxT("%%%d.f"), width);
    if (width < 0)
        return wxString::Format(wxT("%%.%df"), decimals);
    return wxString::Format(wxT("%%%d.%df"), width, decimals);
}

bool IsDigitAt(const wxString& text, size_t index)
{
    if (index >= text.length())
        return false;
    const wxUniChar ch = text[index];
    return ch >= wxT('0') && ch <= wxT('9');
}

bool AppendIfNotEmpty(wxString& text, const wxString& separator)
{
    if (text.empty())
        return false;
    text += separator;
    return true;
}

// In "ab cd ef" the length is 8 and the middle 4; the blanks at 2 and 5 lie 2 and 1 away, so the
// result is 5.
int FindMiddleBlank(const wxString& text)
{
    const int middle = static_cast<int>(text.length() / 2);
    int best = -1;
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] != wxT(' '))
            continue;
        const int index = static_cast<int>(i);
        // "<=" keeps the later of two blanks at equal distance.
        if (best < 0 || std::abs(index - middle) <= std::abs(best - middle))
            best = index;
    }
    return best;
}

// text is read again after first has been written, so first must not be the same string as text.
// Only the one blank is dropped; blanks next to it stay.
void SplitAtMiddleBlank(const wxString& text, wxString& first, wxString& second)
{
    const int blank = FindMiddleBlank(text);
    if (blank < 0) {
        first = text;
        second.clear();
        return;
    }
    first = text.Left(static_cast<size_t>(blank));
    second = text.Mid(static_cast<size_t>(blank) + 1);
}

void ReplaceDigitsWith8(wxString& text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        if (*it >= wxT('0') && *it <= wxT('9'))
            *it = wxT('8');
    }
}

// The largest finite double and its negative stand for no limit, and infinite bounds add no line
// either. Min 0, max 10 and tolerable 20 give three lines; tolerable 5 gives two.
wxString FormatDoubleLimits(const wxString& unit, double min, double max, double tolerable, int decimals)
{
    // The unit is appended here and not by FormatUnit, so it gets neither a blank before it nor
    // brackets.
    const auto number = [decimals, &unit](double value) {
        return FormatDouble(value, decimals, -1, wxString(), wxT(" "), wxT(" "), wxString()) + unit;
    };
    const double highest = std::numeric_limits<double>::max();
    wxString text;
    if (min > -highest)
        AddLimitLine(text, stdtext::EditCtrlMinimum, number(min));
    if (max < highest)
        AddLimitLine(text, stdtext::EditCtrlMaximum, number(max));
    // A NaN tolerable value compares false both ways and adds no line.
    if (min > tolerable || tolerable > max)
        AddLimitLine(text, stdtext::EditCtrlTolerable, number(tolerable));
    return text;
}

// The type's own end values mean no limit. A tolerable value equal to a bound counts as inside.
wxString FormatLongLimits(int32_t min, int32_t max, int32_t tolerable, const wxString& unit)
{
    wxString text;
    if (min > std::numeric_limits<int32_t>::min())
        AddLimitLine(text, stdtext::EditCtrlMinimum, FormatInt64(min) + unit);
    if (max < std::numeric_limits<int32_t>::max())
        AddLimitLine(text, stdtext::EditCtrlMaximum, FormatInt64(max) + unit);
    if (tolerable < min || tolerable > max)
        AddLimitLine(text, stdtext::EditCtrlTolerable, FormatInt64(tolerable) + unit);
    return text;
}

wxString FormatULongLimits(uint32_t min, uint32_t max, uint32_t tolerable, const wxString& unit)
{
    wxString text;
    if (min != 0)
        AddLimitLine(text, stdtext::EditCtrlMinimum, FormatUInt64(min) + unit);
    if (max != std::numeric_limits<uint32_t>::max())
        AddLimitLine(text, stdtext::EditCtrlMaximum, FormatUInt64(max) + unit);
    if (tolerable < min || tolerable > max)
        AddLimitLine(text, stdtext::EditCtrlTolerable, FormatUInt64(tolerable) + unit);
    return text;
}

wxString FormatInt64(int64_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    return wxString::FromAscii(buffer);
}

wxString FormatUInt64(uint64_t value)
{
    return FormatUnsigned("%" PRIu64, value);
}

// Count 4 with value 0xAB gives "00AB". Count 0 with value 0 writes no digit at all, by the rules
// of printf, and leaves just prefix and suffix.
wxString FormatHexUInt64(int digits, uint64_t value, const wxString& prefix, const wxString& suffix)
{
    // A negative precision is ignored by the conversion, so every negative count writes no
    // leading zeros, like -1. The count comes from data: held like every precision.
    digits = ClampFormatDecimals(digits);
    // This call only measures. The length depends on digits, which can ask for up to 100
    // characters; the extra one below is for the NUL and is dropped again by the resize.
    const int length = std::snprintf(nullptr, 0, "%.*" PRIX64, digits, value);
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&buffer[0], buffer.size(), "%.*" PRIX64, digits, value);
    buffer.resize(static_cast<size_t>(length));
    return prefix + wxString::FromAscii(buffer.c_str()) + suffix;
}

// A negative value fills all 16 digits: -1 becomes sixteen times F.
wxString FormatHexInt64(int digits, int64_t value, const wxString& prefix, const wxString& suffix)
{
    return FormatHexUInt64(digits, static_cast<uint64_t>(value), prefix, suffix);
}

wxString FormatDuration(int milliseconds, const DurationFormat& format, int* usedMode)
{
    return FormatDurationScaled(milliseconds, format, usedMode, Milliseconds);
}

wxString FormatSeconds(int milliseconds, int decimals, bool leadingZero)
{
    return FormatSecondsScaled(Split(milliseconds), decimals, leadingZero, Milliseconds);
}

// The unit range in format stays in milliseconds here too and is scaled to ticks before the
// comparison.
wxString FormatDuration64(int64_t ticks, const DurationFormat& format, int* usedMode)
{
    return FormatDurationScaled(ticks, format, usedMode, Ticks);
}

// For 12345678 ticks with 3 decimals the last decimal is worth 10000 ticks; adding 5000 gives
// 12350678, so whole is 1 and the fraction 235.
wxString FormatSeconds64(int64_t ticks, int decimals, bool leadingZero)
{
    return FormatSecondsScaled(Split(ticks), decimals, leadingZero, Ticks);
}

wxString BoolToText(bool value)
{
    return value ? wxT("1") : wxT("0");
}

} // namespace lmx
