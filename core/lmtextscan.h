// Narrow-text scanning for line-oriented parsers: tokens separated by "|",
// bounded buffer copies, trimming, key/value splitting and hexadecimal fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lm {

constexpr char kTokenSeparator = '|';
constexpr size_t kTokenBufferSize = 256;

// Copies the next token (without surrounding white space) into `out`, a buffer
// of kTokenBufferSize characters; returns the position of the separator or the
// end, or null when the token does not fit or an argument is missing. A text
// that starts with the separator gives the separator as a one-character token.
const char* ReadToken(char* out, const char* text);
const char* SkipSpaceToSeparator(const char* text);
const char* SkipPastSeparator(const char* text);
bool IsSeparatorAt(const char* text);
int FindKeyword(const char* const* list, const char* text, int count, const char** end);

bool IsNullOrEmpty(const char* text);
bool IsWhiteSpaceAt(const char* text);
bool IsDecimalDigitAt(const char* text);
bool IsAsciiDigit(char c);
bool ContainsChar(const char* text, char c);
size_t TextLength(const char* text);

// Buffer functions never write beyond `size` and always terminate; true when everything fit.
bool AppendText(char* buffer, size_t size, const char* text);
bool CopyText(char* buffer, size_t size, const char* text);
bool CopyRange(char* buffer, size_t size, const char* begin, const char* end);
bool CopyChars(char* buffer, size_t size, const char* text, size_t count);
char* Trim(char* text);
char* TrimRight(char* text);
// -1 missing buffer or overflow, 0 empty text, 1 key alone, 2 key and value.
int SplitKeyValue(char separator, const char* text, char* key, size_t keySize, char* value, size_t valueSize);
const char* SkipLineBreak(const char* text);

// Hexadecimal fields.
unsigned HexDigitValue(char c);
uint64_t ParseHexDigits(const char* text, int* count);
uint32_t HexToUInt(const char* text, int maxDigits);
uint8_t HexToByte(const char* text, int* digitsUsed);
// 0 when the buffer is filled (a trailing single digit ends it), else the
// 1-based index of the byte whose first character is not hexadecimal.
size_t HexToBytes(uint8_t* buffer, size_t length, const char* text);
bool IsHexChar(char c);
bool IsHexDigitAt(const char* text);
bool IsHexText(const char* text);
char NibbleToHexChar(unsigned value);
bool ByteToHex(char* buffer, size_t size, uint8_t byte);
bool BytesToHex(size_t size, char* buffer, const uint8_t* data, size_t count);

} // namespace lm
