// The error history panel in its frame and on the main frame's error page,
// on documents of the test family.
#include "src/service/errorstateframe.h"
#include "src/service/errorstatepanel.h"

#include "src/cockpit/controlitem.h"
#include "src/comm/dravonreplyevents.h"
#include "src/kit/inverterview.h"
#include "tests/src/service/errorstate_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

namespace {

using lmtest::AddCounter;
using lmtest::AddHistorySlot;
using lmtest::DeliverUntil;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

// Reads the cells of one row from left to right, so a test can compare the five leading cells as
// one vector and look up a measured value by its column index.
std::vector<wxString> RowTexts(wxListCtrl* list, long row)
{
    std::vector<wxString> texts;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        texts.push_back(list->GetItemText(row, column));
    return texts;
}

// Collects the headings in column order, which lets a test check how many columns there are, their
// order and their texts in one go.
std::vector<wxString> ColumnHeadings(wxListCtrl* list)
{
    std::vector<wxString> headings;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        wxListItem item;
        // GetColumn fills in just the fields named in the mask, so the mask has to be set before
        // the call; without it the text would stay empty.
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, item);
        headings.push_back(item.GetText());
    }
    return headings;
}

// The request log of the document, blank-separated: ids in hex, other calls by name.
std::string Requests(const TestFamilyDocument& doc)
{
    std::string text;
    for (const auto& call : doc.Calls()) {
        if (!text.empty())
            text += ' ';
        // The id is written in upper-case hex without a prefix, so a request for 0x7008D becomes
        // "7008D". The order of the calls is kept, so comparing the string also checks the
        // sequence.
        text += call.name == "RequestValue" ? wxString::Format(wxT("%X"), call.id).ToStdString() : call.name;
    }
    return text;
}

// Fixture for the panel alone in a plain host frame and for the panel in its own error frame.
// Tests first set the access level and the document's answers, then build the window, because they
// check what the window chose when it was built.
class ErrorStateTest : public lmtest::MainFrameTest {
protected:
    ~ErrorStateTest() override
    {
        // A top-level window is deleted later by the event loop, not inside Destroy. Settling here
        // lets that happen while the recorder and the base fixture with its document still exist.
        // A test that destroys the host itself must set the pointer to null, or it would be
        // destroyed twice.
        if (m_host)
            m_host->Destroy();
        Settle();
    }

    // A first-family drive document with the error words, two history
    // entries, one measured value and the counters, shown in a main frame.
    TestFamilyDocument* OpenDrive(bool gd, const wxString& port = wxT("serial.zsp:COM3"))
    {
        // The answers and properties are filled in before a panel or frame exists, so the window
        // finds them at its first look. Callers that need another family change the answers after
        // this call and before building the window.
        TestFamilyDocument* doc = OpenDocument(port);
        doc->answers.dravon = true;
        doc->answers.kindGD = gd;
        doc->answers.comThread = true;
        doc->answers.connected = true;
        // The two texts belong to the numbers 7 and 9 of the history slots below and appear in the
        // Message column.
        doc->Templates().deviceErrorTexts = {{7, wxT("Overcurrent")}, {9, wxT("Overvoltage")}};
        lmtest::SetTestProperty(*doc, errorstate::kErrorWordsId, wxT("value"), lm::Variant(int32_t{0}));
        lmtest::AddDescribingParameter(*doc, 0x6004D, wxT("DC link voltage"), wxT("V"), 1);
        // A slot lists its id, the error number, the time and the active time, both in seconds.
        // 3725 s shows as 1:02:05 and 360000 s as 100:00:00.
        AddHistorySlot(*doc, {0xB0000, 7, 3725, 360000});
        AddHistorySlot(*doc, {0xB0001, 9, 4000, 360100});
        // Just the second slot gets a measured voltage; the first one goes without, so the tests
        // see both a real value and the fallback.
        lmtest::SetTestProperty(*doc, 0xB0001, wxT("u_zk"), lm::Variant(565.5));
        lmtest::SetTestProperty(*doc, errorstate::kCounterPresenceId, wxT("value"), lm::Variant(int32_t{1}));
        // The first counter has the number 5 and the count 2, the second the number 6 and the
        // count 0. The count of zero is there to show that such a counter gets no row.
        AddCounter(*doc, 0x130005, 5, 2);
        AddCounter(*doc, 0x130006, 6, 0);
        return doc;
    }

    // The panel is a child of the host and goes away with it. The call overwrites m_host, so an
    // earlier host has to be destroyed and the pointer cleared before a second call.
    ErrorStatePanel* MakePanel(TestFamilyDocument* doc)
    {
        m_host = new wxFrame(nullptr, wxID_ANY, wxT("host"), wxDefaultPosition, wxSize(900, 500));
        auto* panel = new ErrorStatePanel(doc, m_host);
        m_host->Show();
        Settle();
        return panel;
    }

    // Goes through the view as the program does. The result is null if no view was made or its
    // frame has another type, so callers assert on it before use.
    ErrorStateFrame* OpenFrame(TestFamilyDocument* doc)
    {
        InverterView* view = CreateInverterView(doc, InverterView::ErrorState);
        Settle();
        return view ? dynamic_cast<ErrorStateFrame*>(view->GetFrame()) : nullptr;
    }

    // Takes the view from the frame first, because the frame must not be touched once
    // OnClose(true) has run. The caller's frame pointer is invalid afterwards, while the document
    // stays open and can get a new frame.
    void CloseFrame(ErrorStateFrame* frame)
    {
        wxView* view = frame->GetView();
        view->OnClose(true);
        delete view;
        Settle();
    }

    // Null as long as no panel host is open; the destructor relies on this.
    wxFrame* m_host = nullptr;
    // Records the message boxes of the code under test, so the tests can check their number, text
    // and style.
    lmtest::MessageRecorder messages;
};

TEST_F(ErrorStateTest, TheChronologyListsNewestFirstWithTimesActiveTimeAndMeasuredValues)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStatePanel* panel = MakePanel(doc);
    wxListCtrl* list = panel->GetHistoryList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), wxT("ErrorHistoryList"));
    // A "GD" drive has all twelve value columns; the DC-link voltage is the sixth.
    const std::vector<wxString> headings = ColumnHeadings(list);
    // Five fixed columns come first, at indexes 0 to 4, and the twelve value columns follow from
    // index 5.
    ASSERT_EQ(headings.size(), 5u + 12u);
    EXPECT_EQ(std::vector<wxString>(headings.begin(), headings.begin() + 5),
              (std::vector<wxString>{wxT(" "), wxT("Time"), wxT("Active Time"), wxT("Number"), wxT("Message")}));
    // The sixth value column has offset 5 behind the five fixed ones, which gives index 10.
    constexpr int dcLinkColumn = 5 + 5;
    EXPECT_EQ(headings[dcLinkColumn], wxT("DC link voltage"));
    ASSERT_EQ(list->GetItemCount(), 2);
    // The slot added last has the later time and therefore stands in row 0: 4000 s is 1 h, 6 min
    // and 40 s, and 360100 s is 100 h plus 100 s, shown as 100:01:40.
    const std::vector<wxString> newest = RowTexts(list, 0);
    EXPECT_EQ(std::vector<wxString>(newest.begin(), newest.begin() + 5),
              (std::vector<wxString>{wxT(" "), wxT("1:06:40"), wxT("100:01:40"), wxT("9"), wxT("Overvoltage")}));
    EXPECT_EQ(newest[dcLinkColumn], wxT("565.5V"));
    const std::vector<wxString> older = RowTexts(list, 1);
    EXPECT_EQ(std::vector<wxString>(older.begin(), older.begin() + 5),
              (std::vector<wxString>{wxT(" "), wxT("1:02:05"), wxT("100:00:00"), wxT("7"), wxT("Overcurrent")}));
    // This slot has no u_zk property; the cell then shows zero with the unit instead of staying
    // blank.
    EXPECT_EQ(older[dcLinkColumn], wxT("0.0V"));
    EXPECT_EQ(list->GetColumnWidth(0), 1);
    ASSERT_NE(panel->GetDeleteButton(), nullptr);
    EXPECT_TRUE(panel->GetDeleteButton()->IsEnabled());

    wxListCtrl* counters = panel->GetCounterList();
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(counters->GetName(), wxT("ErrorCounterList"));
    // Two counters were added, but the one with count 0 is left out, so a single row remains with
    // number 5 and count 2.
    ASSERT_EQ(counters->GetItemCount(), 1);
    EXPECT_EQ(counters->GetItemText(0, 1), wxT("5"));
    EXPECT_EQ(counters->GetItemText(0, 3), wxT("2"));
    EXPECT_EQ(panel->GetNotebook()->GetPageCount(), 2u);
    EXPECT_EQ(panel->GetNotebook()->GetPageText(1), wxT("Counters"));
    lmtest::SaveScreenshot(m_host, wxT("errorstate_panel"));
}

TEST_F(ErrorStateTest, WithoutHistoryOneNoErrorRowAndADisabledDeleteButton)
{
    SetAccessLevel(3);
    struct Case {
        bool gd;
        int column;
    };
    // Both kinds of drive show the text in column 2. What differs is the delete button, which
    // exists for the GD kind alone.
    for (const Case& c : {Case{true, 2}, Case{false, 2}}) {
        SCOPED_TRACE(c.gd);
        TestFamilyDocument* doc = OpenDocument();
        doc->answers.dravon = true;
        doc->answers.kindGD = c.gd;
        doc->answers.comThread = true;
        lmtest::SetTestProperty(*doc, errorstate::kCounterPresenceId, wxT("value"), lm::Variant(int32_t{1}));
        // The number 0xFFFFFFFF marks the slot as empty even though its time is 50, so the list
        // has no entry to show.
        AddHistorySlot(*doc, {0xB0003, 0xFFFFFFFF, 50});
        ErrorStatePanel* panel = MakePanel(doc);
        wxListCtrl* list = panel->GetHistoryList();
        ASSERT_EQ(list->GetItemCount(), 1);
        // In this row the first cell is truly empty, while rows with an entry carry a blank there.
        EXPECT_EQ(list->GetItemText(0, 0), wxString());
        EXPECT_EQ(list->GetItemText(0, c.column), wxT("No error"));
        // The counters are reported as present but none was added, so their list falls back to the
        // same text, in column 1.
        EXPECT_EQ(panel->GetCounterList()->GetItemText(0, 1), wxT("No error"));
        EXPECT_EQ(panel->GetDeleteButton() != nullptr, c.gd);
        if (panel->GetDeleteButton()) {
            EXPECT_FALSE(panel->GetDeleteButton()->IsEnabled());
        }
        // The panel works on the document, so its host must be gone before the document closes.
        // Clearing the pointer keeps the fixture's destructor from destroying the host again.
        m_host->Destroy();
        m_host = nullptr;
        Settle();
        // Closing by force gives the next round a fresh document without slots or answers from
        // this one.
        manager->CloseDocument(doc, true);
        Settle();
    }
}

TEST_F(ErrorStateTest, AnUnchangedListKeepsItsRowsAndAnEmptyOneIsRebuilt)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStatePanel* panel = MakePanel(doc);
    wxListCtrl* list = panel->GetHistoryList();
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The text is written straight into the control, behind the panel's back. It survives as long
    // as the panel does not rewrite the row, which makes a rebuild visible.
    list->SetItem(0, 4, wxT("marked"));
    // This notification makes the panel look at the history again. The data has not changed, so
    // both the marker and the selection must remain.
    doc->NotifyParameterChanged(errorstate::kRoundId);
    Settle();
    EXPECT_EQ(list->GetItemText(0, 4), wxT("marked"));
    EXPECT_EQ(list->GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);

    // A new error rebuilds the list.
    AddHistorySlot(*doc, {0xB0002, 7, 5000, 360200});
    doc->NotifyParameterChanged(errorstate::kRoundId);
    Settle();
    ASSERT_EQ(list->GetItemCount(), 3);
    // 5000 s is 1:23:20, later than the other two entries, so the new error takes row 0 and the
    // former newest moves to row 1, where its real text has replaced the marker.
    EXPECT_EQ(list->GetItemText(0, 1), wxT("1:23:20"));
    EXPECT_EQ(list->GetItemText(1, 4), wxT("Overvoltage"));

    // Without entries the "No error" row is written anew on every refresh.
    for (lmx::ParameterId id : {0xB0000u, 0xB0001u, 0xB0002u})
        lmtest::SetTestProperty(*doc, id, wxT("time_stamp"), lm::Variant(uint32_t{0}));
    // A time stamp of zero also makes a slot count as empty. With all three slots at zero, the
    // list shrinks to its single placeholder row.
    doc->NotifyParameterChanged(errorstate::kRoundId);
    Settle();
    ASSERT_EQ(list->GetItemCount(), 1);
    // Column 2 holds the placeholder text. Here the marker must vanish although the data stays the
    // same, the opposite of the check with entries above.
    list->SetItem(0, 2, wxT("marked"));
    doc->NotifyParameterChanged(errorstate::kRoundId);
    Settle();
    EXPECT_EQ(list->GetItemText(0, 2), wxT("No error"));
}

TEST_F(ErrorStateTest, TheAccessLevelDecidesListsCountersAndDeleteButton)
{
    struct Case {
        int level;
        int historyRows;
        size_t pages;
        bool deleteButton;
    };
    // Level 1 sees no history rows and no counters, level 2 gains the two rows, and level 3 adds
    // the counter page and the delete button.
    for (const Case& c : {Case{1, 0, 1, false}, Case{2, 2, 1, false}, Case{3, 2, 2, true}}) {
        SCOPED_TRACE(c.level);
        SetAccessLevel(c.level);
        TestFamilyDocument* doc = OpenDrive(true);
        ErrorStatePanel* panel = MakePanel(doc);
        // Refreshing once more shows that the list at level 1 stays empty on an update too, not
        // just after construction.
        doc->NotifyParameterChanged(errorstate::kRoundId);
        Settle();
        EXPECT_EQ(panel->GetHistoryList()->GetItemCount(), c.historyRows);
        EXPECT_EQ(panel->GetNotebook()->GetPageCount(), c.pages);
        EXPECT_EQ(panel->GetCounterList() != nullptr, c.pages == 2);
        EXPECT_EQ(panel->GetDeleteButton() != nullptr, c.deleteButton);
        // The history part stays hidden where the level forbids it.
        panel->SetShowHistory(true);
        EXPECT_EQ(panel->IsHistoryShown(), c.level > 1);
        m_host->Destroy();
        m_host = nullptr;
        Settle();
        manager->CloseDocument(doc, true);
        Settle();
    }
}

TEST_F(ErrorStateTest, ASecondFamilyDocumentHasNeitherValueColumnsNorActiveTime)
{
    SetAccessLevel(4);
    TestFamilyDocument* doc = OpenDrive(false);
    // The family is switched before the panel is built, since the columns are checked right after
    // its construction.
    doc->answers.dravon = false;
    doc->answers.solmara = true;
    ErrorStatePanel* panel = MakePanel(doc);
    EXPECT_TRUE(panel->GetValueColumns().empty());
    // Without the Active Time column the number moves from index 3 to index 2 and the message from
    // 4 to 3.
    EXPECT_EQ(ColumnHeadings(panel->GetHistoryList()),
              (std::vector<wxString>{wxT(" "), wxT("Time"), wxT("Number"), wxT("Message")}));
    EXPECT_EQ(panel->GetHistoryList()->GetItemText(0, 1), wxT("1:06:40"));
}

TEST_F(ErrorStateTest, DeleteAsksTheDriveAndAFailedReplyShowsItsError)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStatePanel* panel = MakePanel(doc);
    wxButton* button = panel->GetDeleteButton();
    ASSERT_NE(button, nullptr);
    lmtest::ClickButton(button);
    // The command need not reach the document inside the click, so events are delivered until the
    // call shows up in the log.
    ASSERT_TRUE(DeliverUntil([&] { return doc->CountCalls("DeleteErrorHistory") == 1; }));
    // The panel names itself as the handler of the reply, which is why the replies below are
    // posted to the panel directly.
    EXPECT_EQ(doc->CallsNamed("DeleteErrorHistory").front().handler, panel);

    struct Case {
        int result;
        size_t messages;
    };
    // Result 0 means success and opens no box; a result of 7 opens one. The failing case must stay
    // last, because the checks after the loop read the message it leaves behind.
    for (const Case& c : {Case{0, 0}, Case{7, 1}}) {
        messages.Clear();
        wxPostEvent(panel, DravonDeleteErrorHistoryReplyWxEvent(c.result));
        Settle();
        ASSERT_EQ(messages.Count(), c.messages) << c.result;
    }
    EXPECT_EQ(messages.LastMessage(), wxT("E261 Sending delete error history failed!"));
    EXPECT_EQ(messages.Messages().back().style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE);

    // A command the queue refused failed as well.
    messages.Clear();
    // No reply event is posted this time: the refusal alone has to lead to the same message as a
    // failed reply.
    doc->answers.queued = false;
    lmtest::ClickButton(button);
    Settle();
    EXPECT_EQ(messages.LastMessage(), wxT("E261 Sending delete error history failed!"));
}

TEST_F(ErrorStateTest, AFailedAcknowledgeFromTheErrorListShowsItsError)
{
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStatePanel* panel = MakePanel(doc);
    ControlItem* errorWords = panel->GetErrorWordsItem();
    ASSERT_NE(errorWords, nullptr);
    // The error-word item hands itself to the document as the reply's handler;
    // the reply travels up to the panel.
    wxPostEvent(errorWords, DravonErrorAckReplyWxEvent(0));
    Settle();
    // A successful acknowledge stays silent. The recorder is not cleared before the second reply,
    // so the count of 1 below belongs to the failure alone.
    EXPECT_EQ(messages.Count(), 0u);
    wxPostEvent(errorWords, DravonErrorAckReplyWxEvent(3));
    Settle();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("E260 Sending error acknowledge failed!"));
    EXPECT_EQ(messages.Messages().back().style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE);
}

// The drive's answers to an acknowledge or a delete may come while a dialog
// runs: a box then would stand over the dialog, so no box opens.
TEST_F(ErrorStateTest, AFailedReplyWhileADialogRunsOpensNoBoxOverIt)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStatePanel* panel = MakePanel(doc);
    ControlItem* errorWords = panel->GetErrorWordsItem();
    ASSERT_NE(errorWords, nullptr);
    {
        // The inner scope removes the dialog from the stack before the messages are counted.
        wxDialog service(panel, wxID_ANY, wxT("service"));
        // The driver must be set up before ShowModal, which blocks until the dialog ends. Its step
        // sends both failed replies with ProcessEvent, which handles them at once; posted events
        // could arrive after the dialog has closed. EndModal comes last so that the dialog is
        // still running for both.
        lmtest::ModalDriver driver({[&](wxDialog* running) {
            DravonErrorAckReplyWxEvent acknowledge(3);
            errorWords->GetEventHandler()->ProcessEvent(acknowledge);
            DravonDeleteErrorHistoryReplyWxEvent deleted(7);
            panel->GetEventHandler()->ProcessEvent(deleted);
            running->EndModal(wxID_OK);
        }});
        EXPECT_EQ(service.ShowModal(), wxID_OK);
    }
    // Covers the acknowledge with result 3 and the delete with result 7 together. If a box did
    // open, its text is printed with the failure.
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(ErrorStateTest, TheFrameRequestsOnlyThroughItsRefreshControl)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStateFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle().Contains(wxT("Error")), true);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(statusBar->GetConnectionState(), lmx::StatusBar::Connected);
    EXPECT_NE(statusBar->GetTextCtrl(ErrorStateFrame::StateFieldId), nullptr);
    ASSERT_NE(frame->GetToolBar(), nullptr);
    auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(frame->GetToolBar()->FindWindow(ErrorStateFrame::RefreshTimerId));
    ASSERT_NE(refresh, nullptr);
    EXPECT_DOUBLE_EQ(refresh->GetMinRefreshTime(), 1.0);
    // Drops whatever was requested while the frame opened, so the check after settling shows that
    // the idle frame sends no requests by itself.
    doc->ClearCalls();
    Settle();
    EXPECT_EQ(doc->CountCalls("RequestValue"), 0u);

    // Sends the timer's event by hand, so the test does not have to wait for the refresh time to
    // pass.
    wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, ErrorStateFrame::RefreshTimerId);
    frame->GetEventHandler()->ProcessEvent(tick);
    // The whole sequence is compared, so an extra, missing or reordered request fails. At level 3
    // with the history shown, it includes the history's requests.
    EXPECT_EQ(Requests(*doc), "7008D 70076 70075 70077 130000 RequestErrorHistory 40001 10003");
    lmtest::SaveScreenshot(frame, wxT("errorstate_frame"));
    CloseFrame(frame);
}

TEST_F(ErrorStateTest, ASecondFamilyDriveRefreshesAtMostEveryTwoSeconds)
{
    TestFamilyDocument* doc = OpenDrive(false);
    // As in the panel test, the family changes before the frame opens, because the lower limit of
    // the refresh time depends on it: 2 s here against 1 s for the first family.
    doc->answers.dravon = false;
    doc->answers.solmara = true;
    doc->answers.deviceDocument = true;
    ErrorStateFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(frame->GetToolBar()->FindWindow(ErrorStateFrame::RefreshTimerId));
    ASSERT_NE(refresh, nullptr);
    EXPECT_DOUBLE_EQ(refresh->GetMinRefreshTime(), 2.0);
    CloseFrame(frame);
}

TEST_F(ErrorStateTest, AFileWithoutPortHasNoToolBarNoConnectionStateAndNoHelpWithoutManuals)
{
    TestFamilyDocument* doc = OpenDocument(wxString());
    // The empty port has to be set before the frame opens, as it decides whether there is a tool
    // bar and which connection state the status bar shows.
    doc->SetDevicePort(DevicePort());
    ErrorStateFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetToolBar(), nullptr);
    auto* statusBar = dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(statusBar->GetConnectionState(), lmx::StatusBar::NoDevice);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 1u);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(0), wxT("Error"));
    Settle();
    EXPECT_EQ(doc->CountCalls("RequestValue"), 0u);

    // Exit leaves the document before the frame closes.
    ErrorStatePanel* panel = frame->GetErrorStatePanel();
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->GetEventHandler()->ProcessEvent(exit);
    // Checked before settling, since the frame may be deleted after that. The pointers are just
    // compared by address and not followed.
    for (const auto& listener : doc->GetListeners()) {
        EXPECT_NE(listener.handler, frame);
        EXPECT_NE(listener.handler, panel);
    }
    Settle();
    // Exit closes the error window alone; the main frame still has its document.
    EXPECT_EQ(lmtest::MainFrameTest::FrameOf(doc)->GetDocument(), doc);
}

TEST_F(ErrorStateTest, HistoryDoublesAndHalvesTheFrameAndIsKeptForTheNextFrame)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStateFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ErrorStateFrame::HistoryMenuId);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsChecked());
    EXPECT_TRUE(frame->IsHistoryShown());
    const wxSize before = frame->GetSize();

    // The event is sent directly instead of through a menu click, so the check mark and the
    // event's int, which carries the new state, are both set by hand.
    item->Check(false);
    wxCommandEvent hide(wxEVT_MENU, ErrorStateFrame::HistoryMenuId);
    hide.SetInt(0);
    frame->GetEventHandler()->ProcessEvent(hide);
    Settle();
    EXPECT_FALSE(frame->GetErrorStatePanel()->IsHistoryShown());
    EXPECT_EQ(frame->GetSize().x, before.x);
    // Whole-number division: an odd height loses half a pixel.
    EXPECT_EQ(frame->GetSize().y, before.y / 2);
    // Hidden, the refresh leaves out the history's requests.
    doc->ClearCalls();
    wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, ErrorStateFrame::RefreshTimerId);
    frame->GetEventHandler()->ProcessEvent(tick);
    // Compared with the full sequence, 130000, RequestErrorHistory and 40001 are missing, while
    // the remaining requests keep their order.
    EXPECT_EQ(Requests(*doc), "7008D 70076 70075 70077 10003");
    CloseFrame(frame);

    // A new frame on the same document must take the hidden state from the configuration, as
    // nothing else carries it over from the closed one.
    frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsHistoryShown());
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ErrorStateFrame::HistoryMenuId));
    wxCommandEvent show(wxEVT_MENU, ErrorStateFrame::HistoryMenuId);
    show.SetInt(1);
    const int hiddenHeight = frame->GetSize().y;
    frame->GetEventHandler()->ProcessEvent(show);
    Settle();
    EXPECT_TRUE(frame->GetErrorStatePanel()->IsHistoryShown());
    EXPECT_EQ(frame->GetSize().y, hiddenHeight * 2);
    CloseFrame(frame);
}

TEST_F(ErrorStateTest, AtLevelOneTheFrameHasNoHistoryAndAStoredHistoryShrinksItOnce)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStateFrame* frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    // Measured at level 3 with the history shown, as the reference for the heights at level 1.
    const int fullHeight = frame->GetSize().y;
    CloseFrame(frame);

    SetAccessLevel(1);
    frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ErrorStateFrame::HistoryMenuId), nullptr);
    EXPECT_FALSE(frame->IsHistoryShown());
    EXPECT_EQ(frame->GetSize().y, fullHeight / 2 + 1);
    EXPECT_EQ(frame->GetErrorStatePanel()->GetHistoryList()->GetItemCount(), 0);
    // The path is derived from the window, so it must be fetched while the frame still exists; the
    // value itself is read after closing.
    const wxString settings = lmx::GetWindowConfigPath(frame);
    CloseFrame(frame);
    // Starts as true, so the false expected below can come just from the stored entry, and the
    // result of Read proves that the entry exists.
    bool stored = true;
    EXPECT_TRUE(wxConfigBase::Get()->Read(settings + wxT("/ShowErrorHistory"), &stored));
    EXPECT_FALSE(stored);

    // Stored as hidden, the next frame keeps its height.
    frame = OpenFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSize().y, fullHeight / 2 + 2);
    CloseFrame(frame);
}

TEST_F(ErrorStateTest, TheErrorPageShowsThePanelAndRequestsOnTheMainFramesTick)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    MainFrame* main = FrameOf(doc);
    main->ShowErrorStatePage();
    Settle();
    EXPECT_EQ(main->GetCurrentPageName(), wxT("ErrorState"));
    auto* page = dynamic_cast<ErrorStateMainPanel*>(main->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    // A gradient page like the others, scrolled inside its host, under its title.
    EXPECT_EQ(page->GetMode(), MainPanelWithGradient::Scrolled);
    EXPECT_EQ(page->GetHostWindow(), page->GetParent());
    bool titled = false;
    // Looks through the direct children for a static text that has both the page's title and a
    // bold font.
    for (wxWindow* child : page->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticTextBase*>(child))
            titled = titled || (text->GetLabel() == wxT("Error / Warning") && text->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    }
    EXPECT_TRUE(titled);
    // Looks the class up by its name at run time, so this also shows that it is registered with
    // the wxWidgets class information and derives from the gradient page.
    EXPECT_TRUE(wxClassInfo::FindClass(wxT("ErrorStateMainPanel"))->IsKindOf(wxCLASSINFO(MainPanelWithGradient)));
    EXPECT_TRUE(page->NeedsUpdate());
    ASSERT_NE(page->GetErrorStatePanel(), nullptr);
    EXPECT_EQ(page->GetErrorStatePanel()->GetHistoryList()->GetItemCount(), 2);
    doc->ClearCalls();
    // Called directly in place of the main frame's tick. The sequence must equal that of the
    // separate error frame.
    page->RequestValues();
    EXPECT_EQ(Requests(*doc), "7008D 70076 70075 70077 130000 RequestErrorHistory 40001 10003");
    lmtest::SaveScreenshot(main, wxT("errorstate_page"));

    // Detached, it asks for nothing.
    page->SetDocument(nullptr);
    doc->ClearCalls();
    page->RequestValues();
    // Counts calls of every kind, not just value requests.
    EXPECT_EQ(doc->Calls().size(), 0u);
}

TEST_F(ErrorStateTest, ColumnWidthsAreKeptUnderTheListsNames)
{
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDrive(true);
    ErrorStatePanel* panel = MakePanel(doc);
    // The widths 333 and 222 differ from each other, so a mix-up of the two lists' settings would
    // show.
    panel->GetHistoryList()->SetColumnWidth(4, 333);
    panel->GetCounterList()->SetColumnWidth(2, 222);
    m_host->Destroy();
    m_host = nullptr;
    // The old panel has to be really gone before the new one is built, so that its widths are
    // stored by the time they are read back.
    Settle();
    panel = MakePanel(doc);
    EXPECT_EQ(panel->GetHistoryList()->GetColumnWidth(4), 333);
    EXPECT_EQ(panel->GetCounterList()->GetColumnWidth(2), 222);
    // The blank first column stays narrow whatever was stored.
    EXPECT_EQ(panel->GetHistoryList()->GetColumnWidth(0), 1);
}

} // namespace
