// The bytes 0x80 .. 0x9F, where Windows-1252 and Latin-1 part: an 8-bit text
// file of the program holds "€" as 0x80, and a reader that takes the bytes as
// Latin-1 shows control characters instead.
#pragma once

#include <string>

namespace lmtest {

// The 32 bytes in order.
inline std::string Cp1252HighBytes()
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

// What they read as: the code page's characters, and U+0081, U+008D, U+008F,
// U+0090 and U+009D for the five bytes it leaves unassigned.
inline std::wstring Cp1252HighChars()
{
    return L"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
           L"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";
}

} // namespace lmtest
