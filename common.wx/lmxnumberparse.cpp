/*
 * Reads numbers from text and reshapes number texts and string lists. The integer Parse functions
 * take off a hexadecimal mark with GetNumberBase, convert through the ConvertTo functions, which
 * accept a text only as a whole, and put a default in place of a failure. Floating-point text may
 * also name special values, which are built from bit patterns chosen by a template argument.
 * GroupDigits and TrimTrailingZeros take the decimal point from the locale.
 */
#include "common.wx/lmxnumberparse.h"

#include "common.wx/lmxnumberformat.h"
#include "core/lmvariant.h"

#include <wx/tokenzr.h>

#include <cstring>
#include <cwctype>
#include <limits>
#include <string.h>
#include <system_error>

namespace lmx {

namespace {

// The toolkit's conversions stop at a NUL character; the whole text must be a number.
bool HasEmbeddedNul(const wxString& text)
{
    return text.find(wxUniChar(0)) != wxString::npos;
}

// Skips leading white space as the number conversion does, so " -5" counts as negative.
bool StartsNegative(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        if (!std::iswspace(static_cast<wint_t>(static_cast<wchar_t>(*it))))
            return *it == wxT('-');
    }
    return false;
}

void SetFlag(bool* flag, bool value)
{
    if (flag != nullptr)
        *flag = value;
}

// Copies the bytes, because reading one type through a pointer to another is undefined in C++.
template <typename Bits, typename Float>
Float FromBits(Bits bits)
{
    static_assert(sizeof(Bits) == sizeof(Float), "bit pattern and value differ in size");
    Float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bit patterns of the special values, by precision.
struct DoublePatterns {
    using Bits = uint64_t;
    using Float = double;
    static constexpr Bits Sign = 0x8000000000000000ULL;
    static constexpr Bits Infinity = 0x7FF0000000000000ULL;
    static constexpr Bits QuietNaN = 0x7FF8000000000000ULL;
    // Has the same top fraction bit as QuietNaN and differs from it in the lowest bit alone.
    static constexpr Bits SignallingNaN = 0x7FF8000000000001ULL;
};

struct FloatPatterns {
    using Bits = uint32_t;
    using Float = float;
    static constexpr Bits Sign = 0x80000000U;
    static constexpr Bits Infinity = 0x7F800000U;
    static constexpr Bits QuietNaN = 0x7FC00000U;
    static constexpr Bits SignallingNaN = 0x7FC00001U;
};

// Some platforms write special values as "1.#INF", "-1.#IND", "1.#QNAN" or "1.#SNAN".
template <typename Patterns>
typename Patterns::Float SpecialValue(const wxString& text)
{
    // Upper case lets the marks match in either case. "-1.#IND" matches neither mark, so it keeps
    // the quiet NaN pattern and gains the sign bit.
    const wxString upper = text.Upper();
    typename Patterns::Bits bits = Patterns::QuietNaN;
    if (upper.Contains(wxT("#INF")))
        bits = Patterns::Infinity;
    else if (upper.Contains(wxT("#SNAN")))
        bits = Patterns::SignallingNaN;
    if (upper.StartsWith(wxT("-")))
        bits |= Patterns::Sign;
    return FromBits<typename Patterns::Bits, typename Patterns::Float>(bits);
}

// An empty text gives quiet NaN with ok true, a text that fails to convert the same NaN with ok
// false, so only ok tells them apart.
template <typename Patterns>
typename Patterns::Float ReadFloatingText(const wxString& text, bool* ok)
{
    using Float = typename Patterns::Float;
    SetFlag(ok, true);
    const Float quietNaN = FromBits<typename Patterns::Bits, Float>(Patterns::QuietNaN);
    if (text.empty())
        return quietNaN;
    if (!text.Contains(wxT("#"))) {
        double value = 0;
        const bool converted = ConvertToDouble(text, value);
        SetFlag(ok, converted);
        return converted ? static_cast<Float>(value) : quietNaN;
    }
    return SpecialValue<Patterns>(text);
}

bool IsUsableSeparator(const wxString& separator, const wxString& decimalPoint, unsigned groupSize)
{
    return !separator.empty() && separator != decimalPoint && groupSize > 0;
}

} // namespace

// Parses 64 bits and then checks the range, so the limit is the same whatever the width of long.
// value is written only on success.
bool ConvertToInt32(const wxString& text, int base, int32_t& value)
{
    wxLongLong_t parsed = 0;
    if (HasEmbeddedNul(text) || !text.ToLongLong(&parsed, base))
        return false;
    if (parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// A minus sign is accepted and wraps: "-1" parses to 2^64 - 1, its magnitude 1 fits, and the low
// 32 bits give 4294967295. "-4294967296" has magnitude 2^32 and fails.
bool ConvertToUInt32(const wxString& text, int base, uint32_t& value)
{
    wxULongLong_t parsed = 0;
    if (HasEmbeddedNul(text) || !text.ToULongLong(&parsed, base))
        return false;
    // The 64-bit conversion negates modulo 2^64; the magnitude must fit 32 bits.
    const wxULongLong_t magnitude = StartsNegative(text) ? 0 - parsed : parsed;
    if (magnitude > std::numeric_limits<uint32_t>::max())
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ConvertToDouble(const wxString& text, double& value)
{
    return !HasEmbeddedNul(text) && text.ToDouble(&value);
}

// Takes off one mark: "#1F", "0x1F" and "1Fh" all become "1F" with base 16. The rest comes from
// the upper-case copy, so the caller's text changes case too. A prefix counts only at the very
// start: "-0x1F" stays as it is with base 10 and then fails to convert.
int GetNumberBase(wxString& text)
{
    if (text.empty())
        return 10;
    const wxString upper = text.Upper();
    wxString rest;
    if (upper.StartsWith(wxT("#"), &rest) || upper.StartsWith(wxT("0X"), &rest) ||
        upper.EndsWith(wxT("H"), &rest)) {
        text = rest;
        return 16;
    }
    return 10;
}

// error is set on failure but never cleared, so the caller starts it at false and may pass one
// flag through several calls.
uint32_t ParseULong(const wxString& text, uint32_t defaultValue, bool* error)
{
    wxString digits = text;
    const int base = GetNumberBase(digits);
    uint32_t value = 0;
    if (ConvertToUInt32(digits, base, value))
        return value;
    if (error != nullptr)
        *error = true;
    return defaultValue;
}

// A failure gives 0, the same as a real zero. "FFFFFFFFh" is 4294967295, beyond int32_t, and so
// gives 0, not -1.
int32_t ParseLong(const wxString& text)
{
    wxString digits = text;
    const int base = GetNumberBase(digits);
    int32_t value = 0;
    return ConvertToInt32(digits, base, value) ? value : 0;
}

uint16_t ParseUInt16(const wxString& text, bool* error)
{
    // A local flag, because error may be null or still true from an earlier call.
    bool failed = false;
    const uint32_t value = ParseULong(text, 0, &failed);
    // "-1" arrives here as 4294967295 and is refused by the range test.
    if (failed || value > std::numeric_limits<uint16_t>::max()) {
        if (error != nullptr)
            *error = true;
        return 0;
    }
    return static_cast<uint16_t>(value);
}

double ParseDouble(const wxString& text, double defaultValue)
{
    double value = 0;
    return ConvertToDouble(text, value) ? value : defaultValue;
}

double TextToDouble(const wxString& text, bool* ok)
{
    return ReadFloatingText<DoublePatterns>(text, ok);
}

float TextToFloat(const wxString& text, bool* ok)
{
    return ReadFloatingText<FloatPatterns>(text, ok);
}

unsigned char HexDigitValue(wchar_t ch, unsigned char defaultValue)
{
    if (ch >= L'0' && ch <= L'9')
        return static_cast<unsigned char>(ch - L'0');
    if (ch >= L'A' && ch <= L'F')
        return static_cast<unsigned char>(ch - L'A' + 10);
    if (ch >= L'a' && ch <= L'f')
        return static_cast<unsigned char>(ch - L'a' + 10);
    return defaultValue;
}

// The false argument replaces the first point only: in a comma locale "1.2.3" becomes "1,2.3".
void DecimalPointToLocale(wxString& text)
{
    text.Replace(wxT("."), GetLocaleDecimalPoint(), false);
}

void DecimalPointFromLocale(wxString& text)
{
    text.Replace(GetLocaleDecimalPoint(), wxT("."), false);
}

wxString GetSystemErrorText(uint32_t code)
{
    // The C library invents "Unknown error N" for codes it has no message for.
    if (code > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
        strerrordesc_np(static_cast<int>(code)) == nullptr)
        return wxString();
    // The message comes in the encoding of the C library's locale, hence wxConvLibc.
    wxString text(std::system_category().message(static_cast<int>(code)).c_str(), wxConvLibc);
    text.Trim(true);
    return text;
}

bool AppendCharsIfNotEmpty(wxString& text, wchar_t ch, size_t count)
{
    if (text.empty())
        return false;
    text.Append(wxUniChar(ch), count);
    return true;
}

// An unusable separator is passed on as an empty one, which turns grouping off for that side
// alone.
wxString GroupDigits(const wxString& text, const wxString& integerSeparator,
                     const wxString& fractionSeparator, unsigned groupSize)
{
    const wxString point = GetLocaleDecimalPoint();
    return InsertDigitGroups(text, point,
                             IsUsableSeparator(integerSeparator, point, groupSize) ? integerSeparator : wxString(),
                             IsUsableSeparator(fractionSeparator, point, groupSize) ? fractionSeparator : wxString(),
                             groupSize);
}

// Groups count outwards from the decimal point. The fraction loop counts characters without
// checking for digits, so exponents and units must be appended after this call.
wxString InsertDigitGroups(const wxString& text, const wxString& decimalPoint,
                           const wxString& integerSeparator, const wxString& fractionSeparator,
                           unsigned groupSize)
{
    wxString result = text;
    if (groupSize == 0)
        return result;
    if (!integerSeparator.empty()) {
        size_t position = result.find(decimalPoint);
        if (position == wxString::npos)
            position = result.length();
        // Going from right to left keeps the positions still to come unshifted, and the strict
        // test avoids a separator before the first digit. "-123456" with "," and size 3 becomes
        // "-123,456": the next position, 1, follows the sign and ends the loop.
        while (position > groupSize) {
            position -= groupSize;
            // A sign or padding before the digits ends the grouping.
            if (!IsDigitAt(result, position - 1))
                break;
            result.insert(position, integerSeparator);
        }
    }
    // Searched anew, since the separators inserted above have moved the point.
    const size_t pointAt = result.find(decimalPoint);
    if (!fractionSeparator.empty() && pointAt != wxString::npos) {
        // Each step covers a group of digits and the separator inserted before it.
        const size_t step = groupSize + fractionSeparator.length();
        // For "0.1234567" with a blank and size 3 the positions are 5 and 5 + 4 = 9, which gives
        // "0.123 456 7".
        for (size_t position = pointAt + decimalPoint.length() + groupSize; position < result.length();
             position += step)
            result.insert(position, fractionSeparator);
    }
    return result;
}

// Without a point the zeros count, so "100" stays. "12.500" becomes "12.5", and "12.000" becomes
// "12", or "12.0" with keepOneZero. The text must end with the number: "1.5E+010" would lose the
// exponent's last zero.
wxString TrimTrailingZeros(const wxString& text, bool keepOneZero)
{
    const wxString point = GetLocaleDecimalPoint();
    if (text.find(point) == wxString::npos)
        return text;
    const size_t last = text.find_last_not_of(wxT('0'));
    if (last == wxString::npos)
        return text;
    const size_t end = last + 1;
    const bool endsAtPoint = end >= point.length() && text.compare(end - point.length(), point.length(), point) == 0;
    if (!endsAtPoint)
        return text.Left(end);
    if (keepOneZero)
        return text.Left(end + 1);
    return text.Left(end - point.length());
}

wxString JoinStrings(const wxString& separator, const wxArrayString& items)
{
    wxString result;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += separator;
        result += items[i];
    }
    return result;
}

// Adds to items without clearing them and counts just the added ones. Each character of delimiters
// splits on its own, and empty fields are kept: "a,,b," gives four, the last one empty.
int SplitString(wxArrayString& items, const wxString& text, const wxString& delimiters)
{
    wxStringTokenizer tokenizer(text, delimiters, wxTOKEN_RET_EMPTY_ALL);
    int count = 0;
    while (tokenizer.HasMoreTokens()) {
        items.Add(tokenizer.GetNextToken());
        ++count;
    }
    return count;
}

int CountEqual(const wxArrayString& items, const wxString& text, bool caseSensitive)
{
    int count = 0;
    for (const wxString& item : items) {
        if (item.IsSameAs(text, caseSensitive))
            ++count;
    }
    return count;
}

// An empty list and an empty last item both return an empty text.
wxString PopLast(wxArrayString& items)
{
    if (items.empty())
        return wxString();
    const wxString last = items.Last();
    items.RemoveAt(items.size() - 1);
    return last;
}

// Without case the upper-case copies are compared, but the original is cut, so the rest keeps its
// case.
wxString RemovePrefix(const wxString& text, const wxString& prefix, bool caseSensitive)
{
    const bool hasPrefix = caseSensitive ? text.StartsWith(prefix) : text.Upper().StartsWith(prefix.Upper());
    return hasPrefix ? text.Mid(prefix.length()) : text;
}

bool EqualAsLong(const lm::Variant& a, const lm::Variant& b)
{
    return a.GetLong(0) == b.GetLong(0);
}

} // namespace lmx
