// Range-checked operations on wide texts. Every position and count is checked
// against the text: an operation whose position lies outside the text does
// nothing and says so through its result instead of failing.
//
// One character is one wchar_t. Positions and counts are unsigned 32-bit;
// index results are -1 for "not found". A range (start, count) covers
// [start, RangeEnd(start, count, length)); kToEnd as count reaches the end.
// Character classes and case mappings are those of the current C locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lm {

constexpr uint32_t kToEnd = 0xFFFFFFFFu;
constexpr int32_t kNotFound = -1;
// Stands for "no character" in PutChar and Shorten's marker.
constexpr wchar_t kNoChar = 0xFFFF;

// min(start + count, length), the sum saturating instead of wrapping.
uint32_t RangeEnd(uint32_t start, uint32_t count, uint32_t length);

// --- Comparisons and prefix tests -------------------------------------------------
int CompareAt(const std::wstring& text, uint32_t pos, const std::wstring& other);
bool EqualsAt(const std::wstring& text, uint32_t pos, const std::wstring& other);
int CompareNAt(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t n);
bool StartsWithAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix, uint32_t n);
bool StartsWithAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix);
bool StartsWith(const std::wstring& text, const std::wstring& prefix);
bool EndsWith(const std::wstring& text, const std::wstring& suffix);
bool SubstringEquals(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t otherPos,
                     uint32_t n);

int CompareNoCase(const std::wstring& text, const std::wstring& other);
bool EqualsNoCase(const std::wstring& text, const std::wstring& other);
int CompareNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& other);
bool EqualsNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& other);
int CompareNNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t n);
bool StartsWithNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix, uint32_t n);
bool StartsWithNoCaseAt(const std::wstring& text, uint32_t pos, const std::wstring& prefix);
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix);
bool SubstringEqualsNoCase(const std::wstring& text, uint32_t pos, const std::wstring& other, uint32_t otherPos,
                           uint32_t n);

// --- Search -------------------------------------------------------------------------
int32_t FindCharInRange(const std::wstring& text, wchar_t ch, uint32_t start, uint32_t count);
bool ContainsCharInRange(const std::wstring& text, wchar_t ch, uint32_t start, uint32_t count);
bool ContainsAnyOf(const std::wstring& text, const std::wstring& chars, uint32_t start, uint32_t count);
bool ConsistsOf(const std::wstring& text, const std::wstring& chars, uint32_t start, uint32_t count);
bool ContainsAllOf(const std::wstring& chars, const std::wstring& text, uint32_t start, uint32_t count);
// Nearest index to pos of a character in (not in) chars; the later one on equal distance.
int32_t FindNearestOf(const std::wstring& text, const std::wstring& chars, uint32_t pos);
int32_t FindNearestNotOf(const std::wstring& text, const std::wstring& chars, uint32_t pos);
// Non-overlapping occurrences of pattern inside the range.
int CountOccurrences(const std::wstring& text, const std::wstring& pattern, uint32_t start, uint32_t count);
int CountOccurrencesNoCase(const std::wstring& text, const std::wstring& pattern, uint32_t start,
                           uint32_t count);
int32_t IndexOfNoCase(const wchar_t* const* array, uint32_t arrayCount, const std::wstring& text);
int32_t FindLongestPrefix(const std::wstring& text, const std::vector<std::wstring>& list);
int32_t FindLongestPrefixNoCase(const std::wstring& text, const std::vector<std::wstring>& list);
// Number of the longest alternative (such as "on|off|o") that the text starts
// with at pos; pos advances past it. -1 and pos unchanged when none matches.
int32_t MatchAlternative(const std::wstring& text, uint32_t& pos, const std::wstring& alternatives,
                         wchar_t separator);
int32_t MatchAlternativeNoCase(const std::wstring& text, uint32_t& pos, const std::wstring& alternatives,
                               wchar_t separator);

// --- Character tests at a position (false when pos >= length) --------------------------
bool IsAsciiAt(const std::wstring& text, uint32_t pos);
bool IsAlnumAt(const std::wstring& text, uint32_t pos);
bool IsAlphaAt(const std::wstring& text, uint32_t pos);
bool IsCntrlAt(const std::wstring& text, uint32_t pos);
bool IsGraphAt(const std::wstring& text, uint32_t pos);
bool IsLowerAt(const std::wstring& text, uint32_t pos);
bool IsPrintAt(const std::wstring& text, uint32_t pos);
bool IsPunctAt(const std::wstring& text, uint32_t pos);
bool IsSpaceAt(const std::wstring& text, uint32_t pos);
bool IsUpperAt(const std::wstring& text, uint32_t pos);
bool IsBlankAt(const std::wstring& text, uint32_t pos);
bool IsIdentifierCharAt(const std::wstring& text, uint32_t pos, bool first);
bool IsDigitAt(const std::wstring& text, uint32_t pos, uint32_t base);
bool IsOneOfAt(const std::wstring& text, uint32_t pos, const std::wstring& chars);
bool IsInRangeAt(const std::wstring& text, uint32_t pos, wchar_t lo, wchar_t hi);
bool IsDecimalPointAt(const std::wstring& text, uint32_t pos);
bool IsThousandsSeparatorAt(const std::wstring& text, uint32_t pos);
uint8_t DigitValueAt(const std::wstring& text, uint32_t pos, uint32_t base, uint8_t fallback);

// --- Single characters and small utilities ------------------------------------------
wchar_t CharAt(const std::wstring& text, uint32_t pos, wchar_t fallback);
bool SetCharAt(std::wstring& text, uint32_t pos, wchar_t ch);
void PutChar(std::wstring& text, uint32_t pos, wchar_t ch);
wchar_t FirstChar(const std::wstring& text, wchar_t fallback);
wchar_t LastChar(const std::wstring& text);
int32_t LastIndex(const std::wstring& text);
bool SetLastChar(std::wstring& text, wchar_t ch);
wchar_t PopFirstChar(std::wstring& text);
wchar_t PopLastChar(std::wstring& text);
void PrependChar(std::wstring& text, wchar_t ch);
bool HasMinLength(const std::wstring& text, uint32_t n);
uint32_t RemainingLength(const std::wstring& text, uint32_t pos);
int32_t MiddleIndex(const std::wstring& text, uint32_t pos);
int32_t TailStart(const std::wstring& text, uint32_t n);
uint32_t AbsDiff(uint32_t a, uint32_t b);
const wchar_t* NonNull(const wchar_t* text, const wchar_t* fallback);

// --- Extracting and cutting --------------------------------------------------------------
std::wstring Mid(const std::wstring& text, uint32_t pos, uint32_t count);
std::wstring Right(const std::wstring& text, uint32_t n);
std::wstring CutLeft(std::wstring& text, uint32_t n);
std::wstring CutRight(std::wstring& text, uint32_t n);
std::wstring CutMid(std::wstring& text, uint32_t pos, uint32_t count);
// text keeps only the range; the result is text with the range removed.
std::wstring KeepMid(std::wstring& text, uint32_t pos, uint32_t count);
void KeepRange(std::wstring& text, uint32_t pos, uint32_t count);
void RemoveLeft(std::wstring& text, uint32_t n);
void RemoveRight(std::wstring& text, uint32_t n);
void Remove(std::wstring& text, uint32_t pos, uint32_t count);
bool Truncate(std::wstring& text, uint32_t n);
bool SplitAt(std::wstring& text, uint32_t pos, std::wstring& tail);
// Copies the range and a NUL into buffer; returns the characters copied + 1 (0 without buffer).
int CopyTo(wchar_t* buffer, uint32_t capacity, const std::wstring& text, uint32_t pos, uint32_t count);

// --- Inserting, appending and replacing ----------------------------------------------------
void AppendRange(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count);
void AppendRange(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count);
void AppendRangeIfNotEmpty(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count);
void AppendRangeIfNotEmpty(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count);
void AppendCharsIfNotEmpty(std::wstring& text, wchar_t ch, uint32_t n);
void PrependRange(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count);
void PrependRange(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count);
void PrependRangeIfNotEmpty(std::wstring& text, const std::wstring& other, uint32_t pos, uint32_t count);
void PrependRangeIfNotEmpty(std::wstring& text, const wchar_t* other, uint32_t pos, uint32_t count);
void InsertChars(std::wstring& text, uint32_t pos, wchar_t ch, uint32_t n);
void PrependChars(std::wstring& text, wchar_t ch, uint32_t n);
void PrependCharsIfNotEmpty(std::wstring& text, wchar_t ch, uint32_t n);
void ReplaceRange(std::wstring& text, uint32_t pos, uint32_t count, const std::wstring& other, uint32_t otherPos,
                  uint32_t otherCount);
void ReplaceRange(std::wstring& text, uint32_t pos, uint32_t count, const wchar_t* source, uint32_t srcPos,
                  uint32_t srcCount);
void ReplaceRangeWithChars(std::wstring& text, uint32_t pos, uint32_t count, wchar_t ch, uint32_t n);
// Replaces every occurrence; text a replacement produced is not searched again.
void ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement);
// Replaces up to maxCount occurrences (kToEnd: all); returns how many.
int Replace(std::wstring& text, const std::wstring& find, const std::wstring& replacement, uint32_t maxCount);
int ReplaceNoCase(std::wstring& text, const std::wstring& find, const std::wstring& replacement,
                  uint32_t maxCount);

// --- File names ("/" and "\" both separate folders) ---------------------------------------
std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension);
// Cuts the path at the last "." of its last element; that index, or -1 when there is none.
int32_t RemoveExtension(std::wstring& path);
void FileNamePart(std::wstring& path);

// --- Trimming, padding, enclosing and filtering ---------------------------------------------
void TrimRightChars(std::wstring& text, const wchar_t* chars);
void TrimChars(std::wstring& text, const wchar_t* chars);
// Modes: 1 right-align, 2 centre, 3 into the middle, 4 left-align (see the table
// in the implementation); Shorten puts marker over the cut places.
bool Pad(std::wstring& text, uint32_t width, int mode, wchar_t ch);
bool Shorten(std::wstring& text, uint32_t width, int mode, wchar_t marker);
bool Fit(std::wstring& text, uint32_t width, int padMode, int cutMode, wchar_t padChar, wchar_t marker);
bool IsEnclosed(const std::wstring& text, wchar_t open, wchar_t close);
// Mode 1 adds only what is missing; any other mode always adds both.
bool Enclose(std::wstring& text, wchar_t open, wchar_t close, int mode);
bool Quote(std::wstring& text, wchar_t ch, int mode);
bool Unenclose(std::wstring& text, wchar_t open, wchar_t close);
int RemoveChars(std::wstring& text, const std::wstring& chars, uint32_t start, uint32_t count);
bool RemoveDuplicateChars(std::wstring& text, uint32_t start, uint32_t count);

// --- Case and 8-bit conversion ------------------------------------------------------------------
void ToLower(std::wstring& text, uint32_t start, uint32_t count);
void ToUpper(std::wstring& text, uint32_t start, uint32_t count);
void CapitalizeWords(std::wstring& text, uint32_t start, uint32_t count);
void MakeIdentifier(std::wstring& text);
std::string ToAscii(const std::wstring& text, char replacement, bool replaceControls);
std::wstring FromAscii(const std::string& text, wchar_t replacement, bool replaceControls);
std::wstring FromAscii(const char* text, wchar_t replacement, bool replaceControls);

// --- Lists and generated texts ----------------------------------------------------------------
// Appends the parts between separators (empty ones included); returns how many.
int Split(std::vector<std::wstring>& list, const std::wstring& text, wchar_t separator);
std::wstring Join(const std::vector<std::wstring>& list, const std::wstring& separator, uint32_t first,
                  uint32_t count);
std::wstring RandomText(uint32_t count, wchar_t lo, wchar_t hi);
std::wstring CharRange(wchar_t from, wchar_t to);
void SortChars(std::wstring& text, bool descending, uint32_t start, uint32_t count);

// --- Encodings of the files the system reads and writes ---------------------------------------
// Windows-1252 bytes as text. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 ... U+009D, as the code
// page's own conversion gives them, so that every byte reads.
std::wstring DecodeCp1252(const char* bytes, size_t n);
wchar_t Cp1252ToChar(unsigned char byte);
// The n bytes as the n characters Cp1252ToChar gives, written to out: one
// loop over a whole piece of a file, not a call per byte.
void WidenCp1252(const unsigned char* bytes, size_t n, wchar_t* out);
// The Windows-1252 byte of a character; '?' for one the code page lacks.
char CharToCp1252(wchar_t ch);
// UTF-16LE code units (no byte-order mark) appended to out. Characters beyond
// the Basic Multilingual Plane become surrogate pairs; a lone surrogate or a
// value beyond U+10FFFF becomes U+FFFD, so that every reader takes the result.
void AppendUtf16LE(std::string& out, const wchar_t* text, size_t n);
std::string EncodeUtf16LE(const std::wstring& text);
// UTF-8 bytes appended to out, by the same rule: a lone surrogate or a value
// beyond U+10FFFF becomes U+FFFD. Every UTF-8 text the program writes goes
// through it.
void AppendUtf8(std::string& out, const wchar_t* text, size_t n);
std::string EncodeUtf8(const std::wstring& text);
// UTF-16LE bytes up to the first zero unit as text; a lone surrogate becomes U+FFFD.
std::wstring DecodeUtf16LE(const unsigned char* bytes, size_t n);
// The same into out, which has room for n / 2 characters; returns the count written.
size_t DecodeUtf16LE(const unsigned char* bytes, size_t n, wchar_t* out);

} // namespace lm
