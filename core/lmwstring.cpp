/*
 * Searches, compares, cuts, pads, converts and encodes wide texts through free functions that take
 * 32-bit positions and counts. Ranges are mostly clipped by RangeEnd, so a count that reaches past
 * the end means "to the end". Functions that come in a case-sensitive and a caseless form mostly
 * share one Impl function with a noCase switch, which goes down to MatchesAt and SameUnit or to
 * the C library comparisons. The last part converts between wide text and code page 1252, UTF-16LE
 * and UTF-8, treating one wchar_t as one whole code point. Nothing is kept between calls here, but
 * caseless tests and character classes follow the C library's current locale, and RandomText uses
 * the shared std::rand sequence.
 */
#include "core/lmwstring.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <functional>

namespace lm {

namespace {

// Lengths are handled in 32 bits. A text longer than kToEnd is treated as if it ended there,
// instead of having its size wrap to a small number.
uint32_t Length(const std::wstring& text)
{
    return static_cast<uint32_t>(std::min<size_t>(text.size(), kToEnd));
}

// The C comparison functions promise only the sign of their result, so it is reduced to -1, 0 or 1
// for callers that test for exact values.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares the raw units first, so equal characters never cost a locale lookup. The caseless test
// folds one character to one character, so a letter whose other case takes two characters does not
// match it.
bool SameUnit(wchar_t a, wchar_t b, bool noCase)
{
    return a == b || (noCase && std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b)));
}

// Whether text holds pattern at pos, all of pattern fitting into text.
bool MatchesAt(const std::wstring& text, size_t pos, const wchar_t* pattern, size_t patternLength, bool noCase)
{
    // The subtraction cannot wrap because pos is checked first. Adding pos and patternLength
    // instead could overflow for huge values.
    if (pos > text.size() || patternLength > text.size() - pos)
        return false;
    for (size_t i = 0; i < patternLength; ++i)
        if (!SameUnit(text[pos + i], pattern[i], noCase))
            return false;
    return true;
}

bool Contains(const std::wstring& chars, wchar_t ch)
{
    return chars.find(ch) != std::wstring::npos;
}

// Value of a digit or letter as in base 36; -1 for any other character.
int DigitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'A' && ch <= L'Z')
        return ch - L'A' + 10;
    if (ch >= L'a' && ch <= L'z')
        return ch - L'a' + 10;
    return -1;
}

bool IsAsciiLetter(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
}

// Position and class test in one: a position at or past the end gives false, so scanning loops can
// call the Is...At functions without checking the length themselves.
bool TestAt(const std::wstring& text, uint32_t pos, int (*test)(wint_t))
{
    return pos < Length(text) && test(static_cast<wint_t>(text[pos])) != 0;
}

// The first byte of a locale text taken as a signed 8-bit character; '.' without a text.
wchar_t LocaleChar(const char* localeText)
{
    return localeText ? static_cast<wchar_t>(static_cast<signed char>(localeText[0])) : L'.';
}

// A text shorter than the prefix fails by itself, because its terminating zero differs from the
// prefix character at that place. A pos past the end gives false even for n = 0, since the
// comparisons return -1 there.
bool StartsWithImpl(const std::wstring& text, uint32_t pos, const std::wstring& prefix, uint32_t n, bool noCase)
{
    return (noCase ? CompareNNoCaseAt(text, pos, prefix, n) : CompareNAt(text, pos, prefix, n)) == 0;
}

// Counts matches that do not overlap and lie wholly inside the range: "aa" occurs twice in "aaaa"
// and once in "aaa".
int32_t CountImpl(const std::wstring& text, const std::wstring& pattern, uint32_t start, uint32_t count,
                  bool noCase)
{
    const uint32_t length = Length(text);
    const uint32_t end = RangeEnd(start, count, length);
    // The test of start comes before the subtraction: only with start below length is end at least
    // start, so end - start cannot wrap. An empty pattern would match everywhere without
    // advancing, so it counts as 0.
    if (start >= length || count == 0 || pattern.empty() || pattern.size() > count || pattern.size() > end - start)
        return 0;
    int found = 0;
    size_t i = start;
    while (i + pattern.size() <= end) {
        if (MatchesAt(text, i, pattern.c_str(), pattern.size(), noCase)) {
            ++found;
            // Skips the whole match, which is what keeps matches from overlapping.
            i += pattern.size();
        } else {
            ++i;
        }
    }
    return found;
}

int32_t LongestPrefixImpl(const std::wstring& text, const std::vector<std::wstring>& list, bool noCase)
{
    int32_t best = kNotFound;
    size_t bestLength = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::wstring& entry = list[i];
        // The cheap length test comes first and spares the comparison for entries that could not
        // win. With >= the later of two equally long matches wins: for "abc" and the list "a",
        // "ab", "ab" the result is 2. An empty entry matches any text, but loses to every longer
        // match.
        if (entry.size() >= bestLength && StartsWithImpl(text, 0, entry, Length(entry), noCase)) {
            best = static_cast<int32_t>(i);
            bestLength = entry.size();
        }
    }
    return best;
}

// Tries each alternative at pos, returns the zero-based number of the longest match and moves pos
// behind it. With "a|ab|x", separator '|' and the text "abc" at 0, the result is 1 and pos becomes
// 2. Without a match pos keeps its value.
int32_t MatchAlternativeImpl(const std::wstring& text, uint32_t& pos, const std::wstring& alternatives,
                             wchar_t separator, bool noCase)
{
    if (pos > Length(text) || alternatives.empty())
        return kNotFound;
    int32_t best = kNotFound;
    size_t bestLength = 0;
    int32_t number = 0;
    size_t start = 0;
    for (;;) {
        size_t end = alternatives.find(separator, start);
        if (end == std::wstring::npos)
            end = alternatives.size();
        const size_t length = end - start;
        // An empty alternative, as in "a||b", matches with length 0. It can therefore be the
        // result while pos stays where it was, so a loop over matches must not rely on pos
        // growing.
        if (length >= bestLength && MatchesAt(text, pos, alternatives.c_str() + start, length, noCase)) {
            best = number;
            bestLength = length;
        }
        // A separator at the very end opens no further alternative.
        if (end + 1 >= alternatives.size())
            break;
        start = end + 1;
        ++number;
    }
    if (best != kNotFound)
        pos += static_cast<uint32_t>(bestLength);
    return best;
}

// Scans the whole text instead of walking outwards from pos, so pos may lie beyond the end. The
// flag wanted selects between characters in chars and characters not in it.
int32_t FindNearestImpl(const std::wstring& text, const std::wstring& chars, uint32_t pos, bool wanted)
{
    int32_t best = kNotFound;
    uint32_t bestDistance = 0;
    for (uint32_t i = 0; i < Length(text); ++i) {
        if (Contains(chars, text[i]) != wanted)
            continue;
        const uint32_t distance = AbsDiff(i, pos);
        // Because of <=, the higher index wins a tie: with candidates at 1 and 3 and pos 2 the
        // result is 3.
        if (best == kNotFound || distance <= bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Builds the result in a second string, so each character is moved once however many matches there
// are, and replaced text is never searched again. The return value is the number of replacements
// made.
int ReplaceImpl(std::wstring& text, const std::wstring& find, const std::wstring& replacement, uint32_t maxCount,
                bool noCase)
{
    // The last test also protects the loop bound below: text.size() - find.size() would wrap to a
    // huge number if find were the longer one.
    if (maxCount == 0 || find.empty() || text.empty() || find.size() > text.size())
        return 0;
    std::wstring result;
    size_t i = 0;
    uint32_t replaced = 0;
    while (i <= text.size() - find.size()) {
        if (MatchesAt(text, i, find.c_str(), find.size(), noCase)) {
            result += replacement;
            i += find.size();
            if (++replaced == maxCount)
                break;
        } else {
            result += text[i++];
        }
    }
    // Takes over what the loop did not reach: the tail too short for another match, or everything
    // behind the last replacement allowed by maxCount.
    result.append(text, i, std::wstring::npos);
    text.swap(result);
    return static_cast<int>(replaced);
}

// Calls map once per character in ascending order. CapitalizeWords depends on that order, because
// its function carries state from one character to the next. A start past the end leaves the text
// unchanged, as end is then not above start.
void MapRange(std::wstring& text, uint32_t start, uint32_t count, const std::function<wchar_t(wchar_t)>& map)
{
    const uint32_t end = RangeEnd(start, count, Length(text));
    for (uint32_t i = start; i < end; ++i)
        text[i] = map(text[i]);
}

wchar_t LowerOf(wchar_t ch)
{
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
}

wchar_t UpperOf(wchar_t ch)
{
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
}

// Whether an 8-bit or wide unit stays itself in an ASCII conversion.
bool KeepsAscii(uint32_t unit, bool replaceControls)
{
    // Control characters are the units below 32; 127 is kept even when controls are replaced. The
    // unsigned parameter makes a negative wchar_t a large number, which fails the first test.
    return unit < 128 && !(replaceControls && unit < 32);
}

} // namespace

// Turns start and count into an end index that is at most length. With start 3, count 4 and length
// 5 it gives 5. The result can be below start when start lies past the text, so callers must test
// start before they subtract it from the result.
uint32_t RangeEnd(uint32_t start, uint32_t count, uint32_t length)
{
    // Compares before adding, because start + count could wrap in 32 bits and make a range "to the
    // end" look short or empty.
    const uint32_t end = count > kToEnd - start ? kToEnd : start + count;
    return std::min(end, length);
}

// --- Comparisons ----------------------------------------------------------------------

int CompareAt(const std::wstring& text, uint32_t pos, const std::wstring& other)
{
    if (pos > Length(text))
        return -1;
    return Sign(std::wcscmp(text.c_str() + pos, other.c_str()));
}

bool EqualsAt(const std::wstring& text, uint32_t pos, const std::wstring& other)
{
    return CompareAt(text, pos, other) == 0;
}

// Compares at most n characters and stops earlier at a zero character in both texts. With n = 0
// the result is 0 for every pos within the text.
int CompareNAt(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t n)
{
    if (pos > Length(text))
        return -1;
    return Sign(std::wcsncmp(text.c_str() + pos, other.c_str(), n));
}

bool StartsWithAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix, uint32_t n)
{
    return StartsWithImpl(text, pos, prefix, n, false);
}

bool StartsWithAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix)
{
    return StartsWithImpl(text, pos, prefix, Length(prefix), false);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return StartsWithAt(text, 0, prefix);
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    // The size test must come first, or the unsigned subtraction would wrap. From that position
    // exactly suffix.size() characters are left, so comparing the whole rest compares just the
    // suffix.
    return suffix.size() <= text.size() && EqualsAt(text, Length(text) - Length(suffix), suffix);
}

bool SubstringEquals(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t otherPos,
                     uint32_t n)
{
    if (pos > Length(text) || otherPos > Length(other))
        return false;
    // The n of compare is clipped to each text separately, so an n beyond both ends compares the
    // two rests, which must then be equally long. Unlike the caseless form below, this one also
    // compares characters behind a zero character.
    return text.compare(pos, n, other, otherPos, n) == 0;
}

int CompareNoCase(const std::wstring& text, const std::wstring& other)
{
    // The C library function folds case by the current locale and stops at the first zero
    // character.
    return Sign(wcscasecmp(text.c_str(), other.c_str()));
}

bool EqualsNoCase(const std::wstring& text, const std::wstring& other)
{
    return CompareNoCase(text, other) == 0;
}

int CompareNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& other)
{
    if (pos > Length(text))
        return -1;
    return Sign(wcscasecmp(text.c_str() + pos, other.c_str()));
}

bool EqualsNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& other)
{
    return CompareNoCaseAt(text, pos, other) == 0;
}

int CompareNNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t n)
{
    if (pos > Length(text))
        return -1;
    return Sign(wcsncasecmp(text.c_str() + pos, other.c_str(), n));
}

bool StartsWithNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix, uint32_t n)
{
    return StartsWithImpl(text, pos, prefix, n, true);
}

bool StartsWithNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix)
{
    return StartsWithImpl(text, pos, prefix, Length(prefix), true);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return StartsWithNoCaseAt(text, 0, prefix);
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix)
{
    return suffix.size() <= text.size() && EqualsNoCaseAt(text, Length(text) - Length(suffix), suffix);
}

bool SubstringEqualsNoCase(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t otherPos,
                           uint32_t n)
{
    if (pos > Length(text) || otherPos > Length(other))
        return false;
    return wcsncasecmp(text.c_str() + pos, other.c_str() + otherPos, n) == 0;
}

// --- Search -----------------------------------------------------------------------------

int32_t FindCharInRange(const std::wstring& text, wchar_t ch, uint32_t start, uint32_t count)
{
    const uint32_t length = Length(text);
    if (start >= length || count == 0)
        return kNotFound;
    const uint32_t end = RangeEnd(start, count, length);
    for (uint32_t i = start; i < end; ++i)
        if (text[i] == ch)
            return static_cast<int32_t>(i);
    return kNotFound;
}

bool ContainsCharInRange(const std::wstring& text, wchar_t ch, uint32_t start, uint32_t count)
{
    return FindCharInRange(text, ch, start, count) != kNotFound;
}

bool ContainsAnyOf(const std::wstring& text, const std::wstring& chars, uint32_t start, uint32_t count)
{
    const uint32_t length = Length(text);
    if (chars.empty() || start >= length)
        return false;
    const uint32_t end = RangeEnd(start, count, length);
    for (uint32_t i = start; i < end; ++i)
        if (Contains(chars, text[i]))
            return true;
    return false;
}

// An empty range contains nothing that could fail the test, so the result is then true, even when
// chars is empty too.
bool ConsistsOf(const std::wstring& text, const std::wstring& chars, uint32_t start, uint32_t count)
{
    const uint32_t end = RangeEnd(start, count, Length(text));
    for (uint32_t i = start; i < end; ++i)
        if (!Contains(chars, text[i]))
            return false;
    return true;
}

// The characters looked for come first here and the searched text second, the other way round than
// in ContainsAnyOf. An empty chars gives true, and a character repeated in chars needs to occur in
// the range only once.
bool ContainsAllOf(const std::wstring& chars, const std::wstring& text, uint32_t start, uint32_t count)
{
    for (wchar_t ch : chars)
        if (!ContainsCharInRange(text, ch, start, count))
            return false;
    return true;
}

int32_t FindNearestOf(const std::wstring& text, const std::wstring& chars, uint32_t pos)
{
    return FindNearestImpl(text, chars, pos, true);
}

int32_t FindNearestNotOf(const std::wstring& text, const std::wstring& chars, uint32_t pos)
{
    return FindNearestImpl(text, chars, pos, false);
}

int CountOccurrences(const std::wstring& text, const std::wstring& pattern, uint32_t start, uint32_t count)
{
    return CountImpl(text, pattern, start, count, false);
}

int CountOccurrencesNoCase(const std::wstring& text, const std::wstring& pattern, uint32_t start,
                           uint32_t count)
{
    return CountImpl(text, pattern, start, count, true);
}

int32_t IndexOfNoCase(const wchar_t* const* array, uint32_t arrayCount, const std::wstring& text)
{
    if (!array)
        return kNotFound;
    // Null entries are skipped but still counted, so the result stays a valid index into the
    // caller's array.
    for (uint32_t i = 0; i < arrayCount; ++i)
        if (array[i] && wcscasecmp(array[i], text.c_str()) == 0)
            return static_cast<int32_t>(i);
    return kNotFound;
}

int32_t FindLongestPrefix(const std::wstring& text, const std::vector<std::wstring>& list)
{
    return LongestPrefixImpl(text, list, false);
}

int32_t FindLongestPrefixNoCase(const std::wstring& text, const std::vector<std::wstring>& list)
{
    return LongestPrefixImpl(text, list, true);
}

int32_t MatchAlternative(const std::wstring& text, uint32_t& pos, const std::wstring& alternatives,
                         wchar_t separator)
{
    return MatchAlternativeImpl(text, pos, alternatives, separator, false);
}

int32_t MatchAlternativeNoCase(const std::wstring& text, uint32_t& pos, const std::wstring& alternatives,
                               wchar_t separator)
{
    return MatchAlternativeImpl(text, pos, alternatives, separator, true);
}

// --- Character tests ------------------------------------------------------------------------

bool IsAsciiAt(const std::wstring& text, uint32_t pos)
{
    // The unsigned cast lets one comparison also reject negative values where wchar_t is signed.
    return pos < Length(text) && static_cast<uint32_t>(text[pos]) < 128;
}

bool IsAlnumAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswalnum); }
bool IsAlphaAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswalpha); }
bool IsCntrlAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswcntrl); }
bool IsGraphAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswgraph); }
bool IsLowerAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswlower); }
bool IsPrintAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswprint); }
bool IsPunctAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswpunct); }
bool IsSpaceAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswspace); }
bool IsUpperAt(const std::wstring& text, uint32_t pos) { return TestAt(text, pos, std::iswupper); }

bool IsBlankAt(const std::wstring& text, uint32_t pos)
{
    return pos < Length(text) && (text[pos] == L' ' || text[pos] == L'\t');
}

// Accepts ASCII letters and the underscore, and digits except where first is set. It does not ask
// the locale, so an accented letter is refused in every environment.
bool IsIdentifierCharAt(const std::wstring& text, uint32_t pos, bool first)
{
    if (pos >= Length(text))
        return false;
    const wchar_t ch = text[pos];
    return IsAsciiLetter(ch) || ch == L'_' || (!first && ch >= L'0' && ch <= L'9');
}

bool IsDigitAt(const std::wstring& text, uint32_t pos, uint32_t base)
{
    if (pos >= Length(text))
        return false;
    const int value = DigitValue(text[pos]);
    // Letters count on from 10, so in base 16 both 'f' and 'F' (15) pass while 'g' (16) does not.
    // Base 0 accepts nothing.
    return value >= 0 && static_cast<uint32_t>(value) < base;
}

bool IsOneOfAt(const std::wstring& text, uint32_t pos, const std::wstring& chars)
{
    return pos < Length(text) && Contains(chars, text[pos]);
}

bool IsInRangeAt(const std::wstring& text, uint32_t pos, wchar_t lo, wchar_t hi)
{
    return pos < Length(text) && text[pos] >= lo && text[pos] <= hi;
}

// The decimal point is read from the C locale settings at each call, so a later setlocale takes
// effect at once. Only the first byte of the locale's text is compared.
bool IsDecimalPointAt(const std::wstring& text, uint32_t pos)
{
    const std::lconv* conventions = std::localeconv();
    return pos < Length(text) && text[pos] == LocaleChar(conventions ? conventions->decimal_point : nullptr);
}

bool IsThousandsSeparatorAt(const std::wstring& text, uint32_t pos)
{
    const std::lconv* conventions = std::localeconv();
    return pos < Length(text) && text[pos] == LocaleChar(conventions ? conventions->thousands_sep : nullptr);
}

// A fallback below base cannot be told from a real digit. A caller that needs the difference
// passes a value of base or more, for example 255.
uint8_t DigitValueAt(const std::wstring& text, uint32_t pos, uint32_t base, uint8_t fallback)
{
    if (base < 2 || base > 36 || pos >= Length(text))
        return fallback;
    const int value = DigitValue(text[pos]);
    return value >= 0 && static_cast<uint32_t>(value) < base ? static_cast<uint8_t>(value) : fallback;
}

// --- Single characters and small utilities ----------------------------------------------------

wchar_t CharAt(const std::wstring& text, uint32_t pos, wchar_t fallback)
{
    return pos < Length(text) ? text[pos] : fallback;
}

bool SetCharAt(std::wstring& text, uint32_t pos, wchar_t ch)
{
    if (pos >= Length(text))
        return false;
    text[pos] = ch;
    return true;
}

// kNoChar means "write nothing". Shorten relies on this to cut a text without leaving a marker.
void PutChar(std::wstring& text, uint32_t pos, wchar_t ch)
{
    if (ch != kNoChar)
        SetCharAt(text, pos, ch);
}

wchar_t FirstChar(const std::wstring& text, wchar_t fallback)
{
    return text.empty() ? fallback : text.front();
}

wchar_t LastChar(const std::wstring& text)
{
    return text.empty() ? L'\0' : text.back();
}

// Gives -1 for an empty text, so a loop counting down from it does not start.
int32_t LastIndex(const std::wstring& text)
{
    return static_cast<int32_t>(Length(text)) - 1;
}

bool SetLastChar(std::wstring& text, wchar_t ch)
{
    if (text.empty())
        return false;
    text.back() = ch;
    return true;
}

// The result for an empty text is the same as for a stored zero character, so a loop must test for
// emptiness and not for the returned character.
wchar_t PopFirstChar(std::wstring& text)
{
    if (text.empty())
        return L'\0';
    const wchar_t ch = text.front();
    text.erase(0, 1);
    return ch;
}

wchar_t PopLastChar(std::wstring& text)
{
    if (text.empty())
        return L'\0';
    const wchar_t ch = text.back();
    text.pop_back();
    return ch;
}

void PrependChar(std::wstring& text, wchar_t ch)
{
    text.insert(text.begin(), ch);
}

bool HasMinLength(const std::wstring& text, uint32_t n)
{
    return Length(text) >= n;
}

uint32_t RemainingLength(const std::wstring& text, uint32_t pos)
{
    return pos < Length(text) ? Length(text) - pos : 0;
}

// Middle of the part from pos to the end, rounded down: with pos 2 and length 7 it is 2 + 5 / 2 =
// 4.
int32_t MiddleIndex(const std::wstring& text, uint32_t pos)
{
    const uint32_t length = Length(text);
    return pos < length ? static_cast<int32_t>(pos + (length - pos) / 2) : kNotFound;
}

// Index at which the last n characters begin. For n = 0 that is the length itself, one past the
// last character; kNotFound means that the text has fewer than n characters.
int32_t TailStart(const std::wstring& text, uint32_t n)
{
    const uint32_t length = Length(text);
    return n > length ? kNotFound : static_cast<int32_t>(length - n);
}

uint32_t AbsDiff(uint32_t a, uint32_t b)
{
    return a > b ? a - b : b - a;
}

// Never returns null: when both arguments are null the result is a static empty text. The result
// is one of the pointers passed in, not a copy, so it lives no longer than they do.
const wchar_t* NonNull(const wchar_t* text, const wchar_t* fallback)
{
    if (text)
        return text;
    return fallback ? fallback : L"";
}

// --- Extracting and cutting -------------------------------------------------------------------------

std::wstring Mid(const std::wstring& text, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(text);
    if (pos > length)
        return std::wstring();
    // A pos equal to the length passes the test above and gives an empty text; a larger one would
    // make substr throw.
    return text.substr(pos, RangeEnd(pos, count, length) - pos);
}

std::wstring Right(const std::wstring& text, uint32_t n)
{
    const uint32_t length = Length(text);
    return n > length ? text : text.substr(length - n);
}

// The Cut functions return the part they take out and leave the rest in text. A larger n than the
// text has takes everything.
std::wstring CutLeft(std::wstring& text, uint32_t n)
{
    const uint32_t taken = std::min(n, Length(text));
    std::wstring head = text.substr(0, taken);
    text.erase(0, taken);
    return head;
}

std::wstring CutRight(std::wstring& text, uint32_t n)
{
    const uint32_t length = Length(text);
    const uint32_t taken = std::min(n, length);
    std::wstring tail = text.substr(length - taken);
    text.erase(length - taken);
    return tail;
}

std::wstring CutMid(std::wstring& text, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(text);
    if (pos > length)
        return std::wstring();
    const uint32_t taken = RangeEnd(pos, count, length) - pos;
    std::wstring middle = text.substr(pos, taken);
    text.erase(pos, taken);
    return middle;
}

// The counterpart of CutMid: text keeps the range and the rest is returned, both sides joined.
// "abcdef" with pos 2 and count 3 becomes "cde" and the result is "abf". A pos past the end
// empties text and returns all of it.
std::wstring KeepMid(std::wstring& text, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(text);
    const uint32_t start = std::min(pos, length);
    const uint32_t end = RangeEnd(start, count, length);
    std::wstring rest = text.substr(0, start) + text.substr(end);
    text = text.substr(start, end - start);
    return rest;
}

// A range that holds nothing leaves an empty text, not the old one: keeping no characters means
// removing all of them.
void KeepRange(std::wstring& text, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(text);
    if (count == 0 || pos >= length) {
        text.clear();
        return;
    }
    text = text.substr(pos, RangeEnd(pos, count, length) - pos);
}

void RemoveLeft(std::wstring& text, uint32_t n)
{
    text.erase(0, std::min(n, Length(text)));
}

void RemoveRight(std::wstring& text, uint32_t n)
{
    const uint32_t length = Length(text);
    text.erase(length - std::min(n, length));
}

void Remove(std::wstring& text, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(text);
    if (count > 0 && pos < length)
        text.erase(pos, RangeEnd(pos, count, length) - pos);
}

// The result tells whether something was cut. The test also prevents resize from lengthening the
// text with zero characters.
bool Truncate(std::wstring& text, uint32_t n)
{
    if (n >= Length(text))
        return false;
    text.resize(n);
    return true;
}

// A split at or past the end returns false, leaves text alone and clears tail, so tail never keeps
// an older value.
bool SplitAt(std::wstring& text, uint32_t pos, std::wstring& tail)
{
    if (pos >= Length(text)) {
        tail.clear();
        return false;
    }
    tail = text.substr(pos);
    text.resize(pos);
    return true;
}

// Always ends the buffer with a zero and returns the number of characters written including that
// zero; 0 means that nothing could be written. "abcdef" from pos 1 into a buffer of 5 gives "bcde"
// and returns 5.
int CopyTo(wchar_t* buffer, uint32_t capacity, const std::wstring& text, uint32_t pos, uint32_t count)
{
    if (!buffer || capacity == 0)
        return 0;
    const uint32_t length = Length(text);
    uint32_t copied = 0;
    // One place is reserved for the terminating zero. The test of pos keeps length - pos from
    // wrapping.
    if (count != 0 && pos < length)
        copied = std::min({count, capacity - 1, length - pos});
    // When nothing is copied pos may lie far outside the text, so the start of the text is used to
    // keep the pointer valid.
    std::copy_n(text.c_str() + (copied ? pos : 0), copied, buffer);
    buffer[copied] = L'\0';
    return static_cast<int>(copied) + 1;
}

// --- Inserting, appending and replacing -------------------------------------------------------------

void AppendRange(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(other);
    if (pos < length)
        text.append(other, pos, RangeEnd(pos, count, length) - pos);
}

void AppendRange(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count)
{
    if (!other || count == 0)
        return;
    // The length comes from the terminating zero, so other must be zero-terminated even when count
    // is small.
    const size_t length = std::wcslen(other);
    if (pos < length)
        text.append(other + pos, std::min<size_t>(count, length - pos));
}

// Suits separators: called before each part is added, it puts nothing in front of the first part,
// because the text is still empty then.
void AppendRangeIfNotEmpty(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count)
{
    if (!text.empty())
        AppendRange(text, other, pos, count);
}

void AppendRangeIfNotEmpty(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count)
{
    if (!text.empty())
        AppendRange(text, other, pos, count);
}

void AppendCharsIfNotEmpty(std::wstring& text, wchar_t ch, uint32_t n)
{
    if (!text.empty())
        text.append(n, ch);
}

void PrependRange(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count)
{
    const uint32_t length = Length(other);
    if (pos <= length)
        text.insert(0, other, pos, RangeEnd(pos, count, length) - pos);
}

void PrependRange(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count)
{
    if (!other)
        return;
    const size_t length = std::wcslen(other);
    if (pos < length)
        text.insert(0, other + pos, std::min<size_t>(count, length - pos));
}

void PrependRangeIfNotEmpty(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count)
{
    if (!text.empty())
        PrependRange(text, other, pos, count);
}

void PrependRangeIfNotEmpty(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count)
{
    if (!text.empty())
        PrependRange(text, other, pos, count);
}

// A pos equal to the length is allowed and appends. A larger one is ignored, where
// std::wstring::insert would throw.
void InsertChars(std::wstring& text, uint32_t pos, wchar_t ch, uint32_t n)
{
    if (pos <= Length(text))
        text.insert(pos, n, ch);
}

void PrependChars(std::wstring& text, wchar_t ch, uint32_t n)
{
    InsertChars(text, 0, ch, n);
}

void PrependCharsIfNotEmpty(std::wstring& text, wchar_t ch, uint32_t n)
{
    if (!text.empty())
        PrependChars(text, ch, n);
}

void ReplaceRange(std::wstring& text, uint32_t pos, uint32_t count, const std::wstring& other, uint32_t otherPos,
                  uint32_t otherCount)
{
    const uint32_t length = Length(text);
    const uint32_t otherLength = Length(other);
    // An empty other always ends here, so it does not remove the range. An otherCount of 0 with a
    // valid otherPos does remove it. The overload for pointers differs: an empty source with
    // srcPos 0 removes the range there.
    if (pos >= length || otherPos >= otherLength)
        return;
    text.replace(pos, RangeEnd(pos, count, length) - pos, other, otherPos,
                 RangeEnd(otherPos, otherCount, otherLength) - otherPos);
}

void ReplaceRange(std::wstring& text, uint32_t pos, uint32_t count, const wchar_t* source, uint32_t srcPos,
                  uint32_t srcCount)
{
    const uint32_t length = Length(text);
    if (pos >= length)
        return;
    const size_t sourceLength = source ? std::wcslen(source) : 0;
    // A missing source has length 0, so it gets past this test only with srcPos 0. The test also
    // keeps the subtraction below from wrapping.
    if (srcPos > sourceLength)
        return;
    // A missing source or a count of 0 removes the range.
    const size_t taken = std::min<size_t>(srcCount, sourceLength - srcPos);
    text.replace(pos, RangeEnd(pos, count, length) - pos, taken ? source + srcPos : L"", taken);
}

void ReplaceRangeWithChars(std::wstring& text, uint32_t pos, uint32_t count, wchar_t ch, uint32_t n)
{
    const uint32_t length = Length(text);
    if (pos < length)
        text.replace(pos, RangeEnd(pos, count, length) - pos, n, ch);
}

void ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement)
{
    if (find.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::wstring::npos) {
        text.replace(pos, find.size(), replacement);
        // Continues behind the inserted text. Without this step, replacing "a" by "aa" would find
        // its own output and never end.
        pos += replacement.size();
    }
}

int Replace(std::wstring& text, const std::wstring& find, const std::wstring& replacement, uint32_t maxCount)
{
    return ReplaceImpl(text, find, replacement, maxCount, false);
}

int ReplaceNoCase(std::wstring& text, const std::wstring& find, const std::wstring& replacement,
                  uint32_t maxCount)
{
    return ReplaceImpl(text, find, replacement, maxCount, true);
}

// --- File names ------------------------------------------------------------------------------------------

namespace {

// The dot that starts the extension: the last one of the last path element.
size_t ExtensionDot(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    const size_t separator = path.find_last_of(L"\\/");
    // A dot before the last separator belongs to a directory name: "dir.d/name" has no extension.
    if (dot == std::wstring::npos || (separator != std::wstring::npos && separator > dot))
        return std::wstring::npos;
    return dot;
}

} // namespace

// The extension is passed without its dot, which is added here. A path without an extension gets
// one; an empty extension leaves a name that ends in a dot.
std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension)
{
    std::wstring result = path;
    const size_t dot = ExtensionDot(result);
    if (dot != std::wstring::npos)
        result.erase(dot);
    return result + L"." + extension;
}

// Returns the index of the removed dot, which is also the new length of the path.
int32_t RemoveExtension(std::wstring& path)
{
    const size_t dot = ExtensionDot(path);
    if (dot == std::wstring::npos)
        return kNotFound;
    path.erase(dot);
    return static_cast<int32_t>(dot);
}

void FileNamePart(std::wstring& path)
{
    // A colon ends the directory part here as well, so "C:name" becomes "name". A path that ends
    // in a separator becomes empty.
    const size_t separator = path.find_last_of(L"\\/:");
    if (separator != std::wstring::npos)
        path.erase(0, separator + 1);
}

// --- Trimming, padding, enclosing and filtering -------------------------------------------------------------

void TrimRightChars(std::wstring& text, const wchar_t* chars)
{
    // An empty set is tested separately: find_last_not_of would then report the last character and
    // nothing would be trimmed, so this only saves the search. A null set must not reach it.
    if (!chars || !*chars)
        return;
    const size_t last = text.find_last_not_of(chars);
    text.erase(last == std::wstring::npos ? 0 : last + 1);
}

void TrimChars(std::wstring& text, const wchar_t* chars)
{
    TrimRightChars(text, chars);
    if (!chars || !*chars)
        return;
    // If only trimmed characters were there, the text is empty by now and the search gives npos.
    // The minimum turns that into 0.
    text.erase(0, std::min(text.find_first_not_of(chars), text.size()));
}

// mode 1: n at the front; 2: n - n/2 at the end and n/2 at the front;
// 3: n into the middle of the text; 4: n at the end.
bool Pad(std::wstring& text, uint32_t width, int mode, wchar_t ch)
{
    const uint32_t length = Length(text);
    if (length >= width)
        return false;
    const uint32_t n = width - length;
    switch (mode) {
    case 1:
        text.insert(0, n, ch);
        return true;
    case 2:
        text.append(n - n / 2, ch);
        text.insert(0, n / 2, ch);
        return true;
    case 3:
        text.insert(length / 2, n, ch);
        return true;
    case 4:
        text.append(n, ch);
        return true;
    default:
        return false;
    }
}

// mode 1: cuts the front, marker at 0; 2: both ends, markers at 0 and width - 1;
// 3: the middle from width/2, marker there; 4: the end, marker at width - 1.
bool Shorten(std::wstring& text, uint32_t width, int mode, wchar_t marker)
{
    const uint32_t length = Length(text);
    if (length <= width)
        return false;
    // Handled before the switch because there is no room for a marker, and width - 1 would wrap
    // below.
    if (width == 0) {
        text.clear();
        return true;
    }
    const uint32_t n = length - width;
    switch (mode) {
    case 1:
        text.erase(0, n);
        PutChar(text, 0, marker);
        break;
    case 2:
        // The end is cut first, while length still describes the text. With length 10 and width 5,
        // n is 5: three characters go from index 7 on, then two at the front, leaving the old
        // indexes 2 to 6.
        text.erase(length - (n - n / 2));
        text.erase(0, n / 2);
        PutChar(text, 0, marker);
        PutChar(text, width - 1, marker);
        break;
    case 3:
        text.erase(width / 2, n);
        PutChar(text, width / 2, marker);
        break;
    case 4:
        text.erase(width);
        PutChar(text, width - 1, marker);
        break;
    default:
        break;
    }
    return true;
}

bool Fit(std::wstring& text, uint32_t width, int padMode, int cutMode, wchar_t padChar, wchar_t marker)
{
    const uint32_t length = Length(text);
    if (length == width)
        return false;
    return length < width ? Pad(text, width, padMode, padChar) : Shorten(text, width, cutMode, marker);
}

bool IsEnclosed(const std::wstring& text, wchar_t open, wchar_t close)
{
    return text.size() >= 2 && text.front() == open && text.back() == close;
}

// In mode 1 only the missing characters are added; any other mode adds both, even when they are
// already there. An empty text gets both in every mode.
bool Enclose(std::wstring& text, wchar_t open, wchar_t close, int mode)
{
    bool addOpen = true;
    bool addClose = true;
    if (mode == 1 && !text.empty()) {
        addOpen = text.front() != open;
        // A lone opening character is not closed by itself.
        addClose = text.back() != close || (text.size() == 1 && text.front() == open);
    }
    if (addOpen)
        text.insert(text.begin(), open);
    if (addClose)
        text.push_back(close);
    return addOpen || addClose;
}

bool Quote(std::wstring& text, wchar_t ch, int mode)
{
    return Enclose(text, ch, ch, mode);
}

// Removes one pair only, and only if both characters are there. A single quote character has no
// second end and stays.
bool Unenclose(std::wstring& text, wchar_t open, wchar_t close)
{
    if (!IsEnclosed(text, open, close))
        return false;
    text.pop_back();
    text.erase(0, 1);
    return true;
}

int RemoveChars(std::wstring& text, const std::wstring& chars, uint32_t start, uint32_t count)
{
    const uint32_t length = Length(text);
    if (chars.empty() || start >= length)
        return 0;
    uint32_t end = RangeEnd(start, count, length);
    int removed = 0;
    for (uint32_t i = start; i < end;) {
        if (Contains(chars, text[i])) {
            // The next character moves to index i, so i is not advanced, and the range becomes one
            // shorter. Without --end the loop would go on to characters that lay behind the range.
            text.erase(i, 1);
            --end;
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

// Keeps the first occurrence of each character and the order: "hello" becomes "helo". Only the
// range is considered, so a character may still occur again outside it.
bool RemoveDuplicateChars(std::wstring& text, uint32_t start, uint32_t count)
{
    const uint32_t end = RangeEnd(start, count, Length(text));
    if (start >= end)
        return false;
    std::wstring kept;
    for (uint32_t i = start; i < end; ++i)
        if (!Contains(kept, text[i]))
            kept.push_back(text[i]);
    // Nothing was dropped, so the text is already right and the caller learns that it did not
    // change.
    if (kept.size() == end - start)
        return false;
    text.replace(start, end - start, kept);
    return true;
}

// --- Case and 8-bit conversion ------------------------------------------------------------------------------

void ToLower(std::wstring& text, uint32_t start, uint32_t count)
{
    MapRange(text, start, count, LowerOf);
}

void ToUpper(std::wstring& text, uint32_t start, uint32_t count)
{
    MapRange(text, start, count, UpperOf);
}

// The first character that is not a space ends the word start, even if it is no letter: "3RD oNE"
// becomes "3rd One". The start of the range counts as the start of a word, also when it lies
// inside one.
void CapitalizeWords(std::wstring& text, uint32_t start, uint32_t count)
{
    bool wordStart = true;
    MapRange(text, start, count, [&wordStart](wchar_t ch) {
        if (std::iswspace(static_cast<wint_t>(ch))) {
            wordStart = true;
            return ch;
        }
        const bool upper = wordStart;
        wordStart = false;
        if (!std::iswalpha(static_cast<wint_t>(ch)))
            return ch;
        return upper ? UpperOf(ch) : LowerOf(ch);
    });
}

void MakeIdentifier(std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        const bool digit = ch >= L'0' && ch <= L'9';
        // A digit is allowed from the second place on, so "1st item" becomes "_st_item". The
        // length stays the same, different texts can give the same name, and an empty text stays
        // empty.
        if (!IsAsciiLetter(ch) && ch != L'_' && !(digit && i > 0))
            text[i] = L'_';
    }
}

// Gives one byte per wchar_t, replaced characters included, so positions in the result match those
// in the text.
std::string ToAscii(const std::wstring& text, char replacement, bool replaceControls)
{
    std::string result;
    result.reserve(text.size());
    for (wchar_t ch : text) {
        const auto unit = static_cast<uint32_t>(ch);
        result.push_back(KeepsAscii(unit, replaceControls) ? static_cast<char>(unit) : replacement);
    }
    return result;
}

std::wstring FromAscii(const std::string& text, wchar_t replacement, bool replaceControls)
{
    std::wstring result;
    result.reserve(text.size());
    for (char ch : text) {
        // The step through unsigned char is needed where char is signed: it maps each byte to its
        // value from 0 to 255 before the ASCII test.
        const auto unit = static_cast<uint32_t>(static_cast<unsigned char>(ch));
        result.push_back(KeepsAscii(unit, replaceControls) ? static_cast<wchar_t>(unit) : replacement);
    }
    return result;
}

std::wstring FromAscii(const char* text, wchar_t replacement, bool replaceControls)
{
    return text ? FromAscii(std::string(text), replacement, replaceControls) : std::wstring();
}

// --- Lists and generated texts ----------------------------------------------------------------------------------

int Split(std::vector<std::wstring>& list, const std::wstring& text, wchar_t separator)
{
    int parts = 0;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        ++parts;
        if (end == std::wstring::npos) {
            list.push_back(text.substr(begin));
            return parts;
        }
        list.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

// Separators go only between the joined entries, not before the one at first. A first past the end
// of the list gives an empty text.
std::wstring Join(const std::vector<std::wstring>& list, const std::wstring& separator, uint32_t first,
                  uint32_t count)
{
    const uint32_t end = RangeEnd(first, count, static_cast<uint32_t>(std::min<size_t>(list.size(), kToEnd)));
    std::wstring result;
    for (uint32_t i = first; i < end; ++i) {
        if (i > first)
            result += separator;
        result += list[i];
    }
    return result;
}

std::wstring RandomText(uint32_t count, wchar_t lo, wchar_t hi)
{
    std::wstring result;
    // Equal bounds give an empty text too, not a repetition of that one character.
    if (!(lo < hi))
        return result;
    // Both bounds can occur, so 'a' to 'z' gives a span of 26 and offsets from 0 to 25.
    const auto span = static_cast<uint32_t>(hi - lo) + 1;
    for (uint32_t i = 0; i < count; ++i)
        result.push_back(static_cast<wchar_t>(lo + static_cast<uint32_t>(std::rand()) % span));
    return result;
}

std::wstring CharRange(wchar_t from, wchar_t to)
{
    std::wstring result;
    // The counter is wider than wchar_t, so the loop also ends when to is the largest wchar_t; a
    // wchar_t counter could never exceed it.
    for (int64_t ch = from; ch <= to; ++ch)
        result.push_back(static_cast<wchar_t>(ch));
    return result;
}

// Sorts by code value and not by the rules of a language, so 'Z' (0x5A) comes before 'a' (0x61).
void SortChars(std::wstring& text, bool descending, uint32_t start, uint32_t count)
{
    const uint32_t length = Length(text);
    if (start >= length || count < 2)
        return;
    const auto first = text.begin() + start;
    const auto last = text.begin() + RangeEnd(start, count, length);
    if (descending)
        std::sort(first, last, std::greater<wchar_t>());
    else
        std::sort(first, last);
}

// --- Encodings of the files the system reads and writes -------------------------------------

namespace {

// Code points of the bytes 0x80 ... 0x9F; the unassigned ones keep their own value.
constexpr wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Surrogates are halves of a UTF-16 pair and no characters themselves. The encoders and the
// decoder below replace a lone one by U+FFFD.
bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xE000; }

// Writes the low byte first by shifting, so the output does not depend on the byte order of the
// machine.
void AppendUnit(std::string& out, uint32_t unit)
{
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

} // namespace

wchar_t Cp1252ToChar(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : static_cast<wchar_t>(byte);
}

char CharToCp1252(wchar_t ch)
{
    // These ranges have the same value in the code page and in Unicode. The test for ch >= 0
    // matters where wchar_t is signed, since a negative value would pass the comparison with 0x80.
    if (ch >= 0 && (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)))
        return static_cast<char>(ch);
    // Searches the table backwards from value to byte: U+20AC is at index 0 and becomes 0x80. The
    // unassigned bytes stand for themselves in it, so they survive decoding and encoding again.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == ch)
            return static_cast<char>(0x80 + i);
    return '?';
}

// The caller provides room for n characters in out, one for each byte. No terminating zero is
// written, and zero bytes are converted like others.
void WidenCp1252(const unsigned char* bytes, size_t n, wchar_t* out)
{
    // Blocks without a byte of 0x80 ... 0x9F (nearly all of a document) are
    // their own code points, widened by loops the compiler vectorises.
    constexpr size_t kBlock = 64;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        // Bit 7 of a byte's mark is set for 100xxxxx: a plain OR over the
        // block, which vectorises where a comparison per byte does not.
        unsigned char marks = 0;
        for (size_t k = 0; k < kBlock; ++k) {
            const unsigned char byte = bytes[i + k];
            // Bit 7 survives only if bits 6 and 5 are clear, as the shifts bring their inverse
            // into its place. 0x93 (10010011) sets the mark; 0xA0 (10100000) and 0xE4 (11100100)
            // do not. The lower bits of marks mean nothing.
            marks |= static_cast<unsigned char>(byte & ~(byte << 1) & ~(byte << 2));
        }
        if (marks & 0x80) {
            for (size_t k = 0; k < kBlock; ++k)
                out[i + k] = Cp1252ToChar(bytes[i + k]);
        } else {
            for (size_t k = 0; k < kBlock; ++k)
                out[i + k] = static_cast<wchar_t>(bytes[i + k]);
        }
    }
    // The last n % 64 bytes, or all of them in a short text, go through the table test one by one.
    for (; i < n; ++i)
        out[i] = Cp1252ToChar(bytes[i]);
}

std::wstring DecodeCp1252(const char* bytes, size_t n)
{
    std::wstring text(n, L'\0');
    WidenCp1252(reinterpret_cast<const unsigned char*>(bytes), n, text.data());
    return text;
}

// Adds to out without a byte order mark or a terminating zero. The reserved size is exact unless a
// character needs a surrogate pair, which takes four bytes instead of two.
void AppendUtf16LE(std::string& out, const wchar_t* text, size_t n)
{
    out.reserve(out.size() + 2 * n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t code = static_cast<uint32_t>(text[i]);
        // A surrogate in the text is replaced even if its partner follows, because each wchar_t is
        // read as a complete code point. The unsigned code also catches negative values here.
        if (code > 0x10FFFF || IsSurrogate(code))
            code = 0xFFFD;
        if (code >= 0x10000) {
            // Twenty bits remain, ten for each half. U+1F600 leaves 0xF600, which gives 0xD800 +
            // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10));
            AppendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
}

std::string EncodeUtf16LE(const std::wstring& text)
{
    std::string out;
    AppendUtf16LE(out, text.data(), text.size());
    return out;
}

// Appends one to four bytes per character, without a byte order mark or a terminating zero. The
// reservation covers plain ASCII exactly; other text makes the string grow further.
void AppendUtf8(std::string& out, const wchar_t* text, size_t n)
{
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t code = static_cast<uint32_t>(text[i]);
        if (code > 0x10FFFF || IsSurrogate(code))
            code = 0xFFFD;
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // The lead byte takes the top four bits and each following byte takes six: U+20AC
            // becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

std::string EncodeUtf8(const std::wstring& text)
{
    std::string out;
    AppendUtf8(out, text.data(), text.size());
    return out;
}

namespace {

constexpr size_t kPlainBlockUnits = 8;

// Decodes a block of units that holds no terminator and no surrogate; false
// (nothing written) for any other block. Large texts are almost all such blocks.
bool DecodePlainBlock(const unsigned char* bytes, wchar_t* out)
{
    uint32_t units[kPlainBlockUnits];
    bool plain = true;
    for (size_t k = 0; k < kPlainBlockUnits; ++k) {
        units[k] = bytes[2 * k] | (bytes[2 * k + 1] << 8);
        // One unsigned comparison covers the surrogate range: values below 0xD800 wrap to large
        // numbers and those from 0xE000 on give at least 0x800, while 0xD83D gives 0x3D and fails.
        // There is no early exit, so the loop has the same form for every block.
        plain &= units[k] != 0 && (units[k] - 0xD800u) >= 0x800u;
    }
    if (!plain)
        return false;
    for (size_t k = 0; k < kPlainBlockUnits; ++k)
        out[k] = static_cast<wchar_t>(units[k]);
    return true;
}

} // namespace

// Stops at the first zero unit or at the end of the bytes and returns the number of characters
// written. out needs room for n / 2 characters, as no unit gives more than one. An odd last byte
// is ignored.
size_t DecodeUtf16LE(const unsigned char* bytes, size_t n, wchar_t* out)
{
    wchar_t* next = out;
    for (size_t i = 0; i + 1 < n; i += 2) {
        // Takes plain blocks as long as they last. A refused block has written nothing, so the
        // code below handles one character of it and the next pass tries again from there.
        while (i + 2 * kPlainBlockUnits <= n && DecodePlainBlock(bytes + i, next)) {
            i += 2 * kPlainBlockUnits;
            next += kPlainBlockUnits;
        }
        // The blocks may have used up the input since the loop condition was tested, so the two
        // bytes read next must be checked again.
        if (i + 1 >= n)
            break;
        uint32_t unit = bytes[i] | (bytes[i + 1] << 8);
        if (unit == 0)
            break;
        // A high half is joined only if two more bytes exist and hold a low half. Otherwise it
        // becomes U+FFFD below, and the unit after it is decoded in its own right.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < n) {
            const uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                // Skips the low half; the loop adds the step for the high one, four bytes in all.
                i += 2;
            }
        }
        *next++ = static_cast<wchar_t>(IsSurrogate(unit) ? 0xFFFD : unit);
    }
    return static_cast<size_t>(next - out);
}

std::wstring DecodeUtf16LE(const unsigned char* bytes, size_t n)
{
    // Allocates the largest possible result and then shrinks it to the count returned, which is
    // smaller when a zero unit ended the text or surrogate pairs were joined.
    std::wstring text(n / 2, L'\0');
    text.resize(DecodeUtf16LE(bytes, n, text.data()));
    return text;
}

} // namespace lm
