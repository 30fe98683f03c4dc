// The gateway through which a grid cell editor reads a cell into properties
// and writes the accepted value back; and the column widths of grids and list
// controls kept in the configuration store between runs, under
// "/LastRun/Grid<name>" and "/LastRun/List<name>", one integer entry
// "Column<n>" per column.
#pragma once

#include "common.wx/lmxpropertymap.h"

class wxGrid;
class wxListCtrl;
class wxString;
class wxWindow;

namespace lmx {

// The base works on the grid's table as text; grids whose cells stand for
// richer data derive their own gateway.
class GridGateway {
public:
    virtual ~GridGateway() = default;
    // A new gateway of the same kind, owned by the caller.
    virtual GridGateway* Clone() const;
    // Puts the cell text into "value"; false without grid, table or text access,
    // else the result of PropertyMap::Set.
    virtual bool GetValue(int row, int col, wxGrid* grid, PropertyMap& properties, PropertyMap::SetMode mode);
    virtual bool SetValue(int row, int col, wxGrid* grid, const lm::Variant& value);
};

void SaveGridColumnWidths(wxGrid* grid);
void RestoreGridColumnWidths(wxGrid* grid);
void SaveListColumnWidths(wxListCtrl* list);
void RestoreListColumnWidths(wxListCtrl* list);

// The configuration group of a grid's or list control's widths; the class name
// stands in for a missing or default window name.
wxString GetGridColumnWidthsPath(wxWindow* grid);
wxString GetListColumnWidthsPath(wxWindow* list);

} // namespace lmx
