#include "common.wx/lmxgridgateway.h"

#include <wx/config.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <functional>

namespace lmx {

namespace {

wxString ColumnWidthsPath(wxWindow* window, const wxString& group, const wxString& defaultName)
{
    wxString name = window->GetName();
    if (name.empty() || name == defaultName)
        name = window->GetClassInfo()->GetClassName();
    return group + name;
}

wxString ColumnEntry(int column) { return wxString::Format(wxT("Column%d"), column); }

// The global store, placed in the group; null when there is none.
wxConfigBase* OpenGroup(const wxString& path)
{
    wxConfigBase* config = wxConfigBase::Get(true);
    if (config != nullptr)
        config->SetPath(path);
    return config;
}

void SaveWidths(const wxString& path, int count, const std::function<int(int)>& width)
{
    wxConfigBase* config = OpenGroup(path);
    if (config == nullptr)
        return;
    for (int column = 0; column < count; ++column)
        config->Write(ColumnEntry(column), static_cast<long>(width(column)));
}

// A stored width is taken only from 0 (a hidden column) up to the screen's
// width: a larger or negative one, from a damaged or edited settings file,
// would push every other column out of sight and be saved back at exit. The
// column then keeps its default width.
void RestoreWidths(const wxString& path, int count, const std::function<void(int, int)>& setWidth)
{
    wxConfigBase* config = OpenGroup(path);
    if (config == nullptr)
        return;
    const long widest = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    for (int column = 0; column < count; ++column) {
        long width = 0;
        if (config->Read(ColumnEntry(column), &width) && width >= 0 && width <= widest)
            setWidth(column, static_cast<int>(width));
    }
}

// The table of the grid when it lets the cell be read or written as text.
wxGridTableBase* TextTable(wxGrid* grid, int row, int col, bool forWriting)
{
    if (grid == nullptr)
        return nullptr;
    wxGridTableBase* table = grid->GetTable();
    if (table == nullptr)
        return nullptr;
    const bool allowed = forWriting ? table->CanSetValueAs(row, col, wxGRID_VALUE_STRING)
                                    : table->CanGetValueAs(row, col, wxGRID_VALUE_STRING);
    return allowed ? table : nullptr;
}

} // namespace

GridGateway* GridGateway::Clone() const { return new GridGateway; }

bool GridGateway::GetValue(int row, int col, wxGrid* grid, PropertyMap& properties, PropertyMap::SetMode mode)
{
    wxGridTableBase* table = TextTable(grid, row, col, false);
    if (table == nullptr)
        return false;
    return properties.Set(wxT("value"), lm::Variant(table->GetValue(row, col).ToStdWstring()), mode);
}

bool GridGateway::SetValue(int row, int col, wxGrid* grid, const lm::Variant& value)
{
    wxGridTableBase* table = TextTable(grid, row, col, true);
    if (table == nullptr)
        return false;
    table->SetValue(row, col, wxString(value.ToString()));
    return true;
}

wxString GetGridColumnWidthsPath(wxWindow* grid)
{
    return ColumnWidthsPath(grid, wxT("/LastRun/Grid"), wxT("grid"));
}

wxString GetListColumnWidthsPath(wxWindow* list)
{
    return ColumnWidthsPath(list, wxT("/LastRun/List"), wxT("listCtrl"));
}

void SaveGridColumnWidths(wxGrid* grid)
{
    if (grid == nullptr)
        return;
    SaveWidths(GetGridColumnWidthsPath(grid), grid->GetNumberCols(), [grid](int c) { return grid->GetColSize(c); });
}

void RestoreGridColumnWidths(wxGrid* grid)
{
    if (grid == nullptr)
        return;
    RestoreWidths(GetGridColumnWidthsPath(grid), grid->GetNumberCols(),
                  [grid](int c, int width) { grid->SetColSize(c, width); });
}

void SaveListColumnWidths(wxListCtrl* list)
{
    if (list == nullptr)
        return;
    SaveWidths(GetListColumnWidthsPath(list), list->GetColumnCount(),
               [list](int c) { return list->GetColumnWidth(c); });
}

void RestoreListColumnWidths(wxListCtrl* list)
{
    if (list == nullptr)
        return;
    RestoreWidths(GetListColumnWidthsPath(list), list->GetColumnCount(),
                  [list](int c, int width) { list->SetColumnWidth(c, width); });
}

} // namespace lmx
