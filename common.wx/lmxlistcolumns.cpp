/*
 * Keeps one column of a list as wide as its other columns leave room for: StretchColumnToFill fits
 * it at once and again on each size event, until a flag shared by its two handlers records a drag.
 */
#include "common.wx/lmxlistcolumns.h"

#include <wx/listctrl.h>

#include <algorithm>
#include <memory>

namespace lmx {

void FitStretchedColumn(wxListCtrl* list, int column, int minWidth)
{
    if (!list || column < 0 || column >= list->GetColumnCount())
        return;
    const int client = list->GetClientSize().x;
    if (client <= 0)
        return;
    int others = 0;
    for (int col = 0; col < list->GetColumnCount(); ++col)
        if (col != column)
            others += list->GetColumnWidth(col);
    // At a client width of 400, with 300 for the others and a minWidth of 150, this gives 150, not
    // 100.
    const int width = std::max(minWidth, client - others);
    if (list->GetColumnWidth(column) != width)
        list->SetColumnWidth(column, width);
}

void StretchColumnToFill(wxListCtrl* list, int column, int minWidth)
{
    if (!list)
        return;
    // A width the user gives any column by dragging is kept from then on.
    auto userSized = std::make_shared<bool>(false);
    list->Bind(wxEVT_LIST_COL_END_DRAG, [userSized](wxListEvent& event) {
        event.Skip();
        *userSized = true;
    });
    list->Bind(wxEVT_SIZE, [list, column, minWidth, userSized](wxSizeEvent& event) {
        event.Skip();
        if (!*userSized)
            FitStretchedColumn(list, column, minWidth);
    });
    FitStretchedColumn(list, column, minWidth);
}

} // namespace lmx
