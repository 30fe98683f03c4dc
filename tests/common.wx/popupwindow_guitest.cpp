/*
 * Drives a real popup window through confirming, cancelling, moving and closing, and checks which
 * results reach the parent or the result handler. Results are posted, so a test acts on the popup,
 * calls Flush to deliver events and pending destruction, and only then reads what its collector
 * holds. Tests on the fixture share its frame, control and destroyed flag; the others build the
 * windows or events they need themselves.
 */
#include "common.wx/lmxpopupwindow.h"
#include "tests/common.wx/popuptest_support.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/app.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using lmtest::Flush;
using Results = lmtest::PopupResults;

class PopupTest : public lmtest::PopupFixture {
protected:
    PopupTest() : PopupFixture("popups", wxRect(50, 50, 400, 300), wxRect(20, 30, 100, 20)) {}
    // A shown popup over the control; destroyed tells when it is gone.
    lmx::PopupWindow* OpenPopup(wxWindowID id = wxID_ANY)
    {
        // No test deletes this pointer: confirming or cancelling closes the popup, and its
        // destruction runs in a later Flush. After that Flush the pointer must not be used.
        auto* popup = new lmx::PopupWindow(control, id, wxDefaultPosition, wxBORDER_NONE, "popup");
        popup->SetSize(80, 20);
        WatchDestruction(popup);
        popup->Show();
        return popup;
    }
    // Runs a handmade deactivation through the popup's handlers at once, so the outcome does not
    // hang on which window really has the focus.
    static void Deactivate(lmx::PopupWindow* popup)
    {
        wxActivateEvent event(wxEVT_ACTIVATE, false, popup->GetId());
        event.SetEventObject(popup);
        popup->ProcessWindowEvent(event);
    }
};

TEST_F(PopupTest, ConfirmingPostsOneResultAndClosesThePopup)
{
    Results results(control);
    lmx::PopupWindow* popup = OpenPopup(4711);
    EXPECT_TRUE(popup->IsShown());
    popup->Confirm(lm::Variant(L"12.5"), lmx::PopupWindow::ConfirmedByTab);
    // The deactivation that follows closing counts for nothing.
    Deactivate(popup);
    // The first confirmation settled the result, so this one must add nothing: one code, 3 for
    // Tab, and the text "12.5" remain.
    popup->Confirm(lm::Variant(L"again"), lmx::PopupWindow::ConfirmedByEnter);
    EXPECT_TRUE(results.codes.empty()) << "results are posted, not sent";
    Flush();
    EXPECT_EQ(results.codes, (std::vector<int>{3}));
    EXPECT_EQ(results.Texts(), (std::vector<wxString>{L"12.5"}));
    EXPECT_EQ(results.ids, (std::vector<int>{4711}));
    EXPECT_EQ(results.cancels, 0);
    EXPECT_TRUE(destroyed);
}

TEST_F(PopupTest, DeactivationOrACharacterCancels)
{
    for (bool byCharacter : {false, true}) {
        // The flag belongs to the fixture and would still be true from the first round.
        destroyed = false;
        Results results(control);
        lmx::PopupWindow* popup = OpenPopup();
        if (byCharacter) {
            wxKeyEvent key(wxEVT_CHAR);
            key.m_keyCode = 'x';
            popup->ProcessWindowEvent(key);
        } else {
            Deactivate(popup);
        }
        // The popup has already cancelled; a second deactivation before Flush must not raise the
        // count to 2.
        Deactivate(popup);
        Flush();
        EXPECT_EQ(results.cancels, 1) << byCharacter;
        EXPECT_TRUE(results.codes.empty());
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(PopupTest, AResultHandlerTakesTheResultsInsteadOfTheParent)
{
    Results atParent(control);
    // The handler is a local, so Flush has to deliver the posted cancel before the test returns.
    wxEvtHandler handler;
    Results atHandler(&handler);
    lmx::PopupWindow* popup = OpenPopup(77);
    popup->SetResultHandler(&handler);
    popup->Cancel();
    Flush();
    EXPECT_EQ(atHandler.cancels, 1);
    EXPECT_EQ(atHandler.ids, (std::vector<int>{77}));
    EXPECT_EQ(atParent.cancels, 0);
}

TEST_F(PopupTest, ThePopupLiesOverItsParentAndFollowsIt)
{
    lmx::PopupWindow* popup = OpenPopup();
    // Other test programs on the same X server may take the focus meanwhile.
    popup->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        // A handler bound later is asked first. Leaving a deactivation unskipped ends its
        // processing here, so the popup does not cancel while the frame moves.
        if (event.GetActive())
            event.Skip();
    });
    // Worked out anew at each call, because the control's place on the screen changes with the
    // frame.
    auto expected = [&] { return frame->ClientToScreen(control->GetPosition()) + wxPoint(1, 1); };
    EXPECT_EQ(popup->GetScreenPosition(), expected());
    frame->Move(120, 140);
    // GTK reports the move once the X server has done it.
    for (int i = 0; i < 20 && popup->GetScreenPosition() != expected(); ++i) {
        // At most 20 rounds of 5 ms, about 100 ms of sleep; the check after the loop decides.
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    EXPECT_EQ(popup->GetScreenPosition(), expected());
    EXPECT_EQ(frame->GetScreenPosition(), wxPoint(120, 140));
    popup->Cancel();
    Flush();
}

TEST_F(PopupTest, ContextMenusStayInThePopup)
{
    bool reachedParent = false;
    // Context menu events are command events and climb to parents by default, so a leak would show
    // at the frame.
    frame->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { reachedParent = true; });
    lmx::PopupWindow* popup = OpenPopup();
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, popup->GetId());
    menu.SetEventObject(popup);
    popup->ProcessWindowEvent(menu);
    EXPECT_FALSE(reachedParent);
    popup->Cancel();
    Flush();
}

TEST(PopupWindow, WithoutParentOrHandlerNothingIsPostedAndItStillCloses)
{
    auto* popup = new lmx::PopupWindow(nullptr, wxID_ANY, wxPoint(10, 10), wxBORDER_NONE, "orphan");
    bool destroyed = false;
    popup->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        destroyed = true;
        event.Skip();
    });
    popup->Show();
    EXPECT_EQ(popup->GetPosition(), wxPoint(10, 10));
    popup->Confirm(lm::Variant(L"x"), lmx::PopupWindow::ConfirmedByEnter);
    // With nobody to post to, the result does not count as sent, yet the popup closes.
    EXPECT_FALSE(popup->IsResultSent());
    Flush();
    EXPECT_TRUE(destroyed);
}

TEST(PopupWindow, ATwoStepPopupHidesAndSendsAgainWhenShownAgain)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
    Results results(parent);
    auto* popup = new lmx::PopupWindow;
    ASSERT_TRUE(popup->Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(50, 20), wxBORDER_NONE));
    popup->Show();
    popup->Confirm(lm::Variant(L"1"), lmx::PopupWindow::ConfirmedByEnter);
    EXPECT_FALSE(popup->IsShown());
    popup->Show();
    // Showing the popup again clears the sent mark; otherwise the second confirmation would be
    // dropped as in the one-step case.
    EXPECT_FALSE(popup->IsResultSent());
    popup->Confirm(lm::Variant(L"2"), lmx::PopupWindow::ConfirmedByShiftTab);
    Flush();
    // Both results waited for the same Flush and arrive in order: 2 for Enter, 4 for Shift+Tab.
    EXPECT_EQ(results.codes, (std::vector<int>{2, 4}));
    EXPECT_EQ(results.Texts(), (std::vector<wxString>{L"1", L"2"}));
    parent->Destroy();
    Flush();
}

TEST(PopupWindow, OkEventsCopyValueAndCode)
{
    lmx::PopupWindowOKEvent event(lm::Variant(int32_t(42)), 3);
    // Posting an event queues a clone, so a Clone that lost the value or the code would lose the
    // popup's result.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* ok = dynamic_cast<lmx::PopupWindowOKEvent*>(copy.get());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetValue().ToString(), L"42");
    EXPECT_EQ(ok->GetClosingCode(), 3);
    EXPECT_EQ(ok->GetEventType(), lmxEVT_POPUP_WINDOW_OK);
    EXPECT_TRUE(ok->IsCommandEvent());
    const wxClassInfo* info = wxClassInfo::FindClass("PopupWindow");
    ASSERT_NE(info, nullptr);
    // A dynamic class can be created by its name through wxWidgets' class information.
    EXPECT_TRUE(info->IsDynamic());
}

} // namespace
