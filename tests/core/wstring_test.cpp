/*
 * Checks the free functions that search, compare, edit and convert wide texts. Most tests are
 * tables: pure functions are called while the table is built and a loop compares the results,
 * while editing functions are stored as lambdas and run on a copy of the text. Many functions take
 * a start and a count, where kToEnd means up to the end, and most rows probe the borders: a start
 * at or past the length, a count of 0, or an empty or null argument. The last part covers
 * Windows-1252, UTF-8 and UTF-16LE, and the characters that follow the locale.
 */
#include "core/lmwstring.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using std::wstring;
using Edit = std::function<void(wstring&)>;

// One in-place edit: the text before, the edit, the text after.
struct EditCase {
    const char* what;
    wstring before;
    Edit edit;
    wstring after;
};

// Applies each edit to a copy and compares the whole text, so that changes outside the intended
// range show up too. The checks do not stop the loop; the label tells which row failed.
void RunEdits(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        wstring text = c.before;
        c.edit(text);
        EXPECT_EQ(text, c.after) << c.what;
    }
}

TEST(WString, RangeEndSaturatesAndClamps)
{
    EXPECT_EQ(lm::RangeEnd(2, 3, 10), 5u);
    EXPECT_EQ(lm::RangeEnd(2, lm::kToEnd, 10), 10u);
    // The plain 32-bit sum would wrap around to 0x10 and put the end before the start. It has to
    // stay at the largest value instead.
    EXPECT_EQ(lm::RangeEnd(0xFFFFFFF0u, 0x20u, 0xFFFFFFFFu), 0xFFFFFFFFu);
    // With a start past the length, the end returned (10) lies before the start (12). A caller has
    // to check the start before subtracting the two.
    EXPECT_EQ(lm::RangeEnd(12, 3, 10), 10u);
}

TEST(WString, Comparisons)
{
    struct Case {
        const char* what;
        int result;
        int expected;
    };
    const wstring abc = L"abcdef";
    // The results are exactly -1, 0 or 1, not just a sign. A start equal to the length compares
    // the empty rest, but a start beyond it gives -1 even against an empty text. The last row has
    // a text with a NUL inside: the comparison ends there, so "ab" counts as equal.
    const Case cases[] = {
        {"CompareAt equal tail", lm::CompareAt(abc, 3, L"def"), 0},
        {"CompareAt less", lm::CompareAt(abc, 3, L"dz"), -1},
        {"CompareAt greater", lm::CompareAt(abc, 3, L"dd"), 1},
        {"CompareAt at end", lm::CompareAt(abc, 6, L""), 0},
        {"CompareAt past end", lm::CompareAt(abc, 7, L""), -1},
        {"CompareNAt bounded", lm::CompareNAt(abc, 1, L"bcX", 2), 0},
        {"CompareNAt past end", lm::CompareNAt(abc, 9, L"", 0), -1},
        {"CompareNoCase", lm::CompareNoCase(L"HeLLo", L"hello"), 0},
        {"CompareNoCase less", lm::CompareNoCase(L"abc", L"ABD"), -1},
        {"CompareNoCaseAt", lm::CompareNoCaseAt(abc, 4, L"EF"), 0},
        {"CompareNoCaseAt past end", lm::CompareNoCaseAt(abc, 7, L""), -1},
        {"CompareNNoCaseAt", lm::CompareNNoCaseAt(abc, 0, L"ABCxx", 3), 0},
        {"CompareNNoCaseAt past end", lm::CompareNNoCaseAt(abc, 7, L"", 1), -1},
        {"stops at an inner NUL", lm::CompareAt(wstring(L"ab\0cd", 5), 0, L"ab"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(WString, PrefixSuffixAndSubstringTests)
{
    struct Case {
        const char* what;
        bool result;
        bool expected;
    };
    const wstring text = L"Hello World";
    // EqualsAt needs the whole rest to match, StartsWithAt only its beginning, and with a count of
    // 2 it reads just "Wo" of "Wox". SubstringEquals cuts both ranges to their texts first: from
    // 9, a count of 10 leaves "ld" on one side and "ld" or "ldx" on the other, and different
    // lengths are unequal. The text has 11 characters, so position 12 is past its end.
    const Case cases[] = {
        {"EqualsAt", lm::EqualsAt(text, 6, L"World"), true},
        {"EqualsAt partial", lm::EqualsAt(text, 6, L"Worl"), false},
        {"StartsWithAt n", lm::StartsWithAt(text, 6, L"Wox", 2), true},
        {"StartsWithAt whole prefix", lm::StartsWithAt(text, 6, L"Wor"), true},
        {"StartsWith", lm::StartsWith(text, L"Hell"), true},
        {"StartsWith case", lm::StartsWith(text, L"hell"), false},
        {"StartsWith empty", lm::StartsWith(text, L""), true},
        {"EndsWith", lm::EndsWith(text, L"rld"), true},
        {"EndsWith longer suffix", lm::EndsWith(L"ld", L"world"), false},
        {"EndsWith case", lm::EndsWith(text, L"RLD"), false},
        {"SubstringEquals", lm::SubstringEquals(text, 6, L"xWorldx", 1, 5), true},
        {"SubstringEquals cut at both ends", lm::SubstringEquals(text, 9, L"ld", 0, 10), true},
        {"SubstringEquals lengths differ", lm::SubstringEquals(text, 9, L"ldx", 0, 10), false},
        {"SubstringEquals pos past end", lm::SubstringEquals(text, 12, L"", 0, 1), false},
        {"SubstringEquals otherPos past end", lm::SubstringEquals(text, 0, L"a", 2, 1), false},
        {"EqualsNoCase", lm::EqualsNoCase(L"ABC", L"abc"), true},
        {"EqualsNoCaseAt", lm::EqualsNoCaseAt(text, 6, L"wORLD"), true},
        {"StartsWithNoCaseAt n", lm::StartsWithNoCaseAt(text, 6, L"WOx", 2), true},
        {"StartsWithNoCaseAt", lm::StartsWithNoCaseAt(text, 6, L"woR"), true},
        {"StartsWithNoCase", lm::StartsWithNoCase(text, L"HELLO "), true},
        {"EndsWithNoCase", lm::EndsWithNoCase(text, L"WORLD"), true},
        {"EndsWithNoCase longer", lm::EndsWithNoCase(L"d", L"WORLD"), false},
        {"SubstringEqualsNoCase", lm::SubstringEqualsNoCase(text, 0, L"xhello", 1, 5), true},
        {"SubstringEqualsNoCase past end", lm::SubstringEqualsNoCase(text, 12, L"a", 0, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(WString, RangeSearches)
{
    struct Case {
        const char* what;
        // Wide enough to hold indexes, counts and bool results in one table; true is stored as 1.
        int64_t result;
        int64_t expected;
    };
    const wstring text = L"abcabc";
    // The last two numbers of a range search are a start and a count, so 0, 2 covers "ab" and
    // misses the "c" at 2. Questions about all characters are true for an empty set or range, even
    // with the start past the end. Nearest searches prefer the later hit at equal distance: from 2
    // in "a-b-c" the dashes at 1 and 3 tie, and 3 wins. Occurrences do not overlap, so "aaaa"
    // holds "aa" twice, and one must lie wholly inside the range.
    const Case cases[] = {
        {"FindCharInRange", lm::FindCharInRange(text, L'b', 2, lm::kToEnd), 4},
        {"FindCharInRange outside range", lm::FindCharInRange(text, L'c', 0, 2), -1},
        {"FindCharInRange count 0", lm::FindCharInRange(text, L'a', 0, 0), -1},
        {"FindCharInRange start at length", lm::FindCharInRange(text, L'a', 6, 1), -1},
        {"ContainsCharInRange", lm::ContainsCharInRange(text, L'c', 1, 2), 1},
        {"ContainsAnyOf", lm::ContainsAnyOf(text, L"xyc", 0, 3), 1},
        {"ContainsAnyOf missing", lm::ContainsAnyOf(text, L"xyc", 0, 2), 0},
        {"ContainsAnyOf empty chars", lm::ContainsAnyOf(text, L"", 0, 6), 0},
        {"ContainsAnyOf start past end", lm::ContainsAnyOf(text, L"a", 6, 1), 0},
        {"ConsistsOf", lm::ConsistsOf(text, L"ab", 0, 2), 1},
        {"ConsistsOf no", lm::ConsistsOf(text, L"ab", 0, 3), 0},
        {"ConsistsOf empty range", lm::ConsistsOf(text, L"", 9, 3), 1},
        {"ContainsAllOf", lm::ContainsAllOf(L"ca", text, 2, 2), 1},
        {"ContainsAllOf no", lm::ContainsAllOf(L"cb", text, 2, 2), 0},
        {"ContainsAllOf empty chars", lm::ContainsAllOf(L"", text, 9, 0), 1},
        {"FindNearestOf tie goes later", lm::FindNearestOf(L"a-b-c", L"-", 2), 3},
        {"FindNearestOf before", lm::FindNearestOf(L"a-b-c", L"-", 1), 1},
        {"FindNearestOf pos past end", lm::FindNearestOf(L"a-b-c", L"-", 40), 3},
        {"FindNearestOf none", lm::FindNearestOf(L"abc", L"-", 1), -1},
        {"FindNearestOf empty", lm::FindNearestOf(L"", L"-", 0), -1},
        {"FindNearestNotOf", lm::FindNearestNotOf(L"--x--y", L"-", 4), 5},
        {"FindNearestNotOf none", lm::FindNearestNotOf(L"---", L"-", 1), -1},
        {"CountOccurrences", lm::CountOccurrences(L"aaaa", L"aa", 0, lm::kToEnd), 2},
        {"CountOccurrences range shorter than pattern", lm::CountOccurrences(L"aaaa", L"aa", 3, lm::kToEnd), 0},
        {"CountOccurrences pattern longer than count", lm::CountOccurrences(L"aaaa", L"aa", 0, 1), 0},
        {"CountOccurrences empty pattern", lm::CountOccurrences(L"aaaa", L"", 0, 4), 0},
        {"CountOccurrences in range", lm::CountOccurrences(L"abababab", L"ab", 1, 5), 2},
        {"CountOccurrencesNoCase", lm::CountOccurrencesNoCase(L"AbaBab", L"ab", 0, lm::kToEnd), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(WString, ListLookups)
{
    // A null entry is skipped and not read. The count limits the search, so with 2 entries the
    // "Two" at index 2 is not seen.
    const wchar_t* names[] = {L"one", nullptr, L"Two", L"two"};
    EXPECT_EQ(lm::IndexOfNoCase(names, 4, L"TWO"), 2);
    EXPECT_EQ(lm::IndexOfNoCase(names, 2, L"two"), -1);
    EXPECT_EQ(lm::IndexOfNoCase(names, 0, L"one"), -1);
    EXPECT_EQ(lm::IndexOfNoCase(nullptr, 4, L"one"), -1);

    // The longest matching prefix wins, whatever its place in the list. The empty prefix matches
    // any text with length 0, which is why "q" gives 1 here and -1 in a list without it.
    const std::vector<wstring> prefixes = {L"ab", L"", L"abc", L"abd", L"xyz", L"ABC"};
    EXPECT_EQ(lm::FindLongestPrefix(L"abcdef", prefixes), 2);
    EXPECT_EQ(lm::FindLongestPrefix(L"q", prefixes), 1);
    // Without regard to case "abc" (2) and "ABC" (5) match with the same length, and the later one
    // is taken.
    EXPECT_EQ(lm::FindLongestPrefixNoCase(L"abcdef", prefixes), 5);
    EXPECT_EQ(lm::FindLongestPrefix(L"q", {L"a", L"b"}), -1);
    EXPECT_EQ(lm::FindLongestPrefix(L"ab", {L"a", L"b", L"a"}), 2);
}

TEST(WString, MatchAlternative)
{
    struct Case {
        wstring text;
        uint32_t pos;
        wstring alternatives;
        bool noCase;
        int32_t expected;
        uint32_t posAfter;
    };
    // The longest alternative wins, not the first: at "offset" both "o" and "of" match and the
    // second is chosen. A match moves the position behind it, and a failure leaves it alone. An
    // empty alternative before a "|" matches without moving, but nothing behind a final "|" counts
    // as one. At the length an empty alternative still matches; past it nothing does.
    const Case cases[] = {
        {L"offset", 0, L"on|off|o", false, 1, 3},
        {L"offset", 0, L"o|of", false, 1, 2},
        {L"offset", 0, L"|x", false, 0, 0},
        {L"offset", 0, L"x|", false, -1, 0},
        {L"offset", 3, L"s|se|set", false, 2, 6},
        {L"offset", 4, L"set", false, -1, 4},
        {L"offset", 6, L"a||b", false, 1, 6},
        {L"offset", 7, L"|", false, -1, 7},
        {L"offset", 0, L"", false, -1, 0},
        {L"OFFset", 0, L"on|off", false, -1, 0},
        {L"OFFset", 0, L"on|off", true, 1, 3},
    };
    for (const Case& c : cases) {
        // The functions advance the position they are given, so each row works on a copy of its
        // own.
        uint32_t pos = c.pos;
        const int32_t result = c.noCase ? lm::MatchAlternativeNoCase(c.text, pos, c.alternatives, L'|')
                                        : lm::MatchAlternative(c.text, pos, c.alternatives, L'|');
        EXPECT_EQ(result, c.expected) << c.alternatives.size() << " at " << c.pos;
        EXPECT_EQ(pos, c.posAfter) << c.alternatives.size() << " at " << c.pos;
    }
}

TEST(WString, CharacterTestsAtAPosition)
{
    struct Case {
        const char* what;
        bool result;
        bool expected;
    };
    // The positions used below: 4 is the blank, 5 the tab, 6 the dot, 7 a control character, and 8
    // the first character beyond ASCII. The length is 9.
    const wstring text = L"aZ9_ \t.\x01\x80";
    // A position past the end answers false and is not read. The flag of IsIdentifierCharAt says
    // whether the character comes first, where a digit is not allowed. In the C locale the decimal
    // point is a dot and the thousands separator an empty text, whose first character is NUL, so a
    // comma does not match.
    const Case cases[] = {
        {"IsAsciiAt", lm::IsAsciiAt(text, 0), true},
        {"IsAsciiAt 0x80", lm::IsAsciiAt(text, 8), false},
        {"IsAsciiAt past end", lm::IsAsciiAt(text, 9), false},
        {"IsAlnumAt digit", lm::IsAlnumAt(text, 2), true},
        {"IsAlnumAt underscore", lm::IsAlnumAt(text, 3), false},
        {"IsAlphaAt", lm::IsAlphaAt(text, 1), true},
        {"IsCntrlAt", lm::IsCntrlAt(text, 7), true},
        {"IsGraphAt space", lm::IsGraphAt(text, 4), false},
        {"IsLowerAt", lm::IsLowerAt(text, 0), true},
        {"IsUpperAt", lm::IsUpperAt(text, 1), true},
        {"IsPrintAt space", lm::IsPrintAt(text, 4), true},
        {"IsPunctAt", lm::IsPunctAt(text, 6), true},
        {"IsSpaceAt tab", lm::IsSpaceAt(text, 5), true},
        {"IsSpaceAt past end", lm::IsSpaceAt(text, 20), false},
        {"IsBlankAt space", lm::IsBlankAt(text, 4), true},
        {"IsBlankAt tab", lm::IsBlankAt(text, 5), true},
        {"IsBlankAt letter", lm::IsBlankAt(text, 0), false},
        {"IsIdentifierCharAt digit first", lm::IsIdentifierCharAt(L"9", 0, true), false},
        {"IsIdentifierCharAt digit later", lm::IsIdentifierCharAt(L"9", 0, false), true},
        {"IsIdentifierCharAt underscore", lm::IsIdentifierCharAt(text, 3, true), true},
        {"IsIdentifierCharAt dot", lm::IsIdentifierCharAt(text, 6, false), false},
        {"IsDigitAt hex letter", lm::IsDigitAt(L"f", 0, 16), true},
        {"IsDigitAt above base", lm::IsDigitAt(L"8", 0, 8), false},
        {"IsDigitAt z in 36", lm::IsDigitAt(L"Z", 0, 36), true},
        {"IsDigitAt past end", lm::IsDigitAt(L"1", 1, 10), false},
        {"IsOneOfAt", lm::IsOneOfAt(text, 6, L",."), true},
        {"IsInRangeAt", lm::IsInRangeAt(text, 2, L'0', L'9'), true},
        {"IsInRangeAt outside", lm::IsInRangeAt(text, 0, L'A', L'Z'), false},
        {"IsDecimalPointAt in C", lm::IsDecimalPointAt(text, 6), true},
        {"IsThousandsSeparatorAt empty text matches NUL only", lm::IsThousandsSeparatorAt(wstring(1, L'\0'), 0),
         true},
        {"IsThousandsSeparatorAt comma in C", lm::IsThousandsSeparatorAt(L",", 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(WString, DigitValueAt)
{
    struct Case {
        wstring text;
        uint32_t pos, base;
        uint8_t expected;
    };
    // The last argument, 99, comes back for whatever is no digit: a value not below the base ("g"
    // is 16 in base 16), a position past the end, or a base outside 2 to 36. It is no digit value
    // in any base, so it cannot be mistaken for a result.
    const Case cases[] = {
        {L"7", 0, 10, 7}, {L"a", 0, 16, 10}, {L"Z", 0, 36, 35}, {L"g", 0, 16, 99},
        {L"1", 0, 1, 99}, {L"1", 0, 37, 99}, {L"1", 1, 10, 99}, {L"-", 0, 10, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lm::DigitValueAt(c.text, c.pos, c.base, 99), c.expected) << c.pos << "/" << c.base;
}

TEST(WString, SingleCharacters)
{
    wstring text = L"abc";
    EXPECT_EQ(lm::CharAt(text, 1, L'?'), L'b');
    EXPECT_EQ(lm::CharAt(text, 3, L'?'), L'?');
    EXPECT_TRUE(lm::SetCharAt(text, 2, L'C'));
    EXPECT_FALSE(lm::SetCharAt(text, 3, L'D'));
    // Of these three calls only the first changes the text. kNoChar means leave the character as
    // it is, and an index past the end is ignored instead of lengthening the text.
    lm::PutChar(text, 0, L'A');
    lm::PutChar(text, 1, lm::kNoChar);
    lm::PutChar(text, 5, L'x');
    EXPECT_EQ(text, L"AbC");
    EXPECT_EQ(lm::FirstChar(text, L'?'), L'A');
    EXPECT_EQ(lm::FirstChar(L"", L'?'), L'?');
    EXPECT_EQ(lm::LastChar(text), L'C');
    // On an empty text there is no character to return, so the answer is NUL, which a text may
    // also contain. LastIndex tells the two apart with -1.
    EXPECT_EQ(lm::LastChar(L""), L'\0');
    EXPECT_EQ(lm::LastIndex(text), 2);
    EXPECT_EQ(lm::LastIndex(L""), -1);
    EXPECT_TRUE(lm::SetLastChar(text, L'z'));
    wstring empty;
    EXPECT_FALSE(lm::SetLastChar(empty, L'z'));
    // The two pops take "A" and the "z" just written, so only "b" is left.
    EXPECT_EQ(lm::PopFirstChar(text), L'A');
    EXPECT_EQ(lm::PopLastChar(text), L'z');
    EXPECT_EQ(text, L"b");
    // Popping from an empty text is allowed: it gives NUL and changes nothing.
    EXPECT_EQ(lm::PopFirstChar(empty), L'\0');
    EXPECT_EQ(lm::PopLastChar(empty), L'\0');
    lm::PrependChar(text, L'>');
    EXPECT_EQ(text, L">b");
}

TEST(WString, SmallUtilities)
{
    EXPECT_TRUE(lm::HasMinLength(L"abc", 3));
    EXPECT_FALSE(lm::HasMinLength(L"abc", 4));
    EXPECT_EQ(lm::RemainingLength(L"abcde", 2), 3u);
    EXPECT_EQ(lm::RemainingLength(L"abcde", 5), 0u);
    // Halfway between index 1 and the length 5 is 3. At or past the end there is no such index and
    // the answer is -1.
    EXPECT_EQ(lm::MiddleIndex(L"abcde", 1), 3);
    EXPECT_EQ(lm::MiddleIndex(L"abcde", 5), -1);
    // The last two of five characters start at 3. A tail longer than the text gives -1, not 0.
    EXPECT_EQ(lm::TailStart(L"abcde", 2), 3);
    EXPECT_EQ(lm::TailStart(L"abcde", 6), -1);
    // The smaller value has to be taken from the larger one, as 3 - 10 would wrap around in
    // unsigned arithmetic.
    EXPECT_EQ(lm::AbsDiff(3, 10), 7u);
    EXPECT_EQ(lm::AbsDiff(0xFFFFFFFFu, 0), 0xFFFFFFFFu);
    const wchar_t* text = L"t";
    const wchar_t* fallback = L"f";
    // EXPECT_EQ compares the addresses here: the pointer passed in comes back, not a copy of the
    // text.
    EXPECT_EQ(lm::NonNull(text, fallback), text);
    EXPECT_EQ(lm::NonNull(nullptr, fallback), fallback);
    // With both arguments null the result is still a readable empty text.
    EXPECT_STREQ(lm::NonNull(nullptr, nullptr), L"");
}

TEST(WString, Extracting)
{
    EXPECT_EQ(lm::Mid(L"abcdef", 2, 3), L"cde");
    EXPECT_EQ(lm::Mid(L"abcdef", 4, lm::kToEnd), L"ef");
    EXPECT_EQ(lm::Mid(L"abcdef", 6, 3), L"");
    // A start past the length gives an empty text, where std::wstring::substr would throw.
    EXPECT_EQ(lm::Mid(L"abcdef", 7, 3), L"");
    EXPECT_EQ(lm::Right(L"abcdef", 2), L"ef");
    EXPECT_EQ(lm::Right(L"abc", 9), L"abc");

    // Checks both halves of a cut: what the function returns and what it leaves in the text.
    struct Cut {
        const char* what;
        std::function<wstring(wstring&)> cut;
        wstring result, rest;
    };
    // CutMid returns the middle and leaves the outside; KeepMid is the reverse, returning "adef"
    // and leaving "bc". Counts beyond the length take the whole text, and a start past the end
    // takes nothing.
    const Cut cuts[] = {
        {"CutLeft", [](wstring& t) { return lm::CutLeft(t, 2); }, L"ab", L"cdef"},
        {"CutLeft too many", [](wstring& t) { return lm::CutLeft(t, 9); }, L"abcdef", L""},
        {"CutRight", [](wstring& t) { return lm::CutRight(t, 2); }, L"ef", L"abcd"},
        {"CutRight too many", [](wstring& t) { return lm::CutRight(t, 9); }, L"abcdef", L""},
        {"CutMid", [](wstring& t) { return lm::CutMid(t, 1, 2); }, L"bc", L"adef"},
        {"CutMid past end", [](wstring& t) { return lm::CutMid(t, 7, 2); }, L"", L"abcdef"},
        {"KeepMid", [](wstring& t) { return lm::KeepMid(t, 1, 2); }, L"adef", L"bc"},
        {"KeepMid to end", [](wstring& t) { return lm::KeepMid(t, 4, lm::kToEnd); }, L"abcd", L"ef"},
    };
    for (const Cut& c : cuts) {
        wstring text = L"abcdef";
        EXPECT_EQ(c.cut(text), c.result) << c.what;
        EXPECT_EQ(text, c.rest) << c.what;
    }
}

TEST(WString, Removing)
{
    // KeepRange and Remove treat a start past the end in opposite ways: there is nothing to keep,
    // so the text becomes empty, and there is nothing to remove, so the text stays.
    RunEdits({
        {"KeepRange", L"abcdef", [](wstring& t) { lm::KeepRange(t, 1, 3); }, L"bcd"},
        {"KeepRange count 0", L"abcdef", [](wstring& t) { lm::KeepRange(t, 1, 0); }, L""},
        {"KeepRange past end", L"abcdef", [](wstring& t) { lm::KeepRange(t, 6, 2); }, L""},
        {"RemoveLeft", L"abcdef", [](wstring& t) { lm::RemoveLeft(t, 2); }, L"cdef"},
        {"RemoveLeft all", L"abcdef", [](wstring& t) { lm::RemoveLeft(t, 20); }, L""},
        {"RemoveLeft 0", L"abcdef", [](wstring& t) { lm::RemoveLeft(t, 0); }, L"abcdef"},
        {"RemoveRight", L"abcdef", [](wstring& t) { lm::RemoveRight(t, 2); }, L"abcd"},
        {"RemoveRight all", L"abcdef", [](wstring& t) { lm::RemoveRight(t, 20); }, L""},
        {"RemoveRight 0", L"abcdef", [](wstring& t) { lm::RemoveRight(t, 0); }, L"abcdef"},
        {"Remove", L"abcdef", [](wstring& t) { lm::Remove(t, 1, 2); }, L"adef"},
        {"Remove to end", L"abcdef", [](wstring& t) { lm::Remove(t, 3, lm::kToEnd); }, L"abc"},
        {"Remove past end", L"abcdef", [](wstring& t) { lm::Remove(t, 6, 2); }, L"abcdef"},
    });

    wstring text = L"abcdef";
    // The return value tells whether the text was shortened, so a limit equal to the length gives
    // false.
    EXPECT_FALSE(lm::Truncate(text, 6));
    EXPECT_TRUE(lm::Truncate(text, 4));
    EXPECT_EQ(text, L"abcd");
    wstring tail = L"old";
    // The tail replaces what its target held; "old" is gone and not extended.
    EXPECT_TRUE(lm::SplitAt(text, 1, tail));
    EXPECT_EQ(text, L"a");
    EXPECT_EQ(tail, L"bcd");
    // At the end of the text there is nothing to split off. The tail is emptied all the same, so
    // the caller does not find the previous one in it.
    EXPECT_FALSE(lm::SplitAt(text, 1, tail));
    EXPECT_EQ(tail, L"");
    EXPECT_EQ(text, L"a");
}

TEST(WString, CopyTo)
{
    struct Case {
        uint32_t capacity, pos, count;
        int expected;
        wstring copied;
    };
    // The result counts the terminator: "bcd" gives 4 and an empty copy 1. The capacity includes
    // it too, so 3 leaves room for "ab" only. A start at the length and a count of 0 both write
    // just the terminator.
    const Case cases[] = {
        {10, 1, 3, 4, L"bcd"},  {10, 4, lm::kToEnd, 3, L"ef"}, {3, 0, lm::kToEnd, 3, L"ab"},
        {1, 0, lm::kToEnd, 1, L""}, {10, 6, 2, 1, L""},         {10, 0, 0, 1, L""},
    };
    for (const Case& c : cases) {
        wchar_t buffer[10];
        // Filled with a visible character, so that a call that writes nothing is not taken for one
        // that wrote an empty text.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(lm::CopyTo(buffer, c.capacity, L"abcdef", c.pos, c.count), c.expected) << c.capacity;
        EXPECT_EQ(wstring(buffer), c.copied) << c.capacity;
    }
    wchar_t buffer[2] = {L'#', L'#'};
    // With no buffer or no room not even the terminator can be written. The result is then 0,
    // which differs from the 1 of an empty copy.
    EXPECT_EQ(lm::CopyTo(nullptr, 5, L"abc", 0, 1), 0);
    EXPECT_EQ(lm::CopyTo(buffer, 0, L"abc", 0, 1), 0);
    EXPECT_EQ(buffer[0], L'#');
}

TEST(WString, AppendingAndPrepending)
{
    // A null of pointer type, which stands for a missing C text in the calls below.
    const wchar_t* nullText = nullptr;
    // Rows with wstring(...) pass a wstring, rows with a bare literal or nullText a C text; both
    // must treat the borders alike. A null source, a count of 0 or a source start at its end adds
    // nothing. The IfNotEmpty functions look at the text being changed and not at what is added,
    // so an empty text stays empty. InsertChars accepts a position equal to the length, which
    // appends, but ignores one beyond it.
    RunEdits({
        {"AppendRange", L"x", [](wstring& t) { lm::AppendRange(t, wstring(L"abcd"), 1, 2); }, L"xbc"},
        {"AppendRange past end", L"x", [](wstring& t) { lm::AppendRange(t, wstring(L"ab"), 2, 1); }, L"x"},
        {"AppendRange C", L"x", [](wstring& t) { lm::AppendRange(t, L"abcd", 2, 9); }, L"xcd"},
        {"AppendRange C null", L"x", [=](wstring& t) { lm::AppendRange(t, nullText, 0, 9); }, L"x"},
        {"AppendRange C count 0", L"x", [](wstring& t) { lm::AppendRange(t, L"ab", 0, 0); }, L"x"},
        {"AppendRange C past end", L"x", [](wstring& t) { lm::AppendRange(t, L"ab", 2, 1); }, L"x"},
        {"AppendRangeIfNotEmpty", L"x", [](wstring& t) { lm::AppendRangeIfNotEmpty(t, wstring(L"ab"), 0, 1); },
         L"xa"},
        {"AppendRangeIfNotEmpty empty", L"", [](wstring& t) { lm::AppendRangeIfNotEmpty(t, L"ab", 0, 1); }, L""},
        {"AppendCharsIfNotEmpty", L"x", [](wstring& t) { lm::AppendCharsIfNotEmpty(t, L'-', 3); }, L"x---"},
        {"AppendCharsIfNotEmpty empty", L"", [](wstring& t) { lm::AppendCharsIfNotEmpty(t, L'-', 3); }, L""},
        {"PrependRange", L"x", [](wstring& t) { lm::PrependRange(t, wstring(L"abcd"), 1, 2); }, L"bcx"},
        {"PrependRange at length", L"x", [](wstring& t) { lm::PrependRange(t, wstring(L"ab"), 2, 1); }, L"x"},
        {"PrependRange C", L"x", [](wstring& t) { lm::PrependRange(t, L"abcd", 3, 5); }, L"dx"},
        {"PrependRange C past end", L"x", [](wstring& t) { lm::PrependRange(t, L"ab", 2, 1); }, L"x"},
        {"PrependRange C null", L"x", [=](wstring& t) { lm::PrependRange(t, nullText, 0, 1); }, L"x"},
        {"PrependRangeIfNotEmpty", L"", [](wstring& t) { lm::PrependRangeIfNotEmpty(t, L"ab", 0, 1); }, L""},
        {"PrependRangeIfNotEmpty wide", L"x",
         [](wstring& t) { lm::PrependRangeIfNotEmpty(t, wstring(L"ab"), 0, 1); }, L"ax"},
        {"InsertChars", L"ab", [](wstring& t) { lm::InsertChars(t, 1, L'*', 2); }, L"a**b"},
        {"InsertChars at end", L"ab", [](wstring& t) { lm::InsertChars(t, 2, L'*', 1); }, L"ab*"},
        {"InsertChars past end", L"ab", [](wstring& t) { lm::InsertChars(t, 3, L'*', 1); }, L"ab"},
        {"PrependChars", L"ab", [](wstring& t) { lm::PrependChars(t, L'0', 2); }, L"00ab"},
        {"PrependCharsIfNotEmpty", L"", [](wstring& t) { lm::PrependCharsIfNotEmpty(t, L'0', 2); }, L""},
    });
}

TEST(WString, Replacing)
{
    const wchar_t* nullText = nullptr;
    // The first pair of numbers is the range in the text, the second the range in the source: "bc"
    // gives way to "YZ", the part of "XYZ" from 1 on. A bad position on either side leaves the
    // text as it was, while a null source or a source count of 0 replaces the range by nothing and
    // so removes it. ReplaceAll goes on behind each replacement; searching its own output would
    // never end for "a" replaced by "aa".
    RunEdits({
        {"ReplaceRange", L"abcdef", [](wstring& t) { lm::ReplaceRange(t, 1, 2, wstring(L"XYZ"), 1, 5); },
         L"aYZdef"},
        {"ReplaceRange pos past end", L"abc", [](wstring& t) { lm::ReplaceRange(t, 3, 1, wstring(L"X"), 0, 1); },
         L"abc"},
        {"ReplaceRange other pos past end", L"abc",
         [](wstring& t) { lm::ReplaceRange(t, 0, 1, wstring(L"X"), 1, 1); }, L"abc"},
        {"ReplaceRange C", L"abcdef", [](wstring& t) { lm::ReplaceRange(t, 2, lm::kToEnd, L"123", 1, 1); },
         L"ab2"},
        {"ReplaceRange C null removes", L"abcdef", [=](wstring& t) { lm::ReplaceRange(t, 1, 2, nullText, 0, 5); },
         L"adef"},
        {"ReplaceRange C count 0 removes", L"abcdef", [](wstring& t) { lm::ReplaceRange(t, 1, 2, L"xy", 0, 0); },
         L"adef"},
        {"ReplaceRange C source pos past end", L"abc",
         [](wstring& t) { lm::ReplaceRange(t, 0, 1, L"xy", 3, 1); }, L"abc"},
        {"ReplaceRange C pos past end", L"abc", [](wstring& t) { lm::ReplaceRange(t, 3, 1, L"xy", 0, 1); },
         L"abc"},
        {"ReplaceRangeWithChars", L"abcdef", [](wstring& t) { lm::ReplaceRangeWithChars(t, 1, 3, L'-', 1); },
         L"a-ef"},
        {"ReplaceRangeWithChars past end", L"ab",
         [](wstring& t) { lm::ReplaceRangeWithChars(t, 2, 3, L'-', 1); }, L"ab"},
        {"ReplaceAll never searches its own output", L"aa", [](wstring& t) { lm::ReplaceAll(t, L"a", L"aa"); },
         L"aaaa"},
        {"ReplaceAll", L"x.y.z", [](wstring& t) { lm::ReplaceAll(t, L".", L"::"); }, L"x::y::z"},
        {"ReplaceAll empty find", L"abc", [](wstring& t) { lm::ReplaceAll(t, L"", L"x"); }, L"abc"},
    });

    struct Case {
        wstring text, find, replacement;
        uint32_t maxCount;
        bool noCase;
        int expected;
        wstring after;
    };
    // Hits are taken from the left and do not overlap, so a limit of 1 turns "aaaa" into "baa" and
    // no limit gives "bb". The result is the number of replacements. An empty search text finds
    // nothing, where it could otherwise match at each position.
    const Case cases[] = {
        {L"aaaa", L"aa", L"b", 1, false, 1, L"baa"},
        {L"aaaa", L"aa", L"b", lm::kToEnd, false, 2, L"bb"},
        {L"aaaa", L"aa", L"b", 0, false, 0, L"aaaa"},
        {L"abc", L"", L"b", 5, false, 0, L"abc"},
        {L"", L"a", L"b", 5, false, 0, L""},
        {L"ab", L"abc", L"b", 5, false, 0, L"ab"},
        {L"xAx", L"a", L"-", 5, false, 0, L"xAx"},
        {L"xAxa", L"a", L"-", 5, true, 2, L"x-x-"},
        {L"abab", L"ab", L"", lm::kToEnd, false, 2, L""},
    };
    for (const Case& c : cases) {
        wstring text = c.text;
        const int count = c.noCase ? lm::ReplaceNoCase(text, c.find, c.replacement, c.maxCount)
                                   : lm::Replace(text, c.find, c.replacement, c.maxCount);
        EXPECT_EQ(count, c.expected);
        EXPECT_EQ(text, c.after);
    }
}

TEST(WString, FileNames)
{
    struct Change {
        wstring path, extension, expected;
    };
    // A dot counts only in the last path element, so "dir.d" keeps its dot and the extension is
    // appended. Only the part behind the last dot is exchanged, as in "file.tar.gz". An empty
    // extension still leaves the dot.
    const Change changes[] = {
        {L"c:\\dir\\file.txt", L"csv", L"c:\\dir\\file.csv"},
        {L"c:\\dir.d\\file", L"csv", L"c:\\dir.d\\file.csv"},
        {L"/home/u/dir.d/file", L"csv", L"/home/u/dir.d/file.csv"},
        {L"/home/u/file.tar.gz", L"zip", L"/home/u/file.tar.zip"},
        {L"file.txt", L"", L"file."},
    };
    for (const Change& c : changes)
        EXPECT_EQ(lm::ChangeExtension(c.path, c.extension), c.expected);

    // The lambdas also check the return value, which is the index where the removed dot stood, or
    // -1 if the text was not changed: in "dir.d/file.txt" that is 10. FileNamePart cuts behind the
    // last slash, backslash or colon, whichever comes last.
    RunEdits({
        {"RemoveExtension keeps a dotted folder (backslash)", L"dir.d\\file",
         [](wstring& t) { EXPECT_EQ(lm::RemoveExtension(t), -1); }, L"dir.d\\file"},
        {"RemoveExtension keeps a dotted folder (slash)", L"dir.d/file",
         [](wstring& t) { EXPECT_EQ(lm::RemoveExtension(t), -1); }, L"dir.d/file"},
        {"RemoveExtension in the last element", L"dir.d/file.txt",
         [](wstring& t) { EXPECT_EQ(lm::RemoveExtension(t), 10); }, L"dir.d/file"},
        {"RemoveExtension", L"a/b.txt", [](wstring& t) { EXPECT_EQ(lm::RemoveExtension(t), 3); }, L"a/b"},
        {"RemoveExtension none", L"a/b", [](wstring& t) { EXPECT_EQ(lm::RemoveExtension(t), -1); }, L"a/b"},
        {"FileNamePart backslash", L"c:\\dir\\f.txt", [](wstring& t) { lm::FileNamePart(t); }, L"f.txt"},
        {"FileNamePart slash", L"/home/u/f.txt", [](wstring& t) { lm::FileNamePart(t); }, L"f.txt"},
        {"FileNamePart drive", L"c:f.txt", [](wstring& t) { lm::FileNamePart(t); }, L"f.txt"},
        {"FileNamePart mixed", L"a\\b/c", [](wstring& t) { lm::FileNamePart(t); }, L"c"},
        {"FileNamePart none", L"f.txt", [](wstring& t) { lm::FileNamePart(t); }, L"f.txt"},
    });
}

TEST(WString, Trimming)
{
    const wchar_t* nullChars = nullptr;
    // A null or empty set of characters trims nothing. TrimRightChars leaves the left side alone,
    // and a text made up of trimmed characters only becomes empty.
    RunEdits({
        {"TrimRightChars", L"  ab  ", [](wstring& t) { lm::TrimRightChars(t, L" "); }, L"  ab"},
        {"TrimRightChars all", L" \t ", [](wstring& t) { lm::TrimRightChars(t, L" \t"); }, L""},
        {"TrimRightChars null", L"ab ", [=](wstring& t) { lm::TrimRightChars(t, nullChars); }, L"ab "},
        {"TrimRightChars empty", L"ab ", [](wstring& t) { lm::TrimRightChars(t, L""); }, L"ab "},
        {"TrimChars", L"-+ab+-", [](wstring& t) { lm::TrimChars(t, L"+-"); }, L"ab"},
        {"TrimChars all", L"---", [](wstring& t) { lm::TrimChars(t, L"-"); }, L""},
    });
}

TEST(WString, PadShortenAndFit)
{
    struct Case {
        const char* what;
        std::function<bool(wstring&)> op;
        wstring before;
        bool result;
        wstring after;
    };
    // The modes name the same places in Pad and Shorten: 1 the front, 2 both ends, 3 the middle, 4
    // the end. The markers count towards the new length, so in mode 2 two of the eight characters
    // are "~" and six of the text stay. An unknown mode changes nothing, yet Shorten still returns
    // true there, while Pad returns false. Length 0 empties the text whatever the mode. Fit takes
    // the length, the mode for padding and then the mode for shortening.
    const Case cases[] = {
        {"Pad right-aligns", [](wstring& t) { return lm::Pad(t, 5, 1, L'*'); }, L"ab", true, L"***ab"},
        {"Pad centres, odd one at the end", [](wstring& t) { return lm::Pad(t, 5, 2, L'*'); }, L"ab", true,
         L"*ab**"},
        {"Pad into the middle", [](wstring& t) { return lm::Pad(t, 6, 3, L'*'); }, L"abcd", true, L"ab**cd"},
        {"Pad left-aligns", [](wstring& t) { return lm::Pad(t, 4, 4, L'*'); }, L"ab", true, L"ab**"},
        {"Pad long enough", [](wstring& t) { return lm::Pad(t, 2, 1, L'*'); }, L"ab", false, L"ab"},
        {"Pad other mode", [](wstring& t) { return lm::Pad(t, 5, 9, L'*'); }, L"ab", false, L"ab"},
        {"Shorten mode 4", [](wstring& t) { return lm::Shorten(t, 8, 4, L'~'); }, L"abcdefghij", true,
         L"abcdefg~"},
        {"Shorten mode 1", [](wstring& t) { return lm::Shorten(t, 8, 1, L'~'); }, L"abcdefghij", true,
         L"~defghij"},
        {"Shorten mode 2", [](wstring& t) { return lm::Shorten(t, 8, 2, L'~'); }, L"abcdefghij", true,
         L"~cdefgh~"},
        {"Shorten mode 3", [](wstring& t) { return lm::Shorten(t, 8, 3, L'~'); }, L"abcdefghij", true,
         L"abcd~hij"},
        {"Shorten without marker", [](wstring& t) { return lm::Shorten(t, 3, 4, lm::kNoChar); }, L"abcdef",
         true, L"abc"},
        {"Shorten to 0", [](wstring& t) { return lm::Shorten(t, 0, 7, L'~'); }, L"abc", true, L""},
        {"Shorten short enough", [](wstring& t) { return lm::Shorten(t, 3, 1, L'~'); }, L"abc", false, L"abc"},
        {"Shorten other mode", [](wstring& t) { return lm::Shorten(t, 2, 9, L'~'); }, L"abc", true, L"abc"},
        {"Fit pads", [](wstring& t) { return lm::Fit(t, 4, 1, 4, L' ', L'~'); }, L"ab", true, L"  ab"},
        {"Fit shortens", [](wstring& t) { return lm::Fit(t, 2, 1, 4, L' ', L'~'); }, L"abcd", true, L"a~"},
        {"Fit equal", [](wstring& t) { return lm::Fit(t, 2, 1, 4, L' ', L'~'); }, L"ab", false, L"ab"},
    };
    for (const Case& c : cases) {
        wstring text = c.before;
        EXPECT_EQ(c.op(text), c.result) << c.what;
        EXPECT_EQ(text, c.after) << c.what;
    }
}

TEST(WString, Enclosing)
{
    struct Case {
        const char* what;
        std::function<bool(wstring&)> op;
        wstring before;
        bool result;
        wstring after;
    };
    // Mode 1 adds only the character that is missing; other modes add both, even to "(a)". When
    // both characters are the same, a single quote cannot serve as opening and closing at once, so
    // it gets a partner and Unenclose leaves it alone.
    const Case cases[] = {
        {"Enclose mode 1 adds both", [](wstring& t) { return lm::Enclose(t, L'(', L')', 1); }, L"a", true,
         L"(a)"},
        {"Enclose mode 1 adds the missing close", [](wstring& t) { return lm::Enclose(t, L'(', L')', 1); }, L"(a",
         true, L"(a)"},
        {"Enclose mode 1 complete", [](wstring& t) { return lm::Enclose(t, L'(', L')', 1); }, L"(a)", false,
         L"(a)"},
        {"Enclose mode 1 empty", [](wstring& t) { return lm::Enclose(t, L'(', L')', 1); }, L"", true, L"()"},
        {"Enclose lone quote gets its partner", [](wstring& t) { return lm::Quote(t, L'"', 1); }, L"\"", true,
         L"\"\""},
        {"Enclose other mode always adds", [](wstring& t) { return lm::Enclose(t, L'(', L')', 0); }, L"(a)",
         true, L"((a))"},
        {"Unenclose", [](wstring& t) { return lm::Unenclose(t, L'[', L']'); }, L"[ab]", true, L"ab"},
        {"Unenclose single", [](wstring& t) { return lm::Unenclose(t, L'\'', L'\''); }, L"'", false, L"'"},
        {"Unenclose open only", [](wstring& t) { return lm::Unenclose(t, L'[', L']'); }, L"[ab", false, L"[ab"},
    };
    for (const Case& c : cases) {
        wstring text = c.before;
        EXPECT_EQ(c.op(text), c.result) << c.what;
        EXPECT_EQ(text, c.after) << c.what;
    }
    EXPECT_TRUE(lm::IsEnclosed(L"()", L'(', L')'));
    // One character is too short to be enclosed, although it is equal to both the opening and the
    // closing one.
    EXPECT_FALSE(lm::IsEnclosed(L"(", L'(', L'('));
}

TEST(WString, Filtering)
{
    wstring text = L"a-b-c-d";
    // The range covers "b-c-" at 2 to 5, so two dashes go and the one at index 1 stays. The result
    // is the number of characters removed.
    EXPECT_EQ(lm::RemoveChars(text, L"-", 2, 4), 2);
    EXPECT_EQ(text, L"a-bcd");
    EXPECT_EQ(lm::RemoveChars(text, L"", 0, lm::kToEnd), 0);
    EXPECT_EQ(lm::RemoveChars(text, L"a", 5, 1), 0);

    text = L"abcabcx";
    // The range is "bcabc", of which "bca" remains. The "a" at index 0 is outside the range, so it
    // does not make the later "a" a duplicate.
    EXPECT_TRUE(lm::RemoveDuplicateChars(text, 1, 5));
    EXPECT_EQ(text, L"abcax");
    // Nothing is left to remove in "bcax", and false says so. The next call gets the same answer
    // for a start at the end.
    EXPECT_FALSE(lm::RemoveDuplicateChars(text, 1, lm::kToEnd));
    EXPECT_FALSE(lm::RemoveDuplicateChars(text, 5, 2));
}

TEST(WString, CaseAndIdentifiers)
{
    // The start of a range counts as the start of a word: from 1, "bc d" becomes "Bc D" although
    // "b" stands inside a word. A digit opens a word as well, so the "d" in "3d" stays small.
    // MakeIdentifier swaps each unfit character for "_" and keeps the length; the leading 9 is
    // replaced, not prefixed.
    RunEdits({
        {"ToLower range", L"ABCD", [](wstring& t) { lm::ToLower(t, 1, 2); }, L"AbcD"},
        {"ToUpper to end", L"abcd", [](wstring& t) { lm::ToUpper(t, 2, lm::kToEnd); }, L"abCD"},
        {"ToUpper past end", L"abcd", [](wstring& t) { lm::ToUpper(t, 4, 2); }, L"abcd"},
        {"CapitalizeWords", L"hELLO wORLD", [](wstring& t) { lm::CapitalizeWords(t, 0, lm::kToEnd); },
         L"Hello World"},
        {"CapitalizeWords digit starts a word", L"3d x", [](wstring& t) { lm::CapitalizeWords(t, 0, lm::kToEnd); },
         L"3d X"},
        {"CapitalizeWords range starts a word", L"abc def", [](wstring& t) { lm::CapitalizeWords(t, 1, 4); },
         L"aBc Def"},
        {"MakeIdentifier", L"9a-b c_1", [](wstring& t) { lm::MakeIdentifier(t); }, L"_a_b_c_1"},
    });
}

TEST(WString, AsciiConversion)
{
    // The flag decides whether control characters such as the tab are replaced as well. Characters
    // outside ASCII are replaced in either case, one for one.
    EXPECT_EQ(lm::ToAscii(wstring(L"a\u00e9\tb"), '?', false), "a?\tb");
    EXPECT_EQ(lm::ToAscii(wstring(L"a\u00e9\tb"), '?', true), "a??b");
    EXPECT_EQ(lm::ToAscii(wstring(L"\U0001F600"), '?', false), "?");
    EXPECT_EQ(lm::FromAscii(std::string("a\xe9\tb"), L'?', false), L"a?\tb");
    EXPECT_EQ(lm::FromAscii("a\xe9\tb", L'_', true), L"a__b");
    // The cast picks the version for C texts; a null one gives an empty text.
    EXPECT_EQ(lm::FromAscii(static_cast<const char*>(nullptr), L'_', true), L"");
}

// One character is one wchar_t here: a character beyond the 16-bit range counts
// once, where a 16-bit text would hold a surrogate pair.
TEST(WString, CharactersBeyondSixteenBitsCountOnce)
{
    const wstring text = L"a\U0001F600b";
    // Three characters, so the last index is 2. The functions can cut anywhere without splitting
    // the middle one.
    EXPECT_EQ(lm::LastIndex(text), 2);
    EXPECT_EQ(lm::Mid(text, 1, 1), L"\U0001F600");
    EXPECT_EQ(lm::ToAscii(text, '?', false), "a?b");
    wstring shortened = text;
    EXPECT_TRUE(lm::Shorten(shortened, 2, 4, L'~'));
    EXPECT_EQ(shortened, L"a~");
}

TEST(WString, SplitAndJoin)
{
    struct Case {
        wstring text;
        std::vector<wstring> parts;
    };
    // A text with n separators gives n + 1 parts, so ";" gives two empty ones and even an empty
    // text gives one.
    const Case cases[] = {
        {L"", {L""}},
        {L"a;", {L"a", L""}},
        {L"a;;b", {L"a", L"", L"b"}},
        {L";", {L"", L""}},
    };
    for (const Case& c : cases) {
        // Split appends. The first entry must survive, and the result counts the added parts only,
        // not the whole list.
        std::vector<wstring> list = {L"kept"};
        EXPECT_EQ(lm::Split(list, c.text, L';'), static_cast<int>(c.parts.size()));
        std::vector<wstring> expected = {L"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(list, expected);
    }
    const std::vector<wstring> list = {L"a", L"b", L"c", L"d"};
    EXPECT_EQ(lm::Join(list, L", ", 0, lm::kToEnd), L"a, b, c, d");
    // The numbers are a start and a count of entries, and the separator stands only between joined
    // ones. A start at the end of the list or a count of 0 gives an empty text.
    EXPECT_EQ(lm::Join(list, L"+", 1, 2), L"b+c");
    EXPECT_EQ(lm::Join(list, L"+", 4, 2), L"");
    EXPECT_EQ(lm::Join(list, L"+", 3, 0), L"");
}

TEST(WString, GeneratedTexts)
{
    // The characters differ from run to run, so only the length and the set they come from can be
    // checked.
    const wstring random = lm::RandomText(200, L'a', L'f');
    ASSERT_EQ(random.size(), 200u);
    EXPECT_TRUE(lm::ConsistsOf(random, L"abcdef", 0, lm::kToEnd));
    // Equal bounds leave no range to draw from and give an empty text, whatever the length asked
    // for. CharRange differs: it includes both of its bounds.
    EXPECT_EQ(lm::RandomText(5, L'a', L'a'), L"");
    EXPECT_EQ(lm::CharRange(L'a', L'e'), L"abcde");
    EXPECT_EQ(lm::CharRange(L'e', L'a'), L"");

    // The flag asks for descending order. Only the range moves: in "abcde" the part "bcd" turns
    // into "dcb" between the unmoved "a" and "e".
    RunEdits({
        {"SortChars", L"dcba", [](wstring& t) { lm::SortChars(t, false, 0, lm::kToEnd); }, L"abcd"},
        {"SortChars descending range", L"abcde", [](wstring& t) { lm::SortChars(t, true, 1, 3); }, L"adcbe"},
        {"SortChars count 1", L"ba", [](wstring& t) { lm::SortChars(t, false, 0, 1); }, L"ba"},
        {"SortChars past end", L"ba", [](wstring& t) { lm::SortChars(t, false, 2, 5); }, L"ba"},
    });
}

// Every byte reads as a character and back as the same byte; characters the
// code page lacks are written as "?".
TEST(WString, Cp1252)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end. The way back works only if no two bytes share a character.
    for (int byte = 0; byte < 256; ++byte) {
        const wchar_t ch = lm::Cp1252ToChar(static_cast<unsigned char>(byte));
        EXPECT_EQ(static_cast<unsigned char>(lm::CharToCp1252(ch)), byte) << byte;
    }
    // 0x80 to 0x9F is where the code page departs from Latin-1: 0x80 is the euro sign. Bytes
    // without a character there, such as 0x81 and 0x9D, read as the control character of the same
    // number, which keeps the round trip whole.
    const struct {
        unsigned char byte;
        wchar_t ch;
    } cases[] = {{'A', L'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x9D, 0x009D},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const auto& c : cases)
        EXPECT_EQ(lm::Cp1252ToChar(c.byte), c.ch) << int(c.byte);
    for (wchar_t missing : {wchar_t(0x0100), wchar_t(0x03A9), wchar_t(0xFFFD), wchar_t(0x1F600)})
        EXPECT_EQ(lm::CharToCp1252(missing), '?') << int(missing);
    EXPECT_EQ(lm::DecodeCp1252("a\x80\xE9", 3), std::wstring(L"a\u20AC\u00E9"));
}

// A long text is widened a block at a time: a mapped byte anywhere in a
// block, or in the short rest behind the blocks, reads as its character.
TEST(WString, Cp1252WideningOfLongTexts)
{
    // An odd length such as 63 leaves a rest behind blocks of any even size, and 64 is its
    // neighbour without one for the usual sizes.
    for (size_t length : {size_t(63), size_t(64), size_t(200), size_t(1000)}) {
        for (size_t at : {size_t(0), size_t(1), length / 2, length - 1}) {
            // The values sit at the borders of the mapped zone: its first and last byte, the first
            // one above it, and the last ASCII byte below it. The last two read as their own
            // number.
            for (unsigned char special : {0x80, 0x9F, 0xA0, 0x7F}) {
                std::string bytes(length, 'x');
                bytes[at] = static_cast<char>(special);
                std::wstring expected(length, L'x');
                // The single-byte function is the reference here, as the test above checks it for
                // all 256 bytes. The block path has to agree with it.
                expected[at] = lm::Cp1252ToChar(special);
                EXPECT_EQ(lm::DecodeCp1252(bytes.data(), bytes.size()), expected)
                    << "length " << length << " at " << at << " byte " << int(special);
            }
        }
    }
}

// UTF-16LE bytes of the code units, whatever they are.
std::string Utf16Bytes(const std::u16string& units)
{
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Long runs of plain units are decoded in blocks: a terminator, a pair or a
// lone surrogate at any place of a block, and a last odd byte, read the same.
TEST(WString, Utf16DecodingAtEveryPlaceOfALongText)
{
    // 38 units in all. The two that are not ASCII stand in the middle, so a block may also have to
    // deal with a high byte that is not 0.
    const std::u16string plain = u"abcdefghijklmnopqrstuvwxyz\u00E9\u20AC0123456789";
    const wstring plainText = L"abcdefghijklmnopqrstuvwxyz\u00E9\u20AC0123456789";
    const struct {
        const char* what;
        std::u16string inserted; // the units put into the text
        wstring decoded;         // what they read as
        bool ends;               // the text ends there
    } cases[] = {
        {"plain", u"", L"", false},
        {"pair", u"\U0001F600", wstring(1, wchar_t(0x1F600)), false},
        {"lone high", std::u16string(1, char16_t(0xD800)), L"\uFFFD", false},
        {"lone low", std::u16string(1, char16_t(0xDC00)), L"\uFFFD", false},
        {"terminator", std::u16string(1, u'\0'), L"", true},
    };
    for (const auto& c : cases) {
        // The bound is included, so the insertion is also tried behind the last unit, where a high
        // surrogate has nothing after it.
        for (size_t at = 0; at <= plain.size(); ++at) {
            std::string bytes = Utf16Bytes(plain.substr(0, at) + c.inserted + plain.substr(at));
            // After a terminator the rest of the bytes is ignored. After a lone surrogate the text
            // goes on with the very next unit, which must not be swallowed as its second half.
            const wstring expected = plainText.substr(0, at) + c.decoded + (c.ends ? L"" : plainText.substr(at));
            EXPECT_EQ(lm::DecodeUtf16LE(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), expected)
                << c.what << " at " << at;
            bytes += 'x'; // a last odd byte is no unit
            EXPECT_EQ(lm::DecodeUtf16LE(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), expected)
                << c.what << " at " << at << " with an odd byte";
        }
    }
}

// Both encoders of written text take one rule: every character as itself, a
// lone surrogate or a value beyond U+10FFFF as U+FFFD, so that every reader
// takes what the program writes.
TEST(WString, EncodersWriteWholeCharactersAndReplaceWhatIsNone)
{
    // The rows go through the lengths of UTF-8, from one byte to four, and stop at both sides of
    // U+10FFFF. A wide text holds whole characters, so the units D83D and DE00 side by side are
    // not joined into one but become two U+FFFD.
    const struct {
        const char* what;
        wstring text;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ascii", L"a", "a", u"a"},
        {"two bytes", L"\u00E9", "\xC3\xA9", u"\u00E9"},
        {"three bytes", L"\u20AC", "\xE2\x82\xAC", u"\u20AC"},
        {"last of the plane", L"\uFFFF", "\xEF\xBF\xBF", u"\uFFFF"},
        {"beyond sixteen bits", wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"last character", wstring(1, wchar_t(0x10FFFF)), "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"lone high", wstring(1, wchar_t(0xD800)), "\xEF\xBF\xBD", u"\uFFFD"},
        {"lone low", wstring(1, wchar_t(0xDFFF)), "\xEF\xBF\xBD", u"\uFFFD"},
        {"a pair of units is two lone ones", wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xEF\xBF\xBD\xEF\xBF\xBD",
         u"\uFFFD\uFFFD"},
        {"beyond the last", wstring(1, wchar_t(0x110000)), "\xEF\xBF\xBD", u"\uFFFD"},
        {"negative", wstring(1, wchar_t(-1)), "\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        // The brackets show that the neighbours of a replaced character are kept. They also show
        // that neither encoder puts a byte order mark in front or a terminator behind.
        const wstring text = L"<" + c.text + L">";
        EXPECT_EQ(lm::EncodeUtf8(text), "<" + c.utf8 + ">") << c.what;
        EXPECT_EQ(lm::EncodeUtf16LE(text), Utf16Bytes(u"<" + c.utf16 + u">")) << c.what;
    }
}

// Decimal point and thousands separator follow the thread's current locale.
TEST(WString, LocaleSeparators)
{
    // Only the numeric category is German, which is where both separators come from.
    const locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        FAIL() << "de_DE.UTF-8 is not installed (the install step provides it)";
    const locale_t previous = uselocale(german);
    // The comma now counts as the decimal point and the dot does not; it separates thousands
    // instead. The same calls answer the other way round in the C locale.
    EXPECT_TRUE(lm::IsDecimalPointAt(L"1,5", 1));
    EXPECT_FALSE(lm::IsDecimalPointAt(L"1.5", 1));
    EXPECT_TRUE(lm::IsThousandsSeparatorAt(L"1.000", 1));
    // The tests that follow in the same thread expect the former locale, and the German one may be
    // freed only once it is out of use.
    uselocale(previous);
    freelocale(german);
}

} // namespace
