/*
 * Scans and edits narrow strings through plain character pointers, with no state kept between
 * calls. A caller walks a "|"-separated line by reading a token, which leaves the position on the
 * separator or the end, and then stepping past the separator. Copying, appending and splitting all
 * end in one bounded copy that cuts off what does not fit and reports it. The hexadecimal readers
 * all take their digits from one lookup, whose out-of-range answer for other characters, the
 * terminator included, ends their loops.
 */
#include "core/lmtextscan.h"

#include "core/lmparse.h"

#include <cctype>
#include <cstring>

namespace lm {

namespace {

// The cast matters: std::isspace is undefined for negative values, which a signed char holds for
// bytes from 0x80 up.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

const char* SkipSpaceToSeparator(const char* text)
{
    if (!text)
        return nullptr;
    while (*text && *text != kTokenSeparator && IsSpace(*text))
        ++text;
    return text;
}

// Without a separator the result is the terminator, not null, so a loop over tokens can end on an
// empty rest.
const char* SkipPastSeparator(const char* text)
{
    if (!text)
        return nullptr;
    const char* separator = std::strchr(text, kTokenSeparator);
    return separator ? separator + 1 : text + std::strlen(text);
}

bool IsSeparatorAt(const char* text) { return text && *text == kTokenSeparator; }

// For " ab | c" the token is "ab" and the result points at the "|", not behind it;
// SkipPastSeparator makes the next step. At the end of the text the token is empty.
const char* ReadToken(char* out, const char* text)
{
    if (!out || !text)
        return nullptr;
    const char* begin = SkipSpaceToSeparator(text);
    if (*begin == kTokenSeparator) {
        out[0] = kTokenSeparator;
        out[1] = 0;
        return begin;
    }
    const char* stop = begin;
    while (*stop && *stop != kTokenSeparator)
        ++stop;
    const char* end = stop;
    while (end > begin && IsSpace(end[-1]))
        --end;
    // A token of 255 characters still fits beside the terminator. A longer one gives null, though
    // its first 255 characters are already in the buffer.
    if (!CopyRange(out, kTokenBufferSize, begin, end))
        return nullptr;
    return stop;
}

// The first match in list order wins, whatever its length. Null entries are skipped, and *end is
// left alone when nothing matches.
int FindKeyword(const char* const* list, const char* text, int count, const char** end)
{
    if (!list || !text)
        return -1;
    for (int i = 0; i < count; ++i) {
        const size_t length = TextLength(list[i]);
        if (list[i] && StartsWithWordNoCase(text, list[i], length)) {
            if (end)
                *end = text + length;
            return i;
        }
    }
    return -1;
}

bool IsNullOrEmpty(const char* text) { return !text || *text == 0; }
bool IsWhiteSpaceAt(const char* text) { return text && *text && IsSpace(*text); }
bool IsDecimalDigitAt(const char* text) { return text && IsAsciiDigit(*text); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// strchr also finds the terminator, so a zero character is ruled out first.
bool ContainsChar(const char* text, char c) { return text && c != 0 && std::strchr(text, c) != nullptr; }
size_t TextLength(const char* text) { return text ? std::strlen(text) : 0; }

// The caller vouches that text has count readable characters; a terminator inside them does not
// stop the copy. A null text gives an empty string and counts as fitting.
bool CopyChars(char* buffer, size_t size, const char* text, size_t count)
{
    if (!buffer || size == 0)
        return false;
    if (!text)
        count = 0;
    // Strictly less, to leave room for the terminator: with size 4, three characters fit, while
    // four are cut to three and return false.
    const bool fits = count < size;
    const size_t copied = fits ? count : size - 1;
    // memmove, because source and buffer may overlap.
    if (copied > 0)
        std::memmove(buffer, text, copied);
    buffer[copied] = 0;
    return fits;
}

bool CopyText(char* buffer, size_t size, const char* text) { return CopyChars(buffer, size, text, TextLength(text)); }

// A missing or reversed range is copied as an empty string and succeeds.
bool CopyRange(char* buffer, size_t size, const char* begin, const char* end)
{
    const size_t count = (begin && end && end > begin) ? static_cast<size_t>(end - begin) : 0;
    return CopyChars(buffer, size, begin, count);
}

bool AppendText(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0)
        return false;
    // Bounded search: a buffer without a terminator within size is refused and left unchanged.
    const size_t used = strnlen(buffer, size);
    if (used >= size)
        return false;
    return CopyText(buffer + used, size - used, text);
}

char* TrimRight(char* text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    while (length > 0 && IsSpace(text[length - 1]))
        --length;
    text[length] = 0;
    return text;
}

char* Trim(char* text)
{
    if (!text)
        return nullptr;
    size_t start = 0;
    while (text[start] && IsSpace(text[start]))
        ++start;
    // The extra 1 moves the terminator along with the text; the regions overlap, so memcpy would
    // not do.
    std::memmove(text, text + start, std::strlen(text + start) + 1);
    return TrimRight(text);
}

namespace {

const char* SkipWhiteSpace(const char* text)
{
    while (*text && IsSpace(*text))
        ++text;
    return text;
}

// Copies the range without white space at either end.
bool CopyTrimmed(char* buffer, size_t size, const char* begin, const char* end)
{
    begin = SkipWhiteSpace(begin);
    // The skip above does not know end. If the separator is itself white space, a blank key lets
    // it run past the split, and this pulls it back.
    if (begin > end)
        begin = end;
    while (end > begin && IsSpace(end[-1]))
        --end;
    return CopyRange(buffer, size, begin, end);
}

} // namespace

// Only the first separator splits: with '=', "a = b = c" gives "a" and "b = c". "k=" still returns
// 2, with an empty value.
int SplitKeyValue(char separator, const char* text, char* key, size_t keySize, char* value, size_t valueSize)
{
    if (!key || keySize == 0 || !value || valueSize == 0)
        return -1;
    // Cleared up front so that results 0 and 1 leave no old text in the outputs.
    key[0] = value[0] = 0;
    if (!text || *SkipWhiteSpace(text) == 0)
        return 0;
    const char* end = text + std::strlen(text);
    const char* split = separator != 0 ? std::strchr(text, separator) : nullptr;
    if (!CopyTrimmed(key, keySize, text, split ? split : end))
        return -1;
    if (!split)
        return 1;
    return CopyTrimmed(value, valueSize, split + 1, end) ? 2 : -1;
}

// Skips one break at most; a CR and LF pair in either order counts as one, but "\n\n" as two.
const char* SkipLineBreak(const char* text)
{
    if (!text)
        return nullptr;
    if ((text[0] == '\r' && text[1] == '\n') || (text[0] == '\n' && text[1] == '\r'))
        return text + 2;
    if (text[0] == '\r' || text[0] == '\n')
        return text + 1;
    return text;
}

unsigned HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return 16;
}

// Beyond 16 digits the leading ones are shifted out of the value, while count still includes them.
uint64_t ParseHexDigits(const char* text, int* count)
{
    uint64_t value = 0;
    int digits = 0;
    for (; text && HexDigitValue(text[digits]) < 16; ++digits)
        value = (value << 4) | HexDigitValue(text[digits]);
    if (count)
        *count = digits;
    return value;
}

uint32_t HexToUInt(const char* text, int maxDigits)
{
    uint32_t value = 0;
    for (int i = 0; text && i < maxDigits && HexDigitValue(text[i]) < 16; ++i)
        value = (value << 4) | HexDigitValue(text[i]);
    return value;
}

uint8_t HexToByte(const char* text, int* digitsUsed)
{
    int used = 0;
    unsigned value = 0;
    if (text && HexDigitValue(text[0]) < 16) {
        value = HexDigitValue(text[0]);
        used = 1;
        // Read only after a valid first digit, so a text that ends at once is not read past its
        // terminator.
        if (HexDigitValue(text[1]) < 16) {
            value = (value << 4) | HexDigitValue(text[1]);
            used = 2;
        }
    }
    if (digitsUsed)
        *digitsUsed = used;
    return static_cast<uint8_t>(value);
}

// For "0AF" and length 3 the bytes are 0x0A and 0x0F; the single digit ends the field with 0 and
// the third byte is not written. "0AXY" returns 2. A missing argument returns 1.
size_t HexToBytes(uint8_t* buffer, size_t length, const char* text)
{
    if (!buffer || !text)
        return 1;
    for (size_t i = 0; i < length; ++i) {
        int used = 0;
        buffer[i] = HexToByte(text, &used);
        if (used == 0)
            return i + 1;
        if (used == 1)
            return 0;
        text += 2;
    }
    return 0;
}

bool IsHexChar(char c) { return HexDigitValue(c) < 16; }
bool IsHexDigitAt(const char* text) { return text && IsHexChar(*text); }

bool IsHexText(const char* text)
{
    if (IsNullOrEmpty(text))
        return false;
    for (; *text; ++text)
        if (!IsHexChar(*text))
            return false;
    return true;
}

// The mask lets ByteToHex pass a whole byte to get its low digit.
char NibbleToHexChar(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// Writes exactly two characters and no terminator; BytesToHex adds its own after the last pair.
bool ByteToHex(char* buffer, size_t size, uint8_t byte)
{
    if (!buffer || size < 2)
        return false;
    buffer[0] = NibbleToHexChar(byte >> 4);
    buffer[1] = NibbleToHexChar(byte);
    return true;
}

bool BytesToHex(size_t size, char* buffer, const uint8_t* data, size_t count)
{
    // Checked before anything is written: three bytes need a size of 7, two characters each plus
    // the terminator.
    if (!buffer || (!data && count > 0) || size < 2 * count + 1)
        return false;
    for (size_t i = 0; i < count; ++i)
        ByteToHex(buffer + 2 * i, 2, data[i]);
    buffer[2 * count] = 0;
    return true;
}

} // namespace lm
