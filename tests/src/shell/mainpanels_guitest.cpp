// The main frame's generic pages: connection progress, batch log and a page
// of control items, each in a real window.
#include "src/base/appservices.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/kit/menutexts.h"
#include "src/shell/mainframe/mainpanelconnect.h"
#include "src/shell/mainframe/mainpanelconsole.h"
#include "tests/src/shell/viewframes_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/popupmenu.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxconsole.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using lmtest::Settle;
using lmtest::TestFamilyDocument;

// Pages are tested in a plain wxFrame used in place of the main frame. The frame owns the pages
// through the window tree, while the documents are locals of the test bodies. A document therefore
// dies before the frame does, and a page still alive at the end of a test has to be let go of its
// document first.
class PageTest : public testing::Test {
protected:
    PageTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("page"), wxPoint(20, 20), wxSize(700, 500));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        // Command events travel up from child to parent, so one handler on the frame catches what
        // a page or its items send. The tag tells Bind that the handler takes a wxCommandEvent.
        frame->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT),
                    [this](wxCommandEvent& e) { commands.push_back(e.GetString()); });
    }
    ~PageTest() override
    {
        // A top-level window is only marked for deletion by Destroy and goes once the event loop
        // is idle again, so events are run here to have it gone before the next test builds its
        // own frame.
        frame->Destroy();
        Settle();
        SetAccessLevel(2);
    }

    // Docks the page's host as the main frame docks it.
    void Show(MainPanel* page)
    {
        // The host is docked and not the page, because for some pages the host is a container
        // around them and for others it is the page itself. The page starts hidden and needs its
        // own Show. The explicit Layout is needed because adding to a sizer places nothing.
        frame->GetSizer()->Add(page->GetHostWindow(), 1, wxEXPAND);
        page->Show();
        frame->Show();
        frame->Layout();
        Settle();
    }

    wxFrame* frame;
    // Texts of the commands that reached the frame, oldest first.
    std::vector<wxString> commands;
};

// A page that shows the actual values 0x60001 .. of its document in one column.
class ItemPage : public MainPanelWithControlItems {
public:
    // With a count of 3 the column holds the items 0x60001 to 0x60003. The document must already
    // have these values, since an id it lacks adds no item.
    ItemPage(InverterDocument* doc, wxWindow* parent, int count) : MainPanelWithControlItems(doc, parent, wxT("panel"))
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->AddSpacer(40);
        sizer->Add(CreateTitleText(wxT("Items")), 0, wxLEFT | wxRIGHT, 40);
        auto* column = new wxBoxSizer(wxVERTICAL);
        for (int i = 1; i <= count; ++i)
            AddParameterItem(column, 0x60000 + static_cast<lmx::ParameterId>(i));
        AddParameterItem(column, 0x6FFFF); // missing: adds nothing
        sizer->Add(column, 0, wxALL, 40);
        // Only the inner column is named as content, so the card is painted about the items and
        // the title stays above it.
        SetContentSizer(column);
        SetSizerAndFit(sizer);
    }
};

// Paints the page's background into a bitmap and reads one pixel, so neither the items nor other
// windows on the screen can cover it. The point is in client coordinates and must lie inside the
// client area. A window that is no MainPanelWithGradient paints nothing, and its colours then mean
// nothing.
wxColour PixelAt(wxWindow* window, const wxPoint& point)
{
    wxBitmap bitmap(window->GetClientSize());
    {
        // The inner block ends the DC's life, which releases the bitmap before it is converted to
        // an image.
        wxMemoryDC dc(bitmap);
        if (auto* page = dynamic_cast<MainPanelWithGradient*>(window))
            page->PaintBackground(dc, window);
    }
    wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y), image.GetBlue(point.x, point.y));
}

TEST_F(PageTest, TheConnectPageNamesThePortOrTheIpAddressBeingTried)
{
    struct Case {
        const wchar_t* port;
        bool dravon;
        bool solmara;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"serial.zsp:COM3[5]", true, false, L"Trying to connect to '' device on port 'COM3[5]' ..."},
        {L"serial.zsp:COM4", true, false, L"Trying to connect to '' device on port 'COM4' ..."},
        {L"tcp.zsp:LAN?192.168.0.7", true, false, L"Trying to connect to '' device with IP address '192.168.0.7' ..."},
        {L"serial.axleassist:COM2", false, true, L"Trying to connect to '' device on port 'COM2' ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.port));
        TestFamilyDocument doc;
        doc.answers.dravon = c.dravon;
        doc.answers.solmara = c.solmara;
        doc.SetDevicePort(DevicePort(c.port));
        // The wording is checked without building a page for each case; one real page follows
        // below.
        EXPECT_EQ(MainPanelConnect::DescribeConnection(&doc), wxString(c.text));
    }

    TestFamilyDocument doc;
    doc.answers.dravon = true;
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3[5]")));
    auto* page = new MainPanelConnect(&doc, frame, wxT("panel"));
    EXPECT_EQ(page->GetHostWindow(), page->GetParent());
    EXPECT_EQ(page->GetHostWindow()->GetName(), wxT("panel"));
    Show(page);
    EXPECT_EQ(page->GetMessage(), wxT("Trying to connect to '' device on port 'COM3[5]' ..."));
    EXPECT_EQ(page->GetSize(), page->GetMaxSize());
    lmtest::SaveScreenshot(frame, wxT("mainpanelconnect"));
    // The document ends with this test body but the page lives until the fixture destroys the
    // frame, so the page must drop its pointer now.
    page->SetDocument(nullptr);
}

TEST_F(PageTest, AConnectPageForADocumentOfNeitherFamilyReportsAnInternalError)
{
    TestFamilyDocument doc;
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    // The recorder has to exist before the page is made, as the error comes from creating it.
    lmtest::MessageRecorder recorder;
    auto* page = new MainPanelConnect(&doc, frame, wxT("panel"));
    Settle();
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.LastMessage().StartsWith(wxT("E99998 "))) << recorder.LastMessage();
    EXPECT_EQ(page->GetMessage(), wxString());
    page->SetDocument(nullptr);
}

TEST_F(PageTest, TheBatchLogAppendsNewLinesAndRefillsWhenTheStoreDroppedOldOnes)
{
    auto* page = new MainPanelConsole(frame, wxT("Log"));
    EXPECT_EQ(page->GetHostWindow(), page);
    Show(page);
    wxListCtrl* list = page->GetList();
    lmx::ConsoleOutput(wxT("File download: 'a.drv'"));
    lmx::ConsoleError(wxT("E130 Interface argument /i=? is missing!"));
    Settle();
    // This is a reference to the store itself, so its size follows each line added later. The
    // store may also hold lines from earlier tests, which is why rows are compared with its size
    // and not with a fixed number.
    const wxArrayString& lines = lmx::GetConsoleLines();
    ASSERT_EQ(static_cast<size_t>(list->GetItemCount()), lines.size());
    const long error = list->GetItemCount() - 1;
    EXPECT_EQ(list->GetItemText(error), lmx::GetConsoleErrorPrefix() + wxT("E130 Interface argument /i=? is missing!"));
    EXPECT_EQ(list->GetItemTextColour(error), wxColour(255, 0, 0));
    EXPECT_NE(list->GetItemTextColour(error - 1), wxColour(255, 0, 0));
    lmtest::SaveScreenshot(frame, wxT("mainpanelconsole_error"));

    // Fewer than two shown lines never count as a match.
    list->DeleteAllItems();
    list->InsertItem(0, wxT("stale"));
    page->UpdateLines();
    EXPECT_EQ(static_cast<size_t>(list->GetItemCount()), lines.size());

    // The store drops its oldest lines once it is full: the list is filled anew.
    page->Freeze();
    // Stops at kConsoleMaxLineIndex + 1 lines, the last index being in use; the error added next
    // is the one that goes past it.
    while (lines.size() <= lmx::kConsoleMaxLineIndex)
        lmx::AddConsoleLine(wxT("filler"));
    lmx::ConsoleError(wxT("E131 last"));
    Settle();
    page->Thaw();
    ASSERT_EQ(static_cast<size_t>(list->GetItemCount()), lines.size());
    // If new lines were merely appended, the top row could still show a line the store has
    // dropped.
    EXPECT_EQ(list->GetItemText(0), lines[0]);
    EXPECT_EQ(list->GetItemTextColour(list->GetItemCount() - 1), wxColour(255, 0, 0));
}

TEST_F(PageTest, APageOfItemsOffersAddToSidebarAndPaintsItsCard)
{
    TestFamilyDocument doc;
    lmtest::AddActualValues(doc, 3);
    auto* page = new ItemPage(&doc, frame, 3);
    EXPECT_EQ(page->GetHostWindow(), page->GetParent());
    ASSERT_EQ(page->GetItems().size(), 3u);
    Show(page);

    // The card about the content sizer is the page's grey; above it the gradient.
    wxSizer* content = page->GetContentSizer();
    // Two pixels below the content's top edge and halfway across it, which is within the card.
    const wxPoint inside = content->GetPosition() + wxPoint(content->GetSize().x / 2, 2);
    EXPECT_EQ(page->GetBackgroundColour(), wxColour(232, 232, 232));
    EXPECT_EQ(PixelAt(page, inside), wxColour(232, 232, 232));
    EXPECT_EQ(PixelAt(page, wxPoint(1, 1)), wxColour(220, 222, 226));
    lmtest::SaveScreenshot(frame, wxT("mainpanelwithcontrolitems"));

    // Right click on the second item, choose "Add to sidebar".
    ControlItem* item = page->GetItems()[1];
    EXPECT_TRUE(lmtest::ChooseFromContextMenu(item, item->ClientToScreen(wxPoint(3, 3)), itemcolumn::kAddToSideBarId));
    EXPECT_EQ(page->GetSelectedItem(), 1);
    // 393218 is 0x60002, the id of the second item.
    EXPECT_EQ(commands, std::vector<wxString>{wxT("add2sidebar(393218)")});

    // An item without "valueid" asks for 0.
    commands.clear();
    item->GetAttributes().Remove(wxT("valueid"));
    // No item is clicked this time: the command works on the selection the right click left, which
    // is still item 1.
    wxCommandEvent choose(wxEVT_MENU, itemcolumn::kAddToSideBarId);
    page->ProcessWindowEvent(choose);
    Settle();
    EXPECT_EQ(commands, std::vector<wxString>{wxT("add2sidebar(0)")});

    // Outside every item nothing is selected.
    wxContextMenuEvent outside(wxEVT_CONTEXT_MENU, page->GetId(), page->ClientToScreen(wxPoint(1, 1)));
    page->ProcessWindowEvent(outside);
    EXPECT_EQ(page->GetSelectedItem(), -1);
    page->SetDocument(nullptr);
}

TEST_F(PageTest, APageOfASecondFamilyDocumentStillRequestsOnEveryTick)
{
    lmtest::SecondFamilyTestDocument doc;
    lmtest::AddActualValues(doc, 2);
    auto* page = new ItemPage(&doc, frame, 2);
    Show(page);
    page->RequestValues();
    page->RequestValues();
    // Two items asked on two ticks make 4 requests; the second tick is not skipped although no
    // answer came in between.
    EXPECT_EQ(doc.CountCalls("RequestValue"), 4u);
    page->SetDocument(nullptr);
}

TEST_F(PageTest, ADestroyedPageAndItsItemsHearNothingMoreOfTheirDocument)
{
    TestFamilyDocument doc;
    lmtest::AddActualValues(doc, 2);
    auto* page = new ItemPage(&doc, frame, 2);
    // The page listens itself too, so both it and its items have to be removed from the document's
    // listeners.
    doc.RegisterListener(page, 1, 0x60001);
    Show(page);
    doc.NotifyParameterChanged(0x60001);
    // The notifications are queued; the page goes before they arrive.
    page->GetHostWindow()->Destroy();
    // Delivers what was queued before the page went; a notification still aimed at the page or an
    // item would reach a deleted object here.
    Settle();
    EXPECT_TRUE(doc.GetListeners().empty());
    doc.NotifyParameterChanged(0x60001);
    Settle();
}

// The three generic pages are made the way a page named in a file is: the
// class name gives an empty object, Create builds the page. Each starts hidden
// and shows once the frame docks it.
TEST_F(PageTest, EachGenericPageIsCreatedByItsClassNameHiddenUntilShown)
{
    TestFamilyDocument doc;
    doc.answers.dravon = true;
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    lmtest::AddActualValues(doc, 1);
    struct Case {
        const char* className;
        // The Create methods take different arguments, so each case wraps its own call. The casts
        // from wxObject hold because the class name beside them decides what was made.
        std::function<bool(wxObject*)> create;
        bool scrolled; // the page lives in a scrolled container of its own
    };
    const Case cases[] = {
        {"MainPanelConnect",
         [&](wxObject* page) { return static_cast<MainPanelConnect*>(page)->Create(&doc, frame, wxT("panel")); },
         true},
        {"MainPanelConsole",
         [&](wxObject* page) { return static_cast<MainPanelConsole*>(page)->Create(frame, wxT("Log")); },
         false},
        {"MainPanelWithControlItems",
         [&](wxObject* page) {
             auto* items = static_cast<MainPanelWithControlItems*>(page);
             if (!items->Create(&doc, frame, wxT("panel")))
                 return false;
             auto* column = new wxBoxSizer(wxVERTICAL);
             items->AddParameterItem(column, 0x60001);
             items->SetSizerAndFit(column);
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        wxObject* object = wxCreateDynamicObject(wxString(c.className));
        auto* page = wxDynamicCast(object, MainPanel);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetClassInfo()->GetClassName(), wxString(c.className));
        ASSERT_TRUE(c.create(object));
        EXPECT_FALSE(page->IsShown());
        EXPECT_EQ(page->GetHostWindow() != page, c.scrolled);
        Show(page);
        EXPECT_TRUE(page->IsShownOnScreen());
        lmtest::SaveScreenshot(frame, wxT("mainpanel_byname_") + wxString(c.className));
        // The host leaves the sizer first, so the next page does not have to share the frame with
        // it. Detach only removes it from the layout and destroys nothing.
        frame->GetSizer()->Detach(page->GetHostWindow());
        page->SetDocument(nullptr);
        page->Destroy();
        Settle();
    }
    // The bases are not pages of their own.
    for (const char* abstract : {"MainPanel", "MainPanelWithGradient"})
        EXPECT_EQ(wxCreateDynamicObject(wxString(abstract)), nullptr) << abstract;
}

// A connect page taken down on its own leaves an empty container behind, so
// it asks the container to close; the container may refuse.
TEST_F(PageTest, AConnectPageTakenDownAloneAsksItsContainerToClose)
{
    TestFamilyDocument doc;
    doc.answers.dravon = true;
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    auto* page = new MainPanelConnect(&doc, frame, wxT("panel"));
    Show(page);
    // Fetched while the page still exists, since the page cannot be asked for it afterwards.
    wxWindow* container = page->GetHostWindow();
    std::vector<bool> requests; // whether each request could be refused
    container->Bind(wxEVT_CLOSE_WINDOW, [&requests](wxCloseEvent& event) {
        requests.push_back(event.CanVeto());
        // Refusing keeps the container alive, so that it can be examined below.
        event.Veto();
    });
    // The qualified call bypasses any override of Destroy and takes down the page by itself,
    // leaving its container in place.
    page->wxWindowBase::Destroy();
    Settle();
    // Exactly one request arrived, and it was one that could be refused.
    EXPECT_EQ(requests, std::vector<bool>{true});
    const wxWindowList& children = frame->GetChildren();
    EXPECT_NE(std::find(children.begin(), children.end(), container), children.end());
    EXPECT_TRUE(container->GetChildren().empty());
}

} // namespace
