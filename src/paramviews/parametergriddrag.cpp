// The parameter grid as drag source and drop target: a cell carries its
// parameter (for the side bar), its row as text and its value with the unit; a
// value column dragged by its label onto another value column copies all
// displayed values; a value dropped on a writable value cell is written there.
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/parametergridkeys.h"

#include "common.wx/lmxdragdata.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxwindowpos.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterdocviewframe.h"
#include "src/kit/menutexts.h"

#include <wx/dcclient.h>

#include <cmath>
#include <memory>

using namespace parametergridkey;

namespace {

// CreateCellDragData swaps the first group for the second when a cell of the Value 2 column is
// dragged, so the dragged id is that of the second value and not the row's own id.
constexpr int kGroupParameters = 2;
constexpr int kGroupDataSet2 = 16;

// The copy-all command of a column dropped onto another; 0 for a pair without one.
int CopyAllCommand(const wxString& sourceKey, const wxString& targetKey)
{
    // The direction matters: Compare dropped on Value 2 gives 6026, while Value 2 dropped on
    // Compare finds no entry and gives 0, because only the two value columns occur as targets.
    struct Pair {
        const wxChar* source;
        const wxChar* target;
        int command;
    };
    static const Pair pairs[] = {
        {kKeyValue2, kKeyValue, 6028},   {kKeyCompare, kKeyValue, 6029},  {kKeyCompare2, kKeyValue, 6030},
        {kKeyValue, kKeyValue2, 6025},   {kKeyCompare, kKeyValue2, 6026}, {kKeyCompare2, kKeyValue2, 6027},
    };
    for (const Pair& pair : pairs) {
        if (sourceKey == pair.source && targetKey == pair.target)
            return pair.command;
    }
    return 0;
}

// Column drops on the label window.
class GridDropTarget : public wxDropTarget {
public:
    // The base class takes ownership of the data object made here. Since it is always a
    // DataObjectColumn, the cast in OnData holds.
    explicit GridDropTarget(ParameterGrid* grid) : wxDropTarget(new lmx::DataObjectColumn), m_grid(grid) {}

    wxDragResult OnDragOver(wxCoord x, wxCoord, wxDragResult defaultResult) override
    {
        return m_grid ? m_grid->OnColumnDragOver(x) : defaultResult;
    }

    wxDragResult OnData(wxCoord x, wxCoord, wxDragResult defaultResult) override
    {
        if (!m_grid)
            return defaultResult;
        // GetData moves the dropped bytes into the target's own data object, so it has to succeed
        // before that object is read.
        if (!GetData())
            return wxDragNone;
        return m_grid->OnColumnDrop(x, *static_cast<lmx::DataObjectColumn*>(GetDataObject()));
    }

private:
    ParameterGrid* m_grid;
};

// Value drops on the cell area.
class GridCellDropTarget : public wxDropTarget {
public:
    explicit GridCellDropTarget(ParameterGrid* grid) : wxDropTarget(new lmx::DataObjectValue), m_grid(grid) {}

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult defaultResult) override
    {
        return m_grid ? m_grid->OnValueDragOver(x, y) : defaultResult;
    }

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult defaultResult) override
    {
        if (!m_grid)
            return defaultResult;
        if (!GetData())
            return wxDragNone;
        return m_grid->OnValueDrop(x, y, *static_cast<lmx::DataObjectValue*>(GetDataObject()));
    }

private:
    ParameterGrid* m_grid;
};

} // namespace

void ParameterGrid::InstallColumnDropTarget()
{
    // The label window owns its drop target from here on. The x it reports is relative to that
    // window, which is why ColumnAt adds the scroll offset.
    if (wxWindow* labels = GetGridColLabelWindow())
        labels->SetDropTarget(new GridDropTarget(this));
}

void ParameterGrid::InstallCellDropTarget()
{
    if (wxWindow* cells = GetGridWindow())
        cells->SetDropTarget(new GridCellDropTarget(this));
}

// ---- Dragging ----

wxDataObjectComposite* ParameterGrid::CreateCellDragData(int row, int col) const
{
    // The caller owns the returned object. The validity test must come first, because row and col
    // index m_ids and m_columns directly below.
    if (!m_document || !IsValidCell(row, col))
        return nullptr;
    const bool offersParameter = CanAddToSideBar(row, col);
    const bool offersValue = IsCopySourceCell(row, col);
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    if ((!offersParameter && !offersValue) || id == 0)
        return nullptr;
    auto data = std::make_unique<wxDataObjectComposite>();
    const wxString& key = m_columns[static_cast<size_t>(col)].key;
    if (offersParameter) {
        const lmx::ParameterId dragged = key == kKeyValue2 ? ReplaceIdGroup(id, kGroupParameters, kGroupDataSet2) : id;
        // The flag marks the preferred format of the composite. The parameter id takes it when the
        // cell offers one; otherwise the value added below does, so exactly one format is
        // preferred.
        data->Add(new lmx::DataObjectZSPNativeID(dragged), true);
        data->Add(new wxTextDataObject(GetRowText(row)));
    }
    if (offersValue) {
        // NaN is the fallback handed to GetDouble for a property that yields no number.
        const double value = m_document->GetPropertyValue(id, key, lm::Variant()).GetDouble(std::nan(""));
        // A parameter with a value table carries the table's text in place of a unit. The drop
        // side compares the same text, so such values only go between parameters with equal
        // tables.
        const wxString unit = m_document->HasProperty(id, kKeyValueTable)
                                  ? m_document->GetPropertyText(id, kKeyValueTable, wxString())
                                  : m_document->GetParameterUnit(id);
        data->Add(new lmx::DataObjectValue(unit, value), !offersParameter);
    }
    return data.release();
}

void ParameterGrid::OnCellBeginDrag(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    // wxDropSource does not own the data, so this pointer has to outlive DoDragDrop.
    std::unique_ptr<wxDataObjectComposite> data(CreateCellDragData(row, col));
    if (!data)
        return;
    wxRect frame = CellFrame(row, col);
    // CellFrame answers in coordinates before scrolling, but the client DC draws in window
    // coordinates.
    frame.SetPosition(CalcScrolledPosition(frame.GetPosition()));
    DrawDragFrame(frame);
    wxDropSource source(*data, GetGridWindow());
    source.DoDragDrop(wxDrag_CopyOnly);
    RepaintFrame(frame);
}

void ParameterGrid::StartColumnDrag(int col)
{
    lmx::DataObjectColumn data(col, static_cast<uintptr_t>(GetId()));
    // DoDragDrop returns only when the drag has ended. Meanwhile OnColumnDragOver and OnColumnDrop
    // read this member to refuse the column's own label; afterwards it goes back to -1.
    m_draggedColumn = col;
    wxRect frame;
    if (GetNumberRows() > 0) {
        const wxRect top = CellToRect(0, col);
        const wxRect bottom = CellToRect(GetNumberRows() - 1, col);
        // The frame spans the column from first to last row, its far corner pulled in by 2 pixels.
        // With a top left of (100, 0) and a bottom right of (179, 59) the corner becomes (177,
        // 57), a frame of 78 by 58. Without rows the frame stays empty and nothing is drawn or
        // repainted.
        frame = wxRect(top.GetTopLeft(), wxPoint(bottom.GetRight() - 2, bottom.GetBottom() - 2));
        frame.SetPosition(CalcScrolledPosition(frame.GetPosition()));
        DrawDragFrame(frame);
    }
    wxDropSource source(data, GetGridColLabelWindow());
    source.DoDragDrop(wxDrag_CopyOnly);
    m_draggedColumn = -1;
    RepaintFrame(frame);
}

void ParameterGrid::DrawDragFrame(const wxRect& rect)
{
    // The grid draws itself unfocused first, so that its cursor does not hide the frame.
    if (wxWindow* top = lmx::GetTopLevelParent(this))
        top->SetFocus();
    // ProcessEvent runs the handlers at once, so the grid has dealt with the lost focus before the
    // repaint below.
    wxFocusEvent killFocus(wxEVT_KILL_FOCUS, GetGridWindow()->GetId());
    killFocus.SetEventObject(GetGridWindow());
    GetGridWindow()->GetEventHandler()->ProcessEvent(killFocus);
    GetGridWindow()->Refresh();
    // Update paints immediately. Were the refresh left pending, the later paint would wipe out the
    // frame drawn next.
    GetGridWindow()->Update();
    wxClientDC dc(GetGridWindow());
    dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

void ParameterGrid::RepaintFrame(const wxRect& rect)
{
    // The copy is grown by one pixel on each side, so 78 by 58 becomes 80 by 60 and the whole pen
    // line is covered.
    if (!rect.IsEmpty())
        GetGridWindow()->RefreshRect(wxRect(rect).Inflate(1));
}

// ---- Row text ----

void ParameterGrid::AppendCellText(wxString& text, int row, const wxString& key, const wxString& prefix) const
{
    // A column the current list mode lacks adds nothing, not even its prefix.
    const int col = FindColumn(key);
    if (col < 0)
        return;
    text << prefix << GetCellValue(row, col) << wxT(" ");
}

wxString ParameterGrid::GetRowText(int row) const
{
    // With all columns present a row reads: number name = 5 | 6 ( label = 5 | 6 ), followed by a
    // line break. The texts are those shown in the cells, units included where a cell shows one.
    wxString text;
    if (row < 0 || row >= GetNumberRows())
        return text;
    AppendCellText(text, row, kKeyNumber, wxString());
    AppendCellText(text, row, kKeyName, wxString());
    text << wxT("= ");
    AppendCellText(text, row, kKeyValue, wxString());
    AppendCellText(text, row, kKeyValue2, wxT("| "));
    wxString compare = menutext::ParaCompare.GetText();
    // The label is borrowed from a menu, where the ampersand marks the access key; in plain text
    // it would show.
    compare.Replace(wxT("&"), wxString());
    AppendCellText(text, row, kKeyCompare, wxT("( ") + compare + wxT(" = "));
    if (FindColumn(kKeyCompare2) >= 0) {
        AppendCellText(text, row, kKeyCompare2, wxT("| "));
        text << wxT(") ");
    }
    text << wxT("\n");
    return text;
}

// ---- Dropping ----

int ParameterGrid::ColumnAt(int x) const
{
    // With the grid scrolled right by 200 pixels, an x of 50 is looked up as 250. Beyond the last
    // column the result is negative.
    return XToCol(CalcUnscrolledPosition(wxPoint(x, 0)).x);
}

bool ParameterGrid::CellAt(int x, int y, int& row, int& col) const
{
    const wxPoint pos = CalcUnscrolledPosition(wxPoint(x, y));
    row = YToRow(pos.y);
    col = XToCol(pos.x);
    return row >= 0 && col >= 0;
}

wxDragResult ParameterGrid::OnColumnDragOver(int x)
{
    // The id compared here is the one StartColumnDrag put into the data, so a column of a grid
    // with another id is refused.
    if (lmx::DataObjectColumn::GetDragSourceWindow() != static_cast<uintptr_t>(GetId()))
        return wxDragNone;
    const int col = ColumnAt(x);
    return IsValueColumn(col) && col != m_draggedColumn ? wxDragCopy : wxDragNone;
}

wxDragResult ParameterGrid::OnColumnDrop(int x, const lmx::DataObjectColumn& data)
{
    const int target = ColumnAt(x);
    if (target < 0 || !IsValueColumn(target) || target == m_draggedColumn)
        return wxDragNone;
    const int source = data.GetColumn();
    const int count = static_cast<int>(m_columns.size());
    // The source index comes out of the transferred data, so it is checked against this grid's
    // columns before it is used.
    if (source < 0 || source >= count || target >= count)
        return wxDragNone;
    const int command =
        CopyAllCommand(m_columns[static_cast<size_t>(source)].key, m_columns[static_cast<size_t>(target)].key);
    if (command == 0)
        return wxDragNone;
    wxCommandEvent copyAll(wxEVT_MENU, command);
    copyAll.SetEventObject(this);
    // Posting lets the drop return first; the copying runs later from the event loop. The copy
    // result therefore means that the command was queued, not that values were written.
    wxPostEvent(this, copyAll);
    return wxDragCopy;
}

wxDragResult ParameterGrid::OnValueDragOver(int x, int y)
{
    int row = -1;
    int col = -1;
    if (!m_document || !CellAt(x, y, row, col) || !IsCopyTargetCell(row, col))
        return wxDragNone;
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    if (id == 0)
        return wxDragNone;
    // Without a known unit there is nothing to compare during the drag, so the cell is offered and
    // OnValueDrop tests the transferred unit instead.
    if (!lmx::DataObjectValue::HasUnit())
        return wxDragCopy;
    const wxString dragged = lmx::DataObjectValue::GetDraggedUnit();
    if (dragged == m_document->GetPropertyText(id, kKeyUnit, wxString()))
        return wxDragCopy;
    // A dragged value table text matches only when the target has the identical table, since the
    // same number could mean another choice in a different one.
    if (m_document->HasProperty(id, kKeyValueTable) &&
        dragged == m_document->GetPropertyText(id, kKeyValueTable, wxString()))
        return wxDragCopy;
    return wxDragNone;
}

wxDragResult ParameterGrid::OnValueDrop(int x, int y, const lmx::DataObjectValue& data)
{
    int row = -1;
    int col = -1;
    if (!CellAt(x, y, row, col) || !IsValidCell(row, col) || !m_document)
        return wxDragNone;
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    if (id == 0)
        return wxDragNone;
    if (lmx::DataObjectValue::GetDraggedUnit() == lmx::DataObjectValue::NoUnit()) {
        // The drag came from elsewhere (another instance of the program, say):
        // its unit was not tested while dragging. The transferred unit holds at
        // most 99 code units, so a value table text is compared cut alike.
        const wxString expected =
            m_document->HasProperty(id, kKeyValueTable)
                ? lmx::dragbytes::DecodeUnit(
                      lmx::dragbytes::EncodeUnit(m_document->GetPropertyText(id, kKeyValueTable, wxString())))
                : m_document->GetPropertyText(id, kKeyUnit, wxString());
        if (data.GetUnit() != expected) {
            lmx::ShowErrorMessage(this, m_document->GetParameterErrorText(InverterDocument::ErrorInvalidValue, id));
            return wxDragNone;
        }
    }
    // WriteCellDouble makes the checks on the value itself and answers with an error text. After a
    // refusal the message informs the user, and the drag still ends as a copy.
    const wxString error = WriteCellDouble(id, m_columns[static_cast<size_t>(col)].key, data.GetValue());
    if (!error.empty())
        lmx::ShowErrorMessage(this, error);
    return wxDragCopy;
}
