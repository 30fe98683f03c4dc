// What the XML fuzz targets share: the input as wide text, and a check that
// stops the run where an invariant breaks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

// UTF-16LE units (utf16) or one character per byte, up to the first zero:
// the parsers work on zero-terminated text.
inline std::wstring WideText(const uint8_t* data, size_t size, bool utf16)
{
    std::wstring text;
    if (utf16) {
        for (size_t i = 0; i + 1 < size; i += 2)
            text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    } else {
        text.assign(data, data + size);
    }
    return text.substr(0, text.find(L'\0'));
}

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace fuzz
