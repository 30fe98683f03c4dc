// The lookup-table editor on documents of the test family: its layouts by
// access level, what it shows, Read, Write and the online switch, in its own
// frame and as a page of the main frame.
#include "src/service/lookuptablepanel.h"

#include "src/base/appservices.h"
#include "src/documents/lookuptableblock.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;
using lmtest::TestFamilyDocument;
using Mode = lmx::PropertyMap::SetMode;

// Writes one property of a parameter straight into the document's parameter vector. It sends no
// change notice here, so a test that expects an open panel to react calls NotifyParameterChanged
// itself. Setting the same id and key again replaces the earlier value, which lets a test run
// FillTable first and then override single entries.
void SetProperty(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& key, const lm::Variant& value)
{
    doc.GetParameterVector()->CreateAndSetProperty(id, key, value, Mode::ConvertOrCreate, nullptr);
}

// Stores under the "value" key. The type inside the variant matters to the tests, since the panel
// formats cells from it: uint32_t, double and std::wstring are all used below.
void SetValue(TestFamilyDocument& doc, lmx::ParameterId id, const lm::Variant& value)
{
    SetProperty(doc, id, wxT("value"), value);
}

// Stores under the "label" key as a wide standard string, the same string type that the table
// name's value uses.
void SetLabel(TestFamilyDocument& doc, lmx::ParameterId id, const wxString& label)
{
    SetProperty(doc, id, wxT("label"), lm::Variant(label.ToStdWstring()));
}

// A drive whose lookup table is filled: header, table values, the points of
// every row with labels "Row<r>_<c>", and both lists with every id present.
void FillTable(TestFamilyDocument& doc)
{
    // 4000000000 is above the int32_t maximum of 2147483647, so a cell that went through a signed
    // 32-bit type would not show the expected text.
    SetValue(doc, 0x180001, lm::Variant(uint32_t{4000000000u}));
    SetLabel(doc, 0x180001, wxT("Header 1"));
    // The low hex digit of the id becomes the value, so 0x180004 holds 4. These four ids get no
    // label.
    for (lmx::ParameterId id = 0x180002; id <= 0x180005; ++id)
        SetValue(doc, id, lm::Variant(uint32_t{id & 0xF}));
    SetValue(doc, 0x180006, lm::Variant(std::wstring(L"Table A")));
    SetLabel(doc, 0x180006, wxT("Name"));
    SetValue(doc, 0x190051, lm::Variant(1.5));
    SetValue(doc, 0x190052, lm::Variant(-2.0));
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Rows start 10 ids apart although only 8 columns are used. Row 0 covers 0x190001 to
            // 0x190008, row 1 starts at 0x19000B, and the last point, row 7 column 7, is 0x19004E,
            // still below the table values at 0x190051.
            const lmx::ParameterId id = 0x190001 + 10 * row + column;
            // The value encodes its position: row 3, column 4 holds 3.4, so a cell filled from the
            // wrong id shows up in the comparison.
            SetValue(doc, id, lm::Variant(row + column / 10.0));
            SetLabel(doc, id, wxString::Format(wxT("Row%d_%d"), row, column));
        }
    }
    // Both ends are included, which gives 257 ids with values 0 to 256. The first id, 0x190064, is
    // the list's own and holds 0; the box is expected to start at 1.
    for (lmx::ParameterId id = 0x190064; id <= 0x190164; ++id)
        SetValue(doc, id, lm::Variant(int32_t(id - 0x190064)));
    // The same shape as the first list, offset by 1000, so the values run from 1000 to 1256 and a
    // mix-up of the two boxes cannot pass.
    for (lmx::ParameterId id = 0x190190; id <= 0x190290; ++id)
        SetValue(doc, id, lm::Variant(int32_t(id - 0x190190 + 1000)));
}

// The list box text for values first .. last, as the box joins them.
wxString Joined(int first, int last)
{
    // The separator goes before every value but the first, so Joined(1, 3) gives "1, 2, 3" with
    // nothing trailing. With first above last the result is empty.
    wxString text;
    for (int v = first; v <= last; ++v)
        text += (v == first ? wxT("") : wxT(", ")) + wxString::Format(wxT("%d"), v);
    return text;
}

// Lets the toolkit dispatch what the X server sent for a while.
void DispatchXEvents()
{
    // Input made by the simulator reaches the program through the X server some time later, so one
    // yield may find nothing yet. Twenty rounds with 10 ms sleeps give it at least 200 ms.
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    Settle();
}

// A press of the button with the mouse, as a user does it.
void Click(wxWindow* button)
{
    wxUIActionSimulator mouse;
    // Screen coordinates are needed because the simulator moves the real pointer. The button
    // therefore has to be shown and uncovered at its centre when this is called.
    const wxRect rect = button->GetScreenRect();
    mouse.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    // The move is dispatched before the press, so the toolkit already knows which window the
    // pointer is over when the click arrives.
    DispatchXEvents();
    mouse.MouseClick();
    DispatchXEvents();
}

// Fixture for tests that either put a bare panel into a frame of their own with ShowPanel, or go
// through the main frame. In the second case host stays null and the fixture's doc is not used.
class LookupTableTest : public lmtest::MainFrameTest {
protected:
    LookupTableTest() { RegisterLookupTableEditor(); }
    ~LookupTableTest() override
    {
        // The destructor body runs before the members are destroyed, so the panel goes while doc
        // still exists. Destroy on a top-level frame only queues the deletion, hence the Settle
        // after it.
        if (host)
            host->Destroy();
        Settle();
    }

    // The panel in a shown frame, at the access level given.
    LookupTablePanel* ShowPanel(TestFamilyDocument* doc, int accessLevel)
    {
        // The level is set before the panel is constructed, because the layout depends on it:
        // level 2 yields no points grid, level 4 yields one.
        SetAccessLevel(accessLevel);
        host = new wxFrame(nullptr, wxID_ANY, wxT("Lookup table"), wxPoint(0, 0), wxSize(900, 900));
        // The host is the panel's parent and deletes it, so the returned pointer is valid only as
        // long as the host lives.
        auto* panel = new LookupTablePanel(doc, host, wxT("panel"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        host->SetSizer(sizer);
        host->Show();
        // Raised and given time to appear, since Click works on whatever window lies under the
        // pointer.
        host->Raise();
        DispatchXEvents();
        return panel;
    }

    // Shared by the tests that use ShowPanel; each test gets a fresh fixture and so starts with an
    // unfilled document.
    TestFamilyDocument doc;
    wxFrame* host = nullptr;
};

TEST_F(LookupTableTest, BelowLevelFourOnlyTheShortHeaderIsShownAndNothingIsRequested)
{
    FillTable(doc);
    // The document counts as online, so the absence of requests checked at the end cannot be put
    // down to a missing connection.
    doc.answers.comThread = true;
    LookupTablePanel* panel = ShowPanel(&doc, 2);
    lmtest::SaveScreenshot(host, wxT("lookup_table_short"));

    wxGrid* header = panel->GetHeaderGrid();
    ASSERT_NE(header, nullptr);
    // The two rows are 0x180001 and 0x180006; the values 0x180002 to 0x180005 in between are left
    // out at this level.
    ASSERT_EQ(header->GetNumberRows(), 2);
    EXPECT_EQ(header->GetRowLabelValue(0), wxT("Header 1"));
    EXPECT_EQ(header->GetCellValue(0, 0), wxT("4000000000"));
    EXPECT_EQ(header->GetRowLabelValue(1), wxT("Name"));
    EXPECT_EQ(header->GetCellValue(1, 0), wxT("Table A"));
    EXPECT_EQ(panel->GetTableValuesGrid(), nullptr);
    EXPECT_EQ(panel->GetPointsGrid(), nullptr);
    EXPECT_EQ(panel->GetFirstListText(), nullptr);
    EXPECT_EQ(panel->GetReadButton(), nullptr);
    EXPECT_EQ(panel->GetWriteButton(), nullptr);
    EXPECT_FALSE(panel->GetTimer().IsRunning());

    // The end-of-read notice refreshes the header only.
    SetValue(doc, 0x180001, lm::Variant(uint32_t{7}));
    doc.NotifyParameterChanged(0x180000);
    EXPECT_TRUE(DeliverUntil([&] { return header->GetCellValue(0, 0) == wxT("7"); }));
    // Checked after the refresh has been seen, so it covers both the opening of the panel and the
    // handling of the notice.
    EXPECT_EQ(doc.CountCalls("RequestValue"), 0u);
}

TEST_F(LookupTableTest, AtLevelFourTheWholeTableIsShown)
{
    FillTable(doc);
    // The overrides have to follow FillTable, which labels the same ids. 0x19000B is the first
    // point of row 1 and 0x190015 the first of row 2, the points whose labels name the rows.
    SetLabel(doc, 0x19000B, wxT("Two_under_scores"));
    SetLabel(doc, 0x190015, wxT("NoUnderscore"));
    SetLabel(doc, 0x190051, wxT("Gain"));
    LookupTablePanel* panel = ShowPanel(&doc, 4);
    lmtest::SaveScreenshot(host, wxT("lookup_table_full"));

    wxGrid* header = panel->GetHeaderGrid();
    ASSERT_EQ(header->GetNumberRows(), 6);
    // Row 3 is the fourth header value, 0x180004, which FillTable set to 4.
    EXPECT_EQ(header->GetCellValue(3, 0), wxT("4"));
    EXPECT_EQ(header->GetCellValue(5, 0), wxT("Table A"));

    wxGrid* values = panel->GetTableValuesGrid();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->GetRowLabelValue(0), wxT("Gain"));
    EXPECT_EQ(values->GetCellValue(0, 0), wxString::Format(wxT("%f"), 1.5));
    EXPECT_EQ(values->GetCellValue(1, 0), wxString::Format(wxT("%f"), -2.0));

    wxGrid* points = panel->GetPointsGrid();
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->GetNumberRows(), 8);
    ASSERT_EQ(points->GetNumberCols(), 8);
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(points->GetColLabelValue(column), wxString::Format(wxT("Value %d"), column + 1));
    EXPECT_EQ(points->GetRowLabelValue(0), wxT("Row0"));
    EXPECT_EQ(points->GetRowLabelValue(1), wxT("Two_under")) << "cut before the last \"_\"";
    EXPECT_EQ(points->GetRowLabelValue(2), wxT("")) << "no \"_\": no label";
    // The point is 3.4. Narrowed to float it is slightly off, but the six decimals of %f still
    // print 3.400000.
    EXPECT_EQ(points->GetCellValue(3, 4), wxString::Format(wxT("%f"), static_cast<float>(3 + 0.4)));

    // Each box: the values after its list's own id, 256 joined, none after the last.
    EXPECT_EQ(panel->GetFirstListText()->GetValue(), Joined(1, 256));
    EXPECT_EQ(panel->GetSecondListText()->GetValue(), Joined(1001, 1256));
    EXPECT_TRUE(panel->GetTimer().IsRunning());
}

TEST_F(LookupTableTest, ACellBeyondThePointsLoadedStaysEmpty)
{
    // Only the first two points of row 0 exist, so two points are loaded instead of 64 and cell
    // (0, 2) is the first one without data.
    SetValue(doc, 0x190001, lm::Variant(1.0));
    SetValue(doc, 0x190002, lm::Variant(2.0));
    LookupTablePanel* panel = ShowPanel(&doc, 4);
    ASSERT_EQ(panel->GetLoadedPoints().size(), 2u);
    EXPECT_EQ(panel->GetPointsGrid()->GetCellValue(0, 1), wxString::Format(wxT("%f"), 2.0));
    EXPECT_EQ(panel->GetPointsGrid()->GetCellValue(0, 2), wxT(""));
    EXPECT_EQ(panel->GetPointsGrid()->GetCellValue(7, 7), wxT(""));
    // No list id was created either, and the box stays empty instead of showing zeros.
    EXPECT_EQ(panel->GetFirstListText()->GetValue(), wxT(""));
}

TEST_F(LookupTableTest, ReadAsksInOrderAndTheEditorReloadsOnceAfterTheLastAnswer)
{
    FillTable(doc);
    doc.answers.comThread = true;
    LookupTablePanel* panel = ShowPanel(&doc, 4);
    ASSERT_TRUE(panel->GetReadButton()->IsEnabled());
    Click(panel->GetReadButton());
    // Thirteen requests: two table values, eight point rows, two lists and the header.
    ASSERT_TRUE(DeliverUntil([&] { return doc.CountCalls("RequestValue") == 13; }));
    std::vector<lmx::ParameterId> asked;
    for (const TestFamilyDocument::Call& call : doc.CallsNamed("RequestValue"))
        asked.push_back(call.id);
    // Each row is asked for by the id just below its first point, 0x190000, 0x19000A and so on in
    // steps of 10. The header 0x180000 comes last, so its answer marks the end of the read.
    EXPECT_EQ(asked, (std::vector<lmx::ParameterId>{0x190051, 0x190052, 0x190000, 0x19000A, 0x190014, 0x19001E,
                                                    0x190028, 0x190032, 0x19003C, 0x190046, 0x190064, 0x190190,
                                                    0x180000}));

    // Answers before the last one change nothing on screen.
    SetValue(doc, 0x190051, lm::Variant(8.25));
    // The document already holds 8.25 here, yet the grid keeps 1.5, because this is not the id
    // that ends the read.
    doc.NotifyParameterChanged(0x190051);
    Settle();
    EXPECT_EQ(panel->GetTableValuesGrid()->GetCellValue(0, 0), wxString::Format(wxT("%f"), 1.5));
    doc.NotifyParameterChanged(0x180000);
    EXPECT_TRUE(DeliverUntil(
        [&] { return panel->GetTableValuesGrid()->GetCellValue(0, 0) == wxString::Format(wxT("%f"), 8.25); }));
}

TEST_F(LookupTableTest, WriteHandsTheBlockToTheDocument)
{
    FillTable(doc);
    doc.answers.comThread = true;
    LookupTablePanel* panel = ShowPanel(&doc, 4);
    Click(panel->GetWriteButton());
    EXPECT_TRUE(DeliverUntil([&] { return doc.CountCalls("SendLUT") == 1; }));
    // Writing does not start a read of its own.
    EXPECT_EQ(doc.CountCalls("RequestValue"), 0u);
}

// The drive's answer to a Write, which comes as the write result of the
// first header value: taken whole, nothing is said; not taken whole, a box
// says that the drive may hold part of the table. Each Write's answer is
// taken once, and an answer no Write awaits says nothing.
TEST_F(LookupTableTest, AWriteTheDriveDidNotTakeWholeIsNamedInABox)
{
    FillTable(doc);
    doc.answers.comThread = true;
    LookupTablePanel* panel = ShowPanel(&doc, 4);
    lmtest::MessageRecorder messages;
    const struct {
        InverterDocument::ParameterError answer;
        // The total recorded so far, not the boxes for this one answer: 0, then 1, then 2, and
        // still 2 after the final success.
        size_t boxes;
    } cases[] = {{InverterDocument::ErrorNone, 0}, {InverterDocument::ErrorNoAnswer, 1},
                 {InverterDocument::ErrorSendFailed, 2}, {InverterDocument::ErrorNone, 2}};
    for (const auto& writeCase : cases) {
        // Click dispatches events before it returns, so the Write is under way when the answer is
        // delivered. The order matters, as an answer that no Write awaits is ignored.
        Click(panel->GetWriteButton());
        doc.NotifyWriteResult(0x180001, writeCase.answer);
        Settle();
        EXPECT_EQ(messages.Count(), writeCase.boxes) << writeCase.answer;
    }
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("may hold part of it"))) << messages.LastMessage();
    EXPECT_EQ(doc.CountCalls("SendLUT"), 4u);
    // All four Writes have had their answers, so this failure belongs to none of them and the
    // count stays at 2.
    doc.NotifyWriteResult(0x180001, InverterDocument::ErrorNoAnswer);
    Settle();
    EXPECT_EQ(messages.Count(), 2u);
}

TEST_F(LookupTableTest, ReadAndWriteFollowTheOnlineStateOnTheNextTick)
{
    doc.answers.comThread = false;
    LookupTablePanel* panel = ShowPanel(&doc, 5);
    EXPECT_FALSE(panel->GetReadButton()->IsEnabled());
    EXPECT_FALSE(panel->GetWriteButton()->IsEnabled());
    // Starting from offline, each value differs from the one before, so every pass is a real
    // change of state.
    for (bool online : {true, false, true}) {
        SCOPED_TRACE(online);
        doc.answers.comThread = online;
        // The buttons still show the previous state, which is the opposite of the new one.
        EXPECT_NE(panel->GetReadButton()->IsEnabled(), online) << "not before the tick";
        // Calling Notify directly runs the timer's handler at once, without waiting for the
        // interval to pass.
        panel->GetTimer().Notify();
        EXPECT_EQ(panel->GetReadButton()->IsEnabled(), online);
        EXPECT_EQ(panel->GetWriteButton()->IsEnabled(), online);
    }
    // A disabled Read sends nothing when pressed.
    doc.answers.comThread = false;
    panel->GetTimer().Notify();
    Click(panel->GetReadButton());
    EXPECT_EQ(doc.CountCalls("RequestValue"), 0u);
}

TEST_F(LookupTableTest, WithoutADocumentNothingIsShownAndTheButtonsStayOff)
{
    // A null document is accepted: the grids are still built at level 4, with empty cells.
    LookupTablePanel* panel = ShowPanel(nullptr, 4);
    EXPECT_TRUE(panel->GetLoadedPoints().empty());
    EXPECT_EQ(panel->GetHeaderGrid()->GetCellValue(0, 0), wxT(""));
    // The tick also has to cope with the null document and must leave Read disabled.
    panel->GetTimer().Notify();
    EXPECT_FALSE(panel->GetReadButton()->IsEnabled());
}

TEST_F(LookupTableTest, TheFrameHoldsTheEditorAndLeavesTheDocumentOnExit)
{
    SetAccessLevel(4);
    TestFamilyDocument* opened = OpenDocument();
    // Filled before the command opens the editor, so the first load already finds the table.
    FillTable(*opened);
    // The main frame's "Lookup Table" command opens the view's frame.
    wxCommandEvent show(wxEVT_MENU, cmd::LookupTable);
    FrameOf(opened)->GetEventHandler()->ProcessEvent(show);
    Settle();
    wxView* view = opened->FindView(wxT("LookupTable"));
    ASSERT_NE(view, nullptr);
    // The view hands out its frame as a plain window, so the cast also proves that the right frame
    // class was created.
    auto* frame = dynamic_cast<LookupTableFrame*>(view->GetFrame());
    ASSERT_NE(frame, nullptr);
    frame->Show();
    Settle();
    lmtest::SaveScreenshot(frame, wxT("lookup_table_frame"));
    EXPECT_NE(frame->GetTitle().Find(wxT(" - Lookup Table")), wxNOT_FOUND) << frame->GetTitle();
    EXPECT_EQ(frame->GetName(), wxT("frame"));
    EXPECT_EQ(frame->GetSize().GetWidth(), 800);
    EXPECT_EQ(frame->GetSize().GetHeight(), 551) << "550, then one more pixel for the layout";
    wxMenuBar* menus = frame->GetMenuBar();
    ASSERT_EQ(menus->GetMenuCount(), 1u);
    EXPECT_EQ(menus->GetMenuLabel(0), wxT("&Lookup Table"));
    ASSERT_NE(menus->FindItem(wxID_EXIT), nullptr);
    EXPECT_EQ(menus->FindItem(wxID_EXIT)->GetItemLabel(), wxT("E&xit"));
    LookupTablePanel* panel = frame->GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetDocument(), opened);
    EXPECT_EQ(panel->GetHeaderGrid()->GetCellValue(5, 0), wxT("Table A"));

    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->ProcessWindowEvent(exit);
    // This has to come before Settle. Closing a frame defers its deletion, so the panel can still
    // be asked here, while afterwards the pointer may dangle.
    EXPECT_EQ(panel->GetDocument(), nullptr) << "the panel leaves the document before the frame closes";
    Settle();
    // No notification reaches the closed editor.
    opened->NotifyParameterChanged(0x180000);
    Settle();
}

TEST_F(LookupTableTest, ThePageShowsTheEditorUnderItsTitleAndFollowsTheDocument)
{
    SetAccessLevel(4);
    TestFamilyDocument* opened = OpenDocument();
    FillTable(*opened);
    MainFrame* mainFrame = FrameOf(opened);
    ASSERT_NE(mainFrame, nullptr);
    mainFrame->ShowLookupTablePage();
    Settle();
    // The cast gives null when another page is current, which the assertion then reports.
    auto* page = dynamic_cast<LookupTableMainPanel*>(mainFrame->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(mainFrame->GetCurrentPageName(), wxT("LUT"));
    // A gradient page like the others, scrolled inside its host.
    EXPECT_EQ(page->GetMode(), MainPanelWithGradient::Scrolled);
    EXPECT_EQ(page->GetHostWindow(), page->GetParent());
    lmtest::SaveScreenshot(mainFrame, wxT("lookup_table_page"));
    bool titled = false;
    // Looks at direct children only; the title is found by its text, as the page offers no
    // accessor for it here.
    for (wxWindow* child : page->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticTextBase*>(child))
            titled = titled || text->GetLabel() == wxT("Lookup Table");
    }
    EXPECT_TRUE(titled);
    ASSERT_NE(page->GetPanel(), nullptr);
    EXPECT_EQ(page->GetPanel()->GetDocument(), opened);
    EXPECT_EQ(page->GetPanel()->GetHeaderGrid()->GetCellValue(5, 0), wxT("Table A"));
    // Taking the document from the page has to reach the editor inside it as well, so both are
    // checked.
    page->SetDocument(nullptr);
    EXPECT_EQ(page->GetPanel()->GetDocument(), nullptr);
    EXPECT_EQ(page->GetDocument(), nullptr);
}

// Needs no fixture or window, because PointsRowLabel is static and works on the text alone.
TEST(LookupTableRowLabel, IsCutBeforeTheLastUnderscore)
{
    struct Case {
        const wchar_t* label;
        const wchar_t* shown;
    };
    // "a_b_c" keeps the earlier underscore and gives "a_b". "_x" has its only underscore at the
    // start, so nothing is left before it, the same result as for a label without one.
    const Case cases[] = {{L"Speed_1", L"Speed"}, {L"a_b_c", L"a_b"}, {L"plain", L""}, {L"", L""}, {L"_x", L""}};
    for (const Case& c : cases)
        EXPECT_EQ(LookupTablePanel::PointsRowLabel(c.label), wxString(c.shown)) << c.label;
}

} // namespace
