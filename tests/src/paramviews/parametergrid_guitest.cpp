// The parameter grid: the columns of each list mode, what a cell shows and how
// it looks, how rows follow the document's notifications, and what the grid
// keeps between runs.
#include "src/paramviews/parametergrid.h"

#include "tests/src/paramviews/parametergrid_support.h"

#include "common.wx/lmxgridcelleditors.h"
#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/kit/sharedlook.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gridtest;

// Adds to GridFixture a one-line form of the column set. The tests share the fixture's m_grid and
// m_doc. A test that needs a fresh document per case makes its own GridDocument and takes it off
// the grid again at the end of the case.
class GridTest : public GridFixture {
protected:
    // The column keys left to right, editable ones marked with "*".
    std::string ColumnKeys() const
    {
        // Example: four columns of which only the third is editable give "dravon_id label value*
        // status". One string holds the set, the order and the editable flags, so a single
        // comparison catches a missing, extra or moved column.
        std::string keys;
        for (const ParameterGridColumn& column : m_grid->GetColumns()) {
            // The string is empty only before the first key, so the blank goes between keys and
            // never at either end; the expected strings are compared character by character.
            if (!keys.empty())
                keys += ' ';
            keys += column.key.ToStdString() + (column.editable ? "*" : "");
        }
        return keys;
    }
};

// A colour as CSS text, so that a failed comparison prints its components: opaque red reads
// rgb(255, 0, 0). wxColour itself would print nothing useful in a test message.
std::string Str(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

// ---- Column sets ----

TEST_F(GridTest, ColumnSetsFollowModeLevelFamilyDataSetsAndCompareValues)
{
    // One row is enough here, but it is needed: the read-only check reads row 0, the id list names
    // this id, and the compare values are set on it and taken off it again.
    AddParameter(m_doc, 0x20001, L"Frequency", 50.0);
    // The first five fields are put into the grid and the document, the last three are expected.
    // An editable column carries "*" in keys, and valueLabel is empty when the mode has no "value"
    // column.
    struct Case {
        int mode;
        int level;
        bool second;
        bool two;
        bool compare;
        const char* window;
        const char* keys;
        const char* valueLabel;
    };
    // What the rows show together: compare columns take the place of status in ParValue; no case
    // with second set has a status column; ParAdmin lists both values even with one data set, and
    // still says "Value 1". An id list takes the name "ParValue" and shows value_2 with one data
    // set, yet its heading stays plain "Value".
    const Case cases[] = {
        {ParameterGrid::ParSelect, 2, false, false, false, "ParSelect", "dravon_id label value* status", "Value"},
        {ParameterGrid::ParSelect, 2, false, true, false, "ParSelect", "dravon_id label value* value_2* status",
         "Value 1"},
        {ParameterGrid::ParSelect, 5, true, true, false, "ParSelect", "dravon_id label value* value_2*", "Value 1"},
        {ParameterGrid::ParValue, 2, false, false, false, "ParValue", "dravon_id label value* status", "Value"},
        {ParameterGrid::ParValue, 3, false, true, true, "ParValue",
         "dravon_id label value* value_2* compare_value compare_value_2", "Value 1"},
        {ParameterGrid::ParValue, 2, false, false, true, "ParValue", "dravon_id label value* compare_value", "Value"},
        {ParameterGrid::ParValue, 4, true, false, false, "ParValue", "dravon_id label value*", "Value"},
        {ParameterGrid::ParAdmin, 2, false, false, false, "ParAdmin",
         "dravon_id label pwl_rd* pwl_wr* status limit_lo limit_hi value* value_2*", "Value 1"},
        {ParameterGrid::ParAdmin, 3, false, false, false, "ParAdmin",
         "dravon_id label pwl_rd* pwl_wr* status def_name usr_name limit_lo limit_hi value* value_2*", "Value 1"},
        {ParameterGrid::ParAdmin, 4, false, true, false, "ParAdmin",
         "index dravon_id label ucsel group group_index pwl_rd* pwl_wr* status def_name usr_name unit limit_lo "
         "limit_hi value* value_2*",
         "Value 1"},
        {ParameterGrid::ParAdmin, 5, false, false, false, "ParAdmin",
         "index dravon_id label ucsel* group* group_index* pwl_rd* pwl_wr* status* def_name* usr_name* unit* "
         "limit_lo* limit_hi* value* value_2*",
         "Value 1"},
        {ParameterGrid::ParAdmin, 5, true, false, false, "ParAdmin",
         "index dravon_id label group group_index pwl_rd pwl_wr unit limit_lo limit_hi scalingfactor", ""},
        {ParameterGrid::MMIAdmin, 2, false, false, false, "MMIAdmin", "index label group pwl_rd*", ""},
        {ParameterGrid::MMIAdmin, 5, false, false, false, "MMIAdmin",
         "index label ucsel* group* group_index* pwl_rd* pwl_wr* status* def_name* usr_name* unit* mmi_limit_lo* "
         "mmi_limit_hi* mmi_value_def* mmi_value*",
         ""},
        {ParameterGrid::IdList, 2, false, false, false, "ParValue", "dravon_id label value* value_2*", "Value"},
    };
    // Grid and document are kept across the cases, so each Init call must replace the columns of
    // the case before. Level, family, data sets and compare values are all set before Init,
    // because the columns are chosen there.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " level " + std::to_string(c.level) + (c.second ? " second" : "") +
                     (c.two ? " two" : "") + (c.compare ? " compare" : ""));
        SetAccessLevel(c.level);
        m_doc.solmara = c.second;
        SetTwoDataSets(m_doc, c.two);
        // A case without compare values must take off what an earlier case has set. Only
        // compare_value is removed; compare_value_2 stays at 50, and the ParValue case that
        // follows still expects no compare column.
        if (c.compare)
            Set(m_doc, 0x20001, {{L"compare_value", lm::Variant(50.0)}, {L"compare_value_2", lm::Variant(50.0)}});
        else
            m_doc.GetParameterVector()->RemoveProperty(0x20001, wxT("compare_value"));
        switch (c.mode) {
        case ParameterGrid::ParSelect:
            m_grid->InitParSelect(&m_doc, -1);
            break;
        case ParameterGrid::ParValue:
            m_grid->InitParValue(&m_doc, -1);
            break;
        case ParameterGrid::ParAdmin:
            m_grid->InitParAdmin(&m_doc, -1);
            break;
        case ParameterGrid::MMIAdmin:
            m_grid->InitMMIAdmin(&m_doc, -1);
            break;
        default:
            m_grid->InitIdList(&m_doc, {0x20001});
            break;
        }
        EXPECT_EQ(m_grid->GetName().ToStdString(), c.window);
        EXPECT_EQ(ColumnKeys(), c.keys);
        EXPECT_EQ(m_grid->GetNumberCols(), static_cast<int>(m_grid->GetColumns().size()));
        // MMIAdmin has no "value" column and FindColumn then gives a negative index. The grid is
        // not asked for the label of such an index; the label counts as empty, which is what those
        // cases expect.
        const int valueColumn = m_grid->FindColumn(wxT("value"));
        EXPECT_EQ(valueColumn >= 0 ? m_grid->GetColLabelValue(valueColumn).ToStdString() : std::string(),
                  c.valueLabel);
        // A column created read-only has read-only cells.
        for (const ParameterGridColumn& column : m_grid->GetColumns()) {
            // This holds in one direction only: an editable column may still have read-only cells,
            // for instance when a parameter's pwl_wr is above the user's level. The row count is
            // tested first because the check reads row 0.
            if (!column.editable && m_grid->GetNumberRows() > 0) {
                EXPECT_TRUE(m_grid->IsReadOnly(0, column.column)) << column.key;
            }
        }
    }
}

// The access-level choices offer only levels the user holds, "Oem" from level 3.
TEST_F(GridTest, AccessLevelChoicesGrowWithTheApplicationsLevel)
{
    AddParameter(m_doc, 0x20001, L"Frequency", 50.0);
    const std::pair<int, std::vector<int>> cases[] = {
        {2, {1, 2}}, {3, {1, 2, 3}}, {4, {1, 2, 3, 4}}, {5, {1, 2, 3, 4, 5}}};
    // The expected list always runs from 1 to the application's level, so level 2 gives {1, 2} and
    // level 5 gives {1, 2, 3, 4, 5}.
    for (const auto& c : cases) {
        SetAccessLevel(c.first);
        m_grid->InitParAdmin(&m_doc, -1);
        // The index is cast to size_t, so the column must exist: a -1 from FindColumn would become
        // a huge index. pwl_rd is among the ParAdmin columns at each of the levels 2 to 5 used
        // here.
        const ParameterGridColumn& column = m_grid->GetColumns()[static_cast<size_t>(m_grid->FindColumn(wxT("pwl_rd")))];
        // The choices travel as the text form of a value table in the column's presets. Reading
        // them back through lmx::ValueTable checks the entries themselves and not the way they are
        // written.
        const lmx::ValueTable table(column.presets.GetString(wxT("value_table"), wxString()));
        std::vector<int> levels;
        for (size_t i = 0; i < table.GetCount(); ++i)
            levels.push_back(table.GetValue(i));
        EXPECT_EQ(levels, c.second) << "level " << c.first;
        // The second argument of GetText comes back when the table has no such entry. At level 2
        // there is no entry 3, so "-" is expected; from level 3 on the entry must have its own
        // text.
        EXPECT_EQ(table.GetText(3, wxT("-")), c.first >= 3 ? wxString(wxT("OEM")) : wxString(wxT("-")));
    }
}

// ---- Cell texts and properties ----

TEST_F(GridTest, CellTextsFromProperties)
{
    // props is all the formatter gets, and plain is passed on as its second argument. No grid or
    // document takes part, so a failing case points at the formatting alone.
    struct Case {
        const char* name;
        std::vector<Property> props;
        bool plain;
        const char* expected;
    };
    // The entries are parsed and written out again with ToString, which gives the text form that
    // the value_table property carries in the cases below.
    const wxString table = lmx::ValueTable(wxString(wxT("0:Off")) + wxChar(lmx::ValueTable::kItemSeparator) +
                                           wxT("1:On"))
                               .ToString();
    const std::wstring tableText = table.ToStdWstring();
    // In the template "#" stands for the number and "$" for the entry's text: 1 gives "1: On",
    // while 7 has no entry and keeps the bare "7: ". The odd numbers guard against a careless
    // cast: 4294967296 is 2^32 and would wrap to 0 in 32 bits, and 0.6 would be cut to 0, so both
    // would wrongly read "Off".
    const Case cases[] = {
        {"table entry", {{L"value_table", lm::Variant(tableText)}, {L"value", lm::Variant(1.0)},
                         {L"value_table_generate_template", Text(L"#: $")}}, false, "1: On"},
        {"value missing from the table", {{L"value_table", lm::Variant(tableText)}, {L"value", lm::Variant(int32_t(7))},
                                          {L"value_table_generate_template", Text(L"#: $")}}, false, "7: "},
        {"text-only template", {{L"value_table", lm::Variant(tableText)}, {L"value", lm::Variant(int32_t(0))},
                                {L"value_table_generate_template", Text(L"$")}}, false, "Off"},
        // A value no entry can hold shows as the number it is.
        {"a value beyond 32 bits", {{L"value_table", lm::Variant(tableText)}, {L"value", lm::Variant(4294967296.0)}},
         false, "4 294 967 296"},
        {"a fraction between entries", {{L"value_table", lm::Variant(tableText)}, {L"value", lm::Variant(0.6)}},
         false, "0.6"},
        {"not a number", {{L"value_table", lm::Variant(tableText)},
                          {L"value", lm::Variant(std::numeric_limits<double>::quiet_NaN())}}, false, "nan"},
        {"unit behind a blank, digit groups", {{L"value", lm::Variant(12345.0)}, {L"unit", Text(L"rpm")}}, false,
         "12 345 rpm"},
        {"plain form without unit and groups", {{L"value", lm::Variant(12345.0)}, {L"unit", Text(L"rpm")}}, true,
         "12345"},
        {"fixed decimals", {{L"value", lm::Variant(1.5)}, {L"prec", lm::Variant(int32_t(2))}, {L"unit", Text(L"A")}},
         false, "1.50 A"},
        {"a whole number", {{L"value", lm::Variant(int32_t(42))}}, false, "42"},
        {"text", {{L"value", Text(L"GD 10")}}, false, "GD 10"},
        {"nothing", {}, false, ""},
    };
    for (const Case& c : cases) {
        // A new map for each case: a unit, precision or table left over from the case before would
        // change the text of the next one.
        lmx::PropertyMap props;
        for (const Property& p : c.props)
            props.Set(p.key, p.value, kAssign);
        EXPECT_EQ(ParameterGrid::FormatCellText(props, c.plain).ToStdString(), c.expected) << c.name;
    }
}

// Five parameters each carry one special trait: units per data set, the unit "int", an address, no
// second data set, and a value table. The test then looks at them three ways: the text shown, the
// properties handed to the cell, and the editor with its read-only state.
TEST_F(GridTest, CellPropertiesOfUnitsAddressesAndDataSets)
{
    // Level 3 and two data sets come first. The compare columns appear as well, because parameter
    // 0x20004 below carries a compare_value; without it the compare cells asked for here would not
    // exist.
    SetAccessLevel(3);
    SetTwoDataSets(m_doc, true);
    // unit_2 belongs to the second data set only, so the same 1500 reads "1 500 rpm" under value
    // and "1 500 U/min" under value_2.
    AddParameter(m_doc, 0x20001, L"Speed", 1500.0, {{L"unit", Text(L"rpm")}, {L"unit_2", Text(L"U/min")},
                                                    {L"limit_hi", lm::Variant(3000.0)}});
    AddParameter(m_doc, 0x20002, L"Count", 7.0, {{L"unit", Text(L"int")}});
    // The number is the address packed into 32 bits: 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 1 =
    // 3232235777. It is above 2147483647, so it would not fit a signed 32-bit integer.
    AddParameter(m_doc, 0x20003, L"Address", 3232235777.0, {{L"unit", Text(L"ipv4")}});
    AddParameter(m_doc, 0x20004, L"Single", 2.0, {{L"no_data_set", lm::Variant(true)}, {L"compare_value", lm::Variant(2.0)}});
    AddParameter(m_doc, 0x20005, L"Mode", 1.0,
                 {{L"value_table", lm::Variant(lmx::ValueTable(0, 1).ToString().ToStdWstring())}});
    // The grid is filled only after all parameters are in the document. A parameter added later
    // gets no row until the rows are listed again.
    m_grid->InitParValue(&m_doc, -1);

    EXPECT_EQ(Cell(0x20001, wxT("value")), "1 500 rpm");
    EXPECT_EQ(Cell(0x20001, wxT("value_2")), "1 500 U/min");
    EXPECT_EQ(Cell(0x20002, wxT("value")), "7");
    EXPECT_EQ(Cell(0x20003, wxT("value")), "192.168.1.1");
    // An address without a compare value is no address.
    EXPECT_EQ(Cell(0x20003, wxT("compare_value")), "");
    // A parameter with no_data_set has a single value: its compare_value is shown, but the cells
    // of the second set stay empty although the columns are there for the other parameters.
    EXPECT_EQ(Cell(0x20004, wxT("compare_value")), "2");
    EXPECT_EQ(Cell(0x20004, wxT("value_2")), "");
    EXPECT_EQ(Cell(0x20004, wxT("compare_value_2")), "");
    EXPECT_EQ(Cell(0x20005, wxT("value")), "1: ");

    lmx::PropertyMap props;
    // The unit "int" is a marker and no text to show: the 7.0 stored as a double is handed over as
    // a whole number, and the unit key is gone. ASSERT stops the test when the cell has no
    // properties, since the checks after it would mean nothing.
    ASSERT_TRUE(m_grid->GetCellProperties(m_grid->FindRow(0x20002), m_grid->FindColumn(wxT("value")), props));
    EXPECT_EQ(props.GetType(wxT("value")), lm::Variant::kLong);
    EXPECT_FALSE(props.HasKey(wxT("unit")));
    // The map is reused, so it is emptied before the next cell is read. A unit or limit_hi left
    // from the cell before would otherwise answer for the wrong cell in the HasKey checks.
    props.Clear();
    ASSERT_TRUE(m_grid->GetCellProperties(m_grid->FindRow(0x20003), m_grid->FindColumn(wxT("value")), props));
    // An address is typed as dotted text, so the cell asks for a string editor and carries no
    // numeric upper limit.
    EXPECT_TRUE(props.GetBool(wxT("is_string_editor"), false));
    EXPECT_FALSE(props.HasKey(wxT("limit_hi")));
    props.Clear();
    ASSERT_TRUE(m_grid->GetCellProperties(m_grid->FindRow(0x20001), m_grid->FindColumn(wxT("value")), props));
    EXPECT_EQ(props.GetDouble(wxT("limit_hi"), 0), 3000.0);
    EXPECT_EQ(props.GetDouble(wxT("epsilon_rel"), 0), ParameterGrid::kRelativeTolerance);
    // This parameter has neither a table nor a template of its own, yet the cell properties name
    // "#: $". That default also explains the "1: " of 0x20005, whose table entry has no text.
    EXPECT_EQ(props.GetString(wxT("value_table_generate_template"), wxString()), wxT("#: $"));
    props.Clear();
    // Two ways to have no properties: a cell that exists on the grid but has no value behind it,
    // and a row number far beyond the five rows. Both must return false.
    EXPECT_FALSE(m_grid->GetCellProperties(m_grid->FindRow(0x20004), m_grid->FindColumn(wxT("value_2")), props));
    EXPECT_FALSE(m_grid->GetCellProperties(99, 0, props));

    // kind is the editor class expected for the cell and readOnly its state. The two are separate:
    // the empty cells of 0x20004 still have a number editor and are closed only by their read-only
    // flag.
    struct EditorCase {
        lmx::ParameterId id;
        const wchar_t* key;
        const char* kind;
        bool readOnly;
    };
    const EditorCase editors[] = {
        {0x20001, L"value", "double", false},
        {0x20003, L"value", "text", false},
        {0x20005, L"value", "choice", false},
        {0x20004, L"value_2", "double", true},
        {0x20004, L"compare_value_2", "double", true},
    };
    for (const EditorCase& e : editors) {
        const int row = m_grid->FindRow(e.id);
        const int col = m_grid->FindColumn(e.key);
        // GetCellEditor hands out a counted reference that the caller must give back with DecRef.
        // The casts therefore come first; after DecRef the pointer is not used again.
        wxGridCellEditor* editor = m_grid->GetCellEditor(row, col);
        std::string kind = dynamic_cast<lmx::GridCellChoicePopupEditor*>(editor)   ? "choice"
                           : dynamic_cast<lmx::GridCellStringPopupEditor*>(editor) ? "text"
                           : dynamic_cast<lmx::GridCellDoublePopupEditor*>(editor) ? "double"
                                                                                   : "other";
        editor->DecRef();
        EXPECT_EQ(kind, e.kind) << std::hex << e.id << " " << wxString(e.key);
        EXPECT_EQ(m_grid->IsReadOnly(row, col), e.readOnly) << std::hex << e.id << " " << wxString(e.key);
    }
    EXPECT_EQ(Str(Background(0x20004, wxT("value_2"))), Str(GetReadOnlyBackgroundColour()));
}

// The names and limits of the user's own parameters may be edited from document level 3.
TEST_F(GridTest, UserDefinableParametersAreEditableAtDocumentLevelThree)
{
    // At level 2 the limits of both parameters are read-only; at level 3 those of 0x20046 open
    // while those of 0x20001 stay closed. The second parameter shows that it is the parameter, and
    // not the column, that opens the cell.
    for (int level : {2, 3}) {
        SetAccessLevel(level);
        AddParameter(m_doc, 0x20046, L"User 1", 1.0);
        AddParameter(m_doc, 0x20001, L"Fixed", 1.0);
        m_grid->InitParAdmin(&m_doc, -1);
        for (const wchar_t* key : {L"limit_lo", L"limit_hi"}) {
            EXPECT_EQ(m_grid->IsReadOnly(m_grid->FindRow(0x20046), m_grid->FindColumn(key)), level < 3)
                << level << " " << wxString(key);
            EXPECT_TRUE(m_grid->IsReadOnly(m_grid->FindRow(0x20001), m_grid->FindColumn(key)));
        }
    }
    // Checked after the loop, while level 3 is still in effect: the administration has no usr_name
    // column at level 2, so FindColumn would find nothing there.
    EXPECT_FALSE(m_grid->IsReadOnly(m_grid->FindRow(0x20046), m_grid->FindColumn(wxT("usr_name"))));
}

// The ids are given in the order 2, missing, 1. The rows keep the order of those that exist, and
// each missing id costs an empty row at the end, not a gap in the middle.
TEST_F(GridTest, AnIdListKeepsItsOrderAndLeavesAnEmptyRowForAMissingParameter)
{
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    AddParameter(m_doc, 0x20002, L"Two", 2.0);
    m_grid->InitIdList(&m_doc, {0x20002, 0x2FFFF, 0x20001});
    // GetIds leaves the missing id out, so it has two entries while the grid has three rows. Row
    // numbers up to the last id match; the row after that has no parameter.
    EXPECT_EQ(m_grid->GetIds(), (std::vector<lmx::ParameterId>{0x20002, 0x20001}));
    ASSERT_EQ(m_grid->GetNumberRows(), 3);
    // Column 1 is the name, as the id list's columns start with dravon_id and label. "One" has
    // moved up from the third place in the list to row 1.
    EXPECT_EQ(m_grid->GetCellValue(0, 1), wxT("Two"));
    EXPECT_EQ(m_grid->GetCellValue(1, 1), wxT("One"));
    EXPECT_EQ(m_grid->GetCellValue(2, 1), wxT(""));
    EXPECT_FALSE(m_grid->IsValidCell(2, 1));
}

// ---- Cell styles ----

TEST_F(GridTest, CellStylesMarkModifiedInvalidDifferingAndCompareValues)
{
    // props are laid over a parameter of value 10 with limits 0 to 100. modifiedKey names the
    // property marked as modified, or is null for none; key is the column looked at. bold stands
    // for bold and italic together.
    struct Case {
        const char* name;
        int level;
        bool deviceDocument;
        int mode;
        std::vector<Property> props;
        const wchar_t* modifiedKey;
        const wchar_t* key;
        wxColour background;
        wxColour text;
        bool bold;
    };
    const wxColour white = GetEditableBackgroundColour();
    const wxColour grey = GetReadOnlyBackgroundColour();
    const wxColour red(255, 0, 0);
    const wxColour black(0, 0, 0);
    // The cases that change value give value_2 the same number, because 120 against 10 would also
    // count as differing data sets and bring in that colour. The near miss is 100 * (1 + 1e-8) =
    // 100.000001, just over the limit. A value over its limit turns red only at level 3, but a
    // compare value over the limit is red at level 2 already.
    const Case cases[] = {
        {"modified in a file", 2, false, ParameterGrid::ParValue, {}, L"value", L"value", white, black, true},
        {"modified in a connected document", 2, true, ParameterGrid::ParValue, {}, L"value", L"value", white, red,
         true},
        {"not modified", 2, true, ParameterGrid::ParValue, {}, nullptr, L"value", white, black, false},
        {"over its limit at level 3", 3, false, ParameterGrid::ParValue, {{L"value", lm::Variant(120.0)}, {L"value_2", lm::Variant(120.0)}}, nullptr,
         L"value", red, black, false},
        {"over its limit at level 2", 2, false, ParameterGrid::ParValue, {{L"value", lm::Variant(120.0)}, {L"value_2", lm::Variant(120.0)}}, nullptr,
         L"value", white, black, false},
        // No tolerance: a document that knows no drive word compares the numbers as they stand.
        {"a hair past its limit", 3, false, ParameterGrid::ParValue,
         {{L"value", lm::Variant(100.0 * (1 + 1e-8))}, {L"value_2", lm::Variant(100.0 * (1 + 1e-8))}}, nullptr, L"value", red, black, false},
        {"the tolerable value outside the limits", 3, false, ParameterGrid::ParValue,
         {{L"value", lm::Variant(-1.0)}, {L"value_2", lm::Variant(-1.0)}, {L"value_tolerable", lm::Variant(-1.0)}}, nullptr, L"value", white, black,
         false},
        {"a value-table miss", 3, false, ParameterGrid::ParValue,
         {{L"value", lm::Variant(5.0)}, {L"value_2", lm::Variant(5.0)}, {L"value_table", lm::Variant(lmx::ValueTable(0, 2).ToString().ToStdWstring())}},
         nullptr, L"value", red, black, false},
        {"a value-table entry", 3, false, ParameterGrid::ParValue,
         {{L"value", lm::Variant(2.0)}, {L"value_2", lm::Variant(2.0)}, {L"value_table", lm::Variant(lmx::ValueTable(0, 2).ToString().ToStdWstring())}},
         nullptr, L"value", white, black, false},
        {"data sets differ: Value 1", 2, false, ParameterGrid::ParValue, {{L"value_2", lm::Variant(20.0)}}, nullptr,
         L"value", GetDataSet1DifferenceColour(), black, false},
        {"data sets differ: Value 2", 2, false, ParameterGrid::ParValue, {{L"value_2", lm::Variant(20.0)}}, nullptr,
         L"value_2", GetDataSet2DifferenceColour(), black, false},
        {"data sets differ but read-only", 2, false, ParameterGrid::ParValue,
         {{L"value_2", lm::Variant(20.0)}, {L"pwl_wr", lm::Variant(int32_t(5))}}, nullptr, L"value", grey, black,
         false},
        {"no compare value", 2, false, ParameterGrid::ParValue, {{L"compare_value_2", lm::Variant(10.0)}}, nullptr,
         L"compare_value", wxColour(255, 246, 204), black, false},
        {"compare value differs", 2, false, ParameterGrid::ParValue, {{L"compare_value", lm::Variant(11.0)}}, nullptr,
         L"compare_value", wxColour(255, 216, 0), black, false},
        {"compare value equal", 2, false, ParameterGrid::ParValue, {{L"compare_value", lm::Variant(10.0)}}, nullptr,
         L"compare_value", grey, black, false},
        {"compare value out of limits", 2, false, ParameterGrid::ParValue, {{L"compare_value", lm::Variant(500.0)}},
         nullptr, L"compare_value", red, black, false},
        {"second compare value differs", 2, false, ParameterGrid::ParValue,
         {{L"compare_value", lm::Variant(10.0)}, {L"compare_value_2", lm::Variant(12.0)}}, nullptr,
         L"compare_value_2", wxColour(255, 216, 0), black, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAccessLevel(c.level);
        // Each case gets its own document, so properties and modified marks cannot leak into the
        // next one. It lives only for this pass of the loop, which is why the grid has to let go
        // of it at the end.
        GridDocument doc;
        SetTwoDataSets(doc, true);
        if (c.deviceDocument)
            doc.SetDevicePort(DevicePort(wxT("serial.zsp:/dev/ttyS0")));
        AddParameter(doc, 0x20001, L"Speed", 10.0, {{L"limit_hi", lm::Variant(100.0)}, {L"limit_lo", lm::Variant(0.0)}});
        // A second parameter gives the document compare values in every case.
        AddParameter(doc, 0x20002, L"Other", 1.0, {{L"compare_value", lm::Variant(1.0)}});
        for (const Property& p : c.props)
            Set(doc, 0x20001, {p});
        // The marks are cleared after the properties are set and before the wanted one is marked.
        // Whatever the setup has left behind, a bold cell can then come only from modifiedKey.
        doc.GetParameterVector()->MarkUnmodified(0x20001);
        if (c.modifiedKey)
            doc.GetParameterVector()->MarkPropertyModified(0x20001, c.modifiedKey);
        // Filled last: a property set after this would not reach the cells without a notification.
        m_grid->InitParValue(&doc, -1);
        const int row = m_grid->FindRow(0x20001);
        const int col = m_grid->FindColumn(c.key);
        ASSERT_GE(row, 0);
        ASSERT_GE(col, 0);
        EXPECT_EQ(Str(m_grid->GetCellBackgroundColour(row, col)), Str(c.background));
        EXPECT_EQ(Str(m_grid->GetCellTextColour(row, col)), Str(c.text));
        const wxFont font = m_grid->GetCellFont(row, col);
        // Both attributes are needed for the mark. A cell that is only bold or only italic counts
        // as unmarked, so it fails the modified cases.
        EXPECT_EQ(font.GetWeight() == wxFONTWEIGHT_BOLD && font.GetStyle() == wxFONTSTYLE_ITALIC, c.bold);
        // The document goes out of scope at the end of this pass while the grid lives on, so the
        // grid must be detached first or it would keep a pointer to a destroyed document.
        m_grid->SetDocument(nullptr);
    }
}

// A value table is looked up only for a finite value that a table entry can hold.
TEST_F(GridTest, TheValueTableTestTakesOnlyNumbersATableCanHold)
{
    SetAccessLevel(3);
    AddParameter(m_doc, 0x20001, L"Mode", 1.0,
                 {{L"value_table", lm::Variant(lmx::ValueTable(-1, 2).ToString().ToStdWstring())}});
    m_grid->InitParValue(&m_doc, -1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is cut towards zero before the lookup: 2.9 becomes 2 and -0.5 becomes 0, both
    // in the table of -1 to 2, while 3.0 has no entry. 4294967297 is 2^32 + 1 and would wrap to
    // the valid entry 1 if it were forced into 32 bits, so it has to be refused beforehand, like
    // 1e300, NaN and the infinities.
    const std::pair<double, bool> cases[] = {{2.0, true},  {2.9, true},  {-1.0, true}, {-0.5, true},
                                             {3.0, false}, {nan, false}, {inf, false}, {-inf, false},
                                             {1e300, false}, {4294967297.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_grid->IsValueValid(c.first, 0x20001), c.second) << c.first;
    // A grid that was never given a document has nothing to check against and calls the value
    // invalid, although the same 1.0 and id name an entry of the table above.
    ParameterGrid empty(m_frame, wxID_ANY);
    EXPECT_FALSE(empty.IsValueValid(1.0, 0x20001));
}

TEST_F(GridTest, LabelIconsMarkTheSortColumnAndTheDataSets)
{
    // Level 5 is needed for the first case: the administration has an index column only from level
    // 4. The compare_value gives the document the compare columns that another case asks for.
    SetAccessLevel(5);
    AddParameter(m_doc, 0x20001, L"Speed", 10.0, {{L"compare_value", lm::Variant(1.0)}});
    struct Case {
        const char* name;
        int mode;
        bool two;
        int active;
        const wchar_t* key;
        wxString expected;
    };
    // The flag of the image path says whether the column's data set is the active one: with set 2
    // active, value gets false and value_2 gets true. Compare columns follow their own set. With
    // one data set the administration still marks value, while ParValue shows no icon.
    const Case cases[] = {
        {"sort column of ParAdmin", ParameterGrid::ParAdmin, false, 0, L"index", GetResourcePath(wxT("sortDown.png"))},
        {"ParAdmin value of one data set", ParameterGrid::ParAdmin, false, 0, L"value", GetDataSet1ImagePath(true)},
        {"ParValue value of one data set", ParameterGrid::ParValue, false, 0, L"value", wxString()},
        {"value 1 while set 2 is active", ParameterGrid::ParValue, true, 2, L"value", GetDataSet1ImagePath(false)},
        {"value 2 while set 2 is active", ParameterGrid::ParValue, true, 2, L"value_2", GetDataSet2ImagePath(true)},
        {"compare 2 while set 1 is active", ParameterGrid::ParValue, true, 1, L"compare_value_2",
         GetDataSet2ImagePath(false)},
        {"a plain column", ParameterGrid::ParValue, true, 1, L"label", wxString()},
    };
    for (const Case& c : cases) {
        SetTwoDataSets(m_doc, c.two);
        // The active data set is itself a parameter of the document. It is set before Init, so
        // that the grid sees the case's state and not that of the case before.
        Set(m_doc, ParameterGrid::kIdActiveDataSet, {{L"value", lm::Variant(int32_t(c.active))}});
        if (c.mode == ParameterGrid::ParAdmin)
            m_grid->InitParAdmin(&m_doc, -1);
        else
            m_grid->InitParValue(&m_doc, -1);
        EXPECT_EQ(m_grid->GetLabelIconPath(m_grid->FindColumn(c.key)), c.expected) << c.name;
        // An equal path alone would not notice an icon file that is absent from the resources.
        // Columns without an icon have an empty path and are left out.
        if (!c.expected.empty()) {
            EXPECT_TRUE(wxFileExists(c.expected)) << c.name;
        }
    }
}

// The leftmost column of text pixels in a label drawn into a bitmap: dark and
// grey (the icons are coloured), inside the frame lines.
int FirstTextColumn(const wxImage& image)
{
    // Two pixels left and right and three above and below are skipped, so the frame lines of the
    // label are not taken for text.
    for (int px = 2; px < image.GetWidth() - 2; ++px) {
        for (int py = 3; py < image.GetHeight() - 3; ++py) {
            const int r = image.GetRed(px, py);
            const int g = image.GetGreen(px, py);
            const int b = image.GetBlue(px, py);
            // Dark means that the brightest channel is below 160, grey that the channels lie less
            // than 30 apart. (40, 40, 40) counts as text; (200, 30, 30) fails both tests and white
            // fails the first.
            if (std::max({r, g, b}) < 160 && std::max({r, g, b}) - std::min({r, g, b}) < 30)
                return px;
        }
    }
    // No text pixel at all. The caller asserts that the column found with the icon is above 0, so
    // a blank drawing cannot pass as a position.
    return -1;
}

// The label text is centred in the space the icon leaves; without its icon
// file the text has the column's whole width, so its centre moves right.
TEST_F(GridTest, AMissingIconFileLeavesTheLabelTextItsFullWidth)
{
    AddParameter(m_doc, 0x20001, L"Speed", 10.0);
    // Two data sets are needed: only then does ParValue have a value_2 column, and an icon in its
    // heading.
    SetTwoDataSets(m_doc, true);
    m_grid->InitParValue(&m_doc, -1);
    const int col = m_grid->FindColumn(wxT("value_2"));
    m_grid->SetColSize(col, 160);
    // Taken after the column is widened, because the rectangle follows the column widths. It is
    // used both for the size of the bitmap and for cutting out the label.
    const wxRect cell = m_grid->CellToRect(0, col);
    const wxString icon = m_grid->GetLabelIconPath(col);
    ASSERT_FALSE(icon.empty());
    // DrawColLabel paints at the column's place in the grid, so the bitmap reaches from the left
    // edge to just past this column and the label is cut out afterwards. The bitmap must be
    // released from the DC before it is converted, as it may not be read reliably while selected.
    const auto drawLabel = [&] {
        wxBitmap bitmap(cell.GetRight() + 2, m_grid->GetColLabelSize());
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        m_grid->DrawColLabel(dc, col);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage().GetSubImage(wxRect(cell.GetLeft(), 0, 160, m_grid->GetColLabelSize()));
    };
    const int withIcon = FirstTextColumn(drawLabel());
    const wxString moved = icon + wxT(".away");
    // The icon is renamed only for the second drawing and put back before the results are judged.
    // A failed comparison then ends the test with the file already in its place for the tests that
    // follow.
    ASSERT_TRUE(wxRenameFile(icon, moved));
    const int withoutIcon = FirstTextColumn(drawLabel());
    ASSERT_TRUE(wxRenameFile(moved, icon));
    ASSERT_GT(withIcon, 0);
    // Half of the icon and its gap.
    EXPECT_GE(withoutIcon - withIcon, 6);
}

// ---- Notifications ----

TEST_F(GridTest, ANotificationRefillsOnlyTheNotifiedRow)
{
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    AddParameter(m_doc, 0x20002, L"Two", 2.0);
    m_grid->InitParValue(&m_doc, -1);
    // Both values change in the document but only 0x20002 is notified. Row 1 must keep its old "1"
    // although the document holds 11, which shows that the notification did not refill the whole
    // grid.
    Set(m_doc, 0x20001, {{L"value", lm::Variant(11.0)}});
    Set(m_doc, 0x20002, {{L"value", lm::Variant(22.0)}});
    m_doc.NotifyParameterChanged(0x20002);
    // The notifications reach the grid as posted events, so the queue has to be worked off before
    // the cells are read.
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(Cell(0x20001, wxT("value")), "1");
    EXPECT_EQ(Cell(0x20002, wxT("value")), "22");
}

TEST_F(GridTest, NotificationsDuringAnEditAreAppliedOnceEachAfterIt)
{
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    AddParameter(m_doc, 0x20002, L"Two", 2.0);
    m_grid->InitParValue(&m_doc, -1);
    m_grid->BeginCollecting();
    Set(m_doc, 0x20001, {{L"value", lm::Variant(11.0)}});
    Set(m_doc, 0x20002, {{L"value", lm::Variant(22.0)}});
    // 0x20001 is notified twice on purpose. The pending list must hold it once, at the place of
    // its first arrival, so each row is refilled once.
    for (lmx::ParameterId id : {0x20001u, 0x20002u, 0x20001u})
        m_doc.NotifyParameterChanged(id);
    // The events are delivered while collecting is still on. The unchanged "1" therefore shows
    // that the grid has held the change back, and not that the event is still waiting.
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(Cell(0x20001, wxT("value")), "1");
    EXPECT_EQ(m_grid->GetPendingIds(), (std::vector<lmx::ParameterId>{0x20001, 0x20002}));
    m_grid->EndCollecting();
    EXPECT_TRUE(m_grid->GetPendingIds().empty());
    EXPECT_EQ(Cell(0x20001, wxT("value")), "11");
    EXPECT_EQ(Cell(0x20002, wxT("value")), "22");
}

// A read while an editor is shown keeps every id it notifies; when the members
// of groups 33 and 34 are among them, the rows are listed anew once after the
// edit, which fills every row with the value read and takes the new group
// names and value label with it.
TEST_F(GridTest, AKeptReadThatRelistsListsTheRowsOnceWithTheValuesRead)
{
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    AddParameter(m_doc, 0x20002, L"Two", 2.0);
    m_grid->InitParValue(&m_doc, -1);
    // Listings are counted against this start value, since filling the grid has already raised the
    // counter.
    const int listings = m_grid->GetListingCount();
    m_grid->BeginCollecting();
    // Added after the rows were listed, so only a new listing can bring it in. Its row is absent
    // until EndCollecting and there afterwards.
    AddParameter(m_doc, 0x20003, L"Three", 3.0);
    Set(m_doc, 0x20001, {{L"value", lm::Variant(11.0)}});
    Set(m_doc, 0x20002, {{L"value", lm::Variant(22.0)}});
    m_doc.Templates().groupNames = {{33, wxT("Fieldbus")}};
    SetTwoDataSets(m_doc, true);
    // Both member ids are mixed in between ordinary parameters, group names and the active data
    // set. Two reasons to relist must still lead to one listing, and the order of arrival must not
    // matter.
    for (lmx::ParameterId id : {0x20001u, ParameterGrid::kIdGroup34Members, 0x20002u, ParameterGrid::kIdGroupNames,
                                ParameterGrid::kIdActiveDataSet, ParameterGrid::kIdGroup33Members, 0x20003u})
        m_doc.NotifyParameterChanged(id);
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(m_grid->GetListingCount(), listings);
    EXPECT_LT(m_grid->FindRow(0x20003), 0);
    m_grid->EndCollecting();
    // Delivered once more before counting, so that a second listing still waiting in the queue
    // would be seen as well.
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(m_grid->GetListingCount(), listings + 1);
    ASSERT_GE(m_grid->FindRow(0x20003), 0);
    EXPECT_EQ(Cell(0x20001, wxT("value")), "11");
    EXPECT_EQ(Cell(0x20002, wxT("value")), "22");
    EXPECT_EQ(Cell(0x20003, wxT("value")), "3");
    EXPECT_EQ(lmx::ValueTable(m_grid->GetGroupChoices(1)).GetText(1, wxString()), wxT("Fieldbus"));
    EXPECT_EQ(m_grid->GetColLabelValue(m_grid->FindColumn(wxT("value"))), wxT("Value 1"));
}

// The members of groups 33 and 34 follow 0x20170 and 0x2016E: the value lists
// relist, the administration only refills the row.
TEST_F(GridTest, GroupMemberValuesRelistTheValueGrids)
{
    // relisted tells whether a parameter added after Init is in the grid once the trigger has been
    // delivered.
    struct Case {
        int mode;
        int group;
        bool relisted;
    };
    // Relisting takes a value list filled with -1: the same ParValue filled with group 1 stays as
    // it is, and so does the administration even with -1.
    const Case cases[] = {
        {ParameterGrid::ParValue, -1, true},  {ParameterGrid::ParSelect, -1, true},
        {ParameterGrid::ParValue, 1, false},  {ParameterGrid::ParAdmin, -1, false},
    };
    for (const Case& c : cases) {
        for (lmx::ParameterId trigger : {ParameterGrid::kIdGroup33Members, ParameterGrid::kIdGroup34Members}) {
            GridDocument doc;
            AddParameter(doc, 0x20001, L"One", 1.0);
            if (c.mode == ParameterGrid::ParAdmin)
                m_grid->InitParAdmin(&doc, c.group);
            else if (c.mode == ParameterGrid::ParSelect)
                m_grid->InitParSelect(&doc, c.group);
            else
                m_grid->InitParValue(&doc, c.group);
            // The new parameter serves as the probe. The grid was filled with one id, so two ids
            // after the trigger mean that the rows were listed again, and one id means that they
            // were not.
            AddParameter(doc, 0x20002, L"Two", 2.0);
            doc.NotifyParameterChanged(trigger);
            lmtest::DeliverPostedEvents();
            EXPECT_EQ(m_grid->GetIds().size(), c.relisted ? 2u : 1u)
                << "mode " << c.mode << " group " << c.group << std::hex << " id " << trigger;
            // As in the style test, the grid must drop the document before the pass ends and
            // destroys it.
            m_grid->SetDocument(nullptr);
        }
    }
}

TEST_F(GridTest, GroupNamesAndTheValueLabelFollowTheirNotifications)
{
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    m_grid->InitParValue(&m_doc, -1);
    EXPECT_EQ(m_grid->GetColLabelValue(m_grid->FindColumn(wxT("value"))), wxT("Value"));
    // Choice list 0 holds 32 entries, so list 1 goes on with the next group: its entry 1 is group
    // 32 + 1 = 33. Before any notification it carries the document's own name for that group.
    EXPECT_EQ(lmx::ValueTable(m_grid->GetGroupChoices(1)).GetText(1, wxString()), m_doc.GetFilterGroupName(33));
    EXPECT_EQ(lmx::ValueTable(m_grid->GetGroupChoices(0)).GetCount(), 32u);

    m_doc.Templates().groupNames = {{33, wxT("Fieldbus")}};
    SetTwoDataSets(m_doc, true);
    // Each id has its own effect: the first renews the group names in the choice lists, the second
    // turns the heading from "Value" into "Value 1" now that there are two data sets.
    m_doc.NotifyParameterChanged(ParameterGrid::kIdGroupNames);
    m_doc.NotifyParameterChanged(ParameterGrid::kIdActiveDataSet);
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(lmx::ValueTable(m_grid->GetGroupChoices(1)).GetText(1, wxString()), wxT("Fieldbus"));
    EXPECT_EQ(m_grid->GetColLabelValue(m_grid->FindColumn(wxT("value"))), wxT("Value 1"));
}

// ---- Settings ----

TEST_F(GridTest, ColumnWidthsAndSortCriteriaAreKeptPerWindowName)
{
    // The configuration is shared by the whole test program. Widths left by another test would be
    // read by Init, so the groups of both modes and of the parent window are emptied first.
    wxConfigBase* config = wxConfigBase::Get();
    config->DeleteGroup(wxT("/LastRun/GridParValue"));
    config->DeleteGroup(wxT("/LastRun/GridParAdmin"));
    // Two places are in use: column widths go under the grid's window name, while the sort
    // criterion goes under the path of the frame that holds the grid.
    const wxString parentPath = lmx::GetWindowConfigPath(m_frame);
    config->DeleteGroup(parentPath);
    SetAccessLevel(5);
    AddParameter(m_doc, 0x20001, L"One", 1.0);

    m_grid->InitParValue(&m_doc, -1);
    m_grid->SetColSize(m_grid->FindColumn(wxT("value")), 177);
    // Switching modes saves the widths of the old one.
    m_grid->InitParAdmin(&m_doc, -1);
    EXPECT_TRUE(config->Exists(wxT("/LastRun/GridParValue")));
    // Nothing has been stored for the sort criterion yet, so the 1 in the next check is the grid's
    // default and not a value read back.
    EXPECT_FALSE(config->Exists(parentPath + wxT("/SortCriteria")));
    EXPECT_EQ(m_grid->GetSortCriterion(), 1);
    // Changing the criterion does not need to store it at once; it is leaving the administration
    // for ParValue that must write the 0.
    m_grid->SetSortCriterion(0);
    m_grid->InitParValue(&m_doc, -1);
    EXPECT_EQ(m_grid->GetColSize(m_grid->FindColumn(wxT("value"))), 177);
    // Starts at a value that is no expected result, so a failed read cannot look like the stored
    // 0.
    long stored = -1;
    EXPECT_TRUE(config->Read(parentPath + wxT("/SortCriteria"), &stored));
    EXPECT_EQ(stored, 0);
    // The administration at level 5 takes the stored criterion back.
    m_grid->InitParAdmin(&m_doc, -1);
    // Criterion 0 was restored from the settings, and it sorts by the dravon_id column rather than
    // by the index.
    EXPECT_EQ(m_grid->GetSortCriterion(), 0);
    EXPECT_EQ(m_grid->GetSortColumn(), m_grid->FindColumn(wxT("dravon_id")));
}

// A damaged settings file once hid every heading, name and value behind one
// huge column, and the page saved the width back at exit: a stored width
// outside 0 .. the screen's width leaves the column its default width.
TEST_F(GridTest, AStoredWidthBeyondTheScreenLeavesTheColumnItsDefaultWidth)
{
    wxConfigBase* config = wxConfigBase::Get();
    SetAccessLevel(5);
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    // Emptied before Init, so the widths collected below are the defaults and not those of an
    // earlier run.
    config->DeleteGroup(wxT("/LastRun/GridParValue"));
    m_grid->InitParValue(&m_doc, -1);
    std::vector<int> defaults;
    for (int col = 0; col < m_grid->GetNumberCols(); ++col)
        defaults.push_back(m_grid->GetColSize(col));
    // The damaged width is written for column 1 and compared with defaults[1], so there must be at
    // least two columns.
    ASSERT_GE(defaults.size(), 2u);
    const long screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    // The largest 32-bit number stands for the damaged file; screen + 1 and -1 are the first
    // values outside either end of the allowed range.
    for (const long stored : {2147483647L, screen + 1, -1L}) {
        SCOPED_TRACE(stored);
        // Leaving ParValue saves its widths, so this has to come before the damaged value is
        // written; the other way round the save would overwrite it and Init would never read it.
        m_grid->InitParAdmin(&m_doc, -1);
        config->DeleteGroup(wxT("/LastRun/GridParValue"));
        config->Write(wxT("/LastRun/GridParValue/Column1"), stored);
        m_grid->InitParValue(&m_doc, -1);
        for (int col = 0; col < m_grid->GetNumberCols(); ++col)
            EXPECT_EQ(m_grid->GetColSize(col), defaults[static_cast<size_t>(col)]) << col;
        // Leaving the mode saves the width the column shows.
        m_grid->InitParAdmin(&m_doc, -1);
        // The default is on disk again, so one visit repairs the settings. The fallback of -1
        // cannot equal a column width, so a missing entry fails too.
        EXPECT_EQ(config->ReadLong(wxT("/LastRun/GridParValue/Column1"), -1), defaults[1]);
        // Back to ParValue, so each pass starts from the same mode and the screenshot after the
        // loop shows this grid.
        m_grid->InitParValue(&m_doc, -1);
    }
    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_stored_width_out_of_range"));
    config->DeleteGroup(wxT("/LastRun/GridParValue"));
}

// A width stored narrower than a heading (by the user, or before the heading
// grew) would cut the heading off: every column but the name shows it whole.
TEST_F(GridTest, EveryColumnButTheNameShowsItsHeadingWholeWhateverWidthWasStored)
{
    wxConfigBase::Get()->DeleteGroup(wxT("/LastRun/GridParAdmin"));
    SetAccessLevel(5);
    AddParameter(m_doc, 0x20001, L"One", 1.0);
    m_grid->InitParAdmin(&m_doc, -1);
    // 20 pixels is far narrower than most headings, so the stored widths alone would cut them off.
    for (int col = 0; col < m_grid->GetNumberCols(); ++col)
        m_grid->SetColSize(col, 20);
    // Another mode stores the narrow widths; the administration takes them back.
    m_grid->InitParValue(&m_doc, -1);
    m_grid->InitParAdmin(&m_doc, -1);
    // The headings are drawn in the label font, so they must be measured in it; the DC's own font
    // would give other widths.
    wxClientDC dc(m_grid);
    dc.SetFont(m_grid->GetLabelFont());
    // Counts the columns really compared. Without it the test would also pass if the loop had
    // skipped them all.
    size_t checked = 0;
    for (const ParameterGridColumn& column : m_grid->GetColumns()) {
        const wxString heading = m_grid->GetColLabelValue(column.column);
        // The three name columns are left out, since a long name is allowed to be cut there.
        if (column.key == wxT("label") || column.key == wxT("def_name") || column.key == wxT("usr_name"))
            continue;
        EXPECT_GE(m_grid->GetColSize(column.column), dc.GetTextExtent(heading).x) << heading;
        ++checked;
    }
    EXPECT_GE(checked, 3u);
    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_headings_whole"));
    wxConfigBase::Get()->DeleteGroup(wxT("/LastRun/GridParAdmin"));
}

// Names and value-table entries are read whole: their columns grow to the
// longest text, up to twice the Name column's width, and never shrink.
TEST_F(GridTest, NamesAndValuesAreReadWhole)
{
    wxConfigBase::Get()->DeleteGroup(wxT("/LastRun/GridParValue"));
    SetAccessLevel(3);
    const wxString table = lmx::ValueTable(wxString(wxT("0:Ramp to stop")) +
                                           wxChar(lmx::ValueTable::kItemSeparator) + wxT("1:Asynchronous motor"))
                               .ToString();
    AddParameter(m_doc, 0x20001, L"Access code for menus 2 to 5 and the service menu", 1.0,
                 {{L"value_table", lm::Variant(table.ToStdWstring())},
                  {L"value_table_generate_template", Text(L"#: $")}});
    AddParameter(m_doc, 0x20002, L"One", 2.0);
    AddParameter(m_doc, 0x20003,
                 L"A name far longer than any name column should ever grow for, so that it is cut after all", 3.0);
    m_grid->InitParValue(&m_doc, -1);
    const int valueColumn = m_grid->FindColumn(wxT("value"));
    const int nameColumn = m_grid->FindColumn(wxT("label"));
    ASSERT_GE(valueColumn, 0);
    ASSERT_GE(nameColumn, 0);
    const int valueRow = m_grid->FindRow(0x20001);
    // The text is checked first because the width check below measures this very string. ASSERT
    // stops here if the cell shows something else.
    ASSERT_EQ(m_grid->GetCellValue(valueRow, valueColumn), wxT("1: Asynchronous motor"));
    wxClientDC dc(m_grid);
    // Cell texts are measured in the cell font, unlike the headings above. The column must be
    // strictly wider than the text, as the cell also needs its margins.
    dc.SetFont(m_grid->GetDefaultCellFont());
    EXPECT_GT(m_grid->GetColSize(valueColumn), dc.GetTextExtent(wxT("1: Asynchronous motor")).x);
    EXPECT_GT(m_grid->GetColSize(nameColumn),
              dc.GetTextExtent(wxT("Access code for menus 2 to 5 and the service menu")).x);
    // The longest name is cut at the bound.
    EXPECT_LT(m_grid->GetColSize(nameColumn),
              dc.GetTextExtent(wxT("A name far longer than any name column should ever grow for, so that it is cut "
                                   "after all")).x);
    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_names_and_values_whole"));
    wxConfigBase::Get()->DeleteGroup(wxT("/LastRun/GridParValue"));
}

// ---- Screenshots ----

TEST_F(GridTest, ScreenshotsOfTheValueAndAdministrationViews)
{
    // The values are chosen so that the picture shows many states at once: data sets that differ
    // (50 and 60), compare values that match and one that does not, a modified cell, a table
    // entry, an address and an empty second value.
    SetAccessLevel(3);
    SetTwoDataSets(m_doc, true);
    Set(m_doc, ParameterGrid::kIdActiveDataSet, {{L"value", lm::Variant(int32_t(1))}});
    AddParameter(m_doc, 0x20001, L"Max. frequency", 50.0,
                 {{L"unit", Text(L"Hz")}, {L"limit_hi", lm::Variant(400.0)}, {L"compare_value", lm::Variant(50.0)},
                  {L"compare_value_2", lm::Variant(60.0)}, {L"value_2", lm::Variant(60.0)}});
    // 12000 is over the limit of 10000, which is marked red at level 3; the compare value of 5
    // differs from it as well.
    AddParameter(m_doc, 0x20002, L"Ramp up", 12000.0,
                 {{L"unit", Text(L"ms")}, {L"limit_hi", lm::Variant(10000.0)}, {L"compare_value", lm::Variant(5.0)}});
    AddParameter(m_doc, 0x20003, L"Control mode", 1.0,
                 {{L"value_table", lm::Variant(lmx::ValueTable(wxString(wxT("0:Terminal")) +
                                                               wxChar(lmx::ValueTable::kItemSeparator) + wxT("1:Bus"))
                                                   .ToString()
                                                   .ToStdWstring())}});
    AddParameter(m_doc, 0x20004, L"Address", 3232235777.0, {{L"unit", Text(L"ipv4")}, {L"no_data_set", lm::Variant(true)}});
    m_doc.GetParameterVector()->MarkPropertyModified(0x20002, wxT("value"));
    // Gives each row a short id to show: the low twelve bits of 0x20001 are 1 and those of 0x20004
    // are 4.
    for (lmx::ParameterId id : {0x20001u, 0x20002u, 0x20003u, 0x20004u})
        Set(m_doc, id, {{L"dravon_id", lm::Variant(std::to_wstring(id & 0xFFF))}});
    m_grid->InitParValue(&m_doc, 1);
    m_frame->SetSize(900, 260);
    // A picture has no expected text to compare. The test asks only that SaveScreenshot gives back
    // something that is not empty; how the grid looks is for a person to judge.
    EXPECT_FALSE(lmtest::SaveScreenshot(m_frame, wxT("parametergrid_parvalue")).empty());

    // Level 5 shows the administration with all of its sixteen columns, which is why the frame is
    // made wider than for the value view.
    SetAccessLevel(5);
    m_grid->InitParAdmin(&m_doc, 1);
    m_frame->SetSize(1270, 260);
    EXPECT_FALSE(lmtest::SaveScreenshot(m_frame, wxT("parametergrid_paradmin")).empty());
}

} // namespace
