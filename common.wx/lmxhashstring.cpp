#include "common.wx/lmxhashstring.h"

namespace lmx {

namespace {

class Utf16Hasher {
public:
    // False once a code point that ends the text (0) was seen.
    bool AddCodePoint(uint32_t codePoint)
    {
        // Most characters are one unit of their own; checked first in one comparison.
        if (codePoint - 1u < 0xFFFFu) {
            AddUnit(codePoint);
            return true;
        }
        if (codePoint == 0)
            return false;
        if (codePoint > 0x10FFFF)
            codePoint = 0xFFFD; // not a character: counted as the replacement character
        if (codePoint > 0xFFFF) {
            const uint32_t offset = codePoint - 0x10000;
            AddUnit(0xD800 + (offset >> 10));
            AddUnit(0xDC00 + (offset & 0x3FF));
        } else {
            AddUnit(codePoint);
        }
        return true;
    }

    int32_t Value() const { return static_cast<int32_t>(m_hash); }

private:
    void AddUnit(uint32_t unit) { m_hash = m_hash * 65599u + unit; }

    uint32_t m_hash = 0;
};

} // namespace

int32_t HashString(const wxString& text) { return HashString(text.wc_str(), text.length()); }

int32_t HashString(const wchar_t* text)
{
    Utf16Hasher hasher;
    for (; text != nullptr && hasher.AddCodePoint(static_cast<uint32_t>(*text)); ++text) {
    }
    return hasher.Value();
}

int32_t HashString(const wchar_t* text, size_t length)
{
    Utf16Hasher hasher;
    for (size_t i = 0; i < length && hasher.AddCodePoint(static_cast<uint32_t>(text[i])); ++i) {
    }
    return hasher.Value();
}

} // namespace lmx
