/*
 * Turns integers, real numbers, durations and dates into wide text, and splits such text into its
 * parts again. Low-level writers fill a caller's buffer and return the length; the string
 * functions wrap them and add sign, digit groups, zero fill and padding. Real numbers pass from
 * FormatReal to WriteFixed, which scales them to one 64-bit integer and cuts that into integer and
 * fraction digits; the duration and date functions build on these. The decimal point comes from
 * the calling thread's locale at the time of the call, so a locale switch has to enclose the
 * formatting call.
 */
#include "core/lmformat.h"

#include "core/lmnumeric.h"
#include "core/lmnumbertext.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <clocale>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <langinfo.h>

namespace lm {

namespace {

// The index is the exponent, so WriteFixed can take its unit directly from here. 10^19 is the last
// power of ten that fits 64 bits.
constexpr uint64_t kPowersOfTen[20] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL,
                                       10000000000000000000ULL};

constexpr uint64_t kPowersOfSixteen[16] = {
    0x1ULL,         0x10ULL,         0x100ULL,         0x1000ULL,         0x10000ULL,         0x100000ULL,
    0x1000000ULL,   0x10000000ULL,   0x100000000ULL,   0x1000000000ULL,   0x10000000000ULL,   0x100000000000ULL,
    0x1000000000000ULL, 0x10000000000000ULL, 0x100000000000000ULL, 0x1000000000000000ULL};

// Number of table entries not greater than the value, by bisection.
int CountEntriesNotAbove(const uint64_t* table, int size, uint64_t value)
{
    // The table must ascend. Entries before low are not greater than the value, and entries from
    // high on are greater; the loop ends when the two meet.
    int low = 0;
    int high = size;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (table[middle] <= value)
            low = middle + 1;
        else
            high = middle;
    }
    // Zero lies below the first entry, yet it is written with one digit. 1000 is not below 1, 10,
    // 100 and 1000, which gives 4.
    return low == 0 ? 1 : low;
}

// The top mantissa bit of an IEEE double; in a NaN it is set for the quiet kind and clear for the
// signalling kind.
constexpr uint64_t kQuietBit = uint64_t(1) << 51;
constexpr uint64_t kSignBit = uint64_t(1) << 63;

// The texts of special numbers come from the bit pattern, so they read the same
// on every C library: a set sign on a quiet NaN marks the indefinite NaN that
// invalid operations produce. Null for any other number.
const wchar_t* SpecialNumberText(double value)
{
    if (std::isinf(value))
        return value < 0 ? L"-inf" : L"inf";
    if (!std::isnan(value))
        return nullptr;
    uint64_t bits;
    // Copying the bytes reads the pattern without breaking the aliasing rules, as a pointer cast
    // would.
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & kQuietBit) == 0)
        return L"nan(snan)";
    return (bits & kSignBit) != 0 ? L"-nan(ind)" : L"nan";
}

size_t CopyText(const wchar_t* text, NumberTextBuffer& buffer)
{
    const size_t length = std::wcslen(text);
    // The extra character is the terminator, so the buffer needs room for one more than the
    // returned length.
    std::wmemcpy(buffer, text, length + 1);
    return length;
}

// Whether the thread's locale writes numbers as the C locale does.
bool DecimalPointIsDot()
{
    const char* point = nl_langinfo(RADIXCHAR);
    return point && point[0] == '.' && point[1] == '\0';
}

// "%.*g": with the C locale's point, through to_chars, which gives the same
// text as printf there at a fraction of swprintf's cost; with any other point
// through swprintf, which writes it.
size_t PrintGeneral(double value, int precision, NumberTextBuffer& buffer)
{
    // Taken out first because both printing routes below have their own spellings for NaN.
    if (const wchar_t* special = SpecialNumberText(value))
        return CopyText(special, buffer);
    if (DecimalPointIsDot()) {
        char digits[kNumberTextRoom];
        // The precision counts significant digits, not decimals. One place is held back because
        // to_chars writes no terminator; it is added after widening.
        const std::to_chars_result result =
            std::to_chars(digits, digits + kNumberTextRoom - 1, value, std::chars_format::general, precision);
        // A text that does not fit gives length 0 and an empty buffer instead of a cut number.
        const size_t length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - digits) : 0;
        std::copy(digits, digits + length, buffer);
        buffer[length] = L'\0';
        return length;
    }
    const int length = std::swprintf(buffer, kNumberTextRoom, L"%.*g", precision, value);
    // swprintf reports a negative count when the text does not fit, and the buffer is then
    // emptied, as on the other route.
    if (length <= 0) {
        buffer[0] = L'\0';
        return 0;
    }
    return static_cast<size_t>(length);
}

std::wstring PrintGeneral(double value, int precision)
{
    NumberTextBuffer buffer;
    const size_t length = PrintGeneral(value, precision, buffer);
    return std::wstring(buffer, length);
}

std::wstring MultibyteToWide(const char* text)
{
    wchar_t buffer[64];
    std::mbstate_t state{};
    // At most 63 characters are converted, and the terminator may then be absent, so the string is
    // built from the count. Bytes that are invalid in the thread's character set give an empty
    // text, for which NonEmpty can supply a fallback.
    const size_t length = std::mbsrtowcs(buffer, &text, 63, &state);
    if (length == static_cast<size_t>(-1))
        return std::wstring();
    return std::wstring(buffer, length);
}

std::wstring NonEmpty(std::wstring text, const wchar_t* fallback) { return text.empty() ? fallback : text; }

// Writes digit characters with a separator between groups counted from the units digit.
void AppendGrouped(std::wstring& out, const std::wstring& digits, int groupSize, const std::wstring& separator)
{
    if (groupSize <= 0 || separator.empty()) {
        out += digits;
        return;
    }
    const int total = static_cast<int>(digits.size());
    // The first group takes the remainder: 7 digits in groups of 3 start with 7 % 3 = 1, so
    // "1234567" becomes "1,234,567". A remainder of zero means a full first group.
    int counter = total % groupSize;
    if (counter == 0)
        counter = groupSize;
    for (int i = 0; i < total; ++i) {
        out += digits[static_cast<size_t>(i)];
        if (--counter == 0) {
            // No separator follows the units digit.
            if (i != total - 1)
                out += separator;
            counter = groupSize;
        }
    }
}

// Fraction digits are grouped counting from the decimal point.
void AppendFractionGrouped(std::wstring& out, const std::wstring& digits, int groupSize, const std::wstring& separator)
{
    for (size_t i = 0; i < digits.size(); ++i) {
        // The separator goes before a digit, so none is left at the end: "1234567" in groups of 3
        // reads "123 456 7" with a blank as separator.
        if (groupSize > 0 && i > 0 && i % static_cast<size_t>(groupSize) == 0)
            out += separator;
        out += digits[i];
    }
}

// Digits that fit a width that also holds group separators.
int DigitsForWidth(int width, int groupSize, const std::wstring& separator)
{
    if (groupSize <= 0 || separator.empty())
        return width;
    // One span is a group with its separator. Width 12, groups of 4 and a one-character separator
    // give 12 / 5 * 4 + 12 % 5 = 10 digits, and "12 3456 7890" fills the 12 columns. Width 10
    // gives 8 digits in 9 columns, and ComposeHex pads the last column with a blank.
    const int span = groupSize + static_cast<int>(separator.size());
    return width / span * groupSize + width % span;
}

std::wstring HexDigitsOf(uint64_t value, bool upperCase)
{
    std::wstring digits;
    // The body runs at least once, so zero gives "0".
    do {
        digits.insert(digits.begin(), HexDigitChar(static_cast<int>(value & 0xF), upperCase, L'?'));
        value >>= 4;
    } while (value != 0);
    return digits;
}

std::wstring ComposeHex(const std::wstring& sign, uint64_t magnitude, int minDigits, int width, unsigned flags,
                        int groupSize, const std::wstring& separator)
{
    std::wstring digits = HexDigitsOf(magnitude, (flags & kFormatUpperCase) != 0);
    int wanted = minDigits;
    if ((flags & kFormatZeroFill) != 0 && width > 0) {
        // The sign takes its column before the zeros are counted. For 0x1f with zero fill, width 9
        // and groups of 4 with a blank, the room is 9, which gives 8 digits and "0000 001f". More
        // digits than wanted are kept, not cut.
        const int room = width - static_cast<int>(sign.size());
        wanted = std::max(wanted, DigitsForWidth(room, groupSize, separator));
    }
    if (static_cast<int>(digits.size()) < wanted)
        digits.insert(0, static_cast<size_t>(wanted) - digits.size(), L'0');
    std::wstring text = sign;
    AppendGrouped(text, digits, groupSize, separator);
    return PadText(text.c_str(), nullptr, false, width);
}

std::wstring SignText(bool negative, unsigned flags)
{
    if (negative)
        return L"-";
    // The plus is written whenever the flag is passed, so callers that want none on zero pass 0 as
    // flags.
    return (flags & kFormatPlusSign) != 0 ? L"+" : L"";
}

} // namespace

namespace {

// Digits written backwards, then moved to the buffer's start: the wide
// to_wstring goes through swprintf, which costs more than the rest of writing
// a number to a file.
size_t DecimalText(bool negative, uint64_t magnitude, NumberTextBuffer& buffer)
{
    wchar_t text[21]; // a sign and the 20 digits of the largest value
    wchar_t* const end = text + 21;
    wchar_t* first = end;
    // Runs at least once, so zero yields one digit.
    do {
        *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--first = L'-';
    const size_t length = static_cast<size_t>(end - first);
    std::wmemcpy(buffer, first, length);
    buffer[length] = L'\0';
    return length;
}

// Value is deduced from the argument and from the writer's signature, so the two must agree
// exactly.
template <class Value>
std::wstring TextOf(Value value, size_t (*toText)(Value, NumberTextBuffer&))
{
    NumberTextBuffer buffer;
    const size_t length = toText(value, buffer);
    return std::wstring(buffer, length);
}

} // namespace

size_t Int64ToText(int64_t value, NumberTextBuffer& buffer)
{
    // Negated as unsigned because the smallest int64_t has no positive counterpart: 0 - 2^63 wraps
    // to 2^63, which is its magnitude.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return DecimalText(value < 0, magnitude, buffer);
}

size_t UInt64ToText(uint64_t value, NumberTextBuffer& buffer) { return DecimalText(false, value, buffer); }
// 16 significant digits hide binary noise: 0.1 + 0.2 reads "0.3", because the 17th digit that
// tells it apart is not written. Reading the text back may therefore give a neighbouring double.
size_t DoubleToText(double value, NumberTextBuffer& buffer) { return PrintGeneral(value, 16, buffer); }

std::wstring Int64ToString(int64_t value) { return TextOf(value, Int64ToText); }
std::wstring UInt64ToString(uint64_t value) { return TextOf(value, UInt64ToText); }
std::wstring DoubleToString(double value) { return TextOf(value, DoubleToText); }
// The float is widened first; 7 digits keep the widened tail out, so 0.1f reads "0.1".
std::wstring FloatToString(float value) { return PrintGeneral(static_cast<double>(value), 7); }

// nl_langinfo answers for the calling thread's locale, so a scoped switch applies.
std::wstring NumericLocaleText(bool thousandsSeparator)
{
    const char* text = nl_langinfo(thousandsSeparator ? THOUSEP : RADIXCHAR);
    return text ? MultibyteToWide(text) : std::wstring();
}

std::wstring GetDecimalPoint() { return NonEmpty(NumericLocaleText(false), L"."); }
// The C locale has no thousands separator, so the comma is returned there. NumericLocaleText(true)
// still tells whether the locale has one.
std::wstring GetThousandsSeparator() { return NonEmpty(NumericLocaleText(true), L","); }

int CountDigits(uint64_t value) { return CountEntriesNotAbove(kPowersOfTen, 20, value); }
int CountHexDigits(uint64_t value) { return CountEntriesNotAbove(kPowersOfSixteen, 16, value); }

// A power without its own case, 0 included, gives an empty text, so the caller has to scale the
// number to a listed power first.
std::wstring SIPrefix(int power, bool microSign)
{
    switch (power) {
    case 24: return L"Y";
    case 21: return L"Z";
    case 18: return L"E";
    case 15: return L"P";
    case 12: return L"T";
    case 9: return L"G";
    case 6: return L"M";
    case 3: return L"k";
    case 2: return L"h";
    case -1: return L"d";
    case -2: return L"c";
    case -3: return L"m";
    case -6: return microSign ? L"\u00B5" : L"u";
    case -9: return L"n";
    case -12: return L"p";
    case -15: return L"f";
    case -18: return L"a";
    case -21: return L"z";
    case -24: return L"y";
    default: return std::wstring();
    }
}

int64_t CutToHexDigits(int digits, int64_t value)
{
    if (digits < 1 || digits > 15)
        return value;
    // The mask covers the dropped bits and the top bit that is kept. The value is shortened only
    // when all of these are ones, so that its sign can still be read from the short form: with 2
    // digits -128 becomes 0x80, while -129 has bit 7 clear and is returned whole.
    const uint64_t upper = ~LowMask(static_cast<unsigned>(4 * digits - 1));
    const uint64_t bits = static_cast<uint64_t>(value);
    if ((bits & upper) != upper)
        return value;
    return static_cast<int64_t>(bits & LowMask(static_cast<unsigned>(4 * digits)));
}

std::wstring FormatHexFixed(int64_t value, int digits, bool cut)
{
    // Any other digit count falls back to the full 16 digits.
    if (digits != 2 && digits != 4 && digits != 8)
        digits = 16;
    if (cut && value < 0)
        value = CutToHexDigits(digits, value);
    wchar_t buffer[32];
    // The digit count is a minimum width: -2 with 2 digits reads "0xfe" when cut and
    // "0xfffffffffffffffe" when not.
    std::swprintf(buffer, 32, L"0x%0*" PRIx64, digits, static_cast<uint64_t>(value));
    return buffer;
}

std::wstring FormatSignedWithHex(int64_t value, int digits)
{
    return Int64ToString(value) + L" (" + FormatHexFixed(value, digits, true) + L")";
}

std::wstring FormatUnsignedWithHex(uint64_t value, int digits)
{
    // The cast only carries the bits. Cutting is off because a set top bit is magnitude here, not
    // a sign; the largest value must not shrink to "0xff".
    return UInt64ToString(value) + L" (" + FormatHexFixed(static_cast<int64_t>(value), digits, false) + L")";
}

std::wstring FormatSignedDecimal(int64_t value, unsigned flags, int groupSize, const std::wstring& separator)
{
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Zero gets no plus sign, since the flags are passed on only for positive values.
    std::wstring text = SignText(value < 0, value > 0 ? flags : 0);
    AppendGrouped(text, UInt64ToString(magnitude), groupSize, separator);
    return text;
}

std::wstring FormatUnsignedDecimal(uint64_t value, unsigned /*flags*/, int groupSize, const std::wstring& separator)
{
    std::wstring text;
    AppendGrouped(text, UInt64ToString(value), groupSize, separator);
    return text;
}

std::wstring FormatSignedHex(int64_t value, int minDigits, int width, unsigned flags, int groupSize,
                             const std::wstring& separator)
{
    // A negative minDigits carries a second meaning: together with the flag it selects a minus
    // sign and the magnitude. -255 with minDigits -4 gives "-00ff"; with minDigits 4 the bits of
    // the two's complement are written.
    const bool asMagnitude = value < 0 && (flags & kFormatSignedMagnitude) != 0 && minDigits < 0;
    if (minDigits < 0)
        minDigits = -minDigits;
    if (asMagnitude)
        return ComposeHex(L"-", 0 - static_cast<uint64_t>(value), minDigits, width, flags, groupSize, separator);
    // Cutting uses minDigits as the field size, so -1 with 2 digits gives "ff". A value that does
    // not fit the field keeps its full length.
    if (value < 0 && (flags & kFormatCutNegative) != 0)
        value = CutToHexDigits(minDigits, value);
    // No minus is written on this path; the bits themselves show the sign.
    return ComposeHex(SignText(false, flags), static_cast<uint64_t>(value), minDigits, width, flags, groupSize,
                      separator);
}

std::wstring FormatUnsignedHex(uint64_t value, int minDigits, int width, unsigned flags, int groupSize,
                               const std::wstring& separator)
{
    return ComposeHex(L"", value, minDigits < 0 ? -minDigits : minDigits, width, flags & ~kFormatPlusSign, groupSize,
                      separator);
}

std::wstring WriteFixed(double value, int decimals, unsigned flags, int groupSize, const std::wstring& separator,
                        const std::wstring& decimalPoint, wchar_t beforePoint)
{
    if (decimals < 0)
        decimals = 9;
    if (decimals > 15)
        decimals = 15;
    // Rounding the whole number once lets a carry run into the integer part: 9.996 with 2 decimals
    // becomes 999.6, then 1000, and reads "10.00". The product has to stay below 2^64, about 18446
    // for the value at 15 decimals, since RoundToUInt64 clamps above that.
    const uint64_t scaled = RoundToUInt64(std::fabs(value) * Pow10(decimals));
    const uint64_t unit = kPowersOfTen[decimals];
    std::wstring fraction;
    if (decimals > 0) {
        fraction = UInt64ToString(scaled % unit);
        // Restores leading zeros lost in the number: 1.05 scaled to 105 leaves 5, which must read
        // "05".
        fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), L'0');
    }
    if (decimals == 0 || (flags & kFormatTrimZeros) != 0) {
        // "500" is cut to "5". All zeros find no last digit and leave an empty fraction, so the
        // point goes too unless kFormatKeepPoint is set.
        const size_t last = fraction.find_last_not_of(L'0');
        fraction.erase(last == std::wstring::npos ? 0 : last + 1);
    }

    // The sign depends on the rounded number, so -0.001 with 2 decimals reads "0.00" without a
    // minus.
    std::wstring text = SignText(value < 0 && scaled != 0, value > 0 && scaled != 0 ? flags : 0);
    AppendGrouped(text, UInt64ToString(scaled / unit), groupSize, separator);
    if (beforePoint != 0)
        text += beforePoint;
    if (!fraction.empty() || (flags & kFormatKeepPoint) != 0) {
        text += decimalPoint;
        AppendFractionGrouped(text, fraction, groupSize, separator);
    }
    return text;
}

std::wstring FormatExponent(int exponent, bool compact)
{
    std::wstring text = exponent < 0 ? L"-" : (compact ? L"" : L"+");
    // Negated as unsigned so that the smallest int does not overflow.
    const unsigned magnitude = exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
    std::wstring digits = std::to_wstring(magnitude);
    // The long form has a sign and at least three digits: 5 reads "+005" and -5 reads "-005". The
    // compact form gives "5" and "-5".
    if (!compact && digits.size() < 3)
        digits.insert(0, 3 - digits.size(), L'0');
    return text + digits;
}

std::wstring FormatReal(double value, int precision, unsigned flags, int groupSize, const std::wstring& separator,
                        const std::wstring& nanText, const std::wstring& infText)
{
    if (std::isnan(value))
        return nanText;
    if (std::isinf(value))
        return (value < 0 ? L"-" : ((flags & kFormatPlusSign) != 0 ? L"+" : L"")) + infText;

    int decimals;
    // Only these flags reach WriteFixed; the exponent flags are handled after it. The precision
    // selects the mode: 0 to 100 are decimals, above 100 the excess is the number of significant
    // digits, and a negative one means 15 significant digits with trailing zeros trimmed.
    unsigned fixedFlags = flags & (kFormatPlusSign | kFormatTrimZeros | kFormatKeepPoint);
    if (precision < 0)
        fixedFlags |= kFormatTrimZeros;
    // Zero must not reach the logarithm below, and subnormal numbers are treated as zero.
    if (IsBelowSmallestNormal(value)) {
        if (precision >= 0 && precision <= 100)
            decimals = precision;
        else if (precision < 0)
            decimals = 0;
        else
            decimals = (flags & kFormatZeroWithThreeDecimals) != 0 ? 3 : 1;
        value = 0.0;
        // Without this the chosen decimals of a zero would be trimmed away again: "0.000" would
        // shrink to "0".
        fixedFlags &= ~kFormatTrimZeros;
    } else if (precision >= 0 && precision <= 100) {
        decimals = precision;
    } else {
        const int significant = precision < 0 ? 15 : precision - 100;
        // The logarithm tells how many digits stand before the point. 123.456 with precision 105
        // gives floor(5 - 2.09) = 2 decimals and "123.46", five digits in all. The maximum keeps
        // large numbers at zero decimals; their integer digits are not rounded off.
        decimals = std::max(0, static_cast<int>(std::floor(significant - std::log10(std::fabs(value)))));
    }
    std::wstring text =
        WriteFixed(value, std::min(decimals, 15), fixedFlags, groupSize, separator, GetDecimalPoint());
    if ((flags & kFormatWithExponent) != 0) {
        if ((flags & kFormatBlankBeforeExponent) != 0)
            text += L' ';
        if ((flags & kFormatTimesTenExponent) != 0)
            text += L"\u00B710^";
        else
            text += (flags & kFormatUpperCase) != 0 ? L'E' : L'e';
        // The number above is in fixed form and not scaled to a mantissa, so the exponent is zero:
        // 12.5 with one decimal reads "12.5e+000".
        text += FormatExponent(0, (flags & kFormatCompactExponent) != 0);
    }
    return text;
}

std::wstring FormatHms(double seconds, int precision, unsigned flags, int groupSize, const std::wstring& separator)
{
    if (!std::isfinite(seconds))
        return FormatReal(seconds, 0, flags);
    unsigned secondFlags = 0;
    // A negative precision stands for six decimals with the trim flag, so 1.5 seconds read
    // "0:00:01.5".
    if (precision < 0) {
        precision = 6;
        secondFlags = kFormatTrimZeros;
    }
    precision = std::min(precision, 9);
    // Round the whole duration first so that a carry reaches minutes and hours.
    const double scale = Pow10(precision);
    // 59.9996 seconds with 3 decimals become 60 here and read "0:01:00.000"; rounding only the
    // seconds part would show 60 seconds.
    const double total = RoundHalfUp(std::fabs(seconds) * scale) / scale;
    // Taken from the rounded total, so a duration that rounds to zero has no minus.
    const bool negative = seconds < 0 && total > 0;
    const double hours = std::floor(total / 3600);
    const double rest = total - hours * 3600;
    const int minutes = static_cast<int>(std::floor(rest / 60));
    const double secs = rest - minutes * 60.0;

    std::wstring text = SignText(negative, !negative && total > 0 ? flags : 0);
    // The limit lies just below the largest int64_t, which keeps the cast defined. Hours are not
    // wrapped at 24 and have no leading zero.
    text += FormatSignedDecimal(static_cast<int64_t>(std::min(hours, 9.2e18)), 0, groupSize, separator);
    text += minutes < 10 ? L":0" : L":";
    text += std::to_wstring(minutes);
    text += secs < 10 ? L":0" : L":";
    text += FormatReal(secs, precision, secondFlags);
    return text;
}

std::wstring FormatDays(double seconds, unsigned flags)
{
    const double days = std::trunc(seconds / 86400);
    // Written as a negated comparison so that NaN, which fails each comparison, also gives "0".
    if (!(std::fabs(days) >= 1))
        return L"0";
    return SignText(days < 0, flags) + WriteFixed(std::fabs(days), 0, 0);
}

std::wstring FormatDaysHms(double seconds, int precision, unsigned flags)
{
    // Days and remainder come from the magnitude, so the sign appears once, in front: -90061
    // seconds with precision 0 read "-1d 1:01:01".
    const double days = std::trunc(std::fabs(seconds) / 86400);
    const double remainder = std::fabs(seconds) - days * 86400;
    return SignText(seconds < 0, seconds > 0 ? flags : 0) + WriteFixed(days, 0, 0) + L"d " +
           FormatHms(remainder, precision, 0);
}

std::wstring FormatDate(double seconds)
{
    if (std::isnan(seconds))
        return L"NaN";
    if (std::isinf(seconds))
        return seconds < 0 ? L"-Inf" : L"Inf";
    // Outside this range time_t cannot hold the number, or the year no longer fits.
    if (std::fabs(seconds) > 6.7e16)
        return L"invalid";
    // Rounded down rather than cut, so that a moment before 1970 falls on the day before.
    const std::time_t time = static_cast<std::time_t>(std::floor(seconds));
    std::tm parts{};
    // Converts to UTC, so the machine's time zone does not matter, and fills a local structure
    // instead of the static one that gmtime shares between threads.
    if (!gmtime_r(&time, &parts))
        return L"invalid";
    wchar_t buffer[64];
    if (std::wcsftime(buffer, 64, L"%Y-%m-%d", &parts) == 0)
        return L"invalid";
    return buffer;
}

std::wstring FormatDateTime(double seconds, int precision, unsigned flags)
{
    std::wstring text = FormatDate(seconds);
    // For NaN and the infinities the date text is already the whole answer.
    if (!std::isfinite(seconds))
        return text;
    // fmod keeps the sign, so a day is added to match the date, which was rounded down: -1 gives
    // 86399 and reads "1969-12-31 23:59:59" with precision 0.
    double timeOfDay = std::fmod(seconds, 86400.0);
    if (timeOfDay < 0)
        timeOfDay += 86400.0;
    // Before 10 o'clock, 36000 seconds, the hour has one digit, and FormatHms does not pad it.
    text += timeOfDay < 36000 ? L" 0" : L" ";
    return text + FormatHms(timeOfDay, precision, flags);
}

std::wstring PadText(const wchar_t* text, const wchar_t* prefix, bool usePrefix, int width)
{
    if (!text)
        return std::wstring();
    // The prefix counts towards the width: "1F" with prefix "0x" and width 6 gets two blanks in
    // front.
    std::wstring result = (usePrefix && prefix) ? prefix : L"";
    result += text;
    // Limits the blanks only; a longer text is never cut.
    width = std::min(width, 255);
    if (width > 0 && result.size() < static_cast<size_t>(width))
        result.insert(0, static_cast<size_t>(width) - result.size(), L' ');
    return result;
}

std::wstring PadLeft(int width, wchar_t extra, const std::wstring& text)
{
    // A non-zero extra asks for one more column; the character itself is not written.
    return PadText(text.c_str(), nullptr, false, extra != 0 ? width + 1 : width);
}

bool FindNumberParts(const std::wstring& text, size_t& firstDigit, size_t& point, size_t& lastFractionDigit)
{
    // Set before the search so that npos reliably means absent, also when the function returns
    // false.
    point = lastFractionDigit = std::wstring::npos;
    firstDigit = text.find_first_of(L"0123456789");
    if (firstDigit == std::wstring::npos)
        return false;
    size_t end = firstDigit;
    while (end < text.size() && IsDecimalDigit(text[end]))
        ++end;
    // Either character is taken as the decimal point, and the first one found after the digits
    // wins, so text with thousands separators must not be passed: in "1,234.5" the comma becomes
    // the point.
    if (end < text.size() && (text[end] == L'.' || text[end] == L',')) {
        // The point is reported even when no digit follows it; lastFractionDigit then stays npos.
        point = end++;
        while (end < text.size() && IsDecimalDigit(text[end]))
            lastFractionDigit = end++;
    }
    return true;
}

NumberTextParts SplitNumberText(const std::wstring& text)
{
    // Joined in order, the parts give the input again: "-12.50 kg" splits into "-", "12", ".",
    // "50" and " kg". A text without digits goes entirely into before.
    NumberTextParts parts;
    size_t firstDigit, point, lastFraction;
    if (!FindNumberParts(text, firstDigit, point, lastFraction)) {
        parts.before = text;
        return parts;
    }
    size_t integerEnd = firstDigit;
    while (integerEnd < text.size() && IsDecimalDigit(text[integerEnd]))
        ++integerEnd;
    parts.before = text.substr(0, firstDigit);
    parts.integerDigits = text.substr(firstDigit, integerEnd - firstDigit);
    size_t rest = integerEnd;
    if (point != std::wstring::npos) {
        parts.decimalPoint = text.substr(point, 1);
        rest = point + 1;
        if (lastFraction != std::wstring::npos) {
            parts.fractionDigits = text.substr(point + 1, lastFraction - point);
            rest = lastFraction + 1;
        }
    }
    parts.after = text.substr(rest);
    return parts;
}

uint64_t RoundToUInt64(double value)
{
    const double rounded = RoundHalfUp(value);
    // The negated test sends NaN to zero along with the negative numbers. Both range tests must
    // precede the cast, which is undefined for values outside uint64_t.
    if (!(rounded > 0))
        return 0;
    // 2^64 is the first double above the range.
    if (rounded >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(rounded);
}

bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsHexDigit(wchar_t c)
{
    return IsDecimalDigit(c) || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

wchar_t HexDigitChar(int value, bool upperCase, wchar_t fallback)
{
    if (value < 0 || value > 15)
        return fallback;
    if (value < 10)
        return static_cast<wchar_t>(L'0' + value);
    // For 12 this gives 'a' + 12 - 10, which is 'c'.
    return static_cast<wchar_t>((upperCase ? L'A' : L'a') + value - 10);
}

bool IsNegative(int32_t value) { return value < 0; }
// True for zero and subnormal numbers, false for NaN. FormatReal relies on it before taking a
// logarithm.
bool IsBelowSmallestNormal(double value) { return std::fabs(value) < DBL_MIN; }

std::wstring SelectText(bool first, const std::wstring& firstText, const std::wstring& secondText)
{
    return first ? firstText : secondText;
}

int MapFormatCode(int code)
{
    // Other codes pass unchanged, so the mapping cannot be undone: 3 and 4 both give 4.
    if (code == 2)
        return 5;
    return code == 3 ? 4 : code;
}

} // namespace lm
