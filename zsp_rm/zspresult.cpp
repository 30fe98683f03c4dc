/*
 * Translates result codes into texts and a device's error bytes into result codes. Both are
 * stateless: the texts come from a table searched in order, the device codes from fixed offsets
 * per range.
 */
#include "zsp_rm/zspresult.h"

#include <cstring>

namespace {

// The library's own texts are single-byte Windows-1252 strings; the umlauts are
// written as byte escapes so that the file's encoding cannot change them.
const char* const kGenericText = "undefinierter Fehler";

struct CodeText {
    uint8_t code;
    const char* text;
};

// Literals are split after an escape because a hex escape takes in every hex digit that follows;
// unsplit, the ff of "ffnet" would join \xF6.
const CodeText kTexts[] = {
    {0, "Ok"},
    {2, "Kommunikationsport nicht verf\xFC" "gbar"},
    {3, "Kommunikationsport nicht ge\xF6" "ffnet"},
    {4, "Senden nicht m\xF6" "glich"},
    {5, "Kommando ung\xFC" "ltig"},
    {6, "Zu viel Datenbytes"},
    {7, "keine Daten verf\xFC" "gbar, keine Antwort"},
    {8, "Parameter ung\xFC" "ltig"},
    {9, "Telegrammaufbau ung\xFC" "ltiger"},
    {10, "CKS Error"},
    {11, "keine \xDC" "bereinstimmung Format/Daten"},
    {12, "erforderliches Telegramm f\xFC" "r Zielsystem zu lang"},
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

} // namespace

uint8_t ZspResultText(uint8_t code, char* text)
{
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) {
            // The copy is unbounded, so no text may exceed 47 characters plus its zero; the text
            // of code 12 is exactly that long.
            std::strcpy(text, entry.text);
            return 0;
        }
    }
    // Codes without an entry, such as 1 and 14, end here.
    std::strcpy(text, kGenericText);
    return 1;
}

uint8_t MapDeviceError(uint8_t deviceCode)
{
    if (deviceCode == 0)
        return kZspOk;
    if (deviceCode >= 1 && deviceCode <= 11)
        return static_cast<uint8_t>(deviceCode + 29);
    // 0x81 is 129, and 129 - 88 gives 41, directly after the 40 that device code 11 maps to.
    if (deviceCode >= 0x81 && deviceCode <= 0x89)
        return static_cast<uint8_t>(deviceCode - 0x58);
    return kZspUndefinedError;
}
