// The table in which the user sees a document's parameters (or its MMI
// entries, or a given list of ids): one row per parameter, one column per
// property. The grid keeps no values of its own; every cell is filled from the
// document, and the grid registers with the document so that it hears when a
// listed parameter changes. Five list modes decide the window name, the
// columns, which of them may be edited and which ids are listed.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"
#include "common.wx/lmxpropertymap.h"

#include <wx/dnd.h>
#include <wx/grid.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ChangeParameterReceiptEvent;
class InverterDocument;
class wxMenu;
namespace lmx {
class DataObjectColumn;
class DataObjectValue;
class GridGateway;
} // namespace lmx

// One grid column: the parameter property it shows and what every cell of it gets.
struct ParameterGridColumn {
    int column = 0;
    wxString key;
    bool editable = false;
    // Help text, limits, value table and value-table template of the column's cells.
    lmx::PropertyMap presets;
};

class ParameterGrid : public wxGrid {
public:
    enum ListMode : int32_t { ParSelect = 0, ParValue = 1, ParAdmin = 2, MMIAdmin = 3, IdList = 4 };

    // The event ids under which the grid hears from its document.
    static constexpr int kNotificationId = 6001;
    static constexpr int kWriteReplyId = 6002;

    // Ids with a meaning of their own to the grid.
    static constexpr lmx::ParameterId kIdActiveDataSet = 0x700C2;
    static constexpr lmx::ParameterId kIdGroup33Members = 0x20170;
    static constexpr lmx::ParameterId kIdGroup34Members = 0x2016E;
    static constexpr lmx::ParameterId kIdGroupNames = 0x1000A;
    static constexpr lmx::ParameterId kIdSolmaraEExtra = 0x20195;

    // The tolerances of value comparisons and the validity test: 2^-23 and 2^-126.
    static constexpr double kRelativeTolerance = 1.1920928955078125e-07;
    static constexpr double kAbsoluteTolerance = 1.1754943508222875e-38;

    // Creation by class name: the same empty grid without a parent.
    ParameterGrid();
    // Position, size and style are taken for the signature only: the grid is
    // always sunken and wants every key.
    ParameterGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("ParameterGrid"));
    ~ParameterGrid() override;

    // ---- List modes ----
    void InitParSelect(InverterDocument* document, int filterGroup);
    void InitParValue(InverterDocument* document, int filterGroup);
    void InitParAdmin(InverterDocument* document, int filterGroup);
    void InitMMIAdmin(InverterDocument* document, int filterGroup);
    void InitIdList(InverterDocument* document, const std::vector<lmx::ParameterId>& ids);
    void SetFilterGroup(int filterGroup);
    // Appends one row for a parameter that was just created.
    void AddParameter(lmx::ParameterId id);
    // Leaves the old document; neither registers nor rebuilds.
    void SetDocument(InverterDocument* document);
    // Asks the document to read every listed parameter, in row order.
    void RequestValues();

    // ---- Cells ----
    bool GetCellProperties(int row, int col, lmx::PropertyMap& props);
    static wxString FormatCellText(const lmx::PropertyMap& props, bool plain);
    int FillRow(lmx::ParameterId id);
    // While one lives, the filter groups' choices of group cells are made once.
    class FilterGroupChoicesOnce {
    public:
        explicit FilterGroupChoicesOnce(ParameterGrid& grid) : m_grid(grid) { ++m_grid.m_filterGroupChoicesOnce; }
        ~FilterGroupChoicesOnce()
        {
            if (--m_grid.m_filterGroupChoicesOnce == 0)
                m_grid.m_filterGroupChoices.reset();
        }
        FilterGroupChoicesOnce(const FilterGroupChoicesOnce&) = delete;
        FilterGroupChoicesOnce& operator=(const FilterGroupChoicesOnce&) = delete;

    private:
        ParameterGrid& m_grid;
    };
    int FindColumn(const wxString& key) const;
    int FindRow(lmx::ParameterId id) const;
    bool IsColumn(int col, const wxString& key) const;
    bool IsValidCell(int row, int col) const;

    // ---- Column classes ----
    bool IsValueColumn(int col) const;
    bool IsCompareColumn(int col) const;
    bool IsValueOrCompareColumn(int col) const;
    bool IsFirstValueColumn(int col) const;
    static bool ColumnShowsUnit(const ParameterGridColumn& column);
    bool CellShowsUnit(int row, int col) const;
    bool IsAdminMode() const { return m_listMode == ParAdmin || m_listMode == MMIAdmin; }
    bool UsesSortCriteria() const;
    int GetSortColumn() const;

    // ---- Looks ----
    void UpdateCellStyle(int row, int col);
    bool IsValueValid(double value, lmx::ParameterId id) const;
    void DrawColLabel(wxDC& dc, int col) override;
    // The icon a column label carries (sort or data set); empty for none.
    wxString GetLabelIconPath(int col) const;

    // ---- State ----
    InverterDocument* GetDocument() const { return m_document; }
    int GetListMode() const { return m_listMode; }
    int GetFilterGroup() const { return m_filterGroup; }
    int GetSortCriterion() const { return m_sortCriterion; }
    void SetSortCriterion(int criterion) { m_sortCriterion = criterion; }
    const std::vector<lmx::ParameterId>& GetIds() const { return m_ids; }
    const std::vector<ParameterGridColumn>& GetColumns() const { return m_columns; }
    // The width the columns take at their own widths, row labels included.
    int GetFullColumnsWidth() const;
    // While a cell editor is shown, notifications are kept and handled once each afterwards.
    void BeginCollecting() { m_collecting = true; }
    void EndCollecting();
    const std::vector<lmx::ParameterId>& GetPendingIds() const { return m_pendingIds; }
    // How often the rows were listed anew since the grid was made.
    int GetListingCount() const { return m_listings; }
    // The group choice lists of controller 0 and 1 in the text form of a value table.
    const wxString& GetGroupChoices(int controller) const { return m_groupChoices[controller ? 1 : 0]; }

    // Asks for a file and writes the listed rows into it as CSV (ExportCsvTo).
    void ExportCsv();
    // Keeps the folder and the file type for the next export and writes the
    // file with the type's separator; a failure is shown naming the file.
    void ExportCsvTo(const wxString& path, int filterIndex);
    // False when the file cannot be written; an old file of that name then stays as it was.
    bool WriteCsv(const wxString& path, const wxString& separator);

    void SaveSettings();
    void RestoreSettings();

    // ---- Editing and write-back ----
    // The one gateway through which every popup editor of a grid reads and writes its cell.
    static lmx::GridGateway* GetGateway();
    // Hands an edited value to the document (and the drive, outside the
    // administration modes); true when the cell was valid and the write was handed on.
    bool WriteCellValue(int row, int col, const lm::Variant& value);
    // Whether a copy or drop may write value into the cell: the error, ErrorNone when it may.
    int CheckCellWrite(lmx::ParameterId id, const wxString& key, double value) const;
    // The value of a parameter that commands an action of the drive: only the
    // user's own entry writes it, never a copy or a drop.
    bool IsActionValue(lmx::ParameterId id, const wxString& key) const;
    // The checked write of copies and drops; the error text, empty on success.
    wxString WriteCellDouble(lmx::ParameterId id, const wxString& key, double value);
    // The text Ctrl+C puts on the clipboard: the current cell's.
    wxString GetCopyText() const;

    // ---- Context menu and copying ----
    bool CanAddToSideBar(int row, int col) const;
    bool IsCopySourceCell(int row, int col) const;
    bool IsCopyTargetCell(int row, int col) const;
    // Fills the menu the right click on the cell shows and returns the framed
    // rectangle (grid-window coordinates before scrolling); false for no menu.
    bool BuildCellMenu(int row, int col, wxMenu& menu, wxRect& frame);
    int GetContextRow() const { return m_contextRow; }
    int GetContextColumn() const { return m_contextColumn; }
    void SetContextCell(int row, int col);
    // The check of one copy: the error text, empty when the value (put in value) may be written.
    wxString CheckCopy(int row, const wxString& sourceKey, const wxString& targetKey, double& value) const;
    wxString CopyCell(int row, const wxString& sourceKey, const wxString& targetKey);
    void CopyColumn(const wxString& sourceKey, const wxString& targetKey);
    static void AppendCopyAllValueToValue2Item(wxMenu* menu);
    static void AppendCopyAllValue2ToValueItem(wxMenu* menu);
    static void AppendCopyAllCompareToValueItem(wxMenu* menu);
    static void AppendCopyAllCompare2ToValue2Item(wxMenu* menu);

    // ---- Drag and drop ----
    // What a drag of the cell carries; null when the cell offers nothing.
    wxDataObjectComposite* CreateCellDragData(int row, int col) const;
    wxString GetRowText(int row) const;
    wxDragResult OnColumnDragOver(int x);
    wxDragResult OnColumnDrop(int x, const lmx::DataObjectColumn& data);
    wxDragResult OnValueDragOver(int x, int y);
    wxDragResult OnValueDrop(int x, int y, const lmx::DataObjectValue& data);
    int GetDraggedColumn() const { return m_draggedColumn; }

private:
    enum class Editor { None, Choice, Long, Double, Text };
    struct ColumnSpec;

    void Construct();
    void InitMode(InverterDocument* document, int filterGroup, ListMode mode, const wxString& windowName);
    void ResetColumns();
    void ClearRows();
    void AddModeColumns();
    // Number, Name, Value and, when asked, Value 2.
    void AddValueListColumns(bool withValue2);
    void AddParSelectColumns();
    void AddParValueColumns();
    void AddParAdminColumns();
    void AddMMIAdminColumns();
    void AddColumn(const ColumnSpec& spec, bool editable, const lmx::PropertyMap& extraPresets = lmx::PropertyMap());
    std::vector<lmx::ParameterId> ReadModeIds(int filterGroup) const;
    void RebuildRows();
    void ApplyCellRules(int row, lmx::ParameterId id);
    void SetCellReadOnlyLook(int row, int col, bool readOnly);
    void ReloadGroupChoices();
    wxString ValueColumnLabel() const;
    // The width that shows a column heading whole.
    int HeadingWidth(const wxString& heading) const;
    static bool IsNameColumn(const wxString& key);
    // Widens a column other than the name to show its heading whole.
    void KeepHeadingWhole(int col);
    void FitTextColumns();
    // A name column gives way first when the grid is narrower than its
    // columns: down to its longest name, and back to its own width when the
    // grid grows again.
    struct NameColumnWidth {
        int column;
        int wanted;
        int shortest;
    };
    NameColumnWidth* FindNameWidth(int col);
    void FitNameColumnsToClient();
    void OnSizeFitNames(wxSizeEvent& event);
    void OnColumnResized(wxGridSizeEvent& event);
    void RegisterFixedIds();
    void OnNotification(wxCommandEvent& event);
    void HandleNotification(lmx::ParameterId id);
    // The ids kept while an editor was shown, in the order they came; when one
    // of them lists the rows anew, that listing is all the others need.
    void HandleKeptNotifications(const std::vector<lmx::ParameterId>& ids);
    void Keep(lmx::ParameterId id);
    // True for the ids whose value decides which rows this grid lists.
    bool Relists(lmx::ParameterId id) const;
    // Editing.
    void BindEditHandlers();
    void OnWriteReply(wxCommandEvent& event);
    // Shows the refusals held while a dialog ran, once none runs any more.
    void OnIdleShowHeldRefusals(wxIdleEvent& event);
    void OnChangeParameterReceipt(ChangeParameterReceiptEvent& event);
    void ReportRefusal(const wxString& text);
    void OnEditorShown(wxGridEvent& event);
    void OnEditorHidden(wxGridEvent& event);
    // Ends collecting and hands over the kept ids in the order they came.
    std::vector<lmx::ParameterId> TakePendingIds();
    void OnKeyDown(wxKeyEvent& event);
    void PostReceipt(int result, lmx::ParameterId id, const wxString& key);
    bool WritesToDevice() const { return !IsAdminMode(); }
    // Sorting, context menu and copying.
    void BindMenuHandlers();
    void OnLabelLeftClick(wxGridEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnGridRightDown(wxMouseEvent& event);
    void SortBy(int criterion);
    void OnAddValueToSideBar(wxCommandEvent& event);
    void OnAddValue2ToSideBar(wxCommandEvent& event);
    void OnCopyValueToValue2(wxCommandEvent& event);
    void OnCopyValue2ToValue(wxCommandEvent& event);
    void OnCopyCompareToValue(wxCommandEvent& event);
    void OnCopyCompare2ToValue2(wxCommandEvent& event);
    void CopyContextCell(const wxString& sourceKey, const wxString& targetKey);
    void OnExport(wxCommandEvent& event);
    void OnCopyAllValueToValue2(wxCommandEvent& event);
    void OnCopyAllCompareToValue2(wxCommandEvent& event);
    void OnCopyAllCompare2ToValue2(wxCommandEvent& event);
    void OnCopyAllValue2ToValue(wxCommandEvent& event);
    void OnCopyAllCompareToValue(wxCommandEvent& event);
    void OnCopyAllCompare2ToValue(wxCommandEvent& event);
    void OnUpdateDataSetItem(wxUpdateUIEvent& event);
    void OnUpdateCompareToValueItem(wxUpdateUIEvent& event);
    void OnUpdateCompare2ToValue2Item(wxUpdateUIEvent& event);
    void BindParentHandlers();
    void UnbindParentHandlers();
    wxRect CellFrame(int row, int col) const;
    // Drag and drop.
    void InstallColumnDropTarget();
    void InstallCellDropTarget();
    void OnCellBeginDrag(wxGridEvent& event);
    void StartColumnDrag(int col);
    void DrawDragFrame(const wxRect& rect);
    void RepaintFrame(const wxRect& rect);
    void AppendCellText(wxString& text, int row, const wxString& key, const wxString& prefix) const;
    // Lists ids as the grid's rows, in this order.
    void SetIds(std::vector<lmx::ParameterId> ids);
    int ColumnAt(int x) const;
    bool CellAt(int x, int y, int& row, int& col) const;
    // Style parts.
    void ApplyValueColumnStyle(lmx::ParameterId id, int col, const wxString& key, wxColour& background) const;
    void ApplyCompareColumnStyle(lmx::ParameterId id, const wxString& compareKey, const wxString& valueKey,
                                 wxColour& background) const;

    std::vector<lmx::ParameterId> m_ids;
    // The row of each listed id (its first row when listed twice), so that a
    // change of one value finds its row without a search through the list.
    std::unordered_map<lmx::ParameterId, int> m_rowOfId;
    std::vector<ParameterGridColumn> m_columns;
    std::vector<NameColumnWidth> m_nameWidths;
    // Set while the grid itself narrows or widens a name column.
    bool m_fittingNames = false;
    InverterDocument* m_document = nullptr;
    int m_filterGroup = -1;
    int m_contextRow = -1;
    int m_contextColumn = -1;
    int m_sortCriterion = 0;
    int m_listMode = ParSelect;
    int m_draggedColumn = -1;
    bool m_collecting = false;
    int m_listings = 0;
    // The kept ids in the order they came, and the same ids to tell a repeat
    // in a step that does not grow with the ids kept (a read of every value
    // while an editor is open keeps thousands).
    std::vector<lmx::ParameterId> m_pendingIds;
    // The drive's refusals of values typed here that came while a dialog ran
    // modally, in the order they came.
    std::vector<wxString> m_refusalsHeld;
    std::unordered_set<lmx::ParameterId> m_pendingIdSet;
    wxString m_groupChoices[2];
    // The filter groups' choices of a group cell, made once while every row
    // is read (an export, a rebuild): each making looks at every parameter.
    std::optional<wxString> m_filterGroupChoices;
    int m_filterGroupChoicesOnce = 0;
    // The top-level window the grid's menu commands were bound on.
    wxWindow* m_boundParent = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ParameterGrid);
};
