// The tool item on a page of the main frame, operated with the mouse through
// the X server: hovering shows the tool's help, releasing the left button over
// the item runs the tool's command in the main frame.

// The toolkit's static text before the generic one of the LED header: in
// one unit with other tests, they would otherwise find it only declared.
#include <wx/stattext.h>

#include "tests/support/testpaths.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemtool.h"
#include "src/kit/mainpanel.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxled.h"
#include "common.wx/lmxtipwindow.h"

#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "common.wx/lmxcommandevent.h"

#include <fstream>
#include <functional>

namespace {

using lmtest::Settle;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

lmx::PropertyMap ToolAttributes(const lm::Variant& tool)
{
    lmx::PropertyMap attributes;
    attributes.Set(wxT("tool"), tool, kAssign);
    return attributes;
}

class ToolItemTest : public lmtest::MainFrameTest {
protected:
    ~ToolItemTest() override { wxUIActionSimulator().MouseMove(0, 0); }

    // The main frame of a drive document, shown, with its page to put items on.
    MainPanel* ShowPage()
    {
        frame = FrameOf(OpenDocument());
        frame->SetSize(0, 0, 900, 700);
        frame->Show();
        frame->Raise();
        EXPECT_TRUE(lmtest::DispatchXEventsUntil([this] { return frame->IsShownOnScreen(); }));
        // An empty screen as large as the centre pane, so that nothing of the
        // document's own cockpit lies under the pointer and the items are not clipped.
        wxPostEvent(frame, lmxCommandEvent(wxT("emptypanel()")));
        Settle();
        MainPanel* page = frame->GetCurrentPage();
        if (page && page->GetParent()) {
            page->SetMinSize(page->GetParent()->GetClientSize());
            page->GetParent()->Layout();
        }
        lmtest::DispatchXEvents();
        return page;
    }

    ControlItemTool* Make(wxWindow* parent, const lmx::PropertyMap& attributes, const wxPoint& pos = wxPoint(40, 40))
    {
        return dynamic_cast<ControlItemTool*>(CreateControlItem(wxT("Tool"), attributes, nullptr, parent, wxID_ANY,
                                                                pos, wxDefaultSize, 0, wxT("ControlItem")));
    }

    static wxPoint CentreOf(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        return wxPoint(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    }

    void MoveTo(const wxPoint& screen)
    {
        mouse.MouseMove(screen);
        lmtest::DispatchXEvents();
    }

    // A point of the page well away from the item.
    static wxPoint AwayFrom(ControlItemTool* item) { return item->GetScreenRect().GetBottomRight() + wxPoint(150, 150); }

    wxString StatusText() const { return frame->GetStatusBar()->GetStatusText(0); }

    MainFrame* frame = nullptr;
    wxUIActionSimulator mouse;
    lmtest::MessageRecorder messages;
};

TEST_F(ToolItemTest, AToolThatIsNotInTheTableOrWhosePictureDoesNotLoadGivesAnError)
{
    MainPanel* page = ShowPage();
    ASSERT_NE(page, nullptr);
    const struct {
        lm::Variant tool;
        const wchar_t* error;
    } cases[] = {
        {lm::Variant(L"Connect"), L"E1005 Invalid tool 'Connect'!"},
        {lm::Variant(L"nosuchtool"), L"E1005 Invalid tool 'nosuchtool'!"},
        {lm::Variant(L""), L"E1005 Invalid tool ''!"},
        {lm::Variant(int32_t{4}), L"E1005 Invalid tool ''!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ControlItemTool* item = Make(page, ToolAttributes(c.tool));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetErrorText(), c.error);
        EXPECT_FALSE(item->IsCreated());
        EXPECT_EQ(item->GetCommandId(), -1);
        EXPECT_EQ(item->GetPictureWindow(), nullptr);
        item->Destroy();
    }
    ControlItemTool* unnamed = Make(page, lmx::PropertyMap());
    EXPECT_EQ(unnamed->GetErrorText(), wxT("E1005 Invalid tool ''!"));
    unnamed->Destroy();
    EXPECT_EQ(messages.Count(), 0u);

    // A picture that does not load: the tool table's own box first, then the item's error.
    lmtest::TempDir dir;
    const wxString broken = wxString::FromUTF8(dir.File("connect.png"));
    std::ofstream(dir.File("connect.png")) << "not a picture";
    lmx::SetResourcesDir(wxString::FromUTF8(dir.Path()));
    ControlItemTool* item = Make(page, ToolAttributes(lm::Variant(L"connect")));
    const wxString expected = wxT("E1102 Tool 'connect' ('Connect') invalid bitmap file '") + broken + wxT("'!");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), expected);
    EXPECT_EQ(item->GetErrorText(), expected);
    EXPECT_FALSE(item->IsCreated());
    EXPECT_EQ(item->GetPictureWindow(), nullptr);
    item->Destroy();
    Settle();
}

TEST_F(ToolItemTest, HoveringShowsTheHelpAndReleasingTheButtonOverAnyPartRunsTheToolsCommand)
{
    MainPanel* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ControlItemTool* item = Make(page, ToolAttributes(lm::Variant(L"connect")));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated()) << item->GetErrorText();
    EXPECT_EQ(item->GetCommandId(), 6001);
    EXPECT_EQ(item->GetLabelWindow()->GetLabel(), wxT("Connect"));
    const wxImage connect(wxString::FromUTF8(lmtest::SourceResourcesDir()) + wxT("/connect.png"));
    EXPECT_EQ(item->GetPictureWindow()->GetBitmap().GetSize(), connect.GetSize());
    // The tip timer reports to the test, which lets the half second pass when it chooses.
    wxEvtHandler clock;
    wxTimer& tipTimer = item->GetTipTimer();
    tipTimer.SetOwner(&clock, ControlItemTool::kTipTimerId);
    lmtest::DispatchXEvents();

    frame->SetStatusText(wxT("Ready"), 0);
    MoveTo(CentreOf(item->GetLabelWindow()));
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([item] { return item->IsHovered(); }));
    EXPECT_EQ(StatusText(), wxT("Connect to device"));
    EXPECT_TRUE(tipTimer.IsRunning());
    EXPECT_TRUE(tipTimer.IsOneShot());
    EXPECT_EQ(tipTimer.GetInterval(), 500);
    EXPECT_EQ(item->GetTipWindow(), nullptr);

    wxTimerEvent halfSecond(tipTimer);
    item->ProcessWindowEvent(halfSecond);
    ASSERT_NE(item->GetTipWindow(), nullptr);
    EXPECT_EQ(item->GetTipWindow()->GetLines(), wxArrayString(1, &item->GetShortHelp()));
    EXPECT_EQ(item->GetShortHelp(), wxT("Connect to device"));
    lmtest::SaveScreenshot(frame, wxT("controlitemtool_hovered"));

    // Releasing the button over the label, the picture or the item's own edge posts the command.
    const wxRect own = item->GetScreenRect();
    const struct {
        const char* part;
        wxPoint at;
    } parts[] = {
        {"label", CentreOf(item->GetLabelWindow())},
        {"picture", CentreOf(item->GetPictureWindow())},
        {"item", wxPoint(own.GetLeft() + own.GetWidth() / 2, own.GetTop() + 2)},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        zsptest::ScriptedPortDialog dialog(wxID_CANCEL, wxString());
        MoveTo(part.at);
        ASSERT_TRUE(lmtest::DispatchXEventsUntil([item] { return item->IsHovered(); }));
        mouse.MouseClick();
        EXPECT_TRUE(lmtest::DispatchXEventsUntil([&dialog] { return !dialog.calls.empty(); }));
        ASSERT_EQ(dialog.calls.size(), 1u);
        EXPECT_EQ(dialog.calls[0].title, wxT("Connect to Device"));
        EXPECT_EQ(item->GetTipWindow(), nullptr);
    }

    // Leaving undoes what entering did.
    MoveTo(AwayFrom(item));
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([item] { return !item->IsHovered(); }));
    EXPECT_EQ(StatusText(), wxT("Ready"));
    EXPECT_FALSE(tipTimer.IsRunning());
    EXPECT_EQ(item->GetTipWindow(), nullptr);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ToolItemTest, LeavingBeforeHalfASecondShowsNoTipAndAPressDraggedOffPostsNothing)
{
    MainPanel* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ControlItemTool* item = Make(page, ToolAttributes(lm::Variant(L"connect")));
    ASSERT_TRUE(item->IsCreated());
    wxEvtHandler clock;
    item->GetTipTimer().SetOwner(&clock, ControlItemTool::kTipTimerId);
    lmtest::DispatchXEvents();

    MoveTo(CentreOf(item));
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([item] { return item->IsHovered(); }));
    EXPECT_TRUE(item->GetTipTimer().IsRunning());
    MoveTo(AwayFrom(item));
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([item] { return !item->IsHovered(); }));
    EXPECT_FALSE(item->GetTipTimer().IsRunning());
    EXPECT_EQ(item->GetTipWindow(), nullptr);

    // The press keeps the pointer in the item until the release, which tells
    // where it ended: outside, the item is left as the pointer left it.
    zsptest::ScriptedPortDialog dialog(wxID_CANCEL, wxString());
    const wxString statusBefore = StatusText();
    MoveTo(CentreOf(item));
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([item] { return item->IsHovered(); }));
    mouse.MouseDown();
    lmtest::DispatchXEvents();
    MoveTo(AwayFrom(item));
    mouse.MouseUp();
    lmtest::DispatchXEvents();
    EXPECT_FALSE(item->IsHovered());
    EXPECT_EQ(StatusText(), statusBefore);
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ToolItemTest, AGivenWidthFixesTheWidthAndScalingMovesTheItemWithoutResizingIt)
{
    MainPanel* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ControlItemTool* natural = Make(page, ToolAttributes(lm::Variant(L"para")), wxPoint(40, 40));
    lmx::PropertyMap wide = ToolAttributes(lm::Variant(L"para"));
    wide.Set(wxT("width"), lm::Variant(int32_t{120}), kAssign);
    wide.Set(wxT("x"), lm::Variant(int32_t{200}), kAssign);
    wide.Set(wxT("y"), lm::Variant(int32_t{40}), kAssign);
    ControlItemTool* fixed = Make(page, wide, wxPoint(200, 40));
    ASSERT_TRUE(natural->IsCreated());
    ASSERT_TRUE(fixed->IsCreated());
    EXPECT_NE(natural->GetSize().x, 120);
    EXPECT_EQ(fixed->GetSize(), wxSize(120, natural->GetSize().y));
    lmtest::SaveScreenshot(frame, wxT("controlitemtool_width"));

    const wxPoint origin = page->ClientToScreen(wxPoint(0, 0));
    for (const double scale : {2.0, 0.5}) {
        SCOPED_TRACE(scale);
        fixed->ApplyScale(scale, origin.x, origin.y);
        EXPECT_EQ(fixed->GetSize(), wxSize(120, natural->GetSize().y));
        EXPECT_EQ(fixed->GetPosition(), wxPoint(static_cast<int>(200 * scale), static_cast<int>(40 * scale)));
    }
}

} // namespace
