/*
 * Feeds texts to the validator kinds and compares the grade they return with a table. Kinds()
 * builds the validators together with their texts and expected grades; one test runs the table on
 * the validators themselves and another on clones of them, so both must grade alike. The other
 * tests cover what a fixed table cannot: setters that act between two checks, the texts for result
 * codes, creation by class name, the test for single characters, the switch to hexadecimal, and
 * locales with different decimal separators.
 */
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxtextvalidator.h"
#include "tests/common.wx/threadlocale_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using lmx::TextValidator;

struct ResultCase {
    const char* text;
    int expected;
};

// The validator is held by shared_ptr because the rows are copied out of the braced list in
// Kinds(); a unique_ptr member would make the struct impossible to copy.
struct KindCase {
    const char* name;
    std::shared_ptr<TextValidator> validator;
    std::vector<ResultCase> results;
};

// The argument types are deduced from the call, so a null pointer has to be written as nullptr
// there: a plain 0 would arrive as an int variable and no longer convert.
template <typename Validator, typename... Args>
std::shared_ptr<TextValidator> Make(Args... args)
{
    return std::make_shared<Validator>(args...);
}

template <typename Validator, typename T>
std::shared_ptr<TextValidator> WithTolerable(T min, T max, T tolerable)
{
    auto validator = std::make_shared<Validator>(min, max);
    validator->SetTolerable(tolerable);
    return validator;
}

// The integer kinds as the fields that show their value in hexadecimal ("FFh") use them.
template <typename Validator, typename T>
std::shared_ptr<TextValidator> Hexadecimal(T min, T max)
{
    auto validator = std::make_shared<Validator>(min, max);
    validator->SetHexadecimal(true);
    return validator;
}

// The range stays 0..10. With a relative epsilon of 0.01 the upper limit gives way by about 0.1,
// so 10.05 passes and 10.2 is too large.
std::shared_ptr<TextValidator> DoubleWithEpsilons(double relative, double absolute)
{
    auto validator = std::make_shared<lmx::TextValidatorDouble>(0.0, 10.0);
    validator->SetEpsilons(relative, absolute);
    return validator;
}

const int Ok = TextValidator::ResultOk;
const int Invalid = TextValidator::ResultInvalidNumber;
const int TooSmall = TextValidator::ResultTooSmall;
const int TooLarge = TextValidator::ResultTooLarge;
const int TooLong = TextValidator::ResultTooLong;

// Builds new validators on each call, so no test sees settings left by another. The texts of a row
// go through one validator in turn; a refused text before accepted ones, as in the string row,
// shows that a bad grade does not stick.
std::vector<KindCase> Kinds()
{
    // A number that does not fit the kind's type is Invalid, not TooLarge: 2147483648 for a
    // decimal, 1e999 for a double. The int kind reads a leading 0 as octal: 017 is 15 and fits
    // 0..15, 020 is 16, 09 has no octal reading. In hexadecimal mode it takes sixteen digits as a
    // 64-bit two's complement value, so FFFFFFFFFFFFFFF5h is -11, just below -10, whereas
    // FFFFFFFFh is 4294967295 and too big for an int. A tolerable value admits only itself: 100
    // passes beside 0..10, 99 does not.
    return {
        {"plain", std::make_shared<TextValidator>(), {{"", Ok}, {"anything", Ok}}},
        {"string of 5",
         Make<lmx::TextValidatorString>(5),
         {{"abcdef", TooLong}, {"", Ok}, {"abcde", Ok}, {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", Ok}}},
        {"double 0..10",
         Make<lmx::TextValidatorDouble>(0.0, 10.0),
         {{"10.000000000000001", Ok},
          {"10.1", TooLarge},
          {"-0.1", TooSmall},
          {"5", Ok},
          {"0", Ok},
          {"-0", Ok},
          {"1e1", Ok},
          {"abc", Invalid},
          {"1e999", Invalid},
          {"", Invalid},
          {"1.5.3", Invalid}}},
        {"double 1..10, tolerable 0",
         WithTolerable<lmx::TextValidatorDouble>(1.0, 10.0, 0.0),
         {{"0", Ok}, {"-1", TooSmall}, {"11", TooLarge}, {"0.5", TooSmall}}},
        {"double 0..10, 1 % tolerance",
         DoubleWithEpsilons(0.01, 0),
         {{"10.05", Ok}, {"10.2", TooLarge}, {"-0.0", Ok}}},
        {"decimal -5..5",
         Make<lmx::TextValidatorDecimal>(-5, 5),
         {{"5", Ok}, {"6", TooLarge}, {"-6", TooSmall}, {"+3", Ok}, {"-005", Ok}, {"2147483648", Invalid},
          {"1.5", Invalid}, {"", Invalid}, {"0x1", Invalid}}},
        {"decimal 0..10, tolerable 100",
         WithTolerable<lmx::TextValidatorDecimal>(0, 10, 100),
         {{"100", Ok}, {"99", TooLarge}}},
        {"unsigned decimal 10..20",
         Make<lmx::TextValidatorUnsignedDecimal>(10u, 20u),
         {{"9", TooSmall}, {"21", TooLarge}, {"15", Ok}, {"-1", Invalid}, {"4294967296", Invalid}}},
        {"unsigned decimal 10..20, tolerable 0",
         WithTolerable<lmx::TextValidatorUnsignedDecimal>(10u, 20u, 0u),
         {{"0", Ok}, {"1", TooSmall}}},
        {"int 0..15",
         Make<lmx::TextValidatorInt>(0, 15),
         {{"0x10", TooLarge}, {"0xF", Ok}, {"010", Ok}, {"017", Ok}, {"020", TooLarge}, {"09", Invalid},
          {"-0x1F", Invalid}, {"-1", TooSmall}}},
        {"int 0..10, tolerable -1",
         WithTolerable<lmx::TextValidatorInt>(0, 10, -1),
         {{"-1", Ok}, {"-2", TooSmall}}},
        {"unsigned int, full range",
         Make<lmx::TextValidatorUnsignedInt>(),
         {{"-1", Invalid}, {"0xFFFFFFFF", Ok}, {"0x100000000", Invalid}, {"010", Ok}, {"4294967295", Ok}}},
        {"unsigned int 1..10, tolerable 4294967295",
         WithTolerable<lmx::TextValidatorUnsignedInt>(1u, 10u, 4294967295u),
         {{"0xffffffff", Ok}, {"0", TooSmall}, {"0xB", TooLarge}}},
        {"int -10..255 in hexadecimal",
         Hexadecimal<lmx::TextValidatorInt>(-10, 255),
         {{"FFh", Ok}, {"ffH", Ok}, {"FF", Ok}, {"0xFF", Ok}, {"00000000000000000FFh", Ok}, {"100h", TooLarge},
          {"FFFFFFFFFFFFFFFFh", Ok}, {"FFFFFFFFFFFFFFF5h", TooSmall}, {"FFFFFFFFh", Invalid},
          {"10000000000000000h", Invalid}, {"-1", Invalid}, {"0xFFh", Invalid}, {"h", Invalid}, {"0x", Invalid},
          {"", Invalid}, {"F F", Invalid}}},
        {"int 0..10 in hexadecimal",
         Hexadecimal<lmx::TextValidatorInt>(0, 10),
         {{"10", TooLarge}, {"A", Ok}, {"Ah", Ok}}},
        {"unsigned int in hexadecimal",
         Hexadecimal<lmx::TextValidatorUnsignedInt>(0u, 4294967295u),
         {{"FFFFFFFFh", Ok}, {"0h", Ok}, {"100000000h", Invalid}, {"FFFFFFFFFFFFFFFFh", Invalid}, {"-1", Invalid}}},
        {"hex 0x10..0xFF",
         Make<lmx::TextValidatorHex>(0x10u, 0xFFu),
         {{"F", TooSmall}, {"100", TooLarge}, {"ff", Ok}, {"0010", Ok}, {"0x1F", Invalid}, {"100000000", Invalid}}},
        {"time, all parts", Make<lmx::TextValidatorTime>(), {{"7:05", Ok}, {"24:00", Invalid}, {"1:30 pm", Ok}}},
        {"time, hours and minutes",
         Make<lmx::TextValidatorTime>(0, nullptr),
         {{"7:05:00", Invalid}, {"12:59", Ok}}},
    };
}

TEST(TextValidator, GradesTextsByFormAndLimits)
{
    for (const KindCase& kind : Kinds()) {
        for (const ResultCase& c : kind.results) {
            // FromUTF8 decodes the table's bytes as UTF-8 whatever the locale. The last text of
            // the string row relies on it: twelve bytes, but three characters, which is within the
            // limit of 5.
            EXPECT_EQ(kind.validator->GetValidationResult(wxString::FromUTF8(c.text)), c.expected)
                << kind.name << ": '" << c.text << "'";
        }
    }
}

TEST(TextValidator, ClonesKeepLimitsAndOwnTheirChecker)
{
    for (const KindCase& kind : Kinds()) {
        std::unique_ptr<wxObject> clone(kind.validator->Clone());
        // Clone() hands back a plain wxObject that the caller owns. The cast and the class info
        // comparison catch a kind that merely inherits Clone(), because its copy would be of the
        // base class. A null result has to stop the test, as the next lines dereference it.
        auto* copy = dynamic_cast<TextValidator*>(clone.get());
        ASSERT_NE(copy, nullptr) << kind.name;
        EXPECT_EQ(copy->GetClassInfo(), kind.validator->GetClassInfo()) << kind.name;
        for (const ResultCase& c : kind.results) {
            EXPECT_EQ(copy->GetValidationResult(wxString::FromUTF8(c.text)), c.expected)
                << kind.name << ": '" << c.text << "'";
        }
    }

    // The flags change after the clone was made: a clone that shared them with the original would
    // now show AmPm instead of Hours24.
    lmx::TextValidatorTime original(lmx::SyntaxCheckerTime::Hours24, nullptr);
    std::unique_ptr<wxObject> clone(original.Clone());
    original.SetTimeFlags(lmx::SyntaxCheckerTime::AmPm);
    EXPECT_EQ(static_cast<lmx::TextValidatorTime&>(*clone).GetTimeFlags(), lmx::SyntaxCheckerTime::Hours24);
    EXPECT_EQ(original.GetTimeFlags(), lmx::SyntaxCheckerTime::AmPm);

    // Copy() must overwrite the flags a default validator starts with. The grade for 13:00 checks
    // that the new flags reach the syntax check too, and not just the getter.
    lmx::TextValidatorTime target;
    target.Copy(original);
    EXPECT_EQ(target.GetTimeFlags(), lmx::SyntaxCheckerTime::AmPm);
    EXPECT_EQ(target.GetValidationResult("13:00"), Invalid);
}

TEST(TextValidator, SettersTakeEffectOnTheNextCheck)
{
    lmx::TextValidatorDouble real(0.0, 10.0);
    EXPECT_EQ(real.GetValidationResult("20"), TooLarge);
    real.SetRange(0.0, 100.0);
    EXPECT_EQ(real.GetValidationResult("20"), Ok);
    EXPECT_EQ(real.GetValidationResult("-7"), TooSmall);
    real.SetTolerable(-7.0);
    EXPECT_EQ(real.GetValidationResult("-7"), Ok);
    // At the limit 100 a relative epsilon of about 1.19e-7 leaves room for about 0.000012, so
    // 100.00001, which is 0.00001 above, still passes.
    real.SetFloatEpsilons();
    EXPECT_EQ(real.GetRelativeEpsilon(), 1.1920928955078125e-07);
    EXPECT_EQ(real.GetAbsoluteEpsilon(), 1.1754943508222875e-38);
    EXPECT_EQ(real.GetValidationResult("100.00001"), Ok);

    lmx::TextValidatorString text(2);
    text.SetMaxLength(3);
    EXPECT_EQ(text.GetValidationResult("abc"), Ok);
    EXPECT_EQ(text.GetValidationResult("abcd"), TooLong);

    lmx::TextValidatorHex hex;
    hex.SetRange(1, 2);
    EXPECT_EQ(hex.GetValidationResult("3"), TooLarge);
}

TEST(TextValidator, ResultTextsAreTheRegisteredErrorTexts)
{
    const struct {
        int result;
        const char* key;
        const char* text;
    } cases[] = {
        {Ok, "OK", "valid."},
        {Invalid, "InvalidNumber", "Invalid number!"},
        {TooSmall, "ErrMin", "Value too small!"},
        {TooLarge, "ErrMax", "Value too large!"},
        {TooLong, "ErrLen", "Text too long!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextValidator::GetResultText(c.result), c.text);
        EXPECT_EQ(lmx::GetResourceText("Error", "TextValidator", c.key), c.text);
    }
    // A number without a text of its own is put in place of $1 in the text stored as Unknown,
    // negative numbers included.
    EXPECT_EQ(TextValidator::GetResultText(7), "Unknown error # 7!");
    EXPECT_EQ(TextValidator::GetResultText(-1), "Unknown error # -1!");
    EXPECT_EQ(lmx::GetResourceText("Error", "TextValidator", "Unknown"), "Unknown error # $1!");
}

// wxCreateDynamicObject finds a class by name in the wxWidgets runtime class table and returns
// null for one that is not registered there. The object comes from the default constructor, so the
// texts probe the default limits: a decimal takes -2147483648 and refuses 2147483648.
TEST(TextValidator, KindsAreCreatableByNameWithTheirDefaults)
{
    const struct {
        const char* name;
        const char* baseName;
        const char* validText;
        const char* invalidText;
    } cases[] = {
        {"TextValidator", "wxTextValidator", "", nullptr},
        {"TextValidatorString", "TextValidator", "", nullptr},
        {"TextValidatorDouble", "TextValidator", "-1.7976931348623157e308", "1e309"},
        {"TextValidatorDecimal", "TextValidator", "-2147483648", "2147483648"},
        {"TextValidatorUnsignedDecimal", "TextValidator", "4294967295", "4294967296"},
        {"TextValidatorInt", "TextValidator", "-2147483648", "0x80000000"},
        {"TextValidatorUnsignedInt", "TextValidator", "0xFFFFFFFF", "-1"},
        {"TextValidatorHex", "TextValidator", "FFFFFFFF", "100000000"},
        {"TextValidatorTime", "TextValidator", "11:59:30.5 PM", "7"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(c.name));
        auto* validator = dynamic_cast<TextValidator*>(object.get());
        ASSERT_NE(validator, nullptr) << c.name;
        EXPECT_STREQ(validator->GetClassInfo()->GetBaseClassName1(), wxString(c.baseName).wc_str()) << c.name;
        EXPECT_EQ(validator->GetValidationResult(c.validText), Ok) << c.name;
        if (c.invalidText != nullptr) {
            EXPECT_NE(validator->GetValidationResult(c.invalidText), Ok) << c.name;
        }
    }
    std::unique_ptr<wxObject> time(wxCreateDynamicObject("TextValidatorTime"));
    EXPECT_EQ(static_cast<lmx::TextValidatorTime&>(*time).GetTimeFlags(), 15);
}

TEST(TextValidator, CharacterTestIsTheCheckers)
{
    lmx::TextValidatorDecimal decimal;
    EXPECT_TRUE(decimal.IsValidChar('7'));
    EXPECT_TRUE(decimal.IsValidChar('-'));
    EXPECT_FALSE(decimal.IsValidChar('a'));
    lmx::TextValidatorHex hex;
    EXPECT_TRUE(hex.IsValidChar('a'));
    EXPECT_FALSE(lmx::TextValidatorUnsignedInt().IsValidChar('-'));
}

TEST(TextValidator, IntegerKindsSwitchBetweenDecimalAndHexadecimalForms)
{
    lmx::TextValidatorInt signedKind(-100, 100);
    lmx::TextValidatorUnsignedInt unsignedKind(0u, 100u);
    for (TextValidator* validator : std::vector<TextValidator*>{&signedKind, &unsignedKind}) {
        EXPECT_FALSE(validator->IsValidChar('h'));
        EXPECT_EQ(validator->GetValidationResult("1Fh"), Invalid);
    }
    signedKind.SetHexadecimal(true);
    unsignedKind.SetHexadecimal(true);
    for (TextValidator* validator : std::vector<TextValidator*>{&signedKind, &unsignedKind}) {
        for (int key : {'h', 'H', 'x', 'X', 'f', 'F', '0', '9'})
            EXPECT_TRUE(validator->IsValidChar(key)) << static_cast<char>(key);
        // The minus sign is refused even for the signed kind with its range down to -100: in this
        // mode a negative number is written as two's complement digits.
        for (int key : {'g', '-', '+', ' ', '.'})
            EXPECT_FALSE(validator->IsValidChar(key)) << static_cast<char>(key);
        EXPECT_EQ(validator->GetValidationResult("1Fh"), Ok);
        EXPECT_EQ(validator->GetValidationResult("99"), TooLarge) << "0x99 is 153";
    }
    // The switch changes the form and leaves the limits alone: after going there and back, -99 is
    // accepted again under the minimum of -100.
    signedKind.SetHexadecimal(false);
    EXPECT_FALSE(signedKind.IsHexadecimal());
    EXPECT_EQ(signedKind.GetValidationResult("1Fh"), Invalid);
    EXPECT_EQ(signedKind.GetValidationResult("-99"), Ok);
}

class DoubleInLocale : public testing::TestWithParam<lmtest::NumberLocale> {
protected:
    // The locale member is constructed with the fixture, before SetUp() runs. A fatal failure here
    // keeps the test body from running, so a missing locale is reported as such and not as wrong
    // grades.
    void SetUp() override { ASSERT_TRUE(m_locale.IsOk()) << GetParam().name << " is not installed"; }
    bool IsComma() const { return GetParam().decimalPoint[0] == ','; }

private:
    lmtest::ThreadLocale m_locale{GetParam().name};
};

TEST_P(DoubleInLocale, TheConversionAcceptsOnlyTheLocalesDecimalPoint)
{
    const lmx::TextValidatorDouble validator(0.0, 10.0);
    const char* const own = IsComma() ? "1,5" : "1.5";
    const char* const other = IsComma() ? "1.5" : "1,5";
    EXPECT_EQ(validator.GetValidationResult(own), Ok);
    // The checker takes both separators; the conversion refuses the other one.
    EXPECT_EQ(validator.GetValidationResult(other), Invalid);
    // This must be too large and not accepted: a conversion that stopped at the separator would
    // read 10, which is within the limit.
    EXPECT_EQ(validator.GetValidationResult(IsComma() ? "10,1" : "10.1"), TooLarge);
}

INSTANTIATE_TEST_SUITE_P(Locales, DoubleInLocale, testing::Values(lmtest::CLocale, lmtest::DecimalCommaLocale),
                         [](const testing::TestParamInfo<lmtest::NumberLocale>& info) {
                             // GoogleTest does not allow dots or hyphens in these names, and a
                             // locale name can contain them, so the suffix comes from the decimal
                             // point. The two names must also differ.
                             return std::string(info.param.decimalPoint[0] == '.' ? "DecimalPoint" : "DecimalComma");
                         });

} // namespace
