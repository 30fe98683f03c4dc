// A report list whose text column takes the width its other columns leave,
// so that the list shows all its columns whole at any width that allows.
#pragma once

class wxListCtrl;

namespace lmx {

// From now on, whenever the list changes its size, `column` gets the list's
// client width less the other columns' widths, but never less than
// `minWidth` (beyond that the list scrolls sideways), until the user drags a
// column's edge.
void StretchColumnToFill(wxListCtrl* list, int column, int minWidth);

// The same once, for the list's present size.
void FitStretchedColumn(wxListCtrl* list, int column, int minWidth);

} // namespace lmx
