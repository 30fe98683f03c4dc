// The program's own text files (logs, exports) as text: UTF-16LE after a byte-order mark.
#pragma once

#include "tests/support/tempdir.h"

#include <wx/string.h>
#include <wx/strconv.h>

#include <string>

namespace lmtest {

// The file decoded, without its byte-order mark; false (and empty text) when the
// file is missing or does not start with the UTF-16LE byte-order mark.
inline bool ReadUtf16LEFile(const std::string& path, wxString& text)
{
    const std::string bytes = ReadFileBytes(path);
    text.clear();
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
        return false;
    text = wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    return true;
}

} // namespace lmtest
