// The library's result texts and the codes that have none of their own.
#include "zsp_rm/zspresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the function that turns a result code into text, written into a buffer the caller
// supplies. It returns 0 when the code has its own text and 1 when it falls back to the generic
// one, and either way the buffer holds a terminated string. The codes with a text are 0, 2 to 13
// and 30 to 50.
TEST(ZspResult, TextsOfEveryCode)
{
    // Umlauts are single Latin-1 bytes. Some literals are split after the escape because a
    // following f or b would otherwise be read as another hex digit.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Ok"},
        {2, "Kommunikationsport nicht verf\xFCgbar"},
        {3, "Kommunikationsport nicht ge\xF6""ffnet"},
        {4, "Senden nicht m\xF6glich"},
        {5, "Kommando ung\xFCltig"},
        {6, "Zu viel Datenbytes"},
        {7, "keine Daten verf\xFCgbar, keine Antwort"},
        {8, "Parameter ung\xFCltig"},
        {9, "Telegrammaufbau ung\xFCltiger"},
        {10, "CKS Error"},
        {11, "keine \xDC""bereinstimmung Format/Daten"},
        {12, "erforderliches Telegramm f\xFCr Zielsystem zu lang"},
        {13, "String zu lang"},
        {30, "address not accessible"},
        {31, "command not supported"},
        {32, "invalid request"},
        {33, "flash erasing error"},
        {34, "flash programming error"},
        {35, "invalid login (passphrase)"},
        {36, "invalid mode requested"},
        {37, "can't change to requested mode"},
        {38, "memory page not supported"},
        {39, "message can't be processed"},
        {40, "login required"},
        {41, "checksum error (device)"},
        {42, "wrong direction"},
        {43, "bus addressing error"},
        {44, "command too long"},
        {45, "response buffer overflow"},
        {46, "service is busy"},
        {47, "service is not initialized"},
        {48, "wrong write data size"},
        {49, "address is write protected"},
        {50, "Oh No"},
    };
    for (const auto& c : cases) {
        char text[kZspResultTextSize];
        EXPECT_EQ(ZspResultText(static_cast<uint8_t>(c.code), text), 0) << c.code;
        EXPECT_STREQ(text, c.text) << c.code;
        EXPECT_LT(std::strlen(c.text), static_cast<size_t>(kZspResultTextSize));
    }
}

TEST(ZspResult, CodesWithoutATextGetTheGenericOne)
{
    // Mostly the neighbours of the ranges that have texts, plus 255 as the largest code.
    for (int code : {1, 14, 15, 29, 51, 0x70, 255}) {
        char text[kZspResultTextSize];
        EXPECT_EQ(ZspResultText(static_cast<uint8_t>(code), text), 1) << code;
        EXPECT_STREQ(text, "undefinierter Fehler") << code;
    }
}

TEST(ZspResult, LongestTextFillsTheBufferExactly)
{
    char text[kZspResultTextSize];
    ZspResultText(12, text);
    // The text has 47 characters and its terminator makes 48. As UTF-8 the umlaut would take two
    // bytes and no longer fit.
    EXPECT_EQ(std::strlen(text) + 1, static_cast<size_t>(kZspResultTextSize));
}

} // namespace
