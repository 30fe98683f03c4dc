// Which first-family drives this edition may write parameter sets into.
#pragma once

#include <wx/string.h>

// Whether a drive whose device text (its brand, read at connect) is brand may
// be written: always at access level 4 and above; never for a drive that
// names no brand; otherwise when the brand is the edition's maker (brand text
// "Vendor") or its first-family device (brand text "Device"), in any case and
// without surrounding blanks.
bool IsDeviceBrandAccepted(const wxString& brand);
