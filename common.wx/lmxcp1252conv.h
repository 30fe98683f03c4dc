// The conversion of the program's 8-bit text files for the toolkit's text
// readers: text with a byte-order mark in its encoding, else UTF-8 where the
// bytes are valid UTF-8, else Windows-1252 through the one 8-bit table of the
// plain library, where every byte reads (the unassigned ones included).
#pragma once

#include <wx/strconv.h>

namespace lmx {

class Cp1252FallbackConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    // Written as Windows-1252, '?' for a character the code page lacks.
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new Cp1252FallbackConv(); }
};

} // namespace lmx
