/*
 * Checks that number formatting and parsing follow the calling thread's locale, and that a scoped
 * switch to "C" overrides it and later gives it back. The fixture installs a German locale before
 * each of its tests, so a decimal comma in a result shows the thread's locale and a point shows
 * "C". One test covers blank skipping, which needs no locale.
 */
#include "core/lmclocale.h"
#include "core/lmformat.h"
#include "core/lmparse.h"

#include <gtest/gtest.h>

#include <langinfo.h>

namespace {

// Gives the calling thread the German locale for the test's duration.
class GermanThreadLocale : public testing::Test {
protected:
    void SetUp() override
    {
        m_german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        if (!m_german)
            FAIL() << "de_DE.UTF-8 is not installed (the install step provides it)";
        m_previous = uselocale(m_german);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and then there is no
        // locale to put back or free.
        if (!m_german)
            return;
        // The thread must leave the German locale before it is freed: freeing a locale still in
        // use is undefined.
        uselocale(m_previous);
        freelocale(m_german);
    }

    locale_t m_german = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

TEST_F(GermanThreadLocale, NumbersFollowTheThreadLocaleOutsideTheScope)
{
    EXPECT_EQ(lm::DoubleToString(0.1), L"0,1");
    EXPECT_EQ(lm::DecimalPoint(), L",");
    EXPECT_EQ(lm::ThousandsSeparator(), L".");
    EXPECT_EQ(lm::ParseDouble(L"0,5", 0, 0).value, 0.5);
    EXPECT_EQ(lm::ParseDouble(L"0.5", 0, lm::kParseInCLocale).value, 0.5);
}

TEST_F(GermanThreadLocale, ScopeSwitchesToCAndRestores)
{
    {
        lm::ScopedCLocale cLocale(LC_NUMERIC);
        EXPECT_EQ(lm::DoubleToString(0.1), L"0.1");
        EXPECT_EQ(lm::ParseDouble(L"0.5", 0, 0).value, 0.5);
        {
            lm::ScopedCLocale nested(LC_ALL);
            EXPECT_EQ(lm::DoubleToString(0.25), L"0.25");
        }
        // The inner scope must give back the outer scope's "C", not the German locale.
        EXPECT_EQ(lm::DoubleToString(0.25), L"0.25");
    }
    EXPECT_EQ(lm::DoubleToString(0.1), L"0,1");
    // A null argument only queries the thread's current locale.
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), m_german);
}

TEST_F(GermanThreadLocale, NumericScopeKeepsTheOtherCategories)
{
    lm::ScopedCLocale cLocale(LC_NUMERIC);
    const char* monetary = nl_langinfo(CRNCYSTR);
    ASSERT_NE(monetary, nullptr);
    EXPECT_STRNE(monetary, "") << "the German currency symbol stays";
}

TEST(ScopedCLocale, SetActiveNeedsASavedLocale)
{
    lm::ScopedCLocale unknownCategory(12345);
    EXPECT_FALSE(unknownCategory.SetActive(true));
    lm::ScopedCLocale numeric(LC_NUMERIC);
    EXPECT_TRUE(numeric.SetActive(true));
}

TEST_F(GermanThreadLocale, InactiveScopeLeavesTheThreadInC)
{
    {
        lm::ScopedCLocale cLocale(LC_NUMERIC);
        // After this the destructor restores nothing, so the test sets the German locale again
        // itself.
        ASSERT_TRUE(cLocale.SetActive(false));
    }
    EXPECT_EQ(lm::DoubleToString(0.1), L"0.1");
    uselocale(m_german);
    EXPECT_EQ(lm::DoubleToString(0.1), L"0,1");
}

TEST(SkipSpace, FirstNonBlank)
{
    const wchar_t* blanks = L" \t\n ";
    EXPECT_EQ(lm::SkipSpace(blanks), blanks + 4);
    const wchar_t* text = L"  x ";
    EXPECT_EQ(lm::SkipSpace(text), text + 2);
    EXPECT_EQ(lm::SkipSpace(nullptr), nullptr);
}

} // namespace
