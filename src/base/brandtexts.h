// The texts that differ between branded editions: names, devices, file kinds
// and addresses, all of the resource group "Brand". Each has a built-in default
// and is replaced by the "brand.csv" of the current language; read them at the
// moment of use, so that a reloaded brand file takes effect at once.
#pragma once

#include <wx/string.h>

namespace brand {

// The current text of a brand key; empty for a key that is not registered.
wxString Text(const wxString& key);

// Whether a second-family file at path holds the E variant's values: its
// extension is the E files' one; any other second-family file is a standard one.
bool IsEVariantFile(const wxString& path);

// The keys in their registry order.
extern const wxChar* const kVendor;
extern const wxChar* const kVendorLong;
extern const wxChar* const kName;
extern const wxChar* const kProduct;
extern const wxChar* const kDevice;
extern const wxChar* const kFileExtension;
extern const wxChar* const kFiles;
extern const wxChar* const kMotorFileExtension;
extern const wxChar* const kMotorFiles;
extern const wxChar* const kDownloadFiles;
extern const wxChar* const kDownloadFileExtension;
extern const wxChar* const kScopeFiles;
extern const wxChar* const kScopeFileExtension;
extern const wxChar* const kDevice2;
extern const wxChar* const kDevice3;
extern const wxChar* const kFileExtension2;
extern const wxChar* const kFileExtension3;
extern const wxChar* const kFiles2;
extern const wxChar* const kFiles3;
extern const wxChar* const kVendorUrl;
extern const wxChar* const kProductUrl;
extern const wxChar* const kUpdateUrl;

} // namespace brand
