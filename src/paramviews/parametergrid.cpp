/*
 * Lists parameters or MMI entries in a grid, one row for each id and one property for each column,
 * and updates cells when the document reports a change. An Init method picks the mode; InitMode
 * drops the old listing, adds columns, restores settings and reads ids, and RebuildRows fills the
 * rows. Grid column n is m_columns[n] and row n is m_ids[n], with m_rowOfId leading from id to
 * row, so these must change together. GetCellProperties gathers a cell's data and FormatCellText
 * turns it into text. Notifications arriving while m_collecting is set are kept and handled later.
 */
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/parametergridkeys.h"

#include "common.wx/lmxgridcelleditors.h"
#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/menutexts.h"
#include "src/kit/sharedlook.h"

#include <wx/utils.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace parametergridkey;

namespace {

const wxChar* const kGroup = wxT("ParameterGrid");

lmx::ResText g_labelIndex(kGroup, wxT("col label index"), wxT("Index"));
lmx::ResText g_labelNumber(kGroup, wxT("col label number"), wxT("Number"));
lmx::ResText g_labelName(kGroup, wxT("col label name"), wxT("Name"));
lmx::ResText g_labelGroup(kGroup, wxT("col label group"), wxT("Group"));
lmx::ResText g_helpGroup(kGroup, wxT("col help group"), wxT("Number of the group this parameter belongs to"));
lmx::ResText g_labelGroupIndex(kGroup, wxT("col label group index"), wxT("Group Index"));
lmx::ResText g_helpGroupIndex(kGroup, wxT("col help group index"), wxT("Index inside the parameter group"));
lmx::ResText g_labelReadLevel(kGroup, wxT("col label read level"), wxT("Read Level"));
lmx::ResText g_helpReadLevel(kGroup, wxT("col help read level"), wxT("Minimum access level to allow read access"));
lmx::ResText g_labelWriteLevel(kGroup, wxT("col label write level"), wxT("Write Level"));
lmx::ResText g_helpWriteLevel(kGroup, wxT("col help write level"), wxT("Minimum access level to allow write access"));
lmx::ResText g_labelController(kGroup, wxT("col label controller"), wxT("Controller"));
lmx::ResText g_helpController(kGroup, wxT("col help controller"), wxT("Controller on which parameter is used"));
lmx::ResText g_controller0(kGroup, wxT("controller 0"), wxT("App"));
lmx::ResText g_controller1(kGroup, wxT("controller 1"), wxT("Pwr"));
lmx::ResText g_labelAcceptance(kGroup, wxT("col label acceptance"), wxT("Acceptance"));
lmx::ResText g_helpAcceptance(kGroup, wxT("col help acceptance"), wxT("State at which value is applied"));
lmx::ResText g_acceptance0(kGroup, wxT("acceptance 0"), wxT("Setup"));
lmx::ResText g_acceptance1(kGroup, wxT("acceptance 1"), wxT("Ready"));
lmx::ResText g_acceptance2(kGroup, wxT("acceptance 2"), wxT("Always"));
lmx::ResText g_labelNameGerman(kGroup, wxT("col label name german"), wxT("German Name"));
lmx::ResText g_helpNameGerman(kGroup, wxT("col help name german"), wxT("German Name"));
lmx::ResText g_labelNameEnglish(kGroup, wxT("col label name english"), wxT("English Name"));
lmx::ResText g_helpNameEnglish(kGroup, wxT("col help name english"), wxT("English Name"));
lmx::ResText g_labelUnit(kGroup, wxT("col label unit"), wxT("Unit"));
lmx::ResText g_helpUnit(kGroup, wxT("col help unit"), wxT("Unit"));
lmx::ResText g_labelMinValue(kGroup, wxT("col label min value"), wxT("Min Value"));
lmx::ResText g_helpMinValue(kGroup, wxT("col help min value"), wxT("Minimum allowed value"));
lmx::ResText g_labelMaxValue(kGroup, wxT("col label max value"), wxT("Max Value"));
lmx::ResText g_helpMaxValue(kGroup, wxT("col help max value"), wxT("Maximum allowed value"));
lmx::ResText g_labelValue(kGroup, wxT("col label value"), wxT("Value"));
lmx::ResText g_labelValue1(kGroup, wxT("col label value 1"), wxT("Value 1"));
lmx::ResText g_labelValue2(kGroup, wxT("col label value 2"), wxT("Value 2"));
lmx::ResText g_labelCompare1(kGroup, wxT("col label comp value"), wxT("Compare 1"));
lmx::ResText g_labelCompare2(kGroup, wxT("col label comp value 2"), wxT("Compare 2"));
lmx::ResText g_labelScaling(kGroup, wxT("col label scaling factor"), wxT("Scaling Factor"));
lmx::ResText g_helpScaling(kGroup, wxT("col help scaling factor"), wxT("Scaling Factor"));
lmx::ResText g_labelDefault(kGroup, wxT("col label default"), wxT("Default"));

// Pattern for a value with a table: # stands for the number and $ for its text, as in "1: Ready".
// The acceptance column of the plain lists uses "$" alone and shows just "Ready".
const wxChar* const kEntryTemplate = wxT("#: $");
// The Name column (and the name columns of the administration) is this wide in the grid's font.
const wxChar* const kNameWidthText = wxT("MMMMMMMMMMMMMMMMM");
// Name and value columns grow to their longest text up to this many times the
// Name column's width; a longer text is cut as before.
constexpr int kFittedWidthFactor = 2;
// The room the cell leaves on both sides of its text.
constexpr int kCellTextMargin = 2 * 6;

// An entry set later replaces an earlier one of the same key. GetCellProperties relies on this
// when the document's properties are laid over a column's presets.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

lm::Variant Text(const wxString& text)
{
    return lm::Variant(text.ToStdWstring());
}

// Entries are set in order, so a key given twice ends up with its last value.
lmx::PropertyMap Presets(std::initializer_list<std::pair<const wxChar*, lm::Variant>> entries)
{
    lmx::PropertyMap map;
    for (const auto& entry : entries)
        map.Set(entry.first, entry.second, kAssign);
    return map;
}

wxString ValueTableText(std::initializer_list<std::pair<int32_t, wxString>> entries)
{
    lmx::ValueTable table;
    for (const auto& entry : entries)
        table.Add(entry.first, entry.second);
    return table.ToString();
}

// Levels 1 and 2 always; the higher ones only up to the application's own level.
wxString AccessLevelTable()
{
    // The application's own level counts here, not the document's. At level 3 the choices are 1, 2
    // and 3; at level 0 they are still 1 and 2. A parameter that already holds a higher level is
    // not lost from view, because FormatCellText adds a missing value to its own copy of the
    // table.
    lmx::ValueTable table;
    const int level = GetAccessLevel();
    for (int entry = 1; entry <= 5; ++entry) {
        if (entry <= 2 || entry <= level)
            table.Add(entry, GetAccessLevelName(entry));
    }
    return table.ToString();
}

lmx::PropertyMap ChoicePresets(const wxString& table, const wxString& pattern)
{
    return Presets({{kKeyValueTable, Text(table)}, {kKeyTemplate, Text(pattern)}});
}

lmx::PropertyMap LimitPresets(int32_t low, int32_t high)
{
    return Presets({{kKeyLimitLo, lm::Variant(low)}, {kKeyLimitHi, lm::Variant(high)}});
}

lmx::PropertyMap LongestTextPreset(int32_t longest)
{
    // For text columns the upper limit means the greatest number of characters, not a numeric
    // bound. The same key serves both, so it must suit the editor of the column.
    return Presets({{kKeyLimitHi, lm::Variant(longest)}});
}

bool IsNumberType(lm::Variant::Type type)
{
    return type == lm::Variant::kDouble || type == lm::Variant::kLong || type == lm::Variant::kULong;
}

} // namespace

wxString parametergridkey::ValueLabel()
{
    return g_labelValue.GetText();
}

wxString parametergridkey::Value2Label()
{
    return g_labelValue2.GetText();
}

wxString parametergridkey::Compare1Label()
{
    return g_labelCompare1.GetText();
}

wxString parametergridkey::Compare2Label()
{
    return g_labelCompare2.GetText();
}

// What a column looks like before the grid knows it. A null label means the heading comes from
// ValueColumnLabel, because it depends on the mode and the number of data sets; a null help adds
// no help text.
struct ParameterGrid::ColumnSpec {
    const lmx::ResText* label;
    const lmx::ResText* help;
    const wxChar* key;
    Editor editor;
    int align;
};

wxIMPLEMENT_DYNAMIC_CLASS(ParameterGrid, wxGrid);

// Needed for the toolkit's creation by class name. It does not run Construct, so such an object
// has no table and no handlers yet.
ParameterGrid::ParameterGrid() = default;

ParameterGrid::ParameterGrid(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long, const wxString& name)
{
    // Only the parent and the name are taken from the caller. Id, position, size and style are
    // fixed here, whatever was passed.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SUNKEN, name);
    Construct();
}

void ParameterGrid::Construct()
{
    // The table starts at zero by zero; AddColumn and RebuildRows append to it. Notifications come
    // as text-enter events with kNotificationId, the same way the frame gets its own.
    CreateGrid(0, 0, wxGridSelectCells);
    DisableDragRowSize();
    Bind(wxEVT_TEXT_ENTER, &ParameterGrid::OnNotification, this, kNotificationId);
    Bind(wxEVT_SIZE, &ParameterGrid::OnSizeFitNames, this);
    Bind(wxEVT_GRID_COL_SIZE, &ParameterGrid::OnColumnResized, this);
    BindEditHandlers();
    BindMenuHandlers();
    BindParentHandlers();
    InstallColumnDropTarget();
    InstallCellDropTarget();
}

ParameterGrid::~ParameterGrid()
{
    // The parent outlives the grid, so its handlers must be taken off before the grid is gone.
    // Settings are saved before the document is let go, because UsesSortCriteria asks m_document,
    // and a grid without columns has nothing to save.
    UnbindParentHandlers();
    if (GetNumberCols() > 0)
        SaveSettings();
    if (m_document)
        m_document->UnregisterListener(this);
}

// ---- List modes ----

void ParameterGrid::InitParSelect(InverterDocument* document, int filterGroup)
{
    InitMode(document, filterGroup, ParSelect, wxT("ParSelect"));
}

void ParameterGrid::InitParValue(InverterDocument* document, int filterGroup)
{
    InitMode(document, filterGroup, ParValue, wxT("ParValue"));
}

void ParameterGrid::InitParAdmin(InverterDocument* document, int filterGroup)
{
    InitMode(document, filterGroup, ParAdmin, wxT("ParAdmin"));
}

void ParameterGrid::InitMMIAdmin(InverterDocument* document, int filterGroup)
{
    InitMode(document, filterGroup, MMIAdmin, wxT("MMIAdmin"));
}

void ParameterGrid::InitIdList(InverterDocument* document, const std::vector<lmx::ParameterId>& ids)
{
    // InitMode sets up the columns but returns before listing rows in this mode, because the ids
    // come from the caller and not from a group. The group -1 is only a placeholder here. The rows
    // are then built from exactly the ids given, in their order.
    InitMode(document, -1, IdList, wxT("ParValue"));
    if (!m_document)
        return;
    SetIds(ids);
    RebuildRows();
}

void ParameterGrid::InitMode(InverterDocument* document, int filterGroup, ListMode mode, const wxString& windowName)
{
    // The old columns' settings are saved under the old mode and window name,
    // so that the sort criterion of one view never becomes that of another.
    ResetColumns();
    if (m_document && m_document != document)
        m_document->UnregisterListener(this);
    m_document = document;
    m_filterGroup = filterGroup;
    m_listMode = mode;
    // A grid used again for the MMI administration must not keep dragging from an earlier mode.
    EnableDragCell(mode != MMIAdmin);
    SetRowLabelSize(0);
    SetName(windowName);
    // Without a document there is nothing to show in any mode.
    if (!m_document)
        return;
    // Columns first, then settings, then ids. Stored widths need columns to apply to, and the
    // column methods may set a default sort criterion that a stored one replaces. ReadModeIds then
    // sorts by whatever criterion has come out of this.
    AddModeColumns();
    RestoreSettings();
    if (mode == IdList)
        return;
    SetIds(ReadModeIds(filterGroup));
    RebuildRows();
}

void ParameterGrid::ResetColumns()
{
    // Saving comes before anything is removed, since it reads the widths of the columns and the
    // old mode. The name widths hold column numbers, so they have to be emptied together with
    // m_columns.
    if (GetNumberCols() > 0)
        SaveSettings();
    ClearGrid();
    ClearRows();
    if (GetNumberCols() > 0)
        DeleteCols(0, GetNumberCols());
    m_columns.clear();
    m_nameWidths.clear();
}

void ParameterGrid::ClearRows()
{
    // One call drops every registration this grid holds, the fixed ids included. Whoever clears
    // the rows must therefore go through RebuildRows before the grid hears of changes again.
    if (m_document)
        m_document->UnregisterListener(this);
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
}

void ParameterGrid::SetFilterGroup(int filterGroup)
{
    // The columns stay, and with them the user's widths and the sort criterion. A grid that has no
    // columns yet only remembers the ids. Calling this with the current group is the way to list
    // the same group again after its members have changed.
    m_filterGroup = filterGroup;
    if (!m_document)
        return;
    SetIds(ReadModeIds(filterGroup));
    if (GetNumberCols() > 0) {
        ClearRows();
        RebuildRows();
    }
}

std::vector<lmx::ParameterId> ParameterGrid::ReadModeIds(int filterGroup) const
{
    // The caller must have checked m_document, which is used here without a test. The selection
    // list is sorted by group whatever the criterion says, while the other modes follow
    // m_sortCriterion.
    const auto sort = static_cast<InverterDocument::SortCriteria>(m_sortCriterion);
    switch (m_listMode) {
    case ParSelect:
        return m_document->GetParameterIds(filterGroup, false, InverterDocument::SortByGroup);
    case ParAdmin:
        return m_document->GetParameterIds(filterGroup, true, sort);
    case MMIAdmin:
        return m_document->GetMMIDataIds(filterGroup, sort);
    default:
        break;
    }
    std::vector<lmx::ParameterId> ids = m_document->GetParameterIds(filterGroup, false, sort);
    // This one id is appended to group 1 by hand, after the sorted ones, and only when the
    // document lets it be read.
    if (m_document->IsSolmaraE() && filterGroup == 1 && m_document->IsParameterReadable(kIdSolmaraEExtra))
        ids.push_back(kIdSolmaraEExtra);
    return ids;
}

void ParameterGrid::AddParameter(lmx::ParameterId id)
{
    if (!m_document || !m_document->ParameterExists(id))
        return;
    // The row number is the size before the id is added: with 40 ids the new one becomes row 40.
    // Map, list and grid row all have to be there before FillRow, which finds its row through the
    // map. The document must already hold the parameter, or the call does nothing.
    m_rowOfId.emplace(id, static_cast<int>(m_ids.size()));
    m_ids.push_back(id);
    AppendRows(1);
    FillRow(id);
    ForceRefresh();
    MakeCellVisible(GetNumberRows() - 1, 0);
    m_document->RegisterListener(this, kNotificationId, id);
}

void ParameterGrid::SetDocument(InverterDocument* document)
{
    // Only the registrations and the pointer change; the rows stay as they were. Null is allowed
    // and leaves the grid without a document, which is how the frame detaches it before closing.
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = document;
}

void ParameterGrid::RequestValues()
{
    if (!m_document)
        return;
    for (lmx::ParameterId id : m_ids)
        m_document->RequestValue(id);
}

// ---- Columns ----

void ParameterGrid::AddModeColumns()
{
    switch (m_listMode) {
    case ParSelect:
        AddParSelectColumns();
        break;
    case ParValue:
        AddParValueColumns();
        break;
    case ParAdmin:
        AddParAdminColumns();
        break;
    case MMIAdmin:
        AddMMIAdminColumns();
        break;
    default:
        // The id list: both data sets, whatever the document has.
        AddValueListColumns(true);
        break;
    }
}

void ParameterGrid::AddValueListColumns(bool withValue2)
{
    AddColumn({&g_labelNumber, nullptr, wxT("dravon_id"), Editor::None, wxALIGN_LEFT}, false);
    AddColumn({&g_labelName, nullptr, wxT("label"), Editor::None, wxALIGN_LEFT}, false);
    // The first value column has no fixed label, because its heading reads "Value" or "Value 1"
    // depending on the data sets. Value columns are editable as a whole; ApplyCellRules then locks
    // the single cells that may not be written.
    AddColumn({nullptr, nullptr, kKeyValue, Editor::Double, wxALIGN_LEFT}, true);
    if (withValue2)
        AddColumn({&g_labelValue2, nullptr, kKeyValue2, Editor::Double, wxALIGN_LEFT}, true);
}

void ParameterGrid::AddParSelectColumns()
{
    const bool two = m_document->HasTwoDataSets();
    AddValueListColumns(two);
    if (!m_document->IsSolmara())
        AddColumn({&g_labelAcceptance, &g_helpAcceptance, wxT("status"), Editor::Choice, wxALIGN_LEFT}, false);
}

void ParameterGrid::AddParValueColumns()
{
    const bool two = m_document->HasTwoDataSets();
    AddValueListColumns(two);
    // Compare values take the place of the acceptance column, so the two are not shown together.
    // The second compare column needs a second data set as well.
    if (m_document->HasCompareValues()) {
        AddColumn({&g_labelCompare1, nullptr, kKeyCompare, Editor::Double, wxALIGN_LEFT}, false);
        if (two)
            AddColumn({&g_labelCompare2, nullptr, kKeyCompare2, Editor::Double, wxALIGN_LEFT}, false);
    } else if (!m_document->IsSolmara()) {
        AddColumn({&g_labelAcceptance, &g_helpAcceptance, wxT("status"), Editor::Choice, wxALIGN_LEFT}, false);
    }
}

void ParameterGrid::AddParAdminColumns()
{
    // Three conditions decide what can be edited. At level 4 with a document level of 3, for
    // example, a document that is not a Solmara one shows the index and group columns but locks
    // the group, names and limits, while both access levels and the values stay editable. Level 5
    // opens those too. A Solmara document is locked in every column.
    const int level = m_document->GetAccessLevel();
    const bool developer = level == 5;
    const bool docOk = level >= m_document->GetDocumentAccessLevel();
    const bool second = m_document->IsSolmara();
    if (level >= 4) {
        AddColumn({&g_labelIndex, nullptr, wxT("index"), Editor::None, wxALIGN_RIGHT}, false);
        // A default only: RestoreSettings runs later and replaces it when a criterion is stored.
        // The index column exists from level 4 on, the same bound UsesSortCriteria tests, so a
        // stored sort by index has a column to point to.
        m_sortCriterion = InverterDocument::SortByIndex;
    }
    AddColumn({&g_labelNumber, nullptr, wxT("dravon_id"), Editor::None, wxALIGN_LEFT}, false);
    AddColumn({&g_labelName, nullptr, wxT("label"), Editor::None, wxALIGN_LEFT}, false);
    if (level >= 4) {
        if (!second)
            AddColumn({&g_labelController, &g_helpController, wxT("ucsel"), Editor::Choice, wxALIGN_LEFT}, developer);
        AddColumn({&g_labelGroup, &g_helpGroup, wxT("group"), Editor::Choice, wxALIGN_LEFT}, developer && !second);
        AddColumn({&g_labelGroupIndex, &g_helpGroupIndex, wxT("group_index"), Editor::Long, wxALIGN_RIGHT},
                  developer && !second, LimitPresets(0, 255));
    }
    AddColumn({&g_labelReadLevel, &g_helpReadLevel, wxT("pwl_rd"), Editor::Choice, wxALIGN_LEFT}, docOk && !second);
    AddColumn({&g_labelWriteLevel, &g_helpWriteLevel, wxT("pwl_wr"), Editor::Choice, wxALIGN_LEFT}, docOk && !second);
    if (!second)
        AddColumn({&g_labelAcceptance, &g_helpAcceptance, wxT("status"), Editor::Choice, wxALIGN_LEFT}, developer);
    if (level >= 3 && !second) {
        AddColumn({&g_labelNameGerman, &g_helpNameGerman, wxT("def_name"), Editor::Text, wxALIGN_LEFT}, developer,
                  LongestTextPreset(16));
        AddColumn({&g_labelNameEnglish, &g_helpNameEnglish, wxT("usr_name"), Editor::Text, wxALIGN_LEFT}, developer,
                  LongestTextPreset(16));
    }
    if (level >= 4)
        AddColumn({&g_labelUnit, &g_helpUnit, kKeyUnit, Editor::Text, wxALIGN_LEFT}, developer && !second,
                  LongestTextPreset(8));
    AddColumn({&g_labelMinValue, &g_helpMinValue, kKeyLimitLo, Editor::Double, wxALIGN_LEFT}, developer && !second);
    AddColumn({&g_labelMaxValue, &g_helpMaxValue, kKeyLimitHi, Editor::Double, wxALIGN_LEFT}, developer && !second);
    if (!second) {
        AddColumn({nullptr, nullptr, kKeyValue, Editor::Double, wxALIGN_LEFT}, docOk);
        AddColumn({&g_labelValue2, nullptr, kKeyValue2, Editor::Double, wxALIGN_LEFT}, docOk);
    } else {
        AddColumn({&g_labelScaling, &g_helpScaling, wxT("scalingfactor"), Editor::Double, wxALIGN_LEFT}, false);
    }
}

void ParameterGrid::AddMMIAdminColumns()
{
    const int level = m_document->GetAccessLevel();
    const bool developer = level == 5;
    const bool docOk = level >= m_document->GetDocumentAccessLevel();
    AddColumn({&g_labelIndex, nullptr, wxT("index"), Editor::None, wxALIGN_RIGHT}, false);
    // Sorting by index is the default here at any level, since the index column is always present.
    // RestoreSettings may still replace it.
    m_sortCriterion = InverterDocument::SortByIndex;
    AddColumn({&g_labelName, nullptr, wxT("label"), Editor::None, wxALIGN_LEFT}, false);
    if (level >= 4)
        AddColumn({&g_labelController, &g_helpController, wxT("ucsel"), Editor::Choice, wxALIGN_LEFT}, developer);
    AddColumn({&g_labelGroup, &g_helpGroup, wxT("group"), Editor::Long, wxALIGN_RIGHT}, developer, LimitPresets(0, 31));
    if (level >= 4)
        AddColumn({&g_labelGroupIndex, &g_helpGroupIndex, wxT("group_index"), Editor::Long, wxALIGN_RIGHT}, developer,
                  LimitPresets(0, 255));
    AddColumn({&g_labelReadLevel, &g_helpReadLevel, wxT("pwl_rd"), Editor::Choice, wxALIGN_LEFT}, docOk);
    // Below level 4 the list ends after four columns: index, name, group and read level. The
    // columns that follow describe an entry in detail and are editable at level 5 only.
    if (level < 4)
        return;
    AddColumn({&g_labelWriteLevel, &g_helpWriteLevel, wxT("pwl_wr"), Editor::Choice, wxALIGN_LEFT}, developer);
    AddColumn({&g_labelAcceptance, &g_helpAcceptance, wxT("status"), Editor::Choice, wxALIGN_LEFT}, developer);
    AddColumn({&g_labelNameGerman, &g_helpNameGerman, wxT("def_name"), Editor::Text, wxALIGN_LEFT}, developer,
              LongestTextPreset(16));
    AddColumn({&g_labelNameEnglish, &g_helpNameEnglish, wxT("usr_name"), Editor::Text, wxALIGN_LEFT}, developer,
              LongestTextPreset(16));
    AddColumn({&g_labelUnit, &g_helpUnit, kKeyUnit, Editor::Text, wxALIGN_LEFT}, developer, LongestTextPreset(8));
    AddColumn({&g_labelMinValue, nullptr, wxT("mmi_limit_lo"), Editor::Long, wxALIGN_LEFT}, developer);
    AddColumn({&g_labelMaxValue, nullptr, wxT("mmi_limit_hi"), Editor::Long, wxALIGN_LEFT}, developer);
    AddColumn({&g_labelDefault, nullptr, wxT("mmi_value_def"), Editor::Long, wxALIGN_LEFT}, developer);
    AddColumn({&g_labelValue, nullptr, wxT("mmi_value"), Editor::Long, wxALIGN_LEFT}, developer);
}

void ParameterGrid::AddColumn(const ColumnSpec& spec, bool editable, const lmx::PropertyMap& extraPresets)
{
    const wxString key = spec.key;
    // The presets are the part of a cell's properties that is the same in every row: help,
    // choices, pattern and limits. They are built once here and merged into each cell by
    // GetCellProperties. The caller's extra presets go in last and win over those chosen by key.
    lmx::PropertyMap presets;
    if (spec.help)
        presets.Set(kKeyHelp, Text(spec.help->GetText()), kAssign);
    if (key == wxT("pwl_rd") || key == wxT("pwl_wr"))
        presets.Merge(ChoicePresets(AccessLevelTable(), kEntryTemplate), kAssign);
    else if (key == wxT("ucsel"))
        presets.Merge(ChoicePresets(ValueTableText({{0, g_controller0.GetText()}, {1, g_controller1.GetText()}}),
                                    kEntryTemplate),
                      kAssign);
    else if (key == wxT("status"))
        presets.Merge(ChoicePresets(ValueTableText({{0, g_acceptance0.GetText()},
                                                    {1, g_acceptance1.GetText()},
                                                    {2, g_acceptance2.GetText()}}),
                                    IsAdminMode() ? kEntryTemplate : wxT("$")),
                      kAssign);
    else if (key == kKeyValue || key == kKeyValue2 || key == kKeyCompare || key == kKeyCompare2)
        presets.Set(kKeyTemplate, Text(kEntryTemplate), kAssign);
    presets.Merge(extraPresets, kAssign);

    // The number is taken before the column is appended, so it is the new column's own index. It
    // must also equal the position in m_columns, because GetCellProperties uses a grid column
    // directly as an index into that list.
    const int col = GetNumberCols();
    AppendCols(1);
    SetColLabelValue(col, spec.label ? spec.label->GetText() : ValueColumnLabel());
    auto* attr = new wxGridCellAttr;
    switch (spec.editor) {
    case Editor::Choice:
        attr->SetEditor(new lmx::GridCellChoicePopupEditor(GetGateway()));
        break;
    case Editor::Long:
        attr->SetEditor(new lmx::GridCellLongPopupEditor(GetGateway()));
        break;
    case Editor::Double:
        attr->SetEditor(new lmx::GridCellDoublePopupEditor(GetGateway()));
        break;
    case Editor::Text:
        attr->SetEditor(new lmx::GridCellStringPopupEditor(GetGateway()));
        break;
    case Editor::None:
        break;
    }
    // Lock and background apply to the whole column. SetCellReadOnlyLook can later overrule both
    // for one cell.
    if (!editable) {
        attr->SetReadOnly(true);
        attr->SetBackgroundColour(GetReadOnlyBackgroundColour());
    }
    attr->SetAlignment(spec.align, wxALIGN_CENTRE_VERTICAL);
    SetColAttr(col, attr);
    m_columns.push_back({col, key, editable, presets});
    if (IsNameColumn(key)) {
        // A name column starts at the fixed width, which is recorded as its wanted width, with the
        // heading's width as the shortest it may be narrowed to. Other columns only have to be
        // wide enough for their heading and take no part in the narrowing.
        const int width = lmx::GetTextExtent(this, kNameWidthText).GetWidth();
        SetColSize(col, width);
        m_nameWidths.push_back({col, width, HeadingWidth(GetColLabelValue(col))});
    } else
        KeepHeadingWhole(col);
}

bool ParameterGrid::IsNameColumn(const wxString& key)
{
    return key == wxT("label") || key == wxT("def_name") || key == wxT("usr_name");
}

void ParameterGrid::KeepHeadingWhole(int col)
{
    // This can only widen: a column of 80 with a heading of 95 becomes 95, and one of 120 stays.
    SetColSize(col, std::max(GetColSize(col), HeadingWidth(GetColLabelValue(col))));
}

int ParameterGrid::HeadingWidth(const wxString& heading) const
{
    // The heading in full, with the margin the toolkit leaves on both sides of it.
    constexpr int kHeadingMargin = 2 * 8;
    // The text is measured in the label font, which can differ from the cell font. A heading 60
    // pixels long asks for 60 + 16 = 76.
    int width = 0;
    int height = 0;
    const wxFont font = GetLabelFont();
    GetTextExtent(heading, &width, &height, nullptr, nullptr, &font);
    return width + kHeadingMargin;
}

wxString ParameterGrid::ValueColumnLabel() const
{
    // The administration shows both data set columns, so its first one is "Value 1" even when the
    // document has a single set. Without a document, outside the administration, it is plain
    // "Value".
    const bool one = IsAdminMode() || (m_document && m_document->HasTwoDataSets());
    return one ? g_labelValue1.GetText() : g_labelValue.GetText();
}

// ---- Rows ----

void ParameterGrid::RebuildRows()
{
    if (!m_document)
        return;
    ++m_listings;
    // What still waits to be painted is painted now, before the batch holds drawing back. The busy
    // cursor then stays until the method returns.
    Update();
    wxBusyCursor busy;
    ReloadGroupChoices();
    BeginBatch();
    // One row for each id is appended before it is known which parameters exist. With ids A, B and
    // C and B missing, A gets row 0 and C row 1, and row 2 stays blank. The cell rules use the
    // count of listed ids for the same reason.
    AppendRows(static_cast<int>(m_ids.size()));
    m_document->RegisterListener(this, kNotificationId, kIdActiveDataSet);
    std::vector<lmx::ParameterId> listed;
    listed.reserve(m_ids.size());
    for (lmx::ParameterId id : m_ids) {
        // A missing parameter leaves its row empty at the end of the grid.
        if (!m_document->ParameterExists(id))
            continue;
        listed.push_back(id);
        m_document->RegisterListener(this, kNotificationId, id);
        ApplyCellRules(static_cast<int>(listed.size()) - 1, id);
    }
    // From here on m_ids holds just the existing parameters, so its positions match the rows used
    // above. FillRow needs this, because it looks the row up by id.
    SetIds(std::move(listed));
    bool screenfulPainted = false;
    const FilterGroupChoicesOnce choicesOnce(*this);
    for (size_t row = 0; row < m_ids.size(); ++row) {
        FillRow(m_ids[row]);
        // The first screenful paints before the rest of a long list is filled.
        if (!screenfulPainted && GetNumberCols() > 1 && !IsVisible(static_cast<int>(row), 1, true)) {
            screenfulPainted = true;
            // Nothing is painted inside a batch, so the batch is closed for this one paint and
            // opened again, keeping begin and end in balance. It happens at the first row that is
            // not wholly visible, and the flag stops it from being repeated for each row after
            // that.
            EndBatch();
            ForceRefresh();
            Update();
            BeginBatch();
        }
    }
    EndBatch();
    // Text widths can be measured only after all cells are filled. The fixed ids follow last; they
    // were dropped together with the rows in ClearRows.
    FitTextColumns();
    RegisterFixedIds();
}

// Names and values ("1: Asynchronous motor") are read whole: their columns
// grow to the longest text of the list, within a bound, and never shrink.
void ParameterGrid::FitTextColumns()
{
    // If the name text is 170 wide, the bound is 340. A column at 170 whose longest text needs 200
    // grows to 200, and one that needs 500 stops at 340. A column already dragged to 400 keeps
    // 400, since the larger of bound and current width counts.
    const int bound = kFittedWidthFactor * lmx::GetTextExtent(this, kNameWidthText).GetWidth();
    const wxFont font = GetDefaultCellFont();
    for (const ParameterGridColumn& column : m_columns) {
        if (!IsNameColumn(column.key) && !IsValueOrCompareColumn(column.column))
            continue;
        int widest = 0;
        for (int row = 0; row < GetNumberRows(); ++row) {
            const wxString text = GetCellValue(row, column.column);
            if (text.empty())
                continue;
            int width = 0;
            int height = 0;
            GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
            widest = std::max(widest, width + kCellTextMargin);
        }
        // For a name column the comparison uses its wanted width, because its present size may
        // have been narrowed to fit the window. Otherwise every listing in a small window would
        // start from the narrowed size.
        NameColumnWidth* name = FindNameWidth(column.column);
        const int current = name ? name->wanted : GetColSize(column.column);
        const int fitted = widest > current ? std::min(widest, std::max(bound, current)) : current;
        if (name) {
            // Only the record changes here; FitNameColumnsToClient sets the real size below.
            // Raising the shortest width to the longest text, within the fitted width, keeps later
            // narrowing from cutting names that are shown whole.
            name->wanted = fitted;
            name->shortest = std::max(name->shortest, std::min(widest, fitted));
        } else if (fitted != current) {
            SetColSize(column.column, fitted);
        }
    }
    FitNameColumnsToClient();
}

ParameterGrid::NameColumnWidth* ParameterGrid::FindNameWidth(int col)
{
    // The pointer leads into m_nameWidths and is good only until that list changes. Null means the
    // column is not a name column.
    for (NameColumnWidth& name : m_nameWidths)
        if (name.column == col)
            return &name;
    return nullptr;
}

int ParameterGrid::GetFullColumnsWidth() const
{
    // Name columns count with their wanted width, not their present one. The result therefore does
    // not depend on the current window size, which lets the frame ask for the width at which
    // nothing has to be narrowed.
    int width = GetRowLabelSize();
    for (int col = 0; col < GetNumberCols(); ++col) {
        int own = GetColSize(col);
        for (const NameColumnWidth& name : m_nameWidths)
            if (name.column == col)
                own = name.wanted;
        width += own;
    }
    return width;
}

void ParameterGrid::FitNameColumnsToClient()
{
    const int client = GetClientSize().x;
    if (client <= 0 || m_nameWidths.empty())
        return;
    // With 680 wanted and 600 available the excess is 80. A first name column of 170 with a
    // shortest width of 120 gives 50, and the next one gives the remaining 30 if it has the room.
    // What no column can give is left over, and the grid is wider than its window. A negative
    // excess gives nothing back, so all name columns return to their wanted width.
    int excess = GetFullColumnsWidth() - client;
    // While this is set, OnColumnResized ignores size events, so a narrowed width is not taken for
    // the user's own choice.
    m_fittingNames = true;
    for (const NameColumnWidth& name : m_nameWidths) {
        // The inner minimum covers a column the user has made narrower than its shortest width:
        // its room is then 0 and it is left as it is.
        const int room = std::max(0, name.wanted - std::min(name.wanted, name.shortest));
        const int give = std::clamp(excess, 0, room);
        excess -= give;
        if (GetColSize(name.column) != name.wanted - give)
            SetColSize(name.column, name.wanted - give);
    }
    m_fittingNames = false;
}

void ParameterGrid::OnSizeFitNames(wxSizeEvent& event)
{
    // Skip passes the event on to the grid's own handling, which still has to lay out the cells
    // and scroll bars.
    event.Skip();
    FitNameColumnsToClient();
}

// A width the user gives a name column is its own width from then on.
void ParameterGrid::OnColumnResized(wxGridSizeEvent& event)
{
    event.Skip();
    if (m_fittingNames)
        return;
    if (NameColumnWidth* name = FindNameWidth(event.GetRowOrCol()))
        name->wanted = GetColSize(name->column);
}

void ParameterGrid::RegisterFixedIds()
{
    // These ids are not rows: they report changed group members and group names. ClearRows removes
    // the registrations with all others, so every listing has to make them again.
    for (lmx::ParameterId id : {kIdGroup33Members, kIdGroup34Members, kIdGroupNames})
        m_document->RegisterListener(this, kNotificationId, id);
}

void ParameterGrid::ApplyCellRules(int row, lmx::ParameterId id)
{
    const bool noDataSet = m_document->GetPropertyBool(id, kKeyNoDataSet, false);
    // From level 3 on, names and limits of a user-definable parameter open for editing, although
    // their columns are locked for everyone below level 5.
    const bool userDefinable = ZSP::IsUserDefinableParameter(id) && m_document->GetAccessLevel() >= 3;
    for (const ParameterGridColumn& column : m_columns) {
        const wxString& key = column.key;
        // A parameter without a data set of its own has no second value, so those cells are locked
        // and nothing below may open them or give them an editor. GetCellProperties leaves the
        // same cells empty.
        if ((key == kKeyValue2 || key == kKeyCompare2) && noDataSet) {
            SetCellReadOnlyLook(row, column.column, true);
            continue;
        }
        if (key == kKeyValue || key == kKeyValue2) {
            if (!m_document->IsParameterWritable(id))
                SetCellReadOnlyLook(row, column.column, true);
            // A value with a table gets a choice editor in place of the column's number editor.
            // This applies to locked cells too, where it makes no difference.
            if (m_document->HasProperty(id, kKeyValueTable))
                SetCellEditor(row, column.column, new lmx::GridCellChoicePopupEditor(GetGateway()));
        } else if (userDefinable && (key == wxT("def_name") || key == wxT("usr_name") || key == kKeyLimitLo ||
                                     key == kKeyLimitHi)) {
            SetCellReadOnlyLook(row, column.column, false);
        }
    }
}

void ParameterGrid::SetCellReadOnlyLook(int row, int col, bool readOnly)
{
    // Lock and colour are set together, so a cell's background always tells whether it can be
    // edited.
    SetReadOnly(row, col, readOnly);
    SetCellBackgroundColour(row, col, readOnly ? GetReadOnlyBackgroundColour() : GetEditableBackgroundColour());
}

int ParameterGrid::FillRow(lmx::ParameterId id)
{
    const int row = FindRow(id);
    // An id that is not listed gives -1 and changes nothing, which lets HandleNotification pass on
    // any id it does not know. If the parameter has gone from the document, the row keeps its last
    // text.
    if (row < 0)
        return -1;
    if (!m_document || !m_document->ParameterExists(id))
        return row;
    BeginBatch();
    for (const ParameterGridColumn& column : m_columns) {
        lmx::PropertyMap props;
        // The result is not tested, because a cell without data simply leaves no value in the set,
        // and FormatCellText then returns an empty text.
        GetCellProperties(row, column.column, props);
        SetCellValue(row, column.column, FormatCellText(props, false));
        UpdateCellStyle(row, column.column);
        // The type is known only from the value itself, for example when an address has been
        // turned into text. Such a cell needs a text editor, since the column's own one takes
        // numbers.
        if (props.HasType(wxT("is_string_editor"), lm::Variant::kBool) && props.GetBool(wxT("is_string_editor"), false))
            SetCellEditor(row, column.column, new lmx::GridCellStringPopupEditor(GetGateway()));
    }
    EndBatch();
    return row;
}

// ---- Cells ----

bool ParameterGrid::GetCellProperties(int row, int col, lmx::PropertyMap& props)
{
    if (!IsValidCell(row, col) || !m_document)
        return false;
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    if (!m_document->ParameterExists(id))
        return false;
    const ParameterGridColumn& column = m_columns[static_cast<size_t>(col)];
    // The presets go in first, so that what the document knows about this parameter replaces them.
    // Filling them in last would hide the parameter's own limits and table.
    props.Merge(column.presets, kAssign);
    const wxString& key = column.key;
    if ((key == kKeyValue2 || key == kKeyCompare2) && m_document->GetPropertyBool(id, kKeyNoDataSet, false))
        return false;
    // The property named by the column's key is stored under the value key. A read level, for
    // instance, is found as "pwl_rd" but formatted as the value, so FormatCellText needs no
    // knowledge of columns.
    m_document->CopyPropertyAs(props, kKeyValue, id, key);
    if (ColumnShowsUnit(column)) {
        m_document->CopyProperty(props, kKeyUnit, id);
        // The second data set may have a unit of its own. It is copied after the common one and so
        // replaces it when present.
        if (key == kKeyValue2)
            m_document->CopyPropertyAs(props, kKeyUnit, id, wxT("unit_2"));
        m_document->CopyProperty(props, wxT("prec"), id);
        props.Set(wxT("epsilon_rel"), lm::Variant(kRelativeTolerance), kAssign);
        props.Set(wxT("epsilon_abs"), lm::Variant(kAbsoluteTolerance), kAssign);
        // Limits, tolerance and help belong to the editable values alone. The two limit columns
        // and the compare columns have no bounds of their own to check against.
        if (key == kKeyValue || key == kKeyValue2) {
            for (const wxChar* copied : {kKeyLimitHi, kKeyLimitLo, wxT("value_tolerable"), kKeyHelp})
                m_document->CopyProperty(props, copied, id);
        }
        if (IsValueOrCompareColumn(col))
            m_document->CopyProperty(props, kKeyValueTable, id);
        const wxString unit =
            props.HasType(kKeyUnit, lm::Variant::kString) ? props.GetString(kKeyUnit, wxString()) : wxString();
        // The unit "int" is a format and not a text to show: it is removed and the number becomes
        // a whole one. If the conversion fails, the value stays as it was.
        if (unit == wxT("int")) {
            props.Remove(kKeyUnit);
            // The cell's own copy may change its type, whatever the parameter's property allows.
            lm::Variant whole = props.GetValue(kKeyValue);
            if (whole.ChangeType(lm::Variant::kLong) == lm::Variant::kSuccess) {
                props.Remove(kKeyValue);
                props.Set(kKeyValue, whole, kAssign);
            }
        } else if (unit == wxT("ipv4")) {
            // A cell without a value (no compare value, say) stays empty rather than showing 0.0.0.0.
            const bool hasAddress = props.HasType(kKeyValue, lm::Variant::kDouble);
            // The address is read before the loop below removes it. The numeric limits go as well,
            // because for a text the upper limit means its greatest length.
            const double address = props.GetDouble(kKeyValue, 0.0);
            for (const wxChar* removed : {kKeyUnit, kKeyValue, kKeyLimitHi, kKeyLimitLo})
                props.Remove(removed);
            props.Set(kKeyValue, Text(hasAddress ? ZSP::Ipv4ToString(address) : wxString()), kAssign);
        }
        if (props.HasType(kKeyValue, lm::Variant::kString))
            props.Set(wxT("is_string_editor"), lm::Variant(true), kAssign);
        return true;
    }
    // Only parameters get named groups; for an MMI entry the group stays a plain number.
    if (key == wxT("group") && (id & kIdGroupMask) == kParameterGroup) {
        if (!m_document->IsDravon()) {
            // While the counter is above zero the table is fetched from the document once and used
            // for every following row, since building it per row would slow down a long list. At
            // zero it is fetched afresh, so single updates see the current names.
            if (m_filterGroupChoicesOnce > 0) {
                if (!m_filterGroupChoices)
                    m_filterGroupChoices = m_document->GetFilterGroupChoices(false, true);
                props.Set(kKeyValueTable, Text(*m_filterGroupChoices), kAssign);
            } else {
                props.Set(kKeyValueTable, Text(m_document->GetFilterGroupChoices(false, true)), kAssign);
            }
        } else {
            // Each controller has its own 32 group names. A parameter whose controller is neither
            // 0 nor 1 gets no table, and its group shows as a bare number.
            const int32_t controller = m_document->GetPropertyLong(id, wxT("ucsel"), -1);
            if (controller == 0 || controller == 1)
                props.Set(kKeyValueTable, Text(m_groupChoices[controller]), kAssign);
        }
    }
    return true;
}

namespace {

// A number no table entry can stand for (beyond 32 bits, a fraction, NaN)
// shows as the number it is.
bool IsTableEntryValue(const lmx::PropertyMap& props)
{
    const lm::Variant::Kind kind = lm::Variant::KindOf(props.GetType(kKeyValue));
    if (kind == lm::Variant::kKindText || kind == lm::Variant::kKindNull)
        return true;
    // Thus 3.0 can be looked up in a table, while 2.5 and 4294967296 are shown as numbers. NaN
    // fails too, because it does not equal itself.
    const double value = props.GetDouble(kKeyValue, 0.0);
    return value == std::trunc(value) && value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace

wxString ParameterGrid::FormatCellText(const lmx::PropertyMap& props, bool plain)
{
    if (props.HasKey(kKeyValueTable) && props.HasKey(kKeyValue) && IsTableEntryValue(props)) {
        const wxString text =
            props.HasType(kKeyValueTable, lm::Variant::kString) ? props.GetString(kKeyValueTable, wxString()) : wxString();
        lmx::ValueTable table(text);
        const int32_t value = props.GetLong(kKeyValue, 0);
        // A value the table does not know is added with an empty text, so the pattern can still
        // show its number. Only this local copy of the table changes.
        if (!table.HasValue(value))
            table.Add(value, wxString());
        const wxString pattern =
            props.HasType(kKeyTemplate, lm::Variant::kString) ? props.GetString(kKeyTemplate, wxString()) : wxString();
        return table.GetDisplayText(value, pattern);
    }
    // The plain form leaves out the unit and the blank in front of it. A missing precision is
    // passed on as -1.
    if (IsNumberType(props.GetType(kKeyValue))) {
        const wxString unit = plain || !props.HasType(kKeyUnit, lm::Variant::kString) ? wxString()
                                                                                      : props.GetString(kKeyUnit, wxString());
        return lmx::FormatDouble(props.GetDouble(kKeyValue, 0.0), props.GetLong(wxT("prec"), -1), -1, unit,
                                 plain ? wxString() : wxString(wxT(" ")), wxT(" "), wxString());
    }
    return props.GetString(kKeyValue, wxString());
}

int ParameterGrid::FindColumn(const wxString& key) const
{
    for (const ParameterGridColumn& column : m_columns) {
        if (column.key == key)
            return column.column;
    }
    return -1;
}

int ParameterGrid::FindRow(lmx::ParameterId id) const
{
    // The map spares a search through all rows, which counts because each notification and each
    // filled row asks for it.
    const auto it = m_rowOfId.find(id);
    return it == m_rowOfId.end() ? -1 : it->second;
}

void ParameterGrid::SetIds(std::vector<lmx::ParameterId> ids)
{
    // List and map are replaced together, so that neither refers to rows of the other's previous
    // state. An id given twice keeps its first row in the map, because emplace does not overwrite.
    m_ids = std::move(ids);
    m_rowOfId.clear();
    m_rowOfId.reserve(m_ids.size());
    for (size_t row = 0; row < m_ids.size(); ++row)
        m_rowOfId.emplace(m_ids[row], static_cast<int>(row));
}

bool ParameterGrid::IsColumn(int col, const wxString& key) const
{
    return col >= 0 && static_cast<size_t>(col) < m_columns.size() && m_columns[static_cast<size_t>(col)].key == key;
}

bool ParameterGrid::IsValidCell(int row, int col) const
{
    // Ids and grid rows can differ in number, for example after missing parameters were skipped,
    // or between SetIds and ClearRows in SetFilterGroup. Taking the smaller number keeps the
    // indexing in GetCellProperties within both.
    const int rows = std::min(static_cast<int>(m_ids.size()), GetNumberRows());
    const int cols = std::min(static_cast<int>(m_columns.size()), GetNumberCols());
    return row >= 0 && row < rows && col >= 0 && col < cols;
}

bool ParameterGrid::IsValueColumn(int col) const
{
    return IsColumn(col, kKeyValue2) || IsColumn(col, kKeyValue);
}

bool ParameterGrid::IsCompareColumn(int col) const
{
    return IsColumn(col, kKeyCompare2) || IsColumn(col, kKeyCompare);
}

bool ParameterGrid::IsValueOrCompareColumn(int col) const
{
    return IsValueColumn(col) || IsCompareColumn(col);
}

bool ParameterGrid::IsFirstValueColumn(int col) const
{
    return IsColumn(col, kKeyValue);
}

bool ParameterGrid::ColumnShowsUnit(const ParameterGridColumn& column)
{
    const wxString& key = column.key;
    return key == kKeyLimitLo || key == kKeyLimitHi || key == kKeyValue2 || key == kKeyValue || key == kKeyCompare2 ||
           key == kKeyCompare;
}

bool ParameterGrid::CellShowsUnit(int row, int col) const
{
    return IsValidCell(row, col) && ColumnShowsUnit(m_columns[static_cast<size_t>(col)]);
}

bool ParameterGrid::UsesSortCriteria() const
{
    // The sort criterion is saved and restored only where this is true. The plain lists therefore
    // leave the stored one untouched.
    if (m_listMode == MMIAdmin)
        return true;
    return m_listMode == ParAdmin && m_document && m_document->GetAccessLevel() >= 4;
}

int ParameterGrid::GetSortColumn() const
{
    if (m_sortCriterion == InverterDocument::SortByIndex)
        return FindColumn(wxT("index"));
    // Sorting by group is marked on the number column in the parameter administration and on the
    // group column in the MMI administration. -1 means there is no column to mark.
    if (m_sortCriterion == InverterDocument::SortByGroup) {
        if (m_listMode == ParAdmin)
            return FindColumn(wxT("dravon_id"));
        if (m_listMode == MMIAdmin)
            return FindColumn(wxT("group"));
    }
    return -1;
}

// ---- Notifications ----

void ParameterGrid::ReloadGroupChoices()
{
    // Names 0 to 31 belong to controller 0 and 32 to 63 to controller 1, but both tables count
    // from 0. Group 5 of controller 1 therefore gets name 37. Without a document both tables are
    // left empty.
    for (int controller = 0; controller < 2; ++controller) {
        lmx::ValueTable table;
        if (m_document) {
            for (int i = 0; i < 32; ++i)
                table.Add(i, m_document->GetFilterGroupName(i + 32 * controller));
        }
        m_groupChoices[controller] = table.ToString();
    }
}

void ParameterGrid::OnNotification(wxCommandEvent& event)
{
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    // While changes are being collected only the id is noted. The value is read from the document
    // when the id is handled, so nothing is lost by waiting.
    if (m_collecting) {
        Keep(id);
        return;
    }
    HandleNotification(id);
}

std::vector<lmx::ParameterId> ParameterGrid::TakePendingIds()
{
    // Collecting ends first, and the ids are swapped out before anyone handles them. New
    // notifications are then either handled directly or begin a fresh list, without touching the
    // one being worked on.
    m_collecting = false;
    m_pendingIdSet.clear();
    std::vector<lmx::ParameterId> pending;
    pending.swap(m_pendingIds);
    return pending;
}

void ParameterGrid::EndCollecting()
{
    HandleKeptNotifications(TakePendingIds());
}

void ParameterGrid::HandleKeptNotifications(const std::vector<lmx::ParameterId>& ids)
{
    // An editor shown again before they are handled keeps them again.
    if (m_collecting) {
        for (lmx::ParameterId id : ids)
            Keep(id);
        return;
    }
    // The search runs backwards for the last id that forces a new listing. One listing is enough,
    // however many such ids were kept. Without one, the ids are handled one by one in the order
    // they came.
    const auto lastRelisting =
        std::find_if(ids.rbegin(), ids.rend(), [this](lmx::ParameterId id) { return Relists(id); });
    if (lastRelisting == ids.rend()) {
        for (lmx::ParameterId id : ids)
            HandleNotification(id);
        return;
    }
    // Listing the rows anew reloads the group names and fills every row from
    // the document: all that the other kept ids would do, but the value
    // label, set where it came against the last listing.
    const bool labelAfter = std::find(ids.rbegin(), lastRelisting, kIdActiveDataSet) != lastRelisting;
    const bool labelBefore = !labelAfter && std::find(ids.begin(), ids.end(), kIdActiveDataSet) != ids.end();
    // With the active data set kept before the group members, the heading is set first and the
    // rows listed afterwards; kept the other way round, the listing comes first. The order of
    // arrival is thus preserved for the one id a new listing does not cover.
    if (labelBefore)
        HandleNotification(kIdActiveDataSet);
    SetFilterGroup(m_filterGroup);
    if (labelAfter)
        HandleNotification(kIdActiveDataSet);
}

void ParameterGrid::Keep(lmx::ParameterId id)
{
    // The set makes sure an id is noted once, at its first arrival. Ten changes of the same value
    // while an editor is open cost one refresh later.
    if (m_pendingIdSet.insert(id).second)
        m_pendingIds.push_back(id);
}

bool ParameterGrid::Relists(lmx::ParameterId id) const
{
    if (id != kIdGroup33Members && id != kIdGroup34Members)
        return false;
    // Only lists made from a group can change their members this way. With filter group 5 nothing
    // has to be listed again; 33, 34 and the unfiltered -1 may gain or lose rows. A list of given
    // ids also has group -1, but its mode keeps it out.
    const bool listsByGroup = m_listMode == ParSelect || m_listMode == ParValue;
    return listsByGroup && (m_filterGroup == 33 || m_filterGroup == 34 || m_filterGroup == -1);
}

void ParameterGrid::HandleNotification(lmx::ParameterId id)
{
    if (Relists(id)) {
        // Which parameters these groups hold follows the value.
        SetFilterGroup(m_filterGroup);
        return;
    }
    if (id == kIdGroupNames) {
        ReloadGroupChoices();
        return;
    }
    if (id == kIdActiveDataSet) {
        const int col = FindColumn(kKeyValue);
        // The new heading can be longer than the old one, so the column's width is checked again.
        // A mode without a first value column skips this and only has its headings repainted.
        if (col >= 0) {
            SetColLabelValue(col, ValueColumnLabel());
            KeepHeadingWhole(col);
        }
        GetGridColLabelWindow()->Refresh();
        return;
    }
    // Any other id is taken for a parameter in the list.
    FillRow(id);
}

// ---- Settings ----

void ParameterGrid::SaveSettings()
{
    // A name column narrowed for a small window is stored at its own width.
    for (const NameColumnWidth& name : m_nameWidths)
        SetColSize(name.column, name.wanted);
    lmx::SaveGridColumnWidths(this);
    // The criterion is stored with the parent window and not with the grid. The test asks the mode
    // and the document, which is why InitMode saves before it changes either.
    if (UsesSortCriteria() && GetParent())
        lmx::WriteWindowSetting(GetParent(), wxT("SortCriteria"), static_cast<int32_t>(m_sortCriterion));
}

// A stored width narrower than a heading (stored before the heading grew, or
// in another language) would cut the heading off again.
void ParameterGrid::RestoreSettings()
{
    lmx::RestoreGridColumnWidths(this);
    // Widths restored just now are corrected column by column. For a name column the restored
    // width becomes the wanted one, and the next fit to the window starts from it; the others are
    // widened again if their heading would not fit.
    for (const ParameterGridColumn& column : m_columns) {
        if (!IsNameColumn(column.key))
            KeepHeadingWhole(column.column);
        else if (NameColumnWidth* name = FindNameWidth(column.column))
            name->wanted = GetColSize(column.column);
    }
    int32_t criterion = 0;
    // The stored criterion is copied only when reading succeeds; otherwise the default set with
    // the columns stays. It has to be settled before ReadModeIds sorts the ids.
    if (UsesSortCriteria() && GetParent() && lmx::ReadWindowSetting(GetParent(), wxT("SortCriteria"), criterion))
        m_sortCriterion = criterion;
}
