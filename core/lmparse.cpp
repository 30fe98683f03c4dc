/*
 * Reads integers, floating-point numbers, durations, dates and day counts from the start of a text
 * and reports how far the reading went. A result starts out as an error and turns into a success
 * only once a reader clears that flag, so callers look at error first and then at complete or
 * consumed. Narrow and wide readers share templates that take their character handling from Chars.
 * Radix 10 integers try a short digit loop before the C library, and the notation readers first
 * cut out the digit run that a prefix or suffix governs, then convert just that run. Decimal
 * points and wide spaces follow the current locale.
 */
#include "core/lmparse.h"

#include "core/lmformat.h"
#include "core/lmnumeric.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <ctime>
#include <locale.h>

namespace lm {

// Match takes the first word that fits, so a longer word must stand before its own beginning: with
// "inf" first, "infinity" would be consumed for three characters only. The same holds for "nan%",
// "nanq" and "nans" before "nan". The sizes 2 and 7 are repeated in MatchInfinity and MatchNaN and
// must change with the lists.
const wchar_t* const kInfinityWords[2] = {L"infinity", L"inf"};
const wchar_t* const kNaNWords[7] = {L"snan", L"qnan", L"nan%", L"nanq", L"nans", L"nan", L"ind"};
const char* const kInfinityWordsNarrow[2] = {"infinity", "inf"};
const char* const kNaNWordsNarrow[7] = {"snan", "qnan", "nan%", "nanq", "nans", "nan", "ind"};

namespace {

// The "C" locale for readers asked to ignore the thread's locale; created once, never freed.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The C conversions and word lists of one character width.
template <typename CharT> struct Chars;

// The cast to unsigned char in Lower is needed because tolower is undefined for negative values
// other than EOF, which a char above 127 can be.
template <> struct Chars<char> {
    static double ToDouble(const char* s, char** end) { return std::strtod(s, end); }
    static int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }
    static const char* const* InfinityWords() { return kInfinityWordsNarrow; }
    static const char* const* NaNWords() { return kNaNWordsNarrow; }
    // Compares one byte with one wide character, so a decimal point that is longer than one
    // character, or whose code lies above 255, is not recognised in narrow text.
    static bool IsDecimalPointAt(const char* s)
    {
        const std::wstring point = DecimalPoint();
        return point.size() == 1 && static_cast<unsigned char>(*s) == point[0];
    }
};

template <> struct Chars<wchar_t> {
    static double ToDouble(const wchar_t* s, wchar_t** end) { return std::wcstod(s, end); }
    static bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
    static int Lower(wchar_t c) { return static_cast<int>(std::towlower(static_cast<wint_t>(c))); }
    static const wchar_t* const* InfinityWords() { return kInfinityWords; }
    static const wchar_t* const* NaNWords() { return kNaNWords; }
    // Compares the whole decimal point, however long. wcsncmp stops at the end of the text, so a
    // text shorter than the point is not read past its terminator.
    static bool IsDecimalPointAt(const wchar_t* s)
    {
        const std::wstring point = DecimalPoint();
        return !point.empty() && std::wcsncmp(s, point.c_str(), point.size()) == 0;
    }
};

// A null text counts as empty, which lets Match step over null entries in a word list.
template <typename CharT> size_t Length(const CharT* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// The test for the text's terminator comes before the comparison, so a short text ends the loop in
// time. A length of 0 matches any text that is not null, which is why callers keep empty words
// out.
template <typename CharT> bool StartsWithNoCase(const CharT* text, const CharT* word, size_t length)
{
    if (!text || !word)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == 0 || Chars<CharT>::Lower(text[i]) != Chars<CharT>::Lower(word[i]))
            return false;
    }
    return true;
}

// Returns the length of the first word that fits, not of the longest, so list order decides. An
// empty word would fit at once and return 0, the same as no match, hiding the words after it.
template <typename CharT> size_t Match(const CharT* const* words, size_t count, const CharT* text)
{
    for (size_t i = 0; i < count; ++i) {
        const size_t length = Length(words[i]);
        if (StartsWithNoCase(text, words[i], length))
            return length;
    }
    return 0;
}

template <typename CharT> size_t MatchInfinity(const CharT* text)
{
    return Match(Chars<CharT>::InfinityWords(), 2, text);
}

template <typename CharT> size_t MatchNaN(const CharT* text) { return Match(Chars<CharT>::NaNWords(), 7, text); }

template <typename CharT> bool IsDigit(CharT c) { return c >= '0' && c <= '9'; }

// Runs a C conversion with the error number saved around it.
template <typename Convert> auto Guarded(Convert convert, int& conversionErrno)
{
    // C conversions set errno on failure but do not clear it on success, so it must be 0
    // beforehand for the value read afterwards to mean anything. The second swap fetches the
    // conversion's errno and puts the caller's back in one step.
    const int saved = SwapErrno(0);
    auto value = convert();
    conversionErrno = SwapErrno(saved);
    return value;
}

// An empty reading is not complete even when the text itself is empty, so complete also tells that
// something was consumed.
template <typename Result, typename CharT> void Finish(Result& result, const CharT* text, const CharT* end)
{
    result.consumed = static_cast<size_t>(end - text);
    result.complete = end != text && *end == 0;
}

// Leaves error set and consumed at 0, the defaults of the result type; only the value can be
// chosen.
DoubleParseResult Failed(double value = 0.0)
{
    DoubleParseResult result;
    result.value = value;
    return result;
}

template <typename CharT> DoubleParseResult Succeeded(double value, const CharT* text, const CharT* end)
{
    DoubleParseResult result;
    result.value = value;
    result.error = false;
    Finish(result, text, end);
    return result;
}

// Reads an unsigned decimal run into `value`; false when there is no digit or it grows absurd.
template <typename CharT> bool ReadDecimalPart(const CharT*& p, double& value)
{
    if (!IsDigit(*p))
        return false;
    value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Doubles hold integers exactly up to 2^53, about 9e15, so a part that passes this limit
        // check carries no rounding. It also ends the loop early on an endless digit run.
        if (value > 1e15)
            return false;
    }
    return true;
}

template <typename CharT> const CharT* SkipBlanks(const CharT* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Reads two or three parts joined by colons, adding them up in base 60. "1:02:03.5" makes the
// total 1, then 62, then 3723, and the fraction gives 3723.5. A single number is refused, as is a
// fourth part. Only the first part may exceed 59: "90:00" is 5400 seconds.
template <typename CharT> DoubleParseResult DurationOf(const CharT* text)
{
    if (!text)
        return Failed();
    const CharT* p = SkipBlanks(text);
    // The sign is kept apart from the first part and applied to the finished sum; otherwise
    // "-0:30" would lose it, since the first part is 0.
    const bool negative = *p == '-';
    if (negative)
        ++p;
    double total = 0;
    int parts = 0;
    for (;;) {
        double part;
        if (!ReadDecimalPart(p, part))
            return Failed();
        if (parts > 0 && part > 59)
            return Failed();
        total = total * 60 + part;
        // The count goes up before the colon is looked at, so a third part ends the loop even when
        // a colon follows. That colon is still at p and makes the check below refuse the text.
        if (++parts == 3 || *p != ':')
            break;
        ++p;
    }
    if (parts < 2 || *p == ':')
        return Failed();
    double fraction = 0;
    // The conversion starts at the separator, so ".5" reads as 0.5. It accepts an exponent as
    // well, and ".5e1" would become 5; the range check keeps the fraction below one second. A
    // separator with no digits converts nothing and is stepped over, so "1:30." is a complete 90
    // seconds.
    if (Chars<CharT>::IsDecimalPointAt(p)) {
        CharT* end = nullptr;
        fraction = Chars<CharT>::ToDouble(p, &end);
        if (end == p)
            p += DecimalPoint().size(); // a lone separator
        else
            p = end;
        if (!(fraction >= 0 && fraction < 1))
            return Failed();
    }
    const double seconds = total + fraction;
    return Succeeded(negative ? -seconds : seconds, text, p);
}

// Needs exactly count digits. The terminator is not a digit, so a short text fails before p can
// pass its end. On failure p stays where the digits stopped, and the caller gives up the whole
// text.
template <typename CharT> bool ReadFixedDigits(const CharT*& p, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (!IsDigit(*p))
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; DateOf tests that earlier in the same
// condition, and the order of those tests matters.
int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A time of day from 0 to below one day, as seconds.
template <typename CharT> bool TimeOfDay(const CharT* text, DoubleParseResult& time)
{
    // The upper bound is exclusive: "23:59:59" passes, while "24:00" is 86400 seconds and fails.
    time = DurationOf(text);
    return !time.error && time.value >= 0 && time.value < 86400;
}

// Accepts "2024-02-29" and "20240229", optionally followed by a space or "T" and a time of day.
// The result is in seconds from 1970-01-01, so earlier dates are negative and "1970-01-02 00:01"
// gives 86460.
template <typename CharT> DoubleParseResult DateOf(const CharT* text)
{
    if (!text)
        return Failed();
    const CharT* p = SkipBlanks(text);
    int year, month, day;
    if (!ReadFixedDigits(p, 4, year))
        return Failed();
    const bool dashed = *p == '-';
    if (dashed)
        ++p;
    if (!ReadFixedDigits(p, 2, month))
        return Failed();
    // A dash before the day is allowed only when one stood before the month, so "202402-29" is
    // refused. The reverse is accepted: "2024-0229" reads as a date.
    if (*p == '-') {
        if (!dashed)
            return Failed();
        ++p;
    }
    if (!ReadFixedDigits(p, 2, day))
        return Failed();
    // Days beyond the month's length are refused rather than rolled into the next month.
    if (year > 2500 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return Failed();
    // Refuses a date that runs on into more digits or a decimal point, such as "202402291",
    // instead of reading the first eight digits of a longer number.
    if (IsDigit(*p) || Chars<CharT>::IsDecimalPointAt(p))
        return Failed();
    const double midnight = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                                              static_cast<unsigned>(day))) * 86400.0;
    // Once a space or "T" follows the day, a valid time is required: "2024-02-29 " with nothing
    // after the space fails. The time's consumed is counted from p + 1, so the separator is added
    // to get back to an offset in the whole text.
    if (*p == ' ' || *p == 'T') {
        DoubleParseResult time;
        if (!TimeOfDay(p + 1, time))
            return Failed();
        DoubleParseResult result = Succeeded(midnight + time.value, text, p + 1 + time.consumed);
        return result;
    }
    DoubleParseResult result = Succeeded(midnight, text, p);
    result.complete = true;
    return result;
}

// The wide reader takes the radix from the number's prefix and reports range errors.
DoubleParseResult DaysOf(const wchar_t* text)
{
    if (!text)
        return Failed();
    const wchar_t* p = SkipBlanks(text);
    wchar_t* end = nullptr;
    int conversionErrno = 0;
    // Radix 0 lets wcstoll decide by the prefix: "0x10" is 16 days and "010", read as octal, is 8.
    const long long days = Guarded([&] { return std::wcstoll(p, &end, 0); }, conversionErrno);
    if (conversionErrno != 0)
        return Failed();
    return Succeeded(static_cast<double>(days) * 86400.0, text, static_cast<const wchar_t*>(end));
}

// The narrow reader takes a 32-bit decimal count and reports no error; a count
// beyond 32 bits is held at the nearest 32-bit value.
DoubleParseResult NarrowDaysOf(const char* text)
{
    if (!text)
        return Failed();
    const char* p = SkipBlanks(text);
    char* end = nullptr;
    int conversionErrno = 0;
    long long days = Guarded([&] { return std::strtoll(p, &end, 10); }, conversionErrno);
    // strtoll stops at the 64-bit limits when the count is larger still, so the clamp also lands
    // on the correct end for those. The errno value is not consulted, and text without digits
    // yields zero days with no error.
    days = std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, days));
    return Succeeded(static_cast<double>(days) * 86400.0, text, static_cast<const char*>(end));
}

// Extends a day count by "d" and a time of day: "2d12:00" is 172800 + 43200 = 216000 seconds. The
// days must have been read from this same text, because their consumed is the offset at which
// reading goes on.
template <typename CharT> DoubleParseResult DaysDurationOf(const CharT* text, DoubleParseResult days)
{
    if (days.error)
        return days;
    const CharT* p = text + days.consumed;
    if (*p == 0)
        return days;
    // Anything but "d" after the count fails the whole text. A "d" without a valid time does not:
    // the days stand, and consumed ends before the "d" so the caller can see what was left.
    if (*p != 'd')
        return Failed();
    DoubleParseResult time;
    if (!TimeOfDay(p + 1, time)) {
        days.complete = false;
        return days;
    }
    return Succeeded(days.value + time.value, text, p + 1 + time.consumed);
}

template <typename CharT> const CharT* SkipNumberDigits(const CharT* p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

// Scans by syntax alone, without converting, and takes "," and "." regardless of the locale. No
// leading space is skipped, so " 5" is class 0. The end is set to the start of the text first,
// which is what a result of 0 leaves there.
template <typename CharT> int Classify(const CharT* text, CharT& separator, const CharT** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0;
    const CharT* p = text;
    const int minus = *p == '-' ? 1 : 0;
    if (*p == '-' || *p == '+')
        ++p;
    if (size_t n = MatchInfinity(p)) {
        if (end)
            *end = p + n;
        return 1 + minus;
    }
    if (size_t n = MatchNaN(p)) {
        if (end)
            *end = p + n;
        return 3 + minus;
    }
    const CharT* digitsEnd = SkipNumberDigits(p);
    bool hasDigits = digitsEnd != p;
    p = digitsEnd;
    // With an unset separator the first "," or "." found becomes the decimal one: "1,234.5" ends
    // at the ".", with "," handed back.
    const bool isSeparator = separator != 0 ? *p == separator : (*p == ',' || *p == '.');
    if (isSeparator) {
        const CharT* fractionEnd = SkipNumberDigits(p + 1);
        // A digit is needed on one side at least: "5." and ".5" are numbers, "." is not. The
        // separator is stored only after this test, so a stray mark is not reported as one.
        if (hasDigits || fractionEnd != p + 1) {
            if (separator == 0)
                separator = *p;
            hasDigits = true;
            p = fractionEnd;
        }
    }
    if (!hasDigits)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const CharT* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        const CharT* exponentEnd = SkipNumberDigits(q);
        // An exponent mark without digits rejects the whole text, so "5e" is class 0, where strtod
        // would read the 5 and stop.
        if (exponentEnd == q)
            return 0;
        p = exponentEnd;
    }
    int result = 5 + minus;
    // Handles texts such as "1.#INF", where the digits and the separator are already behind p. The
    // word replaces the number class: "-1.#IND" gives 3 + 1 = 4. Without a known word the number
    // keeps its class and the end stays at the "#".
    if (*p == '#') {
        if (size_t n = MatchInfinity(p + 1)) {
            result = 1 + minus;
            p += 1 + n;
        } else if (size_t n = MatchNaN(p + 1)) {
            result = 3 + minus;
            p += 1 + n;
        }
    }
    if (end)
        *end = p;
    return result;
}

// Takes in what may follow a NaN word: a digit run, or a parenthesised part up to the first ")".
// An unclosed "(" is left unread.
const wchar_t* AfterNaNWord(const wchar_t* p)
{
    if (IsDigit(*p))
        return SkipNumberDigits(p);
    if (*p == L'(') {
        const wchar_t* close = std::wcschr(p, L')');
        if (close)
            return close + 1;
    }
    return p;
}

// A notation's digit run: the text of the digits and the radix that reads them.
struct NotationChoice {
    // Points into the notation list, so the list must outlive the choice and must not grow
    // meanwhile. Null means plain decimal. The digitsEnd beside it is null when the notation's
    // radix lies outside 2 to 36.
    const RadixNotation* notation = nullptr;
    const wchar_t* digits = nullptr;
    const wchar_t* digitsEnd = nullptr;
    int radix = 10;
};

// Prefixes are tried first, and the first one in list order settles the choice even if no digit
// follows; callers then see an empty run. The HasRadix test keeps out notations with a cleared
// text, which would match everywhere.
NotationChoice ChooseNotation(const wchar_t* p, const RadixNotationList& notations)
{
    NotationChoice choice;
    for (const RadixNotation& n : notations.Items()) {
        if (n.HasRadix() && n.IsPrefix() && StartsWithWordNoCase(p, n.Text().c_str(), n.Text().size())) {
            choice.notation = &n;
            choice.radix = n.Radix();
            choice.digits = p + n.Text().size();
            choice.digitsEnd = SkipDigits(choice.digits, n.Radix());
            return choice;
        }
    }
    choice.digits = p;
    choice.digitsEnd = SkipDigits(p, 10);
    // Each suffix is tested behind the digit run of its own radix, because its letter may be a
    // digit elsewhere. With the standard suffixes "10BH" has the hexadecimal run "10B" before "H"
    // and the binary run "10" before "B"; the longer one wins and gives 267. Equal runs go to the
    // earlier notation, and an empty run can't win.
    size_t best = 0;
    for (const RadixNotation& n : notations.Items()) {
        if (!n.HasRadix() || !n.IsSuffix())
            continue;
        const wchar_t* runEnd = SkipDigits(p, n.Radix());
        const size_t run = runEnd ? static_cast<size_t>(runEnd - p) : 0;
        if (run > best && StartsWithWordNoCase(runEnd, n.Text().c_str(), n.Text().size())) {
            best = run;
            choice.notation = &n;
            choice.radix = n.Radix();
            choice.digitsEnd = runEnd;
        }
    }
    return choice;
}

// Sets consumed and complete after a notation reading: sign, notation and digits
// count. Only the digit run of the chosen radix is read, so the number always
// ends where a suffix begins.
template <typename Result>
void FinishNotation(Result& result, const wchar_t* text, const NotationChoice& choice, const wchar_t* numberEnd)
{
    const wchar_t* end = numberEnd;
    // The suffix was already matched right behind the digit run, so its length can be added
    // without looking at the text again.
    if (choice.notation && choice.notation->IsSuffix())
        end += choice.notation->Text().size();
    result.consumed = static_cast<size_t>(end - text);
    result.complete = *end == 0;
}

} // namespace

// Widths outside 2 to 63 leave the result as it is, as does an earlier error. When the value does
// not fit the width, it stays unchanged and only the flags are set.
void Int64ParseResult::SignExtend(int bits)
{
    if (error || bits < 2 || bits > 63)
        return;
    bool outside = false;
    const int64_t extended = lm::SignExtend(bits, static_cast<uint64_t>(value), &outside);
    if (outside) {
        error = true;
        overflow = true;
        return;
    }
    value = extended;
}

namespace {

// Up to 18 decimal digits cannot overflow, so the C library's locale, errno
// and overflow handling have nothing to do for them: files hold most of their
// numbers in this form. Null when the text does not start with a digit or
// holds more digits; the caller then asks the C library.
const wchar_t* ReadShortDecimal(const wchar_t* p, uint64_t& value)
{
    constexpr size_t kMostDigits = 18;
    const wchar_t* const start = p;
    uint64_t read = 0;
    // Lets a 19th digit through so that a longer run can be told from one of exactly 18. Nineteen
    // digits stay below 10^19, which still fits 64 unsigned bits, and 18 digits stay below 2^63,
    // so callers may negate the value. Leading zeros count as digits.
    while (IsDigit(*p) && static_cast<size_t>(p - start) <= kMostDigits) {
        read = read * 10 + static_cast<uint64_t>(*p - L'0');
        ++p;
    }
    const size_t digits = static_cast<size_t>(p - start);
    if (digits == 0 || digits > kMostDigits)
        return nullptr;
    value = read;
    return p;
}

} // namespace

// Leading space is skipped but included in consumed, which is measured from the original text. On
// a conversion error the default value is returned, while consumed and complete still tell how far
// the digits went.
Int64ParseResult ParseInt64(const wchar_t* text, int radix, int64_t defaultValue)
{
    Int64ParseResult result;
    result.value = defaultValue;
    result.radix = radix;
    if (!text)
        return result;
    const wchar_t* start = SkipWideSpace(text);
    if (radix == 10) {
        const bool negative = *start == L'-';
        uint64_t magnitude = 0;
        if (const wchar_t* end = ReadShortDecimal(negative || *start == L'+' ? start + 1 : start, magnitude)) {
            const auto value = static_cast<int64_t>(magnitude);
            result.value = negative ? -value : value;
            result.error = false;
            Finish(result, text, end);
            return result;
        }
    }
    wchar_t* end = nullptr;
    int conversionErrno = 0;
    int64_t value;
    // Unsigned conversion lets a hexadecimal text fill all 64 bits: "FFFFFFFFFFFFFFFF" becomes -1,
    // where wcstoll would report a range error. With a "-" the signed reader applies, with its
    // range check.
    if (radix == 16 && *start != L'-')
        value = static_cast<int64_t>(Guarded([&] { return std::wcstoull(start, &end, 16); }, conversionErrno));
    else
        value = Guarded([&] { return std::wcstoll(start, &end, radix); }, conversionErrno);
    // Without digits the conversion ends where it started, which may be behind skipped space.
    // Going back to the text makes consumed 0 and complete false.
    if (end == start)
        end = const_cast<wchar_t*>(text);
    Finish(result, text, static_cast<const wchar_t*>(end));
    result.error = conversionErrno != 0;
    if (!result.error)
        result.value = value;
    return result;
}

Int64ParseResult ParseInt64(const std::wstring& text, int radix, int64_t defaultValue)
{
    return ParseInt64(text.c_str(), radix, defaultValue);
}

UInt64ParseResult ParseUInt64(const wchar_t* text, int radix, uint64_t defaultValue)
{
    UInt64ParseResult result;
    result.value = defaultValue;
    result.radix = radix;
    if (!text)
        return result;
    if (text[0] == L'#') {
        text += 1;
        radix = 16;
    } else if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        text += 2;
        radix = 16;
    }
    uint64_t magnitude = 0;
    // The short reader accepts only a digit at the start, so leading space and signs go on to
    // wcstoull, which handles both. A prefix found above has set the radix to 16 and bypasses it
    // as well.
    if (const wchar_t* end = radix == 10 ? ReadShortDecimal(text, magnitude) : nullptr) {
        result.value = magnitude;
        result.error = false;
        Finish(result, text, end);
        return result;
    }
    wchar_t* end = nullptr;
    int conversionErrno = 0;
    const uint64_t value = Guarded([&] { return std::wcstoull(text, &end, radix); }, conversionErrno);
    Finish(result, text, static_cast<const wchar_t*>(end));
    result.error = conversionErrno != 0;
    if (!result.error)
        result.value = value;
    return result;
}

UInt64ParseResult ParseUInt64(const std::wstring& text, int radix, uint64_t defaultValue)
{
    return ParseUInt64(text.c_str(), radix, defaultValue);
}

// The stages depend on each other's end position: words at the start, the number, a "#" word, then
// a unit prefix. The last two need a number before them, so a prefix alone is not read as a value.
// On a range error the default value stays.
DoubleParseResult ParseDouble(const wchar_t* text, double defaultValue, unsigned options)
{
    DoubleParseResult result = Failed(defaultValue);
    if (!text)
        return result;
    if ((options & kParseWords) != 0) {
        const wchar_t* p = text;
        // The sign matters for infinity only; a NaN word gives the same NaN with or without it.
        const bool negative = *p == L'-';
        if (*p == L'-' || *p == L'+')
            ++p;
        // Every word starts with a letter: a digit starts a number, and most texts are numbers.
        if (!IsDigit(*p)) {
            if (size_t n = MatchInfinity(p))
                return Succeeded(negative ? -HUGE_VAL : HUGE_VAL, text, p + n);
            if (size_t n = MatchNaN(p))
                return Succeeded(NaNValue(), text, AfterNaNWord(p + n));
        }
    }
    wchar_t* numberEnd = nullptr;
    int conversionErrno = 0;
    double value = Guarded(
        [&] {
            return (options & kParseInCLocale) != 0 ? wcstod_l(text, &numberEnd, CLocale())
                                                    : std::wcstod(text, &numberEnd);
        },
        conversionErrno);
    const wchar_t* end = numberEnd;
    if (end != text && (options & kParseHashWords) != 0 && *end == L'#') {
        if (size_t n = MatchInfinity(end + 1)) {
            // The number before "#" contributes only its sign: "-1.#INF" reads as -1 and becomes
            // negative infinity.
            value = value < 0 ? -HUGE_VAL : HUGE_VAL;
            end += 1 + n;
        } else if (size_t n = MatchNaN(end + 1)) {
            value = NaNValue();
            end += 1 + n;
        }
    }
    // The number has taken any valid exponent by now, so "5E3" is 5000, while in "5E" the letter
    // is left over and multiplies by 1e18.
    if (end != text && (options & kParseUnitPrefix) != 0) {
        size_t length = 0;
        value *= ParseUnitPrefix(end, length);
        end += length;
    }
    Finish(result, text, end);
    result.error = conversionErrno != 0;
    if (!result.error)
        result.value = value;
    return result;
}

DoubleParseResult ParseDouble(const std::wstring& text, double defaultValue, unsigned options)
{
    return ParseDouble(text.c_str(), defaultValue, options);
}

RadixNotation::RadixNotation(const std::wstring& text, int radix, int kind)
    : m_text(text), m_radix(radix), m_kind(kind)
{
    // An empty or overlong text turns the notation into one without a radix, which ChooseNotation
    // passes over; no error is raised.
    if (m_text.empty() || m_text.size() > kMaxLength) {
        m_text.clear();
        m_radix = 0;
    }
}

RadixNotation::RadixNotation(wchar_t c, int radix, int kind)
    : RadixNotation(c == 0 ? std::wstring() : std::wstring(1, c), radix, kind)
{
}

// A zero c1 makes the notation unusable whatever c2 is; a zero c2 gives a one-character mark.
RadixNotation::RadixNotation(wchar_t c1, wchar_t c2, int radix, int kind)
    : RadixNotation(c1 == 0 ? std::wstring() : std::wstring(1, c1) + (c2 == 0 ? std::wstring() : std::wstring(1, c2)),
                    radix, kind)
{
}

RadixNotationList::RadixNotationList(int standardSet) { AddStandardSet(standardSet); }

// Marks and radixes are paired by index. The items are appended to what the list holds, and a
// number other than 0, 1 or 2 adds nothing.
void RadixNotationList::AddStandardSet(int set)
{
    static const wchar_t* const kMarks[4] = {L"X", L"H", L"O", L"B"};
    static const int kRadixes[4] = {16, 16, 8, 2};
    if (set < 0 || set > 2)
        return;
    const std::wstring lead = set == 0 ? L"0" : (set == 2 ? L"#" : L"");
    const int kind = set == 1 ? RadixNotation::kSuffix : RadixNotation::kPrefix;
    for (int i = 0; i < 4; ++i)
        m_items.emplace_back(lead + kMarks[i], kRadixes[i], kind);
}

void RadixNotationList::Add(const RadixNotation& notation) { m_items.push_back(notation); }

void RadixNotationList::Add(const RadixNotationList& other)
{
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
}

// Splits off the sign, lets ChooseNotation find the digits and radix, and converts a copy of just
// those digits, so that neither a suffix nor later text can reach the conversion. The sign and the
// width for radix 16 are applied afterwards.
Int64ParseResult ParseInt64WithNotation(const wchar_t* text, const RadixNotationList& notations, int hexBitWidth,
                                        int64_t defaultValue)
{
    if (!text) {
        Int64ParseResult result;
        result.value = defaultValue;
        return result;
    }
    const wchar_t* p = SkipWideSpace(text);
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    const NotationChoice choice = ChooseNotation(p, notations);
    Int64ParseResult result;
    result.value = defaultValue;
    result.radix = choice.radix;
    if (!choice.digitsEnd || choice.digitsEnd == choice.digits) {
        // No digit of the radix: nothing read, as the plain readers report it.
        result.value = 0;
        result.error = false;
        return result;
    }
    const Int64ParseResult digits = ParseInt64(std::wstring(choice.digits, choice.digitsEnd), choice.radix,
                                               defaultValue);
    result.value = digits.value;
    result.error = digits.error;
    FinishNotation(result, text, choice, choice.digits + digits.consumed);
    if (result.error)
        return result;
    // INT64_MIN has no positive counterpart, and negating it would overflow; it can come from 16
    // hexadecimal digits such as "8000000000000000". Negation comes before the sign extension, so
    // the width is checked against the signed value.
    if (negative && result.value != INT64_MIN)
        result.value = -result.value;
    if (choice.radix == 16)
        result.SignExtend(hexBitWidth);
    return result;
}

// Only a "+" is skipped here. A "-" is not a digit, so "-5" gives 0 with nothing consumed, unlike
// ParseUInt64, where it wraps.
UInt64ParseResult ParseUInt64WithNotation(const wchar_t* text, const RadixNotationList& notations,
                                          uint64_t defaultValue)
{
    UInt64ParseResult result;
    result.value = defaultValue;
    if (!text)
        return result;
    const wchar_t* p = SkipWideSpace(text);
    if (*p == L'+')
        ++p;
    const NotationChoice choice = ChooseNotation(p, notations);
    result.radix = choice.radix;
    if (!choice.digitsEnd || choice.digitsEnd == choice.digits) {
        result.value = 0;
        result.error = false;
        return result;
    }
    const std::wstring digits(choice.digits, choice.digitsEnd);
    wchar_t* end = nullptr;
    int conversionErrno = 0;
    const uint64_t value =
        Guarded([&] { return std::wcstoull(digits.c_str(), &end, choice.radix); }, conversionErrno);
    result.error = conversionErrno != 0;
    if (!result.error)
        result.value = value;
    // The end pointer belongs to the copied digits, so its offset is carried over to the same run
    // in the original text.
    FinishNotation(result, text, choice, choice.digits + (end - digits.c_str()));
    return result;
}

int ClassifyNumberText(const char* text, char& separator, const char** end) { return Classify(text, separator, end); }

int ClassifyNumberText(const wchar_t* text, wchar_t& separator, const wchar_t** end)
{
    return Classify(text, separator, end);
}

DoubleParseResult ParseDuration(const char* text) { return DurationOf(text); }
DoubleParseResult ParseDuration(const wchar_t* text) { return DurationOf(text); }
DoubleParseResult ParseDate(const char* text) { return DateOf(text); }
DoubleParseResult ParseDate(const wchar_t* text) { return DateOf(text); }
// The two widths differ here: "0x10" is 16 days for the wide reader, while the narrow one reads 0
// and stops at the "x".
DoubleParseResult ParseDays(const char* text) { return NarrowDaysOf(text); }
DoubleParseResult ParseDays(const wchar_t* text) { return DaysOf(text); }
DoubleParseResult ParseDaysDuration(const char* text) { return DaysDurationOf(text, NarrowDaysOf(text)); }
DoubleParseResult ParseDaysDuration(const wchar_t* text) { return DaysDurationOf(text, DaysOf(text)); }

double ParseUnitPrefix(const wchar_t* text, size_t& length)
{
    struct Prefix {
        wchar_t letter;
        double factor;
    };
    static const Prefix kPrefixes[] = {{L'Y', 1e24}, {L'Z', 1e21}, {L'E', 1e18}, {L'P', 1e15},  {L'T', 1e12},
                                       {L'G', 1e9},  {L'M', 1e6},  {L'k', 1e3},  {L'h', 100},   {L'd', 0.1},
                                       {L'c', 0.01}, {L'm', 1e-3}, {L'u', 1e-6}, {L'\u00B5', 1e-6},
                                       {L'n', 1e-9}, {L'p', 1e-12}, {L'f', 1e-15}, {L'a', 1e-18}, {L'z', 1e-21},
                                       {L'y', 1e-24}};
    length = 0;
    if (!text)
        return 1.0;
    // Must come before the table, where "d" alone means a tenth: "dam" gives 10 with length 2,
    // "dm" gives 0.1 with length 1. Case counts throughout, as "M" is 1e6 and "m" is 1e-3.
    if (text[0] == L'd' && text[1] == L'a') {
        length = 2;
        return 10.0;
    }
    for (const Prefix& prefix : kPrefixes) {
        if (text[0] == prefix.letter) {
            length = 1;
            return prefix.factor;
        }
    }
    return 1.0;
}

// Gives letters of either case the values 10 to 35 without asking the locale; -1 marks everything
// else, so callers compare with their radix themselves.
int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    return -1;
}

int HexDigitValueOr(wchar_t c, int fallback)
{
    const int value = DigitValue(c);
    return value >= 0 && value < 16 ? value : fallback;
}

const wchar_t* SkipWideSpace(const wchar_t* text)
{
    if (!text)
        return nullptr;
    while (*text && Chars<wchar_t>::IsSpace(*text))
        ++text;
    return text;
}

const wchar_t* SkipDigits(const wchar_t* text, int radix)
{
    if (!text || radix < 2 || radix > 36)
        return nullptr;
    while (*text) {
        const int value = DigitValue(*text);
        if (value < 0 || value >= radix)
            break;
        ++text;
    }
    return text;
}

bool StartsWithWordNoCase(const wchar_t* text, const wchar_t* word, size_t length)
{
    return StartsWithNoCase(text, word, length);
}

bool StartsWithWordNoCase(const char* text, const char* word, size_t length)
{
    return StartsWithNoCase(text, word, length);
}

// A null list matches nothing, and null entries are stepped over.
size_t MatchKeyword(const wchar_t* const* words, size_t count, const wchar_t* text)
{
    return words ? Match(words, count, text) : 0;
}

size_t MatchKeyword(const char* const* words, size_t count, const char* text)
{
    return words ? Match(words, count, text) : 0;
}

bool IsDecimalDigitAt(const wchar_t* text) { return text && IsDigit(*text); }
size_t TextLength(const wchar_t* text) { return Length(text); }

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. (153 * m - 457) / 5 is the days from 1 March to the month's start:
// 0 for March, 31 for April, 61 for May. For 1970-01-01, a is 1969 and m is 13: 718685 + 492 - 19
// + 4 + 306 + 1 - 719469 = 0.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    const int64_t a = month < 3 ? year - 1 : year;
    const int64_t m = month < 3 ? month + 12 : month;
    return 365 * a + a / 4 - a / 100 + a / 400 + (153 * m - 457) / 5 + day - 719469;
}

int SwapErrno(int value)
{
    const int previous = errno;
    errno = value;
    return previous;
}

std::wstring DecimalPoint() { return GetDecimalPoint(); }
std::wstring ThousandsSeparator() { return NumericLocaleText(true); }

uint64_t GetCurrentFileTime()
{
    // Seconds from 1601-01-01 to 1970-01-01, in 100 ns units.
    constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A second holds 10,000,000 units of 100 ns, and nanoseconds below a full unit are cut off.
    // The source is the wall clock, so two calls may go backwards when the system time is set.
    return kUnixEpochAsFileTime + static_cast<uint64_t>(now.tv_sec) * 10000000ULL +
           static_cast<uint64_t>(now.tv_nsec) / 100;
}

} // namespace lm
