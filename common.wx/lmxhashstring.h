// The hash that the property list keeps beside every key and compares before the key text.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace lmx {

// h = h * 65599 + c over the UTF-16 code units of the text up to the first unit 0, modulo 2^32,
// taken as a signed number. The empty text (and a null pointer) gives 0. Characters outside the
// Basic Multilingual Plane count as their two surrogate units, so stored hashes stay as they were.
int32_t HashString(const wxString& text);
int32_t HashString(const wchar_t* text);
// The same over at most length units.
int32_t HashString(const wchar_t* text, size_t length);

} // namespace lmx
