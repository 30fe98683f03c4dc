#include "common.wx/lmxgridgateway.h"
#include "tests/support/tempdir.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

namespace {

// A configuration store of its own per test, and a frame to hold the controls.
class ColumnWidthsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_config = new wxFileConfig(wxT("test"), wxT("test"), wxString(m_dir.File("settings.ini")), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE);
        m_previous = wxConfigBase::Set(m_config);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("widths"));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxConfigBase::Set(m_previous);
        delete m_config;
    }

    wxGrid* NewGrid(int columns, const wxString& name = wxGridNameStr)
    {
        auto* grid = new wxGrid(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, name);
        grid->CreateGrid(2, columns);
        return grid;
    }

    long Stored(const wxString& path, long fallback = -1) { return m_config->ReadLong(path, fallback); }

    lmtest::TempDir m_dir;
    wxFileConfig* m_config = nullptr;
    wxConfigBase* m_previous = nullptr;
    wxFrame* m_frame = nullptr;
};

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
        wxGrid* grid = NewGrid(2, wxT("x"));
        grid->SetName(c.name);
        grid->SetColSize(0, 41);
        grid->SetColSize(1, 57);
        lmx::SaveGridColumnWidths(grid);
        EXPECT_EQ(Stored(c.group + wxT("/Column0")), 41);
        EXPECT_EQ(Stored(c.group + wxT("/Column1")), 57);
        EXPECT_EQ(m_config->GetPath(), c.group); // the store stays in the group
    }
}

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
