/*
 * Checks that the console page shows the lines of the shared console store, colours errors red,
 * takes up lines that arrive later and corrects its list when the two have drifted apart.
 */
#include "src/shell/mainframe/mainpanelconsole.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxconsole.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

namespace {

wxArrayString ShownLines(wxListCtrl* list)
{
    wxArrayString lines;
    for (long i = 0; i < list->GetItemCount(); ++i)
        lines.Add(list->GetItemText(i));
    return lines;
}

} // namespace

TEST(MainPanelConsole, ListsTheConsoleLinesWithErrorsInRedAndFollowsNewOnes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("console"), wxDefaultPosition, wxSize(600, 300));
    lmx::ConsoleOutput(wxT("Switch to batch mode"));
    auto* page = new MainPanelConsole(frame, wxT("panel"));
    page->Show();
    frame->Show();
    // The store is shared by the whole process and may hold lines of earlier tests, so positions
    // are counted from here.
    const size_t before = lmx::GetConsoleLines().size();
    ASSERT_EQ(ShownLines(page->GetList()).size(), before);

    lmx::ConsoleError(wxT("E130 Interface argument /i=? is missing!"));
    lmx::ConsoleOutput(wxT("File download: 'a.drv'"));
    // The page learns of new lines through an event, which has to be delivered before the list is
    // read.
    wxTheApp->ProcessPendingEvents();
    const wxArrayString shown = ShownLines(page->GetList());
    ASSERT_EQ(shown.size(), before + 2);
    EXPECT_EQ(shown[before], lmx::GetConsoleErrorPrefix() + wxT("E130 Interface argument /i=? is missing!"));
    EXPECT_EQ(page->GetList()->GetItemTextColour(static_cast<long>(before)), *wxRED);
    EXPECT_NE(page->GetList()->GetItemTextColour(static_cast<long>(before + 1)), *wxRED);
    lmtest::SaveScreenshot(frame, wxT("mainpanelconsole"));

    // Lines that no longer match the store are replaced by the store's lines.
    page->GetList()->SetItemText(0, wxT("changed"));
    // No line was added; the page has to find the changed text by comparing.
    wxCommandEvent refresh(wxEVT_COMMAND_ENTER, lmx::kConsoleLinesEventId);
    page->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(ShownLines(page->GetList()), lmx::GetConsoleLines());
    frame->Destroy();
    // A destroyed top-level window is only deleted in idle time, so one idle pass is run here.
    wxTheApp->ProcessIdle();
}
