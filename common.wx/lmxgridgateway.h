// Column widths of grids and list controls kept in the configuration store
// between runs, under "/LastRun/Grid<name>" and "/LastRun/List<name>", one
// integer entry "Column<n>" per column.
#pragma once

class wxGrid;
class wxListCtrl;
class wxString;
class wxWindow;

namespace lmx {

void SaveGridColumnWidths(wxGrid* grid);
void RestoreGridColumnWidths(wxGrid* grid);
void SaveListColumnWidths(wxListCtrl* list);
void RestoreListColumnWidths(wxListCtrl* list);

// The configuration group of a grid's or list control's widths; the class name
// stands in for a missing or default window name.
wxString GetGridColumnWidthsPath(wxWindow* grid);
wxString GetListColumnWidthsPath(wxWindow* list);

} // namespace lmx
