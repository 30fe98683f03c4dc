// Reading numbers, durations and dates from text; keyword matching, radix
// notations, the locale's number texts and the system time stamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lm {

struct Int64ParseResult {
    int64_t value = 0;
    size_t consumed = 0; // characters from the start of the text to the end of the number
    int radix = 10;
    bool error = true;
    bool complete = false; // the number ended exactly at the end of the text
    bool overflow = false;

    // Takes the value as a `bits`-bit two's complement number (2 to 63); sets the
    // error (and overflow) when the bits above the width do not agree with it.
    void SignExtend(int bits);
};

struct UInt64ParseResult {
    uint64_t value = 0;
    size_t consumed = 0;
    int radix = 10;
    bool error = true;
    bool complete = false;
};

struct DoubleParseResult {
    double value = 0.0;
    size_t consumed = 0;
    bool error = true;
    bool complete = false;
};

// Options of ParseDouble.
enum ParseDoubleOptions : unsigned {
    kParseInCLocale = 1u,   // read in the "C" locale instead of the thread's
    kParseWords = 2u,       // infinity and NaN words at the start
    kParseHashWords = 4u,   // "#" and a word after the number ("1.#INF")
    kParseUnitPrefix = 8u,  // a unit prefix after the number multiplies it
};

// Numbers in the radix (0 chooses by prefix); radix 16 without "-" reads unsigned bits.
Int64ParseResult ParseInt64(const wchar_t* text, int radix, int64_t defaultValue);
Int64ParseResult ParseInt64(const std::wstring& text, int radix, int64_t defaultValue);
// A first "#" or "0x"/"0X" switches to radix 16; a "-" wraps modulo 2^64.
UInt64ParseResult ParseUInt64(const wchar_t* text, int radix, uint64_t defaultValue);
UInt64ParseResult ParseUInt64(const std::wstring& text, int radix, uint64_t defaultValue);
DoubleParseResult ParseDouble(const wchar_t* text, double defaultValue, unsigned options);
DoubleParseResult ParseDouble(const std::wstring& text, double defaultValue, unsigned options);

// A radix mark written before (prefix) or after (suffix) the digits.
class RadixNotation {
public:
    enum Kind { kPrefix = 0, kSuffix = 1 };
    static constexpr size_t kMaxLength = 15;

    RadixNotation(const std::wstring& text, int radix, int kind);
    RadixNotation(wchar_t c, int radix, int kind);
    RadixNotation(wchar_t c1, wchar_t c2, int radix, int kind);

    const std::wstring& Text() const { return m_text; }
    int Radix() const { return m_radix; }
    bool HasRadix() const { return m_radix != 0; }
    bool IsPrefix() const { return m_kind == kPrefix; }
    bool IsSuffix() const { return m_kind == kSuffix; }

private:
    std::wstring m_text;
    int m_radix;
    int m_kind;
};

class RadixNotationList {
public:
    RadixNotationList() = default;
    explicit RadixNotationList(int standardSet);

    // 0: prefixes "0X", "0H", "0O", "0B"; 1: suffixes "X", "H", "O", "B"; 2: prefixes "#X", "#H", "#O", "#B".
    void AddStandardSet(int set);
    void Add(const RadixNotation& notation);
    void Add(const RadixNotationList& other);
    const std::vector<RadixNotation>& Items() const { return m_items; }

private:
    std::vector<RadixNotation> m_items;
};

Int64ParseResult ParseInt64WithNotation(const wchar_t* text, const RadixNotationList& notations, int hexBitWidth,
                                        int64_t defaultValue);
UInt64ParseResult ParseUInt64WithNotation(const wchar_t* text, const RadixNotationList& notations,
                                          uint64_t defaultValue);

// Syntax class of the number at the start of a text: 0 none, 1 infinity word,
// 3 NaN word, 5 number, each plus 1 with a leading "-". A separator of 0 is
// detected ("," or ".") and handed back; *end receives the end of what was recognised.
int ClassifyNumberText(const char* text, char& separator, const char** end);
int ClassifyNumberText(const wchar_t* text, wchar_t& separator, const wchar_t** end);

// Durations, dates and days, as seconds.
DoubleParseResult ParseDuration(const char* text);
DoubleParseResult ParseDuration(const wchar_t* text);
DoubleParseResult ParseDate(const char* text);
DoubleParseResult ParseDate(const wchar_t* text);
DoubleParseResult ParseDays(const char* text);
DoubleParseResult ParseDays(const wchar_t* text);
DoubleParseResult ParseDaysDuration(const char* text);
DoubleParseResult ParseDaysDuration(const wchar_t* text);

// Unit prefix at the start of a text: its factor (1 when none) and its length.
double ParseUnitPrefix(const wchar_t* text, size_t& length);

// Wide character helpers.
int DigitValue(wchar_t c);
int HexDigitValueOr(wchar_t c, int fallback);
const wchar_t* SkipWideSpace(const wchar_t* text);
// First character that is not a digit of the radix (2 to 36); null for another radix.
const wchar_t* SkipDigits(const wchar_t* text, int radix);
bool StartsWithWordNoCase(const wchar_t* text, const wchar_t* word, size_t length);
bool StartsWithWordNoCase(const char* text, const char* word, size_t length);
// Length of the first word of the list that the text starts with, ignoring case; 0 for none.
size_t MatchKeyword(const wchar_t* const* words, size_t count, const wchar_t* text);
size_t MatchKeyword(const char* const* words, size_t count, const char* text);
bool IsDecimalDigitAt(const wchar_t* text);
size_t TextLength(const wchar_t* text);
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
int SwapErrno(int value);

// The keyword lists of the readers.
extern const wchar_t* const kInfinityWords[2];
extern const wchar_t* const kNaNWords[7];
extern const char* const kInfinityWordsNarrow[2];
extern const char* const kNaNWordsNarrow[7];

// The thread locale's decimal point and thousands separator ("." for the
// decimal point when the locale gives none).
std::wstring DecimalPoint();
std::wstring ThousandsSeparator();

// Now, in 100 ns units since 1601-01-01 UTC.
uint64_t GetCurrentFileTime();

} // namespace lm
