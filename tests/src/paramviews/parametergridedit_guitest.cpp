// Editing in the parameter grid and what follows from it: the write of a typed
// value, the reports of refused values, notifications held back while an
// editor is open, the checked writes of copies and drops, Ctrl+C, the cell
// menu, the copy commands of the host window, sorting by a label click and the
// grid as drag source and drop target.
#include "src/paramviews/parametergrid.h"

#include "tests/src/paramviews/parametergrid_support.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxdragdata.h"
#include "common.wx/lmxgridcelleditors.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxvalueeditpopup.h"
#include "common.wx/lmxvaluetable.h"
#include "src/comm/deviceport.h"
#include "src/kit/sharedlook.h"
#include "tests/support/eventpump.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gridtest;

// The upper part of an id is the parameter group, here 2, and the lower part the number within it.
// 0x20001 is 131073 in decimal, the form in which the sidebar command carries it. The second data
// set of the same parameter has an address of its own, 0x100001.
constexpr lmx::ParameterId kFrequency = 0x20001;
constexpr lmx::ParameterId kSpeed = 0x20002;
constexpr lmx::ParameterId kAddress = 0x20003;
constexpr lmx::ParameterId kMode = 0x20004;

// The text form of the table serves two purposes in the tests: as the value_table property of a
// parameter and as the unit that a dragged value of such a parameter carries.
wxString OnOffTable()
{
    lmx::ValueTable table;
    table.Add(0, wxT("Off"));
    table.Add(1, wxT("On"));
    return table.ToString();
}

// Has the same keys 0 and 1 as OnOffTable() but other texts, so a comparison of the two tells
// whether the whole table has to match and not just its numbers.
wxString YesNoTable()
{
    lmx::ValueTable table;
    table.Add(0, wxT("No"));
    table.Add(1, wxT("Yes"));
    return table.ToString();
}

// A parameter whose values are entries of a value table.
void AddModeParameter(GridDocument& doc, lmx::ParameterId id)
{
    // Both data sets start at 1, which is the entry "On". Write level 1 keeps the parameter
    // writable at the access level of the fixture, so a refused drop on it can be put down to the
    // table.
    Set(doc, id,
        {{L"filter_group", lm::Variant(int32_t(1))}, {L"label", Text(L"Mode")}, {L"pwl_rd", lm::Variant(int32_t(1))},
         {L"pwl_wr", lm::Variant(int32_t(1))}, {L"value", lm::Variant(int32_t(1))},
         {L"value_2", lm::Variant(int32_t(1))}, {L"value_table", lm::Variant(OnOffTable().ToStdWstring())}});
}

// Colours are compared as CSS text so that a failing expectation prints a readable value such as
// rgb(255, 255, 0).
std::string Str(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

// What an error box showed, and how the refused cell looked while it was open.
struct Box {
    // The text is copied out of the request, so a test can examine it after the box has been
    // answered.
    std::string message;
    std::vector<std::string> details;
    // Stays empty unless a cell was chosen with Watch() before the box came.
    std::string cellBackground;
    bool editorOpen = false;
};

// Fixture for the editing tests. It replaces the message box by a handler that records what would
// have been shown and answers OK at once, so a refusal never blocks the test run, and it fills the
// document with three parameters that most tests start from.
class GridEditTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The handler runs inside the call that wanted to show the box. That makes it the one
        // moment at which the temporary colour of a refused cell can be observed; by the time the
        // test function goes on, the colour is already restored.
        m_previousHandler = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) {
            Box box;
            box.message = request.message.ToStdString();
            for (const wxString& line : request.details)
                box.details.push_back(line.ToStdString());
            // A row of -1 means that no cell is watched, and asking the grid for the colour of
            // such a cell has to be avoided.
            if (m_watched.first >= 0) {
                box.cellBackground =
                    Str(m_grid->GetCellBackgroundColour(m_watched.first, m_watched.second));
                // The screenshot is taken for the first recorded box only; m_boxes is still empty
                // here because the box is added further down.
                if (m_boxes.empty())
                    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_refused_value"));
            }
            box.editorOpen = m_grid->IsCellEditControlEnabled();
            m_boxes.push_back(box);
            // The code that asked for the box continues as if the user had pressed OK.
            return wxID_OK;
        });
        // The limits 0 to 400 are what the checked writes and drops run into: 500 and 900 are too
        // high, -1 is too low. AddParameter() gives the second data set the same start value, so
        // value_2 is 50 as well.
        AddParameter(m_doc, kFrequency, L"Frequency", 50.0,
                     {{L"unit", Text(L"Hz")}, {L"limit_lo", lm::Variant(0.0)}, {L"limit_hi", lm::Variant(400.0)}});
        AddParameter(m_doc, kSpeed, L"Speed", 1500.0, {{L"unit", Text(L"rpm")}});
        // The address is stored as one number: 192 * 2^24 + 168 * 2^16 + 0 * 2^8 + 10 =
        // 3232235530, shown as 192.168.0.10.
        AddParameter(m_doc, kAddress, L"Address", 3232235530.0, {{L"unit", Text(L"ipv4")}});
        m_doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
        // Makes the document count as that of a connected drive. Tests that need a document loaded
        // from a file set this to false before they initialise the grid.
        m_doc.answers.deviceDocument = true;
    }
    void TearDown() override
    {
        // The handler captures this fixture and reads m_grid, so it is taken out before the base
        // class tears down what it refers to.
        lmx::SetMessageBoxHandler(m_previousHandler);
        GridFixture::TearDown();
    }

    // Row and column are looked up here and kept as plain indices. Call it after the Init call of
    // the grid, and again if a later Init rearranges the rows or columns.
    void Watch(lmx::ParameterId id, const wxString& key)
    {
        m_watched = {m_grid->FindRow(id), m_grid->FindColumn(key)};
    }

    // The ASSERT leaves only this helper when typing fails. The test itself goes on with its next
    // line, so its own expectations may then fail as well.
    void TypeAndEnter(lmx::ParameterId id, const wxString& key, const wxString& text)
    {
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, m_grid->FindRow(id), m_grid->FindColumn(key), text));
    }

    // Returns the writes recorded since the last ClearCalls(), in the order in which they were
    // made. A test that counts the writes of a single step has to clear the calls first.
    std::vector<lmtest::TestFamilyDocument::Call> DeviceWrites() const
    {
        return m_doc.CallsNamed("WriteParameterValue");
    }

    // The column's first cell's centre in grid-window coordinates.
    wxPoint CellCentre(lmx::ParameterId id, const wxString& key) const
    {
        // CellToRect() answers in the coordinates of the unscrolled grid. CalcScrolledPosition()
        // turns them into positions in the visible window, which mouse events and drop targets
        // use.
        const wxRect rect = m_grid->CellToRect(m_grid->FindRow(id), m_grid->FindColumn(key));
        return m_grid->CalcScrolledPosition(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    }

    // The target for cells belongs to the inner grid window. Dropped columns arrive at a different
    // one, on the column label window.
    wxDropTarget* CellDropTarget() const { return m_grid->GetGridWindow()->GetDropTarget(); }

    // The boxes in the order they came. Tests clear the list between steps to tell which step
    // caused a box.
    std::vector<Box> m_boxes;
    // Row and column of the cell whose colour the handler records; -1 stands for none.
    std::pair<int, int> m_watched{-1, -1};
    // The handler that was installed before this test, put back in TearDown().
    lmx::MessageBoxHandler m_previousHandler;
};

// ---- Writing a typed value ----

TEST_F(GridEditTest, ATypedValueGoesToTheDriveOnlyOutsideTheAdministrationModes)
{
    struct Case {
        int mode;
        size_t deviceWrites;
    };
    const Case cases[] = {{ParameterGrid::ParValue, 1}, {ParameterGrid::ParAdmin, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The document lives on across the cases, so calls and value are reset. Otherwise the
        // write of the first case would count in the second, and typing 75 over a stored 75 would
        // be no change.
        m_doc.ClearCalls();
        Set(m_doc, kFrequency, {{L"value", lm::Variant(50.0)}});
        if (c.mode == ParameterGrid::ParValue)
            m_grid->InitParValue(&m_doc, -1);
        else
            m_grid->InitParAdmin(&m_doc, -1);
        TypeAndEnter(kFrequency, wxT("value"), wxT("75"));
        EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
        // The document takes the value in both modes; the modes differ in whether a write to the
        // drive follows.
        EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value"), 0.0), 75.0);
        const auto writes = DeviceWrites();
        ASSERT_EQ(writes.size(), c.deviceWrites);
        if (!writes.empty()) {
            // The answer of the drive comes later as a command event. These fields say where it
            // goes: to the grid itself, under the id by which the grid recognises the reply to a
            // write.
            EXPECT_EQ(writes[0].id, kFrequency);
            EXPECT_EQ(writes[0].handler, m_grid);
            EXPECT_EQ(writes[0].replyId, ParameterGrid::kWriteReplyId);
        }
        // The row follows the document's notification.
        EXPECT_EQ(Cell(kFrequency, wxT("value")), "75 Hz");
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().message;
    }
}

TEST_F(GridEditTest, AnAddressIsWrittenAsItsNumberAndAMalformedOneIsRefused)
{
    struct Case {
        const char* typed;
        double stored;
        size_t deviceWrites;
        bool refused;
    };
    // The order matters because the stored value is not reset in between. The last byte 300 does
    // not fit into 0 to 255, so the first case must leave the start value 3232235530. The second
    // then stores 3232235520 + 30 = 3232235550.
    const Case cases[] = {
        {"192.168.0.300", 3232235530.0, 0, true},
        {"192.168.0.30", 3232235550.0, 1, false},
    };
    m_grid->InitParValue(&m_doc, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_doc.ClearCalls();
        m_boxes.clear();
        Watch(kAddress, wxT("value"));
        // The normal colour is read from the grid instead of being fixed here, so the test does
        // not depend on how the cell is usually painted.
        const std::string before = Str(Background(kAddress, wxT("value")));
        TypeAndEnter(kAddress, wxT("value"), wxString(c.typed));
        EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kAddress, wxT("value"), 0.0), c.stored);
        EXPECT_EQ(DeviceWrites().size(), c.deviceWrites);
        ASSERT_EQ(m_boxes.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            // The message is searched for the error number alone, which keeps the test independent
            // of the wording around it.
            EXPECT_NE(m_boxes[0].message.find("E201"), std::string::npos) << m_boxes[0].message;
            EXPECT_EQ(m_boxes[0].cellBackground, Str(wxColour(255, 255, 0)));
            // The editor has to be closed by the time the box shows, and the yellow has to be gone
            // once the box is answered.
            EXPECT_FALSE(m_boxes[0].editorOpen);
            EXPECT_EQ(Str(Background(kAddress, wxT("value"))), before);
        }
        // The cell shows the address as text again: the old one after a refusal, the new one after
        // the write.
        EXPECT_EQ(Cell(kAddress, wxT("value")), c.refused ? "192.168.0.10" : "192.168.0.30");
    }
}

TEST_F(GridEditTest, ARefusalShowsOneBoxAndOnlyARefusalAtOnceColoursTheCell)
{
    m_grid->InitParValue(&m_doc, -1);
    Watch(kFrequency, wxT("value"));
    // Read before anything is refused, as the reference for both halves of the test.
    const std::string normal = Str(Background(kFrequency, wxT("value")));

    // The document refuses the write at once.
    m_doc.answers.writeResult = InverterDocument::ErrorOffline;
    // The refusal is known as soon as the document returns. The cell is therefore yellow while the
    // box is open and has its normal colour back afterwards.
    TypeAndEnter(kFrequency, wxT("value"), wxT("60"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].cellBackground, Str(wxColour(255, 255, 0)));
    EXPECT_EQ(Str(Background(kFrequency, wxT("value"))), normal);

    // The drive refuses it: the reply reports the error.
    m_boxes.clear();
    // Zero means that the document accepts the write. The error can then only come with the reply
    // of the drive.
    m_doc.answers.writeResult = 0;
    TypeAndEnter(kFrequency, wxT("value"), wxT("70"));
    // No box may show yet: the write was accepted and no reply has arrived.
    EXPECT_TRUE(m_boxes.empty());
    // Plays the part of the drive. The reply is a text-enter command event with the reply id of
    // the grid, the parameter id as its integer and the error code as its extra long, where 0
    // reports success.
    wxCommandEvent reply(wxEVT_TEXT_ENTER, ParameterGrid::kWriteReplyId);
    reply.SetInt(static_cast<int>(kFrequency));
    reply.SetExtraLong(InverterDocument::ErrorNoAnswer);
    // wxPostEvent() queues a copy, so the same event object can be changed and posted again below.
    // Settle() lets the queued copy reach the grid.
    wxPostEvent(m_grid, reply);
    lmtest::Settle();
    ASSERT_EQ(m_boxes.size(), 1u);
    // By the time a late reply comes the user may be working elsewhere in the grid, and the cell
    // keeps its normal colour.
    EXPECT_EQ(m_boxes[0].cellBackground, normal);
    EXPECT_EQ(m_boxes[0].message, m_doc.GetParameterErrorText(InverterDocument::ErrorNoAnswer, kFrequency));

    // A successful reply says nothing.
    m_boxes.clear();
    reply.SetExtraLong(0);
    wxPostEvent(m_grid, reply);
    lmtest::Settle();
    EXPECT_TRUE(m_boxes.empty());
}

// The drive's refusal of a typed value may come while a service's dialog
// runs: a box then would stand over the dialog, so it goes to the status line.
TEST_F(GridEditTest, ARefusalThatComesWhileADialogRunsGoesToTheStatusLine)
{
    m_grid->InitParValue(&m_doc, -1);
    // The frame has no status bar by itself in these tests; without one there would be no status
    // line to read the message from.
    m_frame->CreateStatusBar();
    m_doc.answers.writeResult = 0;
    TypeAndEnter(kFrequency, wxT("value"), wxT("70"));
    wxCommandEvent reply(wxEVT_TEXT_ENTER, ParameterGrid::kWriteReplyId);
    reply.SetInt(static_cast<int>(kFrequency));
    reply.SetExtraLong(InverterDocument::ErrorNoAnswer);
    {
        wxDialog service(m_frame, wxID_ANY, wxT("service"));
        // The function runs while the dialog is modal. Posting and settling inside it makes sure
        // that the grid handles the reply before EndModal() ends the dialog.
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            wxPostEvent(m_grid, reply);
            lmtest::Settle();
            running->EndModal(wxID_OK);
        }});
        EXPECT_EQ(service.ShowModal(), wxID_OK);
    }
    // The handler would have recorded a box, so the empty list together with the status text shows
    // that the message took the other way.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(),
              m_doc.GetParameterErrorText(InverterDocument::ErrorNoAnswer, kFrequency));
}

// A value the document refuses at once is answered by a receipt the grid
// posts to itself, after the editor closed. A dialog the user opened at once
// (the click that opens it comes before the receipt) runs when it comes: a
// box then would stand over that dialog, so the status line says it.
TEST_F(GridEditTest, ARefusalAtOnceWhoseReceiptComesWhileADialogRunsGoesToTheStatusLine)
{
    m_grid->InitParValue(&m_doc, -1);
    m_frame->CreateStatusBar();
    m_doc.answers.writeResult = InverterDocument::ErrorOffline;
    // The receipt of the grid must still be waiting in the queue when the dialog starts, so
    // nothing between this line and ShowModal() may process events.
    ASSERT_TRUE(gridtest::TypeAndPressEnter(m_grid, m_grid->FindRow(kFrequency), m_grid->FindColumn(wxT("value")),
                                            wxT("60")));
    // The text is taken while the dialog is open, since the point is what the user can read at
    // that moment.
    wxString statusWhileItRan;
    {
        wxDialog service(m_frame, wxID_ANY, wxT("service"));
        // The driver closes this dialog by pressing its OK button, so the dialog needs one.
        service.SetSizerAndFit(service.CreateButtonSizer(wxOK));
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            // This is where the waiting receipt is handled, with the dialog already running.
            lmtest::Settle();
            statusWhileItRan = m_frame->GetStatusBar()->GetStatusText();
            lmtest::SaveScreenArea(m_frame->GetScreenRect().Union(running->GetScreenRect()),
                                   wxT("parametergrid_refusal_under_a_dialog"));
            lmtest::PressButton(running, wxID_OK);
        }});
        EXPECT_EQ(service.ShowModal(), wxID_OK);
    }
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().message;
    EXPECT_EQ(statusWhileItRan, m_doc.GetParameterErrorText(InverterDocument::ErrorOffline, kFrequency));
}

TEST_F(GridEditTest, NotificationsDuringAnOpenEditorAreHandledAfterItClosed)
{
    Set(m_doc, kSpeed, {{L"value", lm::Variant(150.0)}});
    m_grid->InitParValue(&m_doc, -1);
    m_grid->SetGridCursor(m_grid->FindRow(kSpeed), m_grid->FindColumn(wxT("value")));
    m_grid->EnableCellEditControl();
    ASSERT_TRUE(m_grid->IsCellEditControlEnabled());
    // GetCellEditor() hands out a counted reference, which the DecRef() further down gives back.
    // The editor is needed here just to reach its popup.
    auto* editor = dynamic_cast<lmx::GridCellPopupEditor*>(
        m_grid->GetCellEditor(m_grid->GetGridCursorRow(), m_grid->GetGridCursorCol()));
    ASSERT_NE(editor, nullptr);
    // The rest of the test depends on the editor staying open while events are processed; a popup
    // that closed on a change of focus would let the notifications through early.
    if (editor->GetOpenPopup())
        KeepOpenWhenOthersTakeTheFocus(editor->GetOpenPopup());
    editor->DecRef();
    Set(m_doc, kSpeed, {{L"value", lm::Variant(180.0)}});
    // Sent twice on purpose: the pending list must hold the id once, so that the row is refreshed
    // once however many notifications came in the meantime.
    m_doc.NotifyParameterChanged(kSpeed);
    m_doc.NotifyParameterChanged(kSpeed);
    lmtest::Settle();
    EXPECT_EQ(Cell(kSpeed, wxT("value")), "150 rpm") << "the cell under the editor stays";
    EXPECT_EQ(m_grid->GetPendingIds(), std::vector<lmx::ParameterId>{kSpeed});
    m_grid->DisableCellEditControl();
    // The list is emptied as soon as the editor closes. The cell text is checked after Settle(),
    // once the events this caused have been processed.
    EXPECT_TRUE(m_grid->GetPendingIds().empty());
    lmtest::Settle();
    EXPECT_EQ(Cell(kSpeed, wxT("value")), "180 rpm");
}

// ---- Checked writes ----

TEST_F(GridEditTest, CheckedWritesRefuseWhatCannotBeWritten)
{
    // Write level 1 rules out the access level as the reason for the refusal; what remains is the
    // group, 3 instead of 2.
    Set(m_doc, 0x30001, {{L"value", lm::Variant(1.0)}, {L"pwl_wr", lm::Variant(int32_t(1))}});
    AddParameter(m_doc, 0x20010, L"Locked", 1.0, {{L"pwl_wr", lm::Variant(int32_t(5))}});
    // The property exists but is false. Its mere presence is what takes the second data set away
    // from the parameter.
    AddParameter(m_doc, 0x20011, L"Single", 1.0, {{L"no_data_set", lm::Variant(false)}});
    struct Case {
        const char* name;
        lmx::ParameterId id;
        const wchar_t* key;
        double value;
        int error;
    };
    // The first three cases fail because the target cannot be written at all, the next two because
    // of the limits 0 and 400. The limits hold for the second data set too, as -1 for value_2
    // shows. 80 lies within them and is written.
    const Case cases[] = {
        {"not a parameter of group 2", 0x30001, L"value", 2.0, InverterDocument::ErrorNotWritable},
        {"not writable at this level", 0x20010, L"value", 2.0, InverterDocument::ErrorNotWritable},
        {"a second data set it does not have, even marked false", 0x20011, L"value_2", 2.0,
         InverterDocument::ErrorNotWritable},
        {"above the upper limit", kFrequency, L"value", 500.0, InverterDocument::ErrorInvalidValue},
        {"below the lower limit in data set 2", kFrequency, L"value_2", -1.0, InverterDocument::ErrorInvalidValue},
        {"within the limits", kFrequency, L"value", 80.0, InverterDocument::ErrorNone},
    };
    m_grid->InitParValue(&m_doc, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.ClearCalls();
        // The value is read anew in each case, so a refusal is compared with what was stored just
        // before the attempt.
        const double before = m_doc.GetPropertyDouble(c.id, c.key, 0.0);
        // WriteCellDouble() returns the error text and leaves showing it to the caller; an empty
        // string means that the value was written.
        const wxString error = m_grid->WriteCellDouble(c.id, c.key, c.value);
        if (c.error == InverterDocument::ErrorNone) {
            EXPECT_TRUE(error.empty()) << error;
            EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(c.id, c.key, 0.0), c.value);
            ASSERT_EQ(DeviceWrites().size(), 1u);
            // The drive's answer comes back to the grid, which shows a refusal.
            EXPECT_EQ(DeviceWrites()[0].replyId, ParameterGrid::kWriteReplyId);
        } else {
            EXPECT_EQ(error, m_doc.GetParameterErrorText(c.error, c.id));
            EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(c.id, c.key, 0.0), before);
            EXPECT_TRUE(DeviceWrites().empty());
        }
    }
}

// ---- Ctrl+C ----

TEST_F(GridEditTest, CtrlCPutsTheCellTextOnTheClipboardAndCtrlVIsNotHandled)
{
    Set(m_doc, kFrequency, {{L"value", lm::Variant(12.5)}});
    m_grid->InitParValue(&m_doc, -1);
    m_grid->SetGridCursor(m_grid->FindRow(kFrequency), m_grid->FindColumn(wxT("value")));
    // The copied text is the displayed one, unit included, and not the bare number.
    ASSERT_EQ(m_grid->GetCopyText(), wxT("12.5 Hz"));
    // The key goes to the inner grid window, which is the window that has the focus when a user
    // works in the cells.
    auto press = [this](int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetControlDown(true);
        event.SetEventObject(m_grid->GetGridWindow());
        m_grid->GetGridWindow()->ProcessWindowEvent(event);
        lmtest::Settle();
    };
    press('C');
    // Stays empty if the clipboard cannot be opened or holds no text, and the comparison below
    // then fails.
    wxString copied;
    if (wxTheClipboard->Open()) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            copied = text.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(copied, wxT("12.5 Hz"));
    press('V');
    EXPECT_EQ(Cell(kFrequency, wxT("value")), "12.5 Hz");
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
    EXPECT_TRUE(m_doc.CallsNamed("WriteParameterValue").empty());
}

// ---- The cell menu ----

// The items of a menu by id, separators as "-".
std::string MenuIds(wxMenu& menu)
{
    std::string ids;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!ids.empty())
            ids += ' ';
        ids += item->IsSeparator() ? std::string("-") : std::to_string(item->GetId());
    }
    return ids;
}

TEST_F(GridEditTest, TheCellMenuFollowsColumnModeDataSetsAndDocumentKind)
{
    AddParameter(m_doc, 0x20010, L"Locked", 1.0, {{L"pwl_wr", lm::Variant(int32_t(5))}});
    struct Case {
        const char* name;
        int mode;
        bool two;
        bool device;
        bool compare;
        lmx::ParameterId id;
        const wchar_t* key;
        // What BuildCellMenu() returns is separate from the number of items: a value cell of a
        // file with one data set answers true with an empty menu, the status column answers false.
        bool menu;
        const char* items;
    };
    // 6003 and 6004 add to the sidebar and need a drive. 6023 copies one value to the second data
    // set, 6025 copies all displayed ones. The locked parameter loses 6023 but keeps 6025, which
    // concerns the other rows too. The administration offers both copies even with one data set.
    const Case cases[] = {
        {"value, one data set", ParameterGrid::ParValue, false, true, false, kFrequency, L"value", true, "6003"},
        {"value of a file", ParameterGrid::ParValue, false, false, false, kFrequency, L"value", true, ""},
        {"value, two data sets", ParameterGrid::ParValue, true, true, false, kFrequency, L"value", true,
         "6003 - 6023 - 6025"},
        {"value 2", ParameterGrid::ParValue, true, true, false, kFrequency, L"value_2", true, "6004 - 6024 - 6028"},
        {"name", ParameterGrid::ParValue, true, true, false, kFrequency, L"label", true, "6003 6004"},
        {"number of a file", ParameterGrid::ParValue, true, false, false, kFrequency, L"dravon_id", true, ""},
        {"value not writable", ParameterGrid::ParValue, true, true, false, 0x20010, L"value", true, "6003 - 6025"},
        {"compare 1", ParameterGrid::ParValue, true, true, true, kFrequency, L"compare_value", true, "6031 - 6029"},
        {"compare 2", ParameterGrid::ParValue, true, true, true, kFrequency, L"compare_value_2", true,
         "6032 - 6027"},
        {"compare 1, one data set", ParameterGrid::ParValue, false, true, true, kFrequency, L"compare_value", true,
         "6031 - 6029"},
        {"administration of a file", ParameterGrid::ParAdmin, false, false, false, kFrequency, L"value", true,
         "6023 - 6025"},
        {"id list", ParameterGrid::IdList, false, true, false, kFrequency, L"value", true, "6023 - 6025"},
        {"acceptance", ParameterGrid::ParValue, false, true, false, kFrequency, L"status", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is brought into the state of the case before the grid is initialised,
        // because the Init call works from what it finds there.
        SetTwoDataSets(m_doc, c.two);
        m_doc.answers.deviceDocument = c.device;
        // The suffix u gives both list elements the same type, without which the compiler cannot
        // deduce the list.
        for (lmx::ParameterId id : {kFrequency, 0x20010u}) {
            if (c.compare) {
                Set(m_doc, id, {{L"compare_value", lm::Variant(1.0)}, {L"compare_value_2", lm::Variant(2.0)}});
            } else {
                // The document is shared by the cases, so compare values left by an earlier one
                // are removed. The grid would otherwise still have something to compare with.
                m_doc.GetParameterVector()->RemoveProperty(id, wxT("compare_value"));
                m_doc.GetParameterVector()->RemoveProperty(id, wxT("compare_value_2"));
            }
        }
        if (c.mode == ParameterGrid::ParValue)
            m_grid->InitParValue(&m_doc, -1);
        else if (c.mode == ParameterGrid::ParAdmin)
            m_grid->InitParAdmin(&m_doc, -1);
        else
            m_grid->InitIdList(&m_doc, {kFrequency});
        wxMenu menu;
        wxRect frame;
        const int row = m_grid->FindRow(c.id);
        const int col = m_grid->FindColumn(c.key);
        ASSERT_GE(col, 0);
        EXPECT_EQ(m_grid->BuildCellMenu(row, col, menu, frame), c.menu);
        EXPECT_EQ(MenuIds(menu), c.items);
        if (c.menu) {
            EXPECT_FALSE(frame.IsEmpty());
        }
    }
}

TEST_F(GridEditTest, MenuItemsNameTheColumnsTheyCopyBetween)
{
    SetTwoDataSets(m_doc, true);
    m_grid->InitParValue(&m_doc, -1);
    wxMenu menu;
    wxRect frame;
    // The titles inside the labels come from the columns involved, so the source and target of a
    // copy can be read from the item.
    ASSERT_TRUE(m_grid->BuildCellMenu(m_grid->FindRow(kFrequency), m_grid->FindColumn(wxT("value")), menu, frame));
    EXPECT_EQ(menu.GetLabel(6003), wxT("&Add 'Value' to sidebar"));
    EXPECT_EQ(menu.GetLabel(6023), wxT("Copy 'Value' to 'Value 2'"));
    EXPECT_EQ(menu.GetLabel(6025), wxT("Copy all &displayed 'Value' to 'Value 2'"));
    EXPECT_EQ(menu.GetHelpString(6025), wxT("Copy 'Value' to 'Value 2' for all displayed parameters"));
    wxMenu file;
    // Called without a grid object, so a menu that the host window builds can get the item with
    // the same label.
    ParameterGrid::AppendCopyAllCompare2ToValue2Item(&file);
    EXPECT_EQ(file.GetLabel(6027), wxT("Copy all &displayed 'Compare 2' to 'Value 2'"));
}

TEST_F(GridEditTest, AddToSideBarPostsTheIdAndTheSecondDataSetsAddress)
{
    SetTwoDataSets(m_doc, true);
    m_grid->InitParValue(&m_doc, -1);
    std::vector<wxString> commands;
    // The event type is a plain number here. The tag adds the event class that this form of Bind()
    // needs.
    m_frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT),
                  [&](wxCommandEvent& event) { commands.push_back(event.GetString()); });
    // The menu commands act on the cell for which the menu was opened. No menu opens in this test,
    // so the cell is set by hand.
    m_grid->SetContextCell(m_grid->FindRow(kFrequency), m_grid->FindColumn(wxT("label")));
    for (int id : {6003, 6004}) {
        wxCommandEvent command(wxEVT_MENU, id);
        m_grid->ProcessWindowEvent(command);
    }
    EXPECT_TRUE(commands.empty()) << "posted, not sent";
    lmtest::Settle();
    // 131073 is 0x20001, the id itself. 1048577 is 0x100001, the address of the same parameter in
    // the second data set.
    EXPECT_EQ(commands, (std::vector<wxString>{wxT("add2sidebar(131073)"), wxT("add2sidebar(1048577)")}));
}

// ---- Copying ----

TEST_F(GridEditTest, CopyAllCollectsTheFailuresInOneBox)
{
    SetTwoDataSets(m_doc, true);
    // Each of the three has the value 100 and an upper limit of 50, so copying value to value_2 is
    // refused for each and gives the three detail lines expected below.
    for (lmx::ParameterId id : {0x20020u, 0x20021u, 0x20022u})
        AddParameter(m_doc, id, L"Limited", 100.0, {{L"limit_hi", lm::Variant(50.0)}, {L"value_2", lm::Variant(1.0)}});
    // This copy would be valid by itself, since 60 lies between 0 and 400. It shows that the
    // refusals of other rows hold it back.
    Set(m_doc, kFrequency, {{L"value", lm::Variant(60.0)}, {L"value_2", lm::Variant(10.0)}});
    m_grid->InitParValue(&m_doc, -1);
    wxCommandEvent copyAll(wxEVT_MENU, 6025);
    // The command is sent to the frame and not to the grid, as a menu of the host window does it;
    // the grid has to pick it up there.
    m_frame->ProcessWindowEvent(copyAll);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].message, "Errors occurred when copying values:");
    EXPECT_EQ(m_boxes[0].details.size(), 3u);
    // Every value is checked before the first write: with one refused, none is copied.
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value_2"), 0.0), 10.0);
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(0x20020, wxT("value_2"), 0.0), 1.0);
    EXPECT_TRUE(DeviceWrites().empty());
}

TEST_F(GridEditTest, CopyAllInTheAdministrationChangesOnlyTheDocument)
{
    Set(m_doc, kFrequency, {{L"value", lm::Variant(60.0)}, {L"value_2", lm::Variant(10.0)}});
    m_grid->InitParAdmin(&m_doc, -1);
    wxCommandEvent copyAll(wxEVT_MENU, 6025);
    m_frame->ProcessWindowEvent(copyAll);
    // The copy works although no second data set was switched on, and it does so without a write
    // to the drive.
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value_2"), 0.0), 60.0);
    EXPECT_TRUE(DeviceWrites().empty());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(GridEditTest, CopyingOneValueReportsWhatCannotBeCopied)
{
    AddParameter(m_doc, 0x20010, L"Locked", 1.0, {{L"pwl_wr", lm::Variant(int32_t(5))}});
    SetTwoDataSets(m_doc, true);
    Set(m_doc, kFrequency, {{L"compare_value", lm::Variant(70.0)}});
    m_grid->InitParValue(&m_doc, -1);
    struct Case {
        const char* name;
        lmx::ParameterId id;
        const wchar_t* source;
        const wchar_t* target;
        int error;
    };
    // Speed has no compare value, so there is nothing to copy and the error is that of an invalid
    // value. Frequency got 70 above, which is within its limits and ends up in value.
    const Case cases[] = {
        {"read-only target", 0x20010, L"value", L"value_2", InverterDocument::ErrorNotWritable},
        {"no source property", kSpeed, L"compare_value", L"value", InverterDocument::ErrorInvalidValue},
        {"compare 1 to value", kFrequency, L"compare_value", L"value", InverterDocument::ErrorNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString error = m_grid->CopyCell(m_grid->FindRow(c.id), c.source, c.target);
        // ErrorNone is zero and selects the empty string, the sign of success.
        EXPECT_EQ(error, c.error ? m_doc.GetParameterErrorText(c.error, c.id) : wxString());
    }
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value"), 0.0), 70.0);
    // A row of -1 names no parameter, so the text carries a general error number.
    EXPECT_NE(m_grid->CopyCell(-1, wxT("value"), wxT("value_2")).Find(wxT("E99999")), wxNOT_FOUND);
}

TEST_F(GridEditTest, TheHostsMenuItemsAreEnabledByDataSetsAndCompareValues)
{
    struct Case {
        int mode;
        bool two;
        bool compare;
        bool dataSet6022;
        bool compare6029;
        bool compare6027;
    };
    // 6022 is enabled by two data sets or by the administration mode, 6029 by a compare value.
    // 6027 copies the second compare value to the second data set and needs both conditions, as
    // the last case shows.
    const Case cases[] = {
        {ParameterGrid::ParValue, false, false, false, false, false},
        {ParameterGrid::ParAdmin, false, false, true, false, false},
        {ParameterGrid::ParValue, true, false, true, false, false},
        {ParameterGrid::ParValue, false, true, false, true, false},
        {ParameterGrid::ParValue, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << c.two << c.compare);
        SetTwoDataSets(m_doc, c.two);
        if (c.compare)
            Set(m_doc, kFrequency, {{L"compare_value", lm::Variant(1.0)}});
        else
            m_doc.GetParameterVector()->RemoveProperty(kFrequency, wxT("compare_value"));
        if (c.mode == ParameterGrid::ParValue)
            m_grid->InitParValue(&m_doc, -1);
        else
            m_grid->InitParAdmin(&m_doc, -1);
        auto enabled = [this](int id) {
            wxUpdateUIEvent update(id);
            // The state starts as enabled, so a result of false can only come from a handler that
            // switched the item off.
            update.Enable(true);
            m_frame->ProcessWindowEvent(update);
            return update.GetEnabled();
        };
        EXPECT_EQ(enabled(6022), c.dataSet6022);
        EXPECT_EQ(enabled(6029), c.compare6029);
        EXPECT_EQ(enabled(6027), c.compare6027);
    }
}

TEST_F(GridEditTest, AGridThatGoesTakesOnlyItsOwnCommandsWithIt)
{
    Set(m_doc, kFrequency, {{L"value", lm::Variant(60.0)}, {L"value_2", lm::Variant(10.0)}});
    // Both grids have the same frame as parent and listen there for the commands of the host
    // window. Destroying one must remove its own handlers and leave those of the other in place.
    auto* second = new ParameterGrid(m_frame, wxID_ANY);
    second->InitParAdmin(&m_doc, -1);
    m_grid->InitParAdmin(&m_doc, -1);
    second->Destroy();
    wxCommandEvent copyAll(wxEVT_MENU, 6025);
    m_frame->ProcessWindowEvent(copyAll);
    // The remaining grid carried out the copy: value_2 changed from 10 to 60.
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value_2"), 0.0), 60.0);
    wxUpdateUIEvent update(6022);
    m_frame->ProcessWindowEvent(update);
    // True when some handler called Enable() on the event, whichever state it chose. It shows that
    // the update request still reaches a grid.
    EXPECT_TRUE(update.GetSetEnabled());
}

// ---- Sorting and the right button ----

TEST_F(GridEditTest, ALabelClickSortsTheAdministrationFromLevelFour)
{
    // Index order is the reverse of number order.
    Set(m_doc, kFrequency, {{L"index", lm::Variant(int32_t(9))}});
    Set(m_doc, kAddress, {{L"index", lm::Variant(int32_t(1))}});
    // A click on a column label is reported with row -1. The event is sent directly, so the test
    // needs no mouse position.
    auto click = [this](const wxString& key) {
        wxGridEvent event(m_grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, m_grid, -1, m_grid->FindColumn(key));
        m_grid->ProcessWindowEvent(event);
    };
    SetAccessLevel(4);
    m_grid->InitParAdmin(&m_doc, -1);
    click(wxT("dravon_id"));
    // A click on the number column sorts by group, which puts Frequency with the lowest id first.
    // By index Address comes first, having 1 against the 9 of Frequency.
    EXPECT_EQ(m_grid->GetSortCriterion(), InverterDocument::SortByGroup);
    EXPECT_EQ(m_grid->GetSortColumn(), m_grid->FindColumn(wxT("dravon_id")));
    EXPECT_EQ(m_grid->GetIds().front(), kFrequency);
    click(wxT("index"));
    EXPECT_EQ(m_grid->GetSortCriterion(), InverterDocument::SortByIndex);
    EXPECT_EQ(m_grid->GetSortColumn(), m_grid->FindColumn(wxT("index")));
    EXPECT_EQ(m_grid->GetIds().front(), kAddress);
    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_sorted_by_index"));

    // One level lower the same click must change neither the criterion nor the order. Both are
    // read after the new Init call, which may itself set them.
    SetAccessLevel(3);
    m_grid->InitParAdmin(&m_doc, -1);
    const std::vector<lmx::ParameterId> before = m_grid->GetIds();
    const int criterion = m_grid->GetSortCriterion();
    click(wxT("dravon_id"));
    EXPECT_EQ(m_grid->GetSortCriterion(), criterion);
    EXPECT_EQ(m_grid->GetIds(), before);
}

TEST_F(GridEditTest, ARightClickBesideTheCellsIsTheParentsContextMenuRequest)
{
    m_grid->InitParValue(&m_doc, -1);
    int requests = 0;
    int cellClicks = 0;
    m_frame->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++requests; });
    // Bound last, so it runs first: the test sees the grid's report and no menu opens.
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [&](wxGridEvent&) { ++cellClicks; });
    struct Case {
        const char* name;
        bool belowRows;
        int requests;
        int cellClicks;
    };
    const Case cases[] = {{"below the last row", true, 1, 0}, {"over a cell", false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests = 0;
        cellClicks = 0;
        // Three pixels above the lower edge of the window, which lies below the last row as long
        // as the few parameters do not fill the window.
        const wxPoint where = c.belowRows ? wxPoint(5, m_grid->GetGridWindow()->GetClientSize().y - 3)
                                          : CellCentre(kSpeed, wxT("label"));
        wxMouseEvent press(wxEVT_RIGHT_DOWN);
        press.SetPosition(where);
        press.SetEventObject(m_grid->GetGridWindow());
        m_grid->GetGridWindow()->ProcessWindowEvent(press);
        // Press and release are both sent, at the same place, so the test covers the complete
        // click whichever of the two the grid reacts to.
        wxMouseEvent release(wxEVT_RIGHT_UP);
        release.SetPosition(where);
        release.SetEventObject(m_grid->GetGridWindow());
        m_grid->GetGridWindow()->ProcessWindowEvent(release);
        lmtest::Settle();
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(cellClicks, c.cellClicks);
    }
}

// ---- Drag and drop ----

TEST_F(GridEditTest, ACellDragCarriesTheParameterTheRowAndTheValue)
{
    SetTwoDataSets(m_doc, true);
    AddModeParameter(m_doc, kMode);
    // The table below keeps a bare pointer into this string, so it has to be a named variable that
    // lives until the end of the loop.
    const wxString table = OnOffTable();
    struct Case {
        const char* name;
        bool device;
        lmx::ParameterId id;
        const wchar_t* key;
        uint32_t nativeId; // 0: none
        bool rowText;
        const wxChar* unit; // null: no value
        double value;
    };
    // A drive adds the parameter id and the text of the row, a value column adds the value with
    // its unit. The name column of a file offers neither and gives no drag data. For value_2 the
    // id is the address in the second data set, 0x100001, and for a parameter with a value table
    // the table text stands in for the unit.
    const Case cases[] = {
        {"name of a drive", true, kFrequency, L"label", kFrequency, true, nullptr, 0},
        {"name of a file", false, kFrequency, L"label", 0, false, nullptr, 0},
        {"value of a drive", true, kFrequency, L"value", kFrequency, true, wxT("Hz"), 50.0},
        {"value 2 of a drive", true, kFrequency, L"value_2", 0x100001, true, wxT("Hz"), 50.0},
        {"value of a file", false, kSpeed, L"value", 0, false, wxT("rpm"), 1500.0},
        {"value with a value table", false, kMode, L"value", 0, false, table.wc_str(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.answers.deviceDocument = c.device;
        m_grid->InitParValue(&m_doc, -1);
        const int row = m_grid->FindRow(c.id);
        // The caller owns the returned object. The parts fetched from it below belong to the
        // composite and must not be deleted separately.
        std::unique_ptr<wxDataObjectComposite> data(m_grid->CreateCellDragData(row, m_grid->FindColumn(c.key)));
        const bool anything = c.nativeId != 0 || c.unit != nullptr;
        ASSERT_EQ(data != nullptr, anything);
        if (!data)
            continue;
        auto* native = dynamic_cast<lmx::DataObjectZSPNativeID*>(
            data->GetObject(wxDataFormat(wxT("application/vnd.zsp-nativeid"))));
        // A missing part counts as 0, which the table uses for "none".
        EXPECT_EQ(native ? native->GetId() : 0u, c.nativeId);
        auto* text = dynamic_cast<wxTextDataObject*>(data->GetObject(wxDataFormat(wxDF_UNICODETEXT)));
        EXPECT_EQ(text != nullptr, c.rowText);
        if (text) {
            EXPECT_EQ(text->GetText(), m_grid->GetRowText(row));
        }
        auto* value = dynamic_cast<lmx::DataObjectValue*>(
            data->GetObject(wxDataFormat(wxT("application/vnd.lm-double-value"))));
        EXPECT_EQ(value != nullptr, c.unit != nullptr);
        if (value) {
            EXPECT_EQ(value->GetUnit(), wxString(c.unit));
            EXPECT_DOUBLE_EQ(value->GetValue(), c.value);
        }
    }
    EXPECT_TRUE(m_grid->CanDragCell());
    m_grid->InitMMIAdmin(&m_doc, -1);
    EXPECT_FALSE(m_grid->CanDragCell()) << "cells of the MMI administration are not dragged";
}

TEST_F(GridEditTest, TheRowTextListsNumberNameValuesAndCompareValues)
{
    SetTwoDataSets(m_doc, true);
    Set(m_doc, kFrequency, {{L"compare_value", lm::Variant(40.0)}, {L"compare_value_2", lm::Variant(45.0)}});
    m_grid->InitParValue(&m_doc, -1);
    const int row = m_grid->FindRow(kFrequency);
    // The number is taken from its own cell, so the test fixes the order and the separators of the
    // text but not the way a number is formatted.
    const wxString number = m_grid->GetCellValue(row, m_grid->FindColumn(wxT("dravon_id")));
    EXPECT_EQ(m_grid->GetRowText(row),
              number + wxT(" Frequency = 50 Hz | 50 Hz ( Compare = 40 Hz | 45 Hz ) \n"));
}

TEST_F(GridEditTest, AValueIsAcceptedWhileDraggingOnlyWhereItsUnitFits)
{
    AddModeParameter(m_doc, kMode);
    const wxString onOff = OnOffTable();
    const wxString yesNo = YesNoTable();
    // The unit is Hz like that of the dragged value, which leaves the write level as the only
    // reason to refuse.
    AddParameter(m_doc, 0x20010, L"Locked", 1.0, {{L"unit", Text(L"Hz")}, {L"pwl_wr", lm::Variant(int32_t(5))}});
    m_grid->InitParValue(&m_doc, -1);
    struct Case {
        const char* name;
        const wxChar* unit; // null: a value without unit
        lmx::ParameterId target;
        wxDragResult result;
    };
    // A value with a unit is accepted where the unit is the same, and a value table counts as
    // equal only if its text is. A value without a unit fits everywhere a value can be written.
    const Case cases[] = {
        {"Hz onto rpm", L"Hz", kSpeed, wxDragNone},
        {"Hz onto Hz", L"Hz", kFrequency, wxDragCopy},
        {"Hz onto a read-only Hz cell", L"Hz", 0x20010, wxDragNone},
        {"a value table onto the same table", onOff.wc_str(), kMode, wxDragCopy},
        {"a value table onto another", yesNo.wc_str(), kMode, wxDragNone},
        {"no unit onto rpm", nullptr, kSpeed, wxDragCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source's data object tells the program what is being dragged.
        lmx::DataObjectValue dragged(c.unit ? wxString(c.unit) : lmx::DataObjectValue::NoUnit(), 5.0);
        const wxPoint at = CellCentre(c.target, wxT("value"));
        EXPECT_EQ(CellDropTarget()->OnDragOver(at.x, at.y, wxDragCopy), c.result);
    }
    // With a unit that suits Frequency, the name column still refuses: only the column decides
    // here.
    lmx::DataObjectValue dragged(wxT("Hz"), 5.0);
    const wxRect name = m_grid->CellToRect(0, m_grid->FindColumn(wxT("label")));
    EXPECT_EQ(CellDropTarget()->OnDragOver(name.x + 2, name.y + 2, wxDragCopy), wxDragNone);
}

TEST_F(GridEditTest, ADroppedValueIsWrittenAndOneFromElsewhereIsCheckedFirst)
{
    m_grid->InitParValue(&m_doc, -1);
    const wxPoint frequency = CellCentre(kFrequency, wxT("value"));
    {
        // From this program: the unit was checked while dragging.
        lmx::DataObjectValue dragged(wxT("Hz"), 80.0);
        // The object exists while the drop is handled, as in a real drag within the program. The
        // block ends its life before the next part begins.
        EXPECT_EQ(m_grid->OnValueDrop(frequency.x, frequency.y, dragged), wxDragCopy);
    }
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value"), 0.0), 80.0);
    EXPECT_EQ(DeviceWrites().size(), 1u);

    // From another instance: nothing of this program is being dragged, the transferred unit is tested.
    ASSERT_EQ(lmx::DataObjectValue::GetDraggedUnit(), lmx::DataObjectValue::NoUnit());
    lmx::DataObjectValue received;
    lmx::DataObjectValue wrongUnit(wxT("rpm"), 90.0);
    // The value is turned into bytes and read back into another object, which is what reaches the
    // program when the source is a different process.
    std::vector<char> bytes(wrongUnit.GetDataSize());
    wrongUnit.GetDataHere(bytes.data());
    received.SetData(bytes.size(), bytes.data());
    // The bytes already hold "rpm". Taking the unit off the object that is still alive keeps the
    // program from regarding it as its own drag, so the drop has to rely on the received unit.
    wrongUnit.SetUnit(lmx::DataObjectValue::NoUnit());
    EXPECT_EQ(m_grid->OnValueDrop(frequency.x, frequency.y, received), wxDragNone);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].message.find("E201"), std::string::npos) << m_boxes[0].message;
    // The refused drop leaves the 80 of the first one in place.
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value"), 0.0), 80.0);

    // A refused value still answers copy, after the box.
    m_boxes.clear();
    // 900 exceeds the upper limit of 400, while the unit is right. The refusal therefore comes
    // from the write and not from the check of the unit.
    lmx::DataObjectValue tooHigh(wxT("Hz"), 900.0);
    EXPECT_EQ(m_grid->OnValueDrop(frequency.x, frequency.y, tooHigh), wxDragCopy);
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(GridEditTest, AColumnDroppedOnAValueColumnCopiesAllDisplayedValues)
{
    SetTwoDataSets(m_doc, true);
    for (lmx::ParameterId id : {kFrequency, kSpeed})
        Set(m_doc, id, {{L"compare_value", lm::Variant(42.0)}, {L"compare_value_2", lm::Variant(43.0)}});
    m_grid->InitParValue(&m_doc, -1);
    // Cells and labels share their horizontal position, so the centre of a label is derived from
    // the cell of row 0 in the same column.
    auto labelX = [this](const wxString& key) {
        const wxRect rect = m_grid->CellToRect(0, m_grid->FindColumn(key));
        return m_grid->CalcScrolledPosition(wxPoint(rect.x + rect.width / 2, 0)).x;
    };
    wxDropTarget* target = m_grid->GetGridColLabelWindow()->GetDropTarget();
    ASSERT_NE(target, nullptr);
    const int compare = m_grid->FindColumn(wxT("compare_value"));
    {
        // The dragged object names its column by index and its grid by window id. The index means
        // something only in the grid it came from, which is why the id is checked.
        lmx::DataObjectColumn dragged(compare, static_cast<uintptr_t>(m_grid->GetId()));
        EXPECT_EQ(target->OnDragOver(labelX(wxT("value")), 5, wxDragCopy), wxDragCopy);
        // A compare column can be the source of a copy but not its target; moving over it and
        // dropping on it must give the same answer.
        EXPECT_EQ(target->OnDragOver(labelX(wxT("compare_value_2")), 5, wxDragCopy), wxDragNone);
        EXPECT_EQ(m_grid->OnColumnDrop(labelX(wxT("compare_value_2")), dragged), wxDragNone);
        EXPECT_EQ(m_grid->OnColumnDrop(labelX(wxT("value")), dragged), wxDragCopy);
    }
    {
        lmx::DataObjectColumn fromAnotherGrid(compare, static_cast<uintptr_t>(m_grid->GetId() + 1000));
        EXPECT_EQ(target->OnDragOver(labelX(wxT("value")), 5, wxDragCopy), wxDragNone);
    }
    // The drop starts the copy through a posted command, so the values are there only after the
    // events have been processed.
    lmtest::Settle();
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kFrequency, wxT("value"), 0.0), 42.0);
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kSpeed, wxT("value"), 0.0), 42.0);
    // Still the start value: the drop on value must leave the second data set alone.
    EXPECT_DOUBLE_EQ(m_doc.GetPropertyDouble(kSpeed, wxT("value_2"), 0.0), 1500.0);
}

TEST_F(GridEditTest, ColumnPairsSelectTheirCopyAllCommands)
{
    SetTwoDataSets(m_doc, true);
    Set(m_doc, kFrequency, {{L"compare_value", lm::Variant(1.0)}});
    m_grid->InitParValue(&m_doc, -1);
    std::vector<int> commands;
    // Records the command and ends its handling here, so no values are copied and the cases stay
    // independent of each other.
    m_grid->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    struct Case {
        const wchar_t* source;
        const wchar_t* target;
        int command; // 0: refused
    };
    // Each allowed pair of source and target has a command of its own. A column dropped on itself
    // and a source that holds no values are refused and post nothing.
    const Case cases[] = {
        {L"value_2", L"value", 6028},         {L"compare_value", L"value", 6029},
        {L"compare_value_2", L"value", 6030}, {L"value", L"value_2", 6025},
        {L"compare_value", L"value_2", 6026}, {L"compare_value_2", L"value_2", 6027},
        {L"value", L"value", 0},              {L"label", L"value", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.source) + wxT(" onto ") + c.target);
        commands.clear();
        ASSERT_GE(m_grid->FindColumn(c.source), 0);
        ASSERT_GE(m_grid->FindColumn(c.target), 0);
        lmx::DataObjectColumn dragged(m_grid->FindColumn(c.source), static_cast<uintptr_t>(m_grid->GetId()));
        const wxRect rect = m_grid->CellToRect(0, m_grid->FindColumn(c.target));
        const int x = m_grid->CalcScrolledPosition(wxPoint(rect.x + rect.width / 2, 0)).x;
        EXPECT_EQ(m_grid->OnColumnDrop(x, dragged), c.command ? wxDragCopy : wxDragNone);
        // Delivers the posted command now, so that it belongs to this case and not to the next
        // one.
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(commands, c.command ? std::vector<int>{c.command} : std::vector<int>{});
    }
}

} // namespace
