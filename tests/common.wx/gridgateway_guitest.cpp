/*
 * Checks, against live wxWidgets controls, how column widths travel between grids or list controls
 * and the configuration store, and how the text of a grid cell moves into a property map and back.
 * The save and restore calls receive only the control, so the width tests install their own
 * file-backed store as the global one and then read or write its keys directly to see the other
 * side. The gateway tests need no store, just a frame as parent. After each test the frame is
 * destroyed and takes its controls with it.
 */
#include "common.wx/lmxgridgateway.h"
#include "tests/support/tempdir.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A configuration store of its own per test, and a frame to hold the controls.
class ColumnWidthsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The file lies in the test's own temporary directory, so widths stored by one test reach
        // neither another test nor a user's settings.
        m_config = new wxFileConfig(wxT("test"), wxT("test"), wxString(m_dir.File("settings.ini")), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE);
        // Set returns the store that was active and does not delete it; TearDown puts it back.
        m_previous = wxConfigBase::Set(m_config);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("widths"));
    }
    void TearDown() override
    {
        // Destroying a frame is deferred by wxWidgets, and processing the pending events carries
        // it out. The controls are therefore gone before the store is taken away.
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxConfigBase::Set(m_previous);
        // Deleted only after the global pointer has moved back to the previous store. The
        // destructor writes unsaved changes to the file, which works because m_dir outlives
        // TearDown.
        delete m_config;
    }

    // The frame owns the returned grid. The name matters because it picks the configuration group:
    // "G" leads to /LastRun/GridG.
    wxGrid* NewGrid(int columns, const wxString& name = wxGridNameStr)
    {
        auto* grid = new wxGrid(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, name);
        grid->CreateGrid(2, columns);
        return grid;
    }

    // A missing key reads as -1, so it cannot pass for one of the widths of zero or more that the
    // tests expect.
    long Stored(const wxString& path, long fallback = -1) { return m_config->ReadLong(path, fallback); }

    lmtest::TempDir m_dir;
    wxFileConfig* m_config = nullptr;
    wxConfigBase* m_previous = nullptr;
    wxFrame* m_frame = nullptr;
};

// A name of its own goes into the group as it stands. The default name "grid" and no name at all
// both fall back to the class name, which gives GridwxGrid.
TEST_F(ColumnWidthsTest, GroupFollowsWindowNameOrClassName)
{
    struct Case {
        wxString name;
        wxString group;
    };
    const Case cases[] = {
        {wxT("ParamGrid"), wxT("/LastRun/GridParamGrid")},
        {wxT("grid"), wxT("/LastRun/GridwxGrid")},
        {wxString(), wxT("/LastRun/GridwxGrid")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is replaced after creation, so the group has to come from the name the grid has
        // at the time of saving.
        wxGrid* grid = NewGrid(2, wxT("x"));
        grid->SetName(c.name);
        grid->SetColSize(0, 41);
        grid->SetColSize(1, 57);
        lmx::SaveGridColumnWidths(grid);
        // The leading slash makes the lookup absolute, which is needed because saving has moved
        // the store's current path.
        EXPECT_EQ(Stored(c.group + wxT("/Column0")), 41);
        EXPECT_EQ(Stored(c.group + wxT("/Column1")), 57);
        EXPECT_EQ(m_config->GetPath(), c.group); // the store stays in the group
    }
}

// Column 2 of the wide grid has no entry and keeps its width. The entry for column 5 lies beyond
// both grids and must not add columns; the narrow grid also passes over the entry for column 1.
TEST_F(ColumnWidthsTest, RestoreAppliesOnlyStoredColumns)
{
    m_config->Write(wxT("/LastRun/GridG/Column0"), 120L);
    m_config->Write(wxT("/LastRun/GridG/Column1"), 33L);
    m_config->Write(wxT("/LastRun/GridG/Column5"), 99L);

    wxGrid* wide = NewGrid(3, wxT("G"));
    const int untouched = wide->GetColSize(2);
    lmx::RestoreGridColumnWidths(wide);
    EXPECT_EQ(wide->GetColSize(0), 120);
    EXPECT_EQ(wide->GetColSize(1), 33);
    EXPECT_EQ(wide->GetColSize(2), untouched);

    wxGrid* narrow = NewGrid(1, wxT("G"));
    lmx::RestoreGridColumnWidths(narrow);
    EXPECT_EQ(narrow->GetNumberCols(), 1);
    EXPECT_EQ(narrow->GetColSize(0), 120);
}

// A settings file can hold any number; a width is taken from 0 (a hidden
// column) to the screen's width, anything else leaves the default width.
TEST_F(ColumnWidthsTest, AStoredWidthIsTakenOnlyFromZeroToTheScreenWidth)
{
    const long screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    // Keeps the ordinary case of 64 inside the accepted range, whatever display the test runs on.
    ASSERT_GT(screen, 100);
    struct Case {
        const char* name;
        long stored;
        bool taken;
    };
    // The smallest number is written as a subtraction because 2147483648 does not fit a 32-bit
    // long before the minus sign is applied.
    const Case cases[] = {
        {"the largest number", 2147483647L, false},
        {"one past the screen", screen + 1, false},
        {"negative", -1L, false},
        {"the smallest number", -2147483647L - 1, false},
        {"hidden", 0L, true},
        {"the screen's width", screen, true},
        {"ordinary", 64L, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_config->Write(wxT("/LastRun/GridG/Column0"), c.stored);
        m_config->Write(wxT("/LastRun/ListL/Column0"), c.stored);

        // Both controls are new in each round, so a rejected number is compared with an untouched
        // width and not with the one restored in the round before.
        wxGrid* grid = NewGrid(2, wxT("G"));
        const int gridDefault = grid->GetColSize(0);
        lmx::RestoreGridColumnWidths(grid);
        EXPECT_EQ(grid->GetColSize(0), c.taken ? c.stored : gridDefault);

        auto* list = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT,
                                    wxDefaultValidator, wxT("L"));
        list->AppendColumn(wxT("a"), wxLIST_FORMAT_LEFT, 50);
        lmx::RestoreListColumnWidths(list);
        EXPECT_EQ(list->GetColumnWidth(0), c.taken ? c.stored : 50);

        // What is saved back is what the control shows.
        lmx::SaveGridColumnWidths(grid);
        EXPECT_EQ(Stored(wxT("/LastRun/GridG/Column0")), c.taken ? c.stored : gridDefault);
        grid->Destroy();
        list->Destroy();
    }
}

// The first half checks saving under the class name, the second restoring under a given name. The
// second list starts at width 10, so 64 can only come from the store.
TEST_F(ColumnWidthsTest, ListControlRoundTrip)
{
    auto* list = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn(wxT("a"), wxLIST_FORMAT_LEFT, 70);
    list->AppendColumn(wxT("b"), wxLIST_FORMAT_LEFT, 90);
    lmx::SaveListColumnWidths(list);
    EXPECT_EQ(Stored(wxT("/LastRun/ListwxListCtrl/Column0")), 70);
    EXPECT_EQ(Stored(wxT("/LastRun/ListwxListCtrl/Column1")), 90);

    auto* errors = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT,
                                  wxDefaultValidator, wxT("ErrorList"));
    errors->AppendColumn(wxT("a"), wxLIST_FORMAT_LEFT, 10);
    m_config->Write(wxT("/LastRun/ListErrorList/Column0"), 64L);
    lmx::RestoreListColumnWidths(errors);
    EXPECT_EQ(errors->GetColumnWidth(0), 64);
}

} // namespace

namespace {

using Mode = lmx::PropertyMap::SetMode;

class GridGatewayTest : public testing::Test {
protected:
    void SetUp() override { m_frame = new wxFrame(nullptr, wxID_ANY, wxT("gateway")); }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* m_frame = nullptr;
};

// One grid is null, the other never had CreateGrid called and so has no table. Even the mode that
// may create entries must not leave a "value" in the map.
TEST_F(GridGatewayTest, WithoutGridOrTableBothDirectionsFail)
{
    lmx::GridGateway gateway;
    lmx::PropertyMap properties;
    auto* bare = new wxGrid(m_frame, wxID_ANY);
    // The cast gives both elements the same type, without which the braced list could not be
    // deduced.
    for (wxGrid* grid : {static_cast<wxGrid*>(nullptr), bare}) {
        EXPECT_FALSE(gateway.GetValue(0, 0, grid, properties, Mode::ConvertOrCreate));
        EXPECT_FALSE(gateway.SetValue(0, 0, grid, lm::Variant(L"x")));
    }
    EXPECT_FALSE(properties.HasKey(wxT("value")));
}

TEST_F(GridGatewayTest, TextTableMovesCellTextIntoValueAndBack)
{
    auto* grid = new wxGrid(m_frame, wxID_ANY);
    grid->CreateGrid(2, 2);
    grid->SetCellValue(1, 1, wxT("12.5"));
    // The caller owns the clone. The temporary it was made from is gone after this statement, so
    // the clone has to work without it.
    std::unique_ptr<lmx::GridGateway> gateway(lmx::GridGateway().Clone());

    lmx::PropertyMap properties;
    ASSERT_TRUE(gateway->GetValue(1, 1, grid, properties, Mode::ConvertOrCreate));
    EXPECT_EQ(properties.GetStringStrict(wxT("value"), wxT("?")), wxT("12.5"));

    // Row comes before column here, as in GetCellValue. The number -7 arrives as text, and an
    // empty variant leaves an empty cell and still counts as success.
    EXPECT_TRUE(gateway->SetValue(0, 1, grid, lm::Variant(int32_t(-7))));
    EXPECT_EQ(grid->GetCellValue(0, 1), wxT("-7"));
    EXPECT_TRUE(gateway->SetValue(0, 0, grid, lm::Variant()));
    EXPECT_EQ(grid->GetCellValue(0, 0), wxString());
}

// The cell can be read, but ConvertExisting needs an entry to convert into. GetValue has to report
// that the map refused the value, and the map stays empty.
TEST_F(GridGatewayTest, ResultOfSetIsPassedOn)
{
    auto* grid = new wxGrid(m_frame, wxID_ANY);
    grid->CreateGrid(1, 1);
    lmx::GridGateway gateway;
    lmx::PropertyMap empty;
    EXPECT_FALSE(gateway.GetValue(0, 0, grid, empty, Mode::ConvertExisting)); // no entry to convert into
    EXPECT_FALSE(empty.HasKey(wxT("value")));
}

} // namespace
