// How the parameter grid marks values: changed and not yet written, outside
// their limits, differing between the data sets or from the compare values;
// and the icons of its column labels.
#include "src/paramviews/parametergrid.h"

#include "src/documents/inverterdocument.h"
#include "src/base/appservices.h"
#include "src/kit/sharedlook.h"

#include <wx/dc.h>
#include <wx/filefn.h>
#include <wx/settings.h>

#include <cmath>

namespace {

const wxChar* const kKeyValue = wxT("value");
const wxChar* const kKeyValue2 = wxT("value_2");
const wxChar* const kKeyCompare = wxT("compare_value");
const wxChar* const kKeyCompare2 = wxT("compare_value_2");
const wxChar* const kKeyNoDataSet = wxT("no_data_set");

// Only the double, long and unsigned long types count; a value of another type skips the limit
// check in ApplyValueColumnStyle.
bool IsNumber(const lm::Variant& value)
{
    const lm::Variant::Type type = value.GetType();
    return type == lm::Variant::kDouble || type == lm::Variant::kLong || type == lm::Variant::kULong;
}

} // namespace

// Also false without a document or a parameter vector, so a false result does not prove that a
// limit was passed.
bool ParameterGrid::IsValueValid(double value, lmx::ParameterId id) const
{
    return m_document && m_document->GetParameterVector() != nullptr &&
           m_document->GetParameterVector()->IsWithinLimits(id, value);
}

// The marks are layered: a modification changes the font and text colour, while limits and
// differences change the background. A modified value outside its limits therefore shows both
// marks.
void ParameterGrid::UpdateCellStyle(int row, int col)
{
    if (!m_document || !IsValidCell(row, col))
        return;
    // Row and column index the vectors unchecked, so the IsValidCell test above must stay ahead of
    // these lines.
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    const wxString& key = m_columns[static_cast<size_t>(col)].key;
    // The grid caches the merged attribute of the last looked-up cell, which a
    // change of the cell's own attribute leaves stale: compare with the real one.
    RefreshAttr(row, col);
    const wxFont* font = GetNormalFont();
    wxColour text = GetValueColour();
    wxColour background = IsReadOnly(row, col) ? GetReadOnlyBackgroundColour() : GetEditableBackgroundColour();
    if (m_document->IsPropertyModified(id, key)) {
        const bool device = m_document->HasDevicePort();
        font = device ? GetModifiedDeviceValueFont() : GetModifiedFileValueFont();
        text = device ? GetModifiedDeviceValueColour() : GetModifiedFileValueColour();
    }
    // A second compare value of a parameter without data sets matches no branch and keeps the
    // plain background chosen above.
    if (key == kKeyValue || key == kKeyValue2)
        ApplyValueColumnStyle(id, col, key, background);
    else if (key == kKeyCompare)
        ApplyCompareColumnStyle(id, kKeyCompare, kKeyValue, background);
    else if (key == kKeyCompare2 && !m_document->GetPropertyBool(id, kKeyNoDataSet, false))
        ApplyCompareColumnStyle(id, kKeyCompare2, kKeyValue2, background);

    // Each setter runs only when the cell shows something else, so a cell whose look is already
    // right gets no attribute of its own.
    if (font && GetCellFont(row, col) != *font)
        SetCellFont(row, col, *font);
    if (GetCellTextColour(row, col) != text)
        SetCellTextColour(row, col, text);
    if (GetCellBackgroundColour(row, col) != background)
        SetCellBackgroundColour(row, col, background);
}

// The limit check comes last and overwrites the difference colour. With values 5 and 7 and an
// upper limit of 6, an editable first cell gets the data set 1 difference colour, while the second
// cell gets the out-of-limits colour if the user's access level is at least 3.
void ParameterGrid::ApplyValueColumnStyle(lmx::ParameterId id, int col, const wxString& key,
                                          wxColour& background) const
{
    const bool noDataSet = m_document->GetPropertyBool(id, kKeyNoDataSet, false);
    const int row = FindRow(id);
    if (!IsReadOnly(row, col) && m_document->HasTwoDataSets() && !noDataSet &&
        !m_document->ArePropertiesEqual(id, kKeyValue, kKeyValue2))
        background = key == kKeyValue ? GetDataSet1DifferenceColour() : GetDataSet2DifferenceColour();
    // Limits are checked only for users who may set them, and never for MMI entries.
    if (GetAccessLevel() < 3 || m_listMode == MMIAdmin || (key == kKeyValue2 && noDataSet))
        return;
    if (IsNumber(m_document->GetPropertyValue(id, key, lm::Variant())) &&
        !IsValueValid(m_document->GetPropertyDouble(id, key, std::nan("")), id))
        background = GetOutOfLimitsColour();
}

// The first matching case wins: no compare value, then outside the limits, then different from the
// value. A compare value that is both outside the limits and different shows only the
// out-of-limits colour.
void ParameterGrid::ApplyCompareColumnStyle(lmx::ParameterId id, const wxString& compareKey, const wxString& valueKey,
                                            wxColour& background) const
{
    if (!m_document->HasProperty(id, compareKey))
        background = GetNoCompareValueColour();
    else if (!IsValueValid(m_document->GetPropertyDouble(id, compareKey, std::nan("")), id))
        background = GetOutOfLimitsColour();
    else if (!m_document->ArePropertiesEqual(id, valueKey, compareKey))
        background = GetCompareValueDiffersColour();
}

// A label has room for one icon, and the sort arrow takes precedence over the data set picture. An
// empty path means no icon.
wxString ParameterGrid::GetLabelIconPath(int col) const
{
    if (UsesSortCriteria() && col == GetSortColumn())
        return GetResourcePath(wxT("sortDown.png"));
    if (!m_document)
        return wxString();
    // An active data set of 0 shows both pictures as active; 1 does so only for the first and 2
    // only for the second.
    const int active = m_document->GetActiveDataSet();
    if (IsColumn(col, kKeyValue) || IsColumn(col, kKeyCompare)) {
        if (m_document->HasTwoDataSets() || m_listMode == ParAdmin || m_listMode == IdList)
            return GetDataSet1ImagePath(active == 0 || active == 1);
    } else if (IsColumn(col, kKeyValue2) || IsColumn(col, kKeyCompare2)) {
        return GetDataSet2ImagePath(active == 0 || active == 2);
    }
    return wxString();
}

void ParameterGrid::DrawColLabel(wxDC& dc, int col)
{
    const int width = GetColWidth(col);
    const int height = GetColLabelSize();
    if (width <= 0 || height <= 0)
        return;
    const int left = GetColLeft(col);
    const int right = GetColRight(col);

    // The frame of the toolkit's own labels.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(right - 1, 0, right - 1, height - 1);
    dc.DrawLine(left, 0, right - 1, 0);
    dc.DrawLine(left, height - 1, right, height - 1);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(left, 1, left, height - 1);
    dc.DrawLine(left, 1, right - 1, 1);

    wxBitmap icon;
    // A missing file leaves the bitmap invalid, and the layout below then treats the label as one
    // without an icon.
    const wxString iconPath = GetLabelIconPath(col);
    if (!iconPath.empty() && wxFileExists(iconPath))
        icon.LoadFile(iconPath, wxBITMAP_TYPE_PNG);

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(GetLabelTextColour());
    dc.SetFont(GetLabelFont());
    const int blank = dc.GetTextExtent(wxT(" ")).GetWidth();
    // One and a half blanks in whole pixels: a blank of 3 gives a gap of 4.
    const int gap = blank + blank / 2;
    const int freeSpace = icon.IsOk() ? icon.GetWidth() + gap + 5 : 5;

    const wxRect rect(left + 2, 2, width - freeSpace, height - 4);
    int horizontal = 0;
    int vertical = 0;
    GetColLabelAlignment(&horizontal, &vertical);
    DrawTextRectangle(dc, GetColLabelValue(col), rect, horizontal, vertical, GetColLabelTextOrientation());
    if (icon.IsOk()) {
        const int textWidth = dc.GetTextExtent(GetColLabelValue(col)).GetWidth();
        // The position assumes centred text and is capped so that the icon stays inside the right
        // frame line. With left 0, width 100, an icon of 16 and a gap of 4, the rectangle starts
        // at 2 and is 75 wide: a text of 40 puts the icon at 63, while a text of 90 would give 88
        // and is held at 83.
        const int x = std::min(right - 1 - icon.GetWidth(), rect.x + rect.width / 2 + textWidth / 2 + gap);
        dc.DrawBitmap(icon, x, (height - icon.GetHeight()) / 2, true);
    }
}
