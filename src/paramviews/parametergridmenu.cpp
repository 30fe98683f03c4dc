// Commands of the parameter grid beyond editing a cell: sorting the
// administration lists by a label click, the cell's context menu (add a value
// to the side bar, copy one value or all displayed values of a column), the
// menu commands of the window that hosts the grid and the right click on the
// empty area, which the grid's parent gets as a context-menu request.
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/parametergridkeys.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"
#include "src/comm/invertercommand.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterdocviewframe.h"
#include "src/kit/menutexts.h"

#include <wx/menu.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace parametergridkey;

namespace {

const wxChar* const kGroup = wxT("ParameterGrid");

// Both side bar items can stand in one menu, so their mnemonics differ: A in this text, S in the
// next.
lmx::ResTextMenu g_add2Sidebar(kGroup, wxT("Add2Sidebar"), wxT("&Add '$1' to sidebar"));
lmx::ResTextMenu g_add2Sidebar2(kGroup, wxT("Add2Sidebar2"), wxT("Add '$1' to &sidebar"));
lmx::ResTextMenu g_add2SidebarHelp(kGroup, wxT("Add2Sidebar.help"), wxT("Append to sidebar"));
lmx::ResTextError g_copyErrors(kGroup, wxT("copy errors"), wxT("Errors occurred when copying values:"));

// An id ties a menu item to its handler, whether the item sits in the cell menu or in a menu of
// the host window. Most copy-all ids are bound in both places and must therefore mean the same
// direction in both.
enum CommandId : int {
    kIdExport = 6010,
    kIdDataSetItem = 6022,
    kIdAddValue = 6003,
    kIdAddValue2 = 6004,
    kIdCopyValueToValue2 = 6023,
    kIdCopyValue2ToValue = 6024,
    kIdCopyAllValueToValue2 = 6025,
    kIdCopyAllCompareToValue2 = 6026,
    kIdCopyAllCompare2ToValue2 = 6027,
    kIdCopyAllValue2ToValue = 6028,
    kIdCopyAllCompareToValue = 6029,
    kIdCopyAllCompare2ToValue = 6030,
    kIdCopyCompareToValue = 6031,
    kIdCopyCompare2ToValue2 = 6032,
};

// Group numbers are the upper 16 bits of a parameter id: kParameterGroup 0x20000 shifted right by
// 16 gives 2.
constexpr int kGroupParameters = 2;
constexpr int kGroupDataSet2 = 16;

void AppendCopyItem(wxMenu* menu, int id, const wxString& from, const wxString& to)
{
    menu->Append(id, menutext::ParaCopyValue1To2.Format(from, to), menutext::HelpParaCopyValue1To2.Format(from, to));
}

void AppendCopyAllItem(wxMenu* menu, int id, const wxString& from, const wxString& to)
{
    menu->Append(id, menutext::ParaCopyAllDisplValues1To2.Format(from, to),
                 menutext::HelpParaCopyAllDisplValues1To2.Format(from, to));
}

// Callers pass their own __LINE__, so the message tells which of the checks failed.
wxString InternalErrorText(int line)
{
    return lmx::g_textInternal.Format(wxT("src/parametergrid"), wxString::Format(wxT("%d"), line));
}

} // namespace

void ParameterGrid::AppendCopyAllValueToValue2Item(wxMenu* menu)
{
    // The id and the two labels have to describe the same direction as the handler bound to that
    // id; nothing checks that they agree.
    AppendCopyAllItem(menu, kIdCopyAllValueToValue2, ValueLabel(), Value2Label());
}

void ParameterGrid::AppendCopyAllValue2ToValueItem(wxMenu* menu)
{
    AppendCopyAllItem(menu, kIdCopyAllValue2ToValue, Value2Label(), ValueLabel());
}

void ParameterGrid::AppendCopyAllCompareToValueItem(wxMenu* menu)
{
    AppendCopyAllItem(menu, kIdCopyAllCompareToValue, Compare1Label(), ValueLabel());
}

void ParameterGrid::AppendCopyAllCompare2ToValue2Item(wxMenu* menu)
{
    AppendCopyAllItem(menu, kIdCopyAllCompare2ToValue2, Compare2Label(), Value2Label());
}

void ParameterGrid::BindMenuHandlers()
{
    // These bindings serve the grid's own events and its cell menu. Copying all of compare to
    // value 2, or compare 2 to value, is bound only on the host window, because BuildCellMenu
    // never offers those two. An item added to the cell menu needs its binding here.
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &ParameterGrid::OnLabelLeftClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &ParameterGrid::OnCellRightClick, this);
    Bind(wxEVT_GRID_CELL_BEGIN_DRAG, &ParameterGrid::OnCellBeginDrag, this);
    Bind(wxEVT_MENU, &ParameterGrid::OnAddValueToSideBar, this, kIdAddValue);
    Bind(wxEVT_MENU, &ParameterGrid::OnAddValue2ToSideBar, this, kIdAddValue2);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyValueToValue2, this, kIdCopyValueToValue2);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyValue2ToValue, this, kIdCopyValue2ToValue);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyCompareToValue, this, kIdCopyCompareToValue);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyCompare2ToValue2, this, kIdCopyCompare2ToValue2);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllValueToValue2, this, kIdCopyAllValueToValue2);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompare2ToValue2, this, kIdCopyAllCompare2ToValue2);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllValue2ToValue, this, kIdCopyAllValue2ToValue);
    Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompareToValue, this, kIdCopyAllCompareToValue);
}

// The commands of the host window's menus reach the grid through the
// top-level window; they are removed with the grid so that a second grid of
// the same window keeps working after this one went.
void ParameterGrid::BindParentHandlers()
{
    GetGridWindow()->Bind(wxEVT_RIGHT_DOWN, &ParameterGrid::OnGridRightDown, this);
    // The window is remembered so that UnbindParentHandlers addresses the very window that was
    // bound, without looking it up again.
    m_boundParent = lmx::GetTopLevelParent(this);
    if (!m_boundParent)
        return;
    // Unbind finds a handler by event type, id, method and object. Each line from here on
    // therefore needs an exact counterpart in UnbindParentHandlers; a forgotten one would leave
    // the window calling a grid that no longer exists.
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnExport, this, kIdExport);
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllValueToValue2, this, kIdCopyAllValueToValue2);
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompareToValue2, this, kIdCopyAllCompareToValue2);
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompare2ToValue2, this, kIdCopyAllCompare2ToValue2);
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllValue2ToValue, this, kIdCopyAllValue2ToValue);
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompareToValue, this, kIdCopyAllCompareToValue);
    m_boundParent->Bind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompare2ToValue, this, kIdCopyAllCompare2ToValue);
    m_boundParent->Bind(wxEVT_UPDATE_UI, &ParameterGrid::OnUpdateCompareToValueItem, this, kIdCopyAllCompareToValue);
    m_boundParent->Bind(wxEVT_UPDATE_UI, &ParameterGrid::OnUpdateCompare2ToValue2Item, this,
                        kIdCopyAllCompare2ToValue2);
    m_boundParent->Bind(wxEVT_UPDATE_UI, &ParameterGrid::OnUpdateDataSetItem, this, kIdDataSetItem);
}

void ParameterGrid::UnbindParentHandlers()
{
    if (wxWindow* gridWindow = GetGridWindow())
        gridWindow->Unbind(wxEVT_RIGHT_DOWN, &ParameterGrid::OnGridRightDown, this);
    if (!m_boundParent)
        return;
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnExport, this, kIdExport);
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnCopyAllValueToValue2, this, kIdCopyAllValueToValue2);
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompareToValue2, this, kIdCopyAllCompareToValue2);
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompare2ToValue2, this, kIdCopyAllCompare2ToValue2);
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnCopyAllValue2ToValue, this, kIdCopyAllValue2ToValue);
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompareToValue, this, kIdCopyAllCompareToValue);
    m_boundParent->Unbind(wxEVT_MENU, &ParameterGrid::OnCopyAllCompare2ToValue, this, kIdCopyAllCompare2ToValue);
    m_boundParent->Unbind(wxEVT_UPDATE_UI, &ParameterGrid::OnUpdateCompareToValueItem, this,
                          kIdCopyAllCompareToValue);
    m_boundParent->Unbind(wxEVT_UPDATE_UI, &ParameterGrid::OnUpdateCompare2ToValue2Item, this,
                          kIdCopyAllCompare2ToValue2);
    m_boundParent->Unbind(wxEVT_UPDATE_UI, &ParameterGrid::OnUpdateDataSetItem, this, kIdDataSetItem);
    // With the pointer cleared, a second call stops at the check above and leaves the window
    // alone.
    m_boundParent = nullptr;
}

// ---- Sorting ----

void ParameterGrid::OnLabelLeftClick(wxGridEvent& event)
{
    const int col = event.GetCol();
    // A negative column means the click hit a row label or the corner; skipping leaves it to
    // wxGrid's own handling.
    if (col < 0) {
        event.Skip();
        return;
    }
    // On value and compare columns a press on the label starts a drag of the column, so these
    // columns never sort. The event is not skipped, which also keeps wxGrid from selecting the
    // column.
    if (IsValueOrCompareColumn(col)) {
        StartColumnDrag(col);
        return;
    }
    if (!UsesSortCriteria())
        return;
    // Index sorts in either administration list, while the group order hangs on a different column
    // in each: the number column in ParAdmin, the group column in MMIAdmin. A click on another
    // label changes nothing.
    if (IsColumn(col, wxT("index")))
        SortBy(InverterDocument::SortByIndex);
    else if ((m_listMode == ParAdmin && IsColumn(col, kKeyNumber)) ||
             (m_listMode == MMIAdmin && IsColumn(col, wxT("group"))))
        SortBy(InverterDocument::SortByGroup);
}

void ParameterGrid::SortBy(int criterion)
{
    // The criterion is stored first, because SetFilterGroup is then called with the unchanged
    // group just to go through the list again under the new order. The labels are a window of
    // their own in wxGrid and are refreshed separately.
    m_sortCriterion = criterion;
    SetFilterGroup(m_filterGroup);
    GetGridColLabelWindow()->Refresh();
}

// ---- The cell menu ----

bool ParameterGrid::CanAddToSideBar(int row, int col) const
{
    // BuildCellMenu passes results of FindColumn without testing them, so a column that is not
    // displayed arrives as a negative index and must fail at IsValidCell.
    if (!IsValidCell(row, col) || !m_document || !m_document->IsDeviceDocument() || m_listMode == IdList)
        return false;
    if (IsColumn(col, kKeyName) || IsColumn(col, kKeyNumber) || IsColumn(col, kKeyValue))
        return true;
    // The second value has stricter terms than the first: its cell must show something and the
    // document must have two data sets.
    return IsColumn(col, kKeyValue2) && !GetCellValue(row, col).empty() && m_document->HasTwoDataSets();
}

bool ParameterGrid::IsCopySourceCell(int row, int col) const
{
    // An empty cell has nothing to copy. Limits count as sources too, although the cell menu never
    // asks about them, as BuildCellMenu returns false for limit columns.
    if (!IsValidCell(row, col) || GetCellValue(row, col).empty())
        return false;
    return IsValueOrCompareColumn(col) || IsColumn(col, kKeyLimitLo) || IsColumn(col, kKeyLimitHi);
}

bool ParameterGrid::IsCopyTargetCell(int row, int col) const
{
    // The cell must be checked first, since row and column index m_ids and m_columns directly
    // below.
    if (!IsValidCell(row, col) || IsReadOnly(row, col))
        return false;
    if (IsActionValue(m_ids[static_cast<size_t>(row)], m_columns[static_cast<size_t>(col)].key))
        return false;
    // Compare columns are missing here on purpose of the copy rules: they can be a source but not
    // a target.
    return IsValueColumn(col) || IsColumn(col, kKeyLimitLo) || IsColumn(col, kKeyLimitHi);
}

void ParameterGrid::SetContextCell(int row, int col)
{
    // A menu event carries no cell, so the side bar and single copy commands act on the cell kept
    // here. It stays set after the menu has closed.
    m_contextRow = row;
    m_contextColumn = col;
}

wxRect ParameterGrid::CellFrame(int row, int col) const
{
    wxRect rect = CellToRect(row, col);
    // The corner stays in place and only the size shrinks: a cell of 100 by 20 pixels gives a
    // frame of 98 by 18. The position is still unscrolled, as CellToRect delivers it.
    rect.width -= 2;
    rect.height -= 2;
    return rect;
}

bool ParameterGrid::BuildCellMenu(int row, int col, wxMenu& menu, wxRect& frame)
{
    if (!m_document || !IsValidCell(row, col))
        return false;
    // The clicked column decides which ids go into the three lists; the menu is then written from
    // them in a fixed order: side bar, single copies, copies of whole columns. The result is false
    // for a column without a menu, and frame is then not set.
    const bool twoSets = m_document->HasTwoDataSets();
    // In ParAdmin and IdList the copies between value and value 2 are offered even if the document
    // has only one data set.
    const bool copiesBetweenSets = m_listMode == ParAdmin || m_listMode == IdList || twoSets;
    std::vector<int> adds;
    std::vector<int> copies;
    std::vector<int> copyAlls;
    if (IsColumn(col, kKeyNumber) || IsColumn(col, kKeyName)) {
        const int nameCol = FindColumn(kKeyName);
        // Number and name stand for the whole parameter, so the frame runs from the first column
        // to the name. With the name in column 3 it covers columns 0 to 3; without a name column
        // it ends at the clicked one. Both values may be offered for the side bar, but no copy, as
        // the click names no source.
        frame = CellFrame(row, 0).Union(CellFrame(row, nameCol >= 0 ? nameCol : col));
        if (CanAddToSideBar(row, FindColumn(kKeyValue)))
            adds.push_back(kIdAddValue);
        if (CanAddToSideBar(row, FindColumn(kKeyValue2)))
            adds.push_back(kIdAddValue2);
    } else if (IsColumn(col, kKeyValue)) {
        frame = CellFrame(row, col);
        if (CanAddToSideBar(row, col))
            adds.push_back(kIdAddValue);
        if (copiesBetweenSets) {
            // The single copy needs a filled source cell. The copy of the whole column is offered
            // regardless of the clicked cell, because CopyColumn tests each row itself.
            if (IsCopySourceCell(row, col))
                copies.push_back(kIdCopyValueToValue2);
            copyAlls.push_back(kIdCopyAllValueToValue2);
        }
    } else if (IsColumn(col, kKeyValue2)) {
        frame = CellFrame(row, col);
        if (CanAddToSideBar(row, col))
            adds.push_back(kIdAddValue2);
        if (copiesBetweenSets) {
            if (IsCopySourceCell(row, col))
                copies.push_back(kIdCopyValue2ToValue);
            copyAlls.push_back(kIdCopyAllValue2ToValue);
        }
    } else if (IsColumn(col, kKeyCompare)) {
        frame = CellFrame(row, col);
        if (IsCopySourceCell(row, col))
            copies.push_back(kIdCopyCompareToValue);
        copyAlls.push_back(kIdCopyAllCompareToValue);
    } else if (IsColumn(col, kKeyCompare2)) {
        frame = CellFrame(row, col);
        // Unlike the value 2 column, the second compare column needs two data sets in every list
        // mode before it offers a copy.
        if (twoSets) {
            if (IsCopySourceCell(row, col))
                copies.push_back(kIdCopyCompare2ToValue2);
            copyAlls.push_back(kIdCopyAllCompare2ToValue2);
        }
    } else {
        return false;
    }

    for (int id : adds) {
        const bool first = id == kIdAddValue;
        const lmx::ResText& text = first ? g_add2Sidebar : g_add2Sidebar2;
        menu.Append(id, text.Format(first ? ValueLabel() : Value2Label()), g_add2SidebarHelp.GetText());
    }
    // Separators are added without asking whether the groups around them have items;
    // RemoveSurplusSeparators tidies up at the end.
    menu.AppendSeparator();
    // Write protection of the clicked parameter removes only the single copies. The column copies
    // stay, since other rows may be writable.
    if (m_document->IsParameterWritable(m_ids[static_cast<size_t>(row)])) {
        for (int id : copies) {
            switch (id) {
            case kIdCopyValueToValue2:
                AppendCopyItem(&menu, id, ValueLabel(), Value2Label());
                break;
            case kIdCopyValue2ToValue:
                AppendCopyItem(&menu, id, Value2Label(), ValueLabel());
                break;
            case kIdCopyCompareToValue:
                AppendCopyItem(&menu, id, Compare1Label(), ValueLabel());
                break;
            // The only id left for this branch is compare 2 to value 2. A new id in the list needs
            // its own case, or it would appear under these labels.
            default:
                AppendCopyItem(&menu, id, Compare2Label(), Value2Label());
                break;
            }
        }
    }
    menu.AppendSeparator();
    for (int id : copyAlls) {
        switch (id) {
        case kIdCopyAllValueToValue2:
            AppendCopyAllValueToValue2Item(&menu);
            break;
        case kIdCopyAllValue2ToValue:
            AppendCopyAllValue2ToValueItem(&menu);
            break;
        case kIdCopyAllCompareToValue:
            AppendCopyAllCompareToValueItem(&menu);
            break;
        default:
            AppendCopyAllCompare2ToValue2Item(&menu);
            break;
        }
    }
    lmx::RemoveSurplusSeparators(&menu);
    return true;
}

void ParameterGrid::OnCellRightClick(wxGridEvent& event)
{
    if (!m_document || m_listMode == MMIAdmin)
        return;
    // The cell is stored before the menu opens, because the commands chosen from it read the
    // stored cell.
    SetContextCell(event.GetRow(), event.GetCol());
    if (m_contextRow < 0 || m_contextColumn < 0)
        return;
    lmx::PopupMenu menu(this);
    wxRect frame;
    if (!BuildCellMenu(m_contextRow, m_contextColumn, menu, frame))
        return;
    // CellFrame counts from the top of the whole grid, drawing from the visible part. With the
    // grid scrolled down by 200 pixels, a cell at y = 240 is framed at y = 40. RepaintFrame gets
    // the same converted rectangle.
    frame.SetPosition(CalcScrolledPosition(frame.GetPosition()));
    DrawDragFrame(frame);
    menu.Popup();
    RepaintFrame(frame);
}

void ParameterGrid::OnGridRightDown(wxMouseEvent& event)
{
    // XToCol and YToRow expect unscrolled positions and return -1 outside the cells. A click on a
    // cell is skipped, so wxGrid can turn it into the cell event that OnCellRightClick handles.
    const wxPoint pos = CalcUnscrolledPosition(event.GetPosition());
    if (XToCol(pos.x) >= 0 && YToRow(pos.y) >= 0) {
        event.Skip();
        return;
    }
    // Below the rows or beside the columns: the parent decides what a right click there means.
    if (wxWindow* parent = GetParent()) {
        // The request carries no position, so a receiver that needs one must get it elsewhere.
        // wxPostEvent queues a copy, which lets the local object go and has the parent act after
        // this mouse event.
        wxContextMenuEvent request(wxEVT_CONTEXT_MENU, 0, wxDefaultPosition);
        request.SetEventObject(this);
        wxPostEvent(parent, request);
    }
}

// ---- Add to the side bar ----

void ParameterGrid::OnAddValueToSideBar(wxCommandEvent&)
{
    // The row dates from an earlier click and the list may have been refilled since, so it is
    // tested against the present m_ids.
    if (m_contextRow < 0 || static_cast<size_t>(m_contextRow) >= m_ids.size())
        return;
    const lmx::ParameterId id = m_ids[static_cast<size_t>(m_contextRow)];
    PostAddToSideBarCommand(lmx::GetOutermostTopLevel(this), static_cast<int>(id));
}

void ParameterGrid::OnAddValue2ToSideBar(wxCommandEvent&)
{
    if (m_contextRow < 0 || static_cast<size_t>(m_contextRow) >= m_ids.size())
        return;
    const lmx::ParameterId id = m_ids[static_cast<size_t>(m_contextRow)];
    // Only ids of the parameter group are passed on: 0x2012C masks to 0x20000 and goes through,
    // while 0x5012C masks to 0x50000 and is dropped without a message.
    if ((id & kIdGroupMask) != kParameterGroup)
        return;
    // Group 16 addresses the second data set of the same parameter.
    PostAddToSideBarCommand(lmx::GetOutermostTopLevel(this),
                            static_cast<int>(ReplaceIdGroup(id, kGroupParameters, kGroupDataSet2)));
}

// ---- Copying ----

wxString ParameterGrid::CheckCopy(int row, const wxString& sourceKey, const wxString& targetKey, double& value) const
{
    // Checks a copy without writing anything. An empty result means it is allowed and value holds
    // the number to write; on the early returns value keeps what the caller put in.
    if (!m_document)
        return InternalErrorText(__LINE__);
    if (row < 0 || static_cast<size_t>(row) >= m_ids.size())
        return InternalErrorText(__LINE__);
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    // A target column that is not displayed is no obstacle here: the read-only test is left out
    // and CheckCellWrite judges by the parameter alone.
    const int targetCol = FindColumn(targetKey);
    if (targetCol >= 0 && IsReadOnly(row, targetCol))
        return m_document->GetParameterErrorText(InverterDocument::ErrorNotWritable, id);
    // A parameter marked as having no data set has no second value of its own, so its value 2 is
    // refused as a source even if the property exists.
    if (!m_document->HasProperty(id, sourceKey) ||
        (sourceKey == kKeyValue2 && m_document->HasProperty(id, kKeyNoDataSet)))
        return m_document->GetParameterErrorText(InverterDocument::ErrorInvalidValue, id);
    // A source that is no number stays one, so that the check refuses it.
    value = m_document->GetPropertyDouble(id, sourceKey, std::nan(""));
    // This covers write protection, values that start an action and, for the value keys, the
    // number itself.
    const int error = CheckCellWrite(id, targetKey, value);
    return error == InverterDocument::ErrorNone ? wxString() : m_document->GetParameterErrorText(error, id);
}

wxString ParameterGrid::CopyCell(int row, const wxString& sourceKey, const wxString& targetKey)
{
    double value = 0.0;
    const wxString error = CheckCopy(row, sourceKey, targetKey, value);
    // CheckCopy has already refused a row outside m_ids, so the index is valid here.
    // WriteCellDouble repeats the target checks before it writes; the source checks are made only
    // in CheckCopy.
    return error.empty() ? WriteCellDouble(m_ids[static_cast<size_t>(row)], targetKey, value) : error;
}

void ParameterGrid::CopyContextCell(const wxString& sourceKey, const wxString& targetKey)
{
    // If no cell was stored, the row is negative and CheckCopy answers with an internal error
    // text, which is shown like any refusal.
    const wxString error = CopyCell(m_contextRow, sourceKey, targetKey);
    if (!error.empty())
        lmx::ShowErrorMessage(this, error);
}

void ParameterGrid::OnCopyValueToValue2(wxCommandEvent&)
{
    CopyContextCell(kKeyValue, kKeyValue2);
}

void ParameterGrid::OnCopyValue2ToValue(wxCommandEvent&)
{
    CopyContextCell(kKeyValue2, kKeyValue);
}

void ParameterGrid::OnCopyCompareToValue(wxCommandEvent&)
{
    CopyContextCell(kKeyCompare, kKeyValue);
}

void ParameterGrid::OnCopyCompare2ToValue2(wxCommandEvent&)
{
    CopyContextCell(kKeyCompare2, kKeyValue2);
}

void ParameterGrid::CopyColumn(const wxString& sourceKey, const wxString& targetKey)
{
    if (!m_document)
        return;
    // Both columns have to be displayed: a missing one gives a negative index, with which no row
    // can pass the cell tests below.
    const int sourceCol = FindColumn(sourceKey);
    const int targetCol = FindColumn(targetKey);
    wxArrayString errors;
    std::vector<std::pair<lmx::ParameterId, double>> copies;
    for (size_t row = 0; row < m_ids.size(); ++row) {
        const int r = static_cast<int>(row);
        // Rows that do not take part are passed over silently: other id groups, read-only or
        // action targets, and empty sources. They do not block the copy, whereas a refusal by
        // CheckCopy does. If two of three rows pass and the third holds a number out of range,
        // nothing is written and the box lists that one error.
        if ((m_ids[row] & kIdGroupMask) != kParameterGroup || !IsCopyTargetCell(r, targetCol) ||
            !IsCopySourceCell(r, sourceCol))
            continue;
        double value = 0.0;
        const wxString error = CheckCopy(r, sourceKey, targetKey, value);
        if (error.empty())
            copies.emplace_back(m_ids[row], value);
        else
            errors.Add(error);
    }
    // Every value is checked before the first write: one refused value copies nothing.
    if (errors.empty()) {
        // Ids are kept instead of row numbers, so each value reaches its parameter even if a write
        // rearranges the rows. A failure in this pass does not stop the rest, and values already
        // written remain. Refusals that the drive sends later are not in this list; OnWriteReply
        // shows them.
        for (const auto& [id, value] : copies) {
            const wxString error = WriteCellDouble(id, targetKey, value);
            if (!error.empty())
                errors.Add(error);
        }
    }
    if (!errors.empty())
        lmx::ShowErrorMessage(this, g_copyErrors.GetText(), &errors);
}

void ParameterGrid::OnCopyAllValueToValue2(wxCommandEvent&)
{
    CopyColumn(kKeyValue, kKeyValue2);
}

void ParameterGrid::OnCopyAllCompareToValue2(wxCommandEvent&)
{
    // This copy crosses over: the first compare column goes into the second data set.
    CopyColumn(kKeyCompare, kKeyValue2);
}

void ParameterGrid::OnCopyAllCompare2ToValue2(wxCommandEvent&)
{
    CopyColumn(kKeyCompare2, kKeyValue2);
}

void ParameterGrid::OnCopyAllValue2ToValue(wxCommandEvent&)
{
    CopyColumn(kKeyValue2, kKeyValue);
}

void ParameterGrid::OnCopyAllCompareToValue(wxCommandEvent&)
{
    CopyColumn(kKeyCompare, kKeyValue);
}

void ParameterGrid::OnCopyAllCompare2ToValue(wxCommandEvent&)
{
    // The other crossing: the second compare column goes into the first data set.
    CopyColumn(kKeyCompare2, kKeyValue);
}

// ---- Menu states of the host window ----

void ParameterGrid::OnUpdateDataSetItem(wxUpdateUIEvent& event)
{
    // ParAdmin enables the item even with one data set, in line with the copies BuildCellMenu
    // offers there. Without a document the item is greyed, as in the two handlers below.
    event.Enable(m_document && (m_document->HasTwoDataSets() || m_listMode == ParAdmin));
}

void ParameterGrid::OnUpdateCompareToValueItem(wxUpdateUIEvent& event)
{
    event.Enable(m_document && m_document->HasCompareValues());
}

void ParameterGrid::OnUpdateCompare2ToValue2Item(wxUpdateUIEvent& event)
{
    // Needs two data sets besides the compare values, the same condition under which BuildCellMenu
    // offers this copy.
    event.Enable(m_document && m_document->HasCompareValues() && m_document->HasTwoDataSets());
}
