/*
 * Checks the text helpers of lm on short literals: token and keyword scanning, bounded copying,
 * trimming, key and value splitting, and hex fields. The scanners return a pointer into the text
 * they were given, so a result is checked as an offset and can be handed to the next call. The
 * copy functions take the size of the buffer, terminator included, and return false when the text
 * was cut.
 */
#include "core/lmtextscan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ReadToken, TokensBetweenSeparators)
{
    char token[lm::kTokenBufferSize];
    const char* text = "  push 3 | pop";
    const char* next = lm::ReadToken(token, text);
    EXPECT_STREQ(token, "push 3");
    // The token ends before the blank at offset 8, but the scan goes on to the separator at 9,
    // which SkipPastSeparator must step over before the next read.
    EXPECT_EQ(next, text + 9);
    EXPECT_TRUE(lm::IsSeparatorAt(next));

    next = lm::ReadToken(token, lm::SkipPastSeparator(next));
    EXPECT_STREQ(token, "pop");
    EXPECT_EQ(*next, 0);

    // With nothing before it, the separator itself becomes the token, and the result still points
    // at it.
    next = lm::ReadToken(token, "  | x");
    EXPECT_STREQ(token, "|");
    EXPECT_EQ(*next, '|');

    EXPECT_EQ(lm::ReadToken(nullptr, "x"), nullptr);
    EXPECT_EQ(lm::ReadToken(token, nullptr), nullptr);
}

TEST(ReadToken, TokenMustFitTheBuffer)
{
    char token[lm::kTokenBufferSize];
    const std::string fits(255, 'a');
    EXPECT_NE(lm::ReadToken(token, fits.c_str()), nullptr);
    EXPECT_EQ(std::strlen(token), 255u);
    // One character more gives null instead of a shortened token.
    const std::string tooLong(256, 'a');
    EXPECT_EQ(lm::ReadToken(token, tooLong.c_str()), nullptr);
}

TEST(Scanning, SeparatorsKeywordsAndClasses)
{
    const char* text = " \t|x";
    EXPECT_EQ(lm::SkipSpaceToSeparator(text), text + 2);
    const char* plain = "abc";
    // Without a separator the skip ends at the terminator.
    EXPECT_EQ(lm::SkipPastSeparator(plain), plain + 3);

    const char* const list[] = {"sin", "sqrt", "sq"};
    const char* end = nullptr;
    const char* formula = "SQRT(2)";
    // Case is ignored. "sq" would match this text too; the result is "sqrt", which is longer and
    // stands earlier in the list.
    EXPECT_EQ(lm::FindKeyword(list, formula, 3, &end), 1);
    EXPECT_EQ(end, formula + 4);
    EXPECT_EQ(lm::FindKeyword(list, "cos", 3, &end), -1);

    EXPECT_TRUE(lm::IsNullOrEmpty(nullptr));
    EXPECT_TRUE(lm::IsNullOrEmpty(""));
    EXPECT_TRUE(lm::IsWhiteSpaceAt("\tx"));
    EXPECT_FALSE(lm::IsWhiteSpaceAt(""));
    EXPECT_TRUE(lm::IsDecimalDigitAt("7"));
    EXPECT_TRUE(lm::ContainsChar("a|b", '|'));
    EXPECT_FALSE(lm::ContainsChar("ab", 0));
    EXPECT_EQ(lm::TextLength(nullptr), 0u);
}

TEST(Buffers, NeverOverrunAndAlwaysTerminate)
{
    // Room for five characters and the terminator, so "hello" just fits and "hello!" is cut.
    char buffer[6];
    EXPECT_TRUE(lm::CopyText(buffer, sizeof buffer, "hello"));
    EXPECT_STREQ(buffer, "hello");
    EXPECT_FALSE(lm::CopyText(buffer, sizeof buffer, "hello!"));
    EXPECT_STREQ(buffer, "hello");
    EXPECT_TRUE(lm::CopyText(buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "");

    EXPECT_TRUE(lm::AppendText(buffer, sizeof buffer, "abc"));
    // What fits is still appended before the failure is reported: two characters of "def".
    EXPECT_FALSE(lm::AppendText(buffer, sizeof buffer, "def"));
    EXPECT_STREQ(buffer, "abcde");

    const char* text = "0123456789";
    EXPECT_TRUE(lm::CopyRange(buffer, sizeof buffer, text + 2, text + 5));
    EXPECT_STREQ(buffer, "234");
    EXPECT_FALSE(lm::CopyChars(buffer, sizeof buffer, text, 8));
    EXPECT_STREQ(buffer, "01234");
    // A size of 0 leaves no room even for the terminator.
    EXPECT_FALSE(lm::CopyChars(buffer, 0, text, 1));
}

TEST(Buffers, TrimAndLineBreaks)
{
    char text[] = "  a b \t\r\n";
    EXPECT_STREQ(lm::Trim(text), "a b");
    char right[] = " x  ";
    EXPECT_STREQ(lm::TrimRight(right), " x");
    EXPECT_EQ(lm::Trim(nullptr), nullptr);

    struct Case {
        const char* text;
        size_t skipped;
    };
    // CR and LF in either order make one break; two LF are two breaks, so only the first is
    // skipped.
    const Case cases[] = {{"\r\nx", 2}, {"\n\rx", 2}, {"\rx", 1}, {"\nx", 1}, {"\n\nx", 1}, {"x", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lm::SkipLineBreak(c.text), c.text + c.skipped);
}

TEST(SplitKeyValue, Results)
{
    struct Case {
        const char* text;
        int result;
        const char* key;
        const char* value;
    };
    // The result counts the parts: 2 with a separator, even if the value is empty, 1 without one,
    // 0 for blanks alone. -1 means that a part does not fit, here ten characters in key[8]. The
    // first separator splits, so later ones belong to the value.
    const Case cases[] = {
        {"  name = Drive 1 ", 2, "name", "Drive 1"},
        {"name=", 2, "name", ""},
        {" name ", 1, "name", ""},
        {"   ", 0, "", ""},
        {"a=b=c", 2, "a", "b=c"},
        {"toolongkey=1", -1, "", ""},
    };
    for (const Case& c : cases) {
        char key[8];
        char value[8];
        EXPECT_EQ(lm::SplitKeyValue('=', c.text, key, sizeof key, value, sizeof value), c.result) << c.text;
        if (c.result >= 0) {
            EXPECT_STREQ(key, c.key) << c.text;
            EXPECT_STREQ(value, c.value) << c.text;
        }
    }
    char key[8];
    EXPECT_EQ(lm::SplitKeyValue('=', "a=b", key, sizeof key, nullptr, 0), -1);
}

TEST(HexFields, Reading)
{
    EXPECT_EQ(lm::HexDigitValue('a'), 10u);
    EXPECT_GT(lm::HexDigitValue('g'), 15u);
    int count = 0;
    EXPECT_EQ(lm::ParseHexDigits("1aF:", &count), 0x1AFu);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lm::HexToUInt("12345678", 4), 0x1234u);
    EXPECT_EQ(lm::HexToUInt("12x", 4), 0x12u);

    int used = -1;
    EXPECT_EQ(lm::HexToByte("A5", &used), 0xA5);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(lm::HexToByte("Ax", &used), 0xA);
    EXPECT_EQ(used, 1);
    // The count of used digits tells "no digit" from a zero that was really read.
    EXPECT_EQ(lm::HexToByte("xA", &used), 0);
    EXPECT_EQ(used, 0);

    uint8_t bytes[3] = {};
    EXPECT_EQ(lm::HexToBytes(bytes, 3, "0102FF"), 0u);
    EXPECT_EQ(bytes[2], 0xFF);
    // The result is the number of bytes not filled: reading stops at x after one of three. A
    // single digit at the end still fills a byte, so F gives 0x0F.
    EXPECT_EQ(lm::HexToBytes(bytes, 3, "01x2FF"), 2u);
    EXPECT_EQ(lm::HexToBytes(bytes, 3, "0102F"), 0u);
    EXPECT_EQ(bytes[2], 0xF);

    EXPECT_TRUE(lm::IsHexText("00ff"));
    EXPECT_FALSE(lm::IsHexText(""));
    EXPECT_FALSE(lm::IsHexText("0g"));
    EXPECT_TRUE(lm::IsHexDigitAt("f"));
}

TEST(HexFields, Writing)
{
    EXPECT_EQ(lm::NibbleToHexChar(11), 'B');
    char pair[2];
    // The pair is written without a terminator, whereas BytesToHex needs 2 * 3 + 1 = 7 characters
    // for three bytes.
    EXPECT_TRUE(lm::ByteToHex(pair, 2, 0x3C));
    EXPECT_EQ(pair[0], '3');
    EXPECT_EQ(pair[1], 'C');
    EXPECT_FALSE(lm::ByteToHex(pair, 1, 0x3C));

    const uint8_t data[] = {0x00, 0xAB, 0x7F};
    char text[7];
    EXPECT_TRUE(lm::BytesToHex(sizeof text, text, data, 3));
    EXPECT_STREQ(text, "00AB7F");
    EXPECT_FALSE(lm::BytesToHex(6, text, data, 3));
}

} // namespace
