/*
 * Turns scales and sizes into integers that windows and fonts can take, and checks that an item
 * has a document and parameter. ScaleFont applies what ScaledPointSize computes, and the point and
 * window sizes all pass through TruncateToInt, so a wild number in a screen ends at a limit.
 */
#include "src/cockpit/controlitemscaling.h"

#include "src/cockpit/controlitem.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include <wx/font.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace controlitem {

int TruncateToInt(double value)
{
    // NaN has to go first: it compares false with both limits and would reach the cast, which is
    // undefined for it, as it is for values outside the int range.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(truncated);
}

wxPoint PlacedPosition(const lmx::PropertyMap& attributes, const wxPoint& pos)
{
    return lmx::GetPosition(attributes, pos, wxT("x"), wxT("y"));
}

wxSize PlacedSize(const lmx::PropertyMap& attributes, const wxSize& size)
{
    return lmx::GetSize(attributes, size, wxT("width"), wxT("height"));
}

void ScaleFont(wxWindow* window, double baseSize, double scale, int initialPointSize, double floorFraction,
               double factor, bool bold)
{
    wxFont font = window->GetFont();
    font.SetPointSize(ScaledPointSize(baseSize, scale, factor, initialPointSize, floorFraction));
    if (bold)
        font.SetWeight(wxFONTWEIGHT_BOLD);
    window->SetFont(font);
}

int ScaledPointSize(double baseSize, double scale, double factor, int initialPointSize, double floorFraction)
{
    // With base 10, scale 0.3, factor 1, initial size 10 and floor fraction 0.5, 3.5 truncates to
    // 3; the floor of 5 is larger, so the result is 5.
    int size = TruncateToInt(baseSize * scale * factor + 0.5);
    const double floor = floorFraction * initialPointSize;
    if (floor > size)
        size = TruncateToInt(floor);
    return std::clamp(size, 1, static_cast<int>(kLargestPointSize));
}

wxSize ScaledSizeSingle(const wxSize& size, double scale)
{
    const float factor = static_cast<float>(scale);
    // Truncation never rounds up: 101 × 51 at scale 0.5 gives 50 × 25.
    return wxSize(TruncateToInt(static_cast<float>(size.x) * factor), TruncateToInt(static_cast<float>(size.y) * factor));
}

bool CheckDocumentAndParameter(ControlItem& item, lmx::ParameterId id)
{
    InverterDocument* doc = item.GetDocument();
    if (!doc) {
        item.SetErrorText(GetApplicationText(wxT("E1007")));
        return false;
    }
    if (!doc->ParameterExists(id)) {
        // Without a text for the code, the item shows the bare code, so the error is still
        // visible.
        const lmx::ResText* text = FindApplicationText(wxT("E1008"));
        const wxString named = item.GetAttributes().GetString(wxT("paramobjid"), wxT("-"));
        item.SetErrorText(text ? text->Format(named) : wxString(wxT("E1008")));
        return false;
    }
    return true;
}

} // namespace controlitem
