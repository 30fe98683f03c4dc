// The pages of a second-family drive (the stand-in library's standard drive)
// in the main frame at the size the program opens with: the cockpit's
// ratings stand inside their card, each name clear of its value, and the
// error page shows its lists whole.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemtext.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/appsession.h"
#include "src/kit/mainpanel.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/panes/taskbarpanel.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxtaskbar.h"
#include "tests/support/mouseclick.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxled.h"

#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using lmtest::Settle;

class SecondFamilyPages : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        ASSERT_EQ(m_library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        m_brand.OfferSecondFamily();
        m_session = std::make_unique<AppSession>(m_manager.get());
    }
    void TearDown() override
    {
        // This also runs after a failed assertion in SetUp, when m_session is still null;
        // resetting a null pointer does nothing, and m_manager exists from construction on. The
        // session holds a raw pointer to the manager, so it goes first.
        lmtest::CloseAllDocuments(*m_manager);
        m_session.reset();
        m_manager.reset();
    }

    // Null when the open did not leave exactly one document, when that is no InverterDocument, or
    // when the wait runs out.
    MainFrame* OpenStandardDrive()
    {
        m_session->OpenFileArguments(wxArrayString(1, wxT("serial.axleassist:COM1[1]")));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        if (documents.size() != 1)
            return nullptr;
        auto* document = dynamic_cast<InverterDocument*>(documents.front());
        // A ready connection alone is not enough: the wait also needs the document's window to be
        // a MainFrame, which the static_cast below relies on.
        if (!document || !lmtest::YieldUntil([&] {
                return document->GetConnectionState() == InverterDocument::StateReady &&
                       dynamic_cast<MainFrame*>(document->GetDocumentWindow());
            }))
            return nullptr;
        return static_cast<MainFrame*>(document->GetDocumentWindow());
    }

    // Declared first, so it is constructed before the library, manager and session and destroyed
    // after them.
    lmtest::MessageRecorder m_messages;
    lmtest::LoadedLibrary m_library {lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    std::unique_ptr<lmx::DocManager> m_manager = std::make_unique<lmx::DocManager>();
    std::unique_ptr<AppSession> m_session;
};

TEST_F(SecondFamilyPages, TheCockpitsRatingsStandInsideTheirCardEachNameClearOfItsValue)
{
    MainFrame* frame = OpenStandardDrive();
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    // The pixel checks below are meant for this frame size, so another size ends the test here.
    ASSERT_EQ(frame->GetSize(), wxSize(1000, 700));
    ASSERT_TRUE(lmtest::YieldUntil([&] { return dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage()); }));
    auto* cockpit = static_cast<SchematicMainPanel*>(frame->GetCurrentPage());
    Settle();
    lmtest::SaveScreenshot(frame, wxT("secondfamily_cockpit"));
    // Turns the picture's units into screen pixels. At a scale of 1.5 the card begins 690 right of
    // and 585 below the panel's corner and measures 735 by 225.
    const double scale = cockpit->GetScale();
    const wxPoint origin = cockpit->GetScreenPosition();
    // The ratings card of the screen's picture, on the screen.
    const wxRect card(origin.x + int(460 * scale), origin.y + int(390 * scale), int(490 * scale), int(150 * scale));
    // Rows of names (left) and values (right-anchored) by their height.
    std::map<int, std::vector<wxRect>> rows;
    for (ControlItem* item : cockpit->GetItems()) {
        auto* text = dynamic_cast<ControlItemText*>(item);
        if (!text || text->GetTextWindow()->GetLabel().empty())
            continue;
        const wxRect rect = text->GetTextWindow()->GetScreenRect();
        // Only text more than 60 picture units above the card is passed over; text nearer to its
        // top edge is still checked and fails if it sticks out.
        if (rect.GetTop() < card.GetTop() - int(60 * scale))
            continue; // the title
        // The key is the exact top pixel, so a name and value one pixel apart in height land in
        // two rows and fail the pair check below.
        rows[rect.GetTop()].push_back(rect);
        SCOPED_TRACE(text->GetTextWindow()->GetLabel().utf8_string());
        EXPECT_TRUE(card.Contains(rect)) << "card " << card.x << "," << card.y << " " << card.width << "x"
                                         << card.height << " item " << rect.x << "," << rect.y << " " << rect.width
                                         << "x" << rect.height;
    }
    // Also keeps the test from passing when no text was found and the loops had nothing to check.
    EXPECT_EQ(rows.size(), 5u);
    for (auto& [top, rects] : rows) {
        SCOPED_TRACE(top);
        // Fatal, because both elements are indexed below.
        ASSERT_EQ(rects.size(), 2u);
        std::sort(rects.begin(), rects.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
        // GetRight is the last pixel inside the rectangle. A name at x 100, 50 wide, ends at 149,
        // so its value must begin at 154 or later, leaving four free pixels.
        EXPECT_LT(rects[0].GetRight() + 4, rects[1].GetLeft()) << "a name runs into its value";
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The error page: every control lies inside the page, and the lists show
// their columns whole.
TEST_F(SecondFamilyPages, TheErrorPageShowsItsListsWhole)
{
    MainFrame* frame = OpenStandardDrive();
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    ASSERT_EQ(frame->GetSize(), wxSize(1000, 700));
    auto* taskBar = dynamic_cast<TaskBarPanel*>(frame->GetTaskBar());
    ASSERT_NE(taskBar, nullptr);
    auto* group = wxDynamicCast(taskBar->GetTaskBar()->FindItem(taskBar->GetItemNumber(TaskBarPanel::kErrorId)),
                                lmx::TaskBarItemGroup);
    ASSERT_NE(group, nullptr);
    lmtest::ClickLeft(group->GetCaptionButton(), wxPoint(5, 5));
    ASSERT_TRUE(lmtest::YieldUntil([&] { return frame->GetCurrentPageName() == wxT("ErrorState"); }));
    Settle();
    // The condition never holds, so events are handled for the whole limit; the result is of no
    // interest.
    lmtest::YieldUntil([] { return false; }, 300);
    lmtest::SaveScreenshot(frame, wxT("secondfamily_error_page"));
    MainPanel* page = frame->GetCurrentPage();
    const wxRect area = page->GetHostWindow()->GetScreenRect();
    // The list grows while it is walked, parents before children, hence the index: push_back may
    // invalidate iterators. A hidden child is left out with everything beneath it.
    std::vector<wxWindow*> windows {page};
    for (size_t i = 0; i < windows.size(); ++i)
        for (wxWindow* child : windows[i]->GetChildren())
            if (child->IsShown())
                windows.push_back(child);
    size_t lists = 0;
    for (wxWindow* window : windows) {
        if (window == page || !window->IsShownOnScreen())
            continue;
        SCOPED_TRACE(wxString::Format(wxT("%s \"%s\""), window->GetClassInfo()->GetClassName(), window->GetLabel())
                         .utf8_string());
        const wxRect rect = window->GetScreenRect();
        // Both edges are in screen coordinates, so nesting depth does not matter.
        EXPECT_LE(rect.GetRight(), area.GetRight()) << "page " << area.width << " wide";
        if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
            ++lists;
            int columns = 0;
            for (int col = 0; col < list->GetColumnCount(); ++col)
                columns += list->GetColumnWidth(col);
            // The client width leaves out borders and scroll bars. Columns of 200, 150 and 100
            // need 450 and fail in a client area of 440.
            EXPECT_LE(columns, list->GetClientSize().x) << list->GetColumnCount() << " columns";
        }
    }
    // Without a list on the page the column check would never have run.
    EXPECT_GT(lists, 0u);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
