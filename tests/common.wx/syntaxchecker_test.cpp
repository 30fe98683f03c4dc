/*
 * Tests the input checkers from one table: each row of Cases holds a checker, keys it takes and
 * refuses, and texts it accepts and rejects. The same rows drive the key, whole-text and clone
 * tests, so a new checker needs only a new row to be covered by them. The key test is looser than
 * the text test, since it knows nothing of the position. The flags of the time checker and the
 * parsing of a time have tests of their own.
 */
#include "common.wx/lmxsyntaxchecker.h"

#include <wx/datetime.h>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

using Time = lmx::SyntaxCheckerTime;

// One row of the table. An empty list means that this check is not made for the row, and the name
// is printed when a check fails. The checker is held by a shared pointer because a vector copies
// the rows out of its initializer list.
struct CheckerCase {
    const char* name;
    std::shared_ptr<const lmx::SyntaxChecker> checker;
    std::vector<int> acceptedKeys;
    std::vector<int> refusedKeys;
    std::vector<const char*> validTexts;
    std::vector<const char*> invalidTexts;
};

std::vector<int> Keys(const char* characters)
{
    std::vector<int> keys;
    // The cast keeps characters above 127 from becoming negative key codes where char is signed.
    for (; *characters != '\0'; ++characters)
        keys.push_back(static_cast<unsigned char>(*characters));
    return keys;
}

const char* const Digits = "0123456789";

// Builds the table anew on each call, so no test sees a checker used by another. In the time rows
// the flags only permit parts: "7:05" is valid with all of them set. Milliseconds also permits
// seconds, as "7:05:09" shows, but "7:05.5" fails because the milliseconds must follow seconds.
// With an AM or PM mark the hour runs from 1 to 12, so "0:00 AM" and "13:00 PM" are rejected.
std::vector<CheckerCase> Cases()
{
    // The number rows differ in small ways. A double takes a point or a comma once, with a digit
    // on at least one side, so "5." passes and "." fails. An int takes a sign or the 0x prefix but
    // not both, and "1F" needs the prefix, while the hex checker wants bare digits and refuses it.
    return {
        {"plain", std::make_shared<lmx::SyntaxChecker>(), Keys("a# ~0"), {}, {"", "anything at all"}, {}},
        {"double",
         std::make_shared<lmx::SyntaxCheckerDouble>(),
         Keys("0123456789.,eE+-"),
         Keys("aAxX /:#"),
         {"12", "-1.5", "+.5", "1,25", "3e8", "1.5E-03", ".5", "5.", "1,5e3", "1e+5", "007"},
         {"", "-", ".", "1.5.3", "1e", "1e+", "e5", "1.5 ", " 1.5", "-.e5", "1,5,", "1e5.0", "+-1", "1e--5", "1.,5",
          "0x1F"}},
        {"decimal",
         std::make_shared<lmx::SyntaxCheckerDecimal>(),
         Keys("0123456789+-"),
         Keys(".,eExa "),
         {"0", "-007", "+5", "123"},
         {"", "+", "-", "--7", "1.5", "0x1F", " 1", "1 ", "1-"}},
        {"unsigned decimal",
         std::make_shared<lmx::SyntaxCheckerUnsignedDecimal>(),
         Keys(Digits),
         Keys("+-.a"),
         {"007", "0"},
         {"", "+1", "-1", "1a"}},
        {"int",
         std::make_shared<lmx::SyntaxCheckerInt>(),
         Keys("0123456789+-xXabcdefABCDEF"),
         Keys("gG.,: "),
         {"0x1F", "0XaB", "-12", "+3", "0", "0x0"},
         {"0x", "-0x1F", "+", "0xg", "", "0x1g", "x1", "1F", "00x1"}},
        {"unsigned int",
         std::make_shared<lmx::SyntaxCheckerUnsignedInt>(),
         Keys("0123456789xXabcdefABCDEF"),
         Keys("+-g."),
         {"0x1F", "12", "0"},
         {"-1", "0x", "+1", "0xg", "", "ff"}},
        {"hex",
         std::make_shared<lmx::SyntaxCheckerHex>(),
         Keys("0123456789abcdefABCDEF"),
         Keys("xX+-g "),
         {"0", "1F", "abcDEF", "007"},
         {"", "0x1F", "g", "-1"}},
        {"time, all parts",
         std::make_shared<Time>(),
         Keys("0123456789:.aApPmM "),
         Keys("bB-+,x"),
         {"7:05", "23:59:59.999", "12:00 AM", "1:30pm", "11:59:30 PM", "0:15", "012:30", "1:059", "7:05:00.5",
          "1:00  pm", "12:00PM"},
         {"24:00", "7:5:", "13:00 PM", "7:05 A", "7:05 AMX", "0:00 AM", "1:0599", "", ":30", "7", "7:", "7:60",
          "7:05:60", "7:05:00.1000", "7:05.5", "7:05 XM", "7:05 AM "}},
        {"time, no part",
         std::make_shared<Time>(0),
         Keys("0123456789:"),
         Keys(". aApPmM"),
         {"12:00", "0:15", "7:05"},
         {"13:00", "7:05:00", "1:00 PM"}},
        {"time, 24 hours",
         std::make_shared<Time>(Time::Hours24),
         Keys(":"),
         Keys("P ."),
         {"13:00", "23:59"},
         {"1:00 PM", "7:05:00"}},
        {"time, 12 hours",
         std::make_shared<Time>(Time::AmPm),
         Keys("aP "),
         Keys("."),
         {"1:00 PM", "12:59"},
         {"13:00", "1:00:00 PM"}},
        {"time, seconds",
         std::make_shared<Time>(Time::Seconds),
         {},
         Keys("."),
         {"7:05:00"},
         {"7:05:00.5"}},
        {"time, milliseconds",
         std::make_shared<Time>(Time::Milliseconds),
         Keys("."),
         Keys("P "),
         {"7:05:00.5", "7:05:09"},
         {"7:05.5"}},
    };
}

TEST(SyntaxChecker, CharacterTestsDoNotLookAtThePosition)
{
    for (const CheckerCase& c : Cases()) {
        // A key is accepted if it may stand anywhere in a text: the decimal checker takes '-'
        // although the text "1-" is invalid.
        for (int key : c.acceptedKeys)
            EXPECT_TRUE(c.checker->IsValidChar(key)) << c.name << ": '" << static_cast<char>(key) << "'";
        for (int key : c.refusedKeys)
            EXPECT_FALSE(c.checker->IsValidChar(key)) << c.name << ": '" << static_cast<char>(key) << "'";
    }
}

TEST(SyntaxChecker, DigitKeysAreTheDigitClass)
{
    for (const CheckerCase& c : Cases()) {
        const lmx::SyntaxChecker& checker = *c.checker;
        // The typeid of a reference gives the class of the object itself, so only the plain
        // checker is skipped and not those derived from it. It has no digit rule to test, as it
        // also takes keys such as '#'.
        if (typeid(checker) == typeid(lmx::SyntaxChecker))
            continue;
        for (int key : Keys(Digits))
            EXPECT_TRUE(c.checker->IsValidChar(key)) << c.name << ": " << key;
        // Unicode counts this character as a decimal digit, so a test by a general digit class
        // would let it in.
        EXPECT_FALSE(c.checker->IsValidChar(0x0663)) << c.name; // ARABIC-INDIC DIGIT THREE
        EXPECT_FALSE(c.checker->IsValidChar(-1)) << c.name;
    }
}

TEST(SyntaxChecker, TextTestsJudgeTheWholeText)
{
    for (const CheckerCase& c : Cases()) {
        // The empty text is invalid for every number checker, and only the plain one lists it as
        // valid.
        for (const char* text : c.validTexts)
            EXPECT_TRUE(c.checker->IsValidText(text)) << c.name << ": '" << text << "'";
        for (const char* text : c.invalidTexts)
            EXPECT_FALSE(c.checker->IsValidText(text)) << c.name << ": '" << text << "'";
    }
}

TEST(SyntaxChecker, CloneKeepsClassAndBehaviour)
{
    for (const CheckerCase& c : Cases()) {
        // Clone hands over a new object that the caller must delete.
        std::unique_ptr<lmx::SyntaxChecker> clone(c.checker->Clone());
        ASSERT_NE(clone, nullptr);
        const lmx::SyntaxChecker& original = *c.checker;
        const lmx::SyntaxChecker& copy = *clone;
        // A derived class that forgot its own Clone would return an object of its base class,
        // which this finds. The texts below then show that settings such as the time flags were
        // copied too.
        EXPECT_EQ(typeid(copy), typeid(original)) << c.name;
        for (const char* text : c.invalidTexts)
            EXPECT_FALSE(clone->IsValidText(text)) << c.name << ": '" << text << "'";
        for (const char* text : c.validTexts)
            EXPECT_TRUE(clone->IsValidText(text)) << c.name << ": '" << text << "'";
    }
}

TEST(SyntaxCheckerTime, FlagsCanBeChangedAndAreCloned)
{
    Time checker(Time::Hours24 | Time::Seconds);
    EXPECT_EQ(checker.GetFlags(), Time::Hours24 | Time::Seconds);
    EXPECT_FALSE(checker.IsValidText("1:00 PM"));
    // The new flags replace the old ones instead of being added, so the clone below reports AmPm
    // alone.
    checker.SetFlags(Time::AmPm);
    EXPECT_TRUE(checker.IsValidText("1:00 PM"));
    std::unique_ptr<lmx::SyntaxChecker> clone(checker.Clone());
    EXPECT_EQ(static_cast<Time&>(*clone).GetFlags(), Time::AmPm);
    // The "all parts" row of the table is built without arguments and relies on this default.
    EXPECT_EQ(Time().GetFlags(), 15);
}

TEST(ParseTime, GivesTheTimeOfDayOfAValidText)
{
    // Twelve is the special hour: "12:00 AM" is hour 0 and "12:30 pm" stays 12, while "1:30pm"
    // becomes 13. The digits after the point are a number of milliseconds and not a fraction, so
    // ".5" gives 5 and ".500" gives 500.
    const struct {
        const char* text;
        int hour;
        int minute;
        int second;
        int millisecond;
    } cases[] = {
        {"12:00 AM", 0, 0, 0, 0},     {"12:30 pm", 12, 30, 0, 0},     {"1:30pm", 13, 30, 0, 0},
        {"23:59:59.999", 23, 59, 59, 999}, {"7:05:00.5", 7, 5, 0, 5}, {"7:05:00.500", 7, 5, 0, 500},
        {"012:30", 12, 30, 0, 0},
    };
    for (const auto& c : cases) {
        wxDateTime time;
        // Stops the test on failure, because the getters below need a valid time.
        ASSERT_TRUE(lmx::ParseTime(c.text, time, Time::AllParts)) << c.text;
        EXPECT_EQ(time.GetHour(), c.hour) << c.text;
        EXPECT_EQ(time.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(time.GetSecond(), c.second) << c.text;
        EXPECT_EQ(time.GetMillisecond(), c.millisecond) << c.text;
    }
}

TEST(ParseTime, LeavesTheTimeUnchangedForAnInvalidText)
{
    // Every part differs from zero, so a parser that wrote some parts before it failed would be
    // noticed.
    const wxDateTime before(1, wxDateTime::Jan, 2020, 5, 6, 7, 8);
    wxDateTime time = before;
    EXPECT_FALSE(lmx::ParseTime("13:00 PM", time, Time::AllParts));
    EXPECT_EQ(time, before);
    EXPECT_TRUE(lmx::IsValidTimeText("13:00", Time::Hours24));
    // Without the 24-hour flag the hour ends at 12, so the same text is refused.
    EXPECT_FALSE(lmx::IsValidTimeText("13:00", 0));
}

} // namespace
