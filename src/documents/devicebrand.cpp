/*
 * Accepts a brand either by access level alone or by matching one of two edition texts, with
 * blanks trimmed from both sides of the comparison.
 */
#include "src/documents/devicebrand.h"

#include "src/base/appservices.h"
#include "src/base/brandtexts.h"

namespace {

constexpr int kLevelWritingAnyBrand = 4;

bool SameBrand(const wxString& brand, const wxString& accepted)
{
    const wxString trimmed = wxString(accepted).Trim(true).Trim(false);
    // An accepted text that is empty or all blanks matches no brand.
    return !trimmed.empty() && brand.CmpNoCase(trimmed) == 0;
}

} // namespace

bool IsDeviceBrandAccepted(const wxString& brand)
{
    if (GetAccessLevel() >= kLevelWritingAnyBrand)
        return true;
    const wxString trimmed = wxString(brand).Trim(true).Trim(false);
    if (trimmed.empty())
        return false;
    return SameBrand(trimmed, brand::Text(brand::kVendor)) || SameBrand(trimmed, brand::Text(brand::kDevice));
}
