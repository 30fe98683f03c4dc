// Shared by the tests of the view frames, text commands and actual values:
// parameters added to a test document, and makers that stand in for pages,
// dialogs, the side bar and frames of other windows' code, recording what
// the main frame asked of them.
#pragma once

#include "src/kit/inverterdocviewframe.h"
#include "src/kit/mainpanel.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/support/testfamilydocument.h"

#include <wx/panel.h>

#include <map>
#include <utility>
#include <vector>

namespace lmtest {

// A parameter with a value, a unit and the group index that orders actual values.
void AddValue(TestFamilyDocument& doc, lmx::ParameterId id, double value, int groupIndex = 0);
// Actual values 0x60001 .. 0x60000 + count.
void AddActualValues(TestFamilyDocument& doc, int count);

// A second-family drive document of the test family.
class SecondFamilyTestDocument : public TestFamilyDocument {
public:
    bool IsSolmara() const override { return true; }
};

// What the registered stand-ins were asked.
struct StandIns {
    std::vector<std::pair<MainFrame::PageKind, int>> pages;
    std::vector<std::pair<MainFrame::DialogKind, wxString>> dialogs;
    std::vector<lmx::ParameterId> sideBarIds;
    int sideBarsMade = 0;
};

// Registers page makers, dialog runners and a side bar that record into the
// result; the destructor puts the program's own back, so that the tests that
// follow in this process meet the program's windows.
class RegisteredStandIns {
public:
    RegisteredStandIns();
    ~RegisteredStandIns();
    StandIns record;

private:
    std::map<MainFrame::PageKind, MainFrame::PageMaker> m_programPages;
    std::map<MainFrame::DialogKind, MainFrame::DialogRunner> m_programDialogs;
    MainFrame::SideBarMaker m_programSideBar;
};

// A document frame that registers for a parameter, counts the notifications
// it receives and keeps its minimised state itself (an X server without a
// window manager never minimises).
class CountingViewFrame : public InverterDocViewFrame {
public:
    CountingViewFrame(InverterDocument* doc, wxView* view, wxWindow* parent, lmx::ParameterId watched);
    ~CountingViewFrame() override;

    void Iconize(bool iconize = true) override { m_iconized = iconize; }
    bool IsIconized() const override { return m_iconized; }

    int notifications = 0;
    static int alive;

private:
    bool m_iconized = false;
};

// A frame maker for InverterView that makes CountingViewFrames watching 0x20001.
lmx::DocViewFrame* MakeCountingFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& caption);

} // namespace lmtest
