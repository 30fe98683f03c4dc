// Pictures and click areas on a screen, driven with the mouse and keys: the
// frame under the mouse, the command on a click or Enter, web addresses in
// the browser, and pictures found and sized as the screen file says.
#include "tests/src/cockpit/schematic_support.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemimage.h"
#include "src/cockpit/controlitemrect.h"
#include "src/kit/externalopen.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcommandevent.h"

#include <wx/panel.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;

// The attribute maps filled here start empty, so Set needs a mode that creates the entry as well
// as replacing one.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// Gives a test a white panel and two records of what its items do. A command posted to the panel
// lands in commands, and an address handed to the launcher lands in opened, so a test can tell
// which way a command went. Items come from Make, the pointer is moved for real, and Settle
// delivers the resulting events before anything is checked.
class ClickableTest : public lmtest::SchematicFolderTest {
protected:
    ClickableTest()
    {
        panel = new wxPanel(frame, wxID_ANY);
        panel->SetBackgroundColour(wxColour(255, 255, 255));
        // The handler sits on the panel and not on the item, so a command is recorded once the
        // item's event has reached its parent.
        panel->Bind(wxEventTypeTag<wxCommandEvent>(lmxEVT_COMMAND_TEXT), [this](wxCommandEvent& event) { commands.push_back(event.GetString()); });
        // Replaces the real start of a browser. The address is taken from the last argument, and
        // returning true reports the launch as successful.
        external::SetLauncher([this](const std::vector<wxString>& arguments) {
            opened.push_back(arguments.back());
            return true;
        });
        frame->SendSizeEvent();
        Settle();
    }
    // The launcher holds a pointer to this fixture, so it has to be taken out before the fixture
    // is gone.
    ~ClickableTest() override { external::SetLauncher(nullptr); }

    // Builds an item through the factory from text attributes, as a screen file would supply them,
    // at (40, 40) on the panel. The item is returned even if its creation failed, so a test can
    // read IsCreated and the error text. Entries are set after the base path, so an entry with the
    // same key would replace it.
    ControlItem* Make(const wxString& kind, std::vector<std::pair<const wchar_t*, wxString>> entries)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("basepath"), lm::Variant(ScreenPath(wxT("screen.xml")).ToStdWstring()), kAssign);
        for (const auto& entry : entries)
            attributes.Set(entry.first, lm::Variant(entry.second.ToStdWstring()), kAssign);
        // There is no document here: the null argument means that the kinds under test have to
        // work without one.
        ControlItem* item = CreateControlItem(kind, attributes, nullptr, panel, wxID_ANY, wxPoint(40, 40),
                                              wxDefaultSize, 0, wxT("ControlItem"));
        Settle();
        return item;
    }
    // The result is in screen coordinates because wxUIActionSimulator moves the pointer on the
    // screen and not within a window.
    static wxPoint Middle(wxWindow* window)
    {
        return window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
    }
    // Pointer over the point, and the events it caused delivered.
    void MoveTo(const wxPoint& point)
    {
        wxUIActionSimulator().MouseMove(point);
        Settle();
    }
    // The colour shown at the point of the window, grabbed from the whole
    // frame: raising the window itself would move the pointer's crossing state.
    wxColour PixelAt(wxWindow* window, const wxPoint& point) const
    {
        const wxImage shot = lmtest::GrabWindow(frame);
        // Converts a point of the window into a pixel of the frame's picture. With the window at
        // (140, 170) and the frame at (100, 100) on the screen, point (1, 1) is read at (41, 71).
        const wxPoint at = window->GetScreenPosition() + point - frame->GetScreenPosition();
        // Without a picture the result is an invalid colour, which avoids reading pixels from an
        // empty image.
        return shot.IsOk() ? wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y))
                           : wxColour();
    }

    wxPanel* panel = nullptr;
    std::vector<wxString> commands;
    std::vector<wxString> opened;
};

TEST_F(ClickableTest, ARectangleFramesItselfUnderTheMouseAndRunsItsCommandOnAClick)
{
    // The colours are decimal text with alpha in the highest byte, then red, green and blue:
    // 4278190335 is 0xFF0000FF and 4294901760 is 0xFFFF0000.
    auto* rect = dynamic_cast<ControlItemRect*>(Make(wxT("Rect"), {{L"width", wxT("120")}, {L"height", wxT("60")},
                                                                   {L"command", wxT("parameter(3)")},
                                                                   {L"border", wxT("4278190335")},      // opaque blue
                                                                   {L"selected", wxT("4294901760")}})); // opaque red
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(rect->IsCreated());
    EXPECT_FALSE(rect->NeedsUpdate());
    EXPECT_TRUE(rect->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(rect->GetSize(), wxSize(120, 60));
    // The item covers x from 40 to 160 and y from 40 to 100, so (300, 300) is outside it. Moving
    // there first makes the start independent of where the pointer was left.
    MoveTo(panel->ClientToScreen(wxPoint(300, 300)));
    EXPECT_EQ(PixelAt(rect, wxPoint(1, 1)), wxColour(0, 0, 255));

    MoveTo(Middle(rect));
    // The hover state changes when the window system reports the crossing, so the test waits for
    // it before it looks at the colour.
    ASSERT_TRUE(DeliverUntil([&] { return rect->GetHoverCount() == 1; }));
    EXPECT_EQ(rect->GetFrameColour(), wxColour(255, 0, 0));
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    wxMouseEvent release(wxEVT_LEFT_UP);
    // The press and release are handed straight to the item, while the pointer really rests on it
    // from the move above. That hover is what makes the release run the command.
    for (wxMouseEvent* event : {&press, &release}) {
        event->SetEventObject(rect);
        rect->ProcessWindowEvent(*event);
    }
    ASSERT_TRUE(DeliverUntil([&] { return !commands.empty(); }));
    // Comparing the whole list also shows that the press and release together ran the command
    // once, not twice.
    EXPECT_EQ(commands, std::vector<wxString>{wxT("parameter(3)")});
    EXPECT_TRUE(rect->IsFocused());
    lmtest::SaveScreenshot(frame, wxT("controlitemrect_focused"));

    // Return and numeric-pad Enter on the focused item run it again.
    for (const int key : {int{WXK_RETURN}, int{WXK_NUMPAD_ENTER}}) {
        wxKeyEvent typed(wxEVT_CHAR);
        typed.m_keyCode = key;
        typed.SetEventObject(rect);
        rect->ProcessWindowEvent(typed);
    }
    Settle();
    // One run came from the click and one from each of the two keys.
    EXPECT_EQ(commands.size(), 3u);

    MoveTo(panel->ClientToScreen(wxPoint(300, 300)));
    // The count has to come back to exactly 0: a crossing counted in but not out would leave the
    // item framed as selected.
    ASSERT_TRUE(DeliverUntil([&] { return rect->GetHoverCount() == 0; }));
    EXPECT_EQ(rect->GetFrameColour(), wxColour(0, 0, 255));
    EXPECT_TRUE(opened.empty());
}

// Sends a release without a press or a move onto the item first. A release alone must not be
// enough to run the command, since the pointer may have been pressed elsewhere.
TEST_F(ClickableTest, AReleaseWithoutTheMouseOverItOnlyTakesTheFocus)
{
    ControlItem* rect = Make(wxT("Rect"), {{L"width", wxT("50")}, {L"height", wxT("50")}, {L"command", wxT("cockpit")}});
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetEventObject(rect);
    rect->ProcessWindowEvent(release);
    Settle();
    EXPECT_TRUE(commands.empty());
}

// The item has a selected colour but no command. Pointer, click and Return must leave the hover
// count, the focus and the commands unchanged, and the pixel near its corner must not turn red.
TEST_F(ClickableTest, AnItemWithoutCommandIsInert)
{
    auto* rect = dynamic_cast<ControlItemClickable*>(Make(wxT("Rect"), {{L"width", wxT("80")}, {L"height", wxT("40")},
                                                                        {L"selected", wxT("4294901760")}}));
    ASSERT_NE(rect, nullptr);
    MoveTo(Middle(rect));
    Click(rect);
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = WXK_RETURN;
    rect->ProcessWindowEvent(typed);
    Settle();
    EXPECT_EQ(rect->GetHoverCount(), 0);
    EXPECT_FALSE(rect->IsFocused());
    EXPECT_TRUE(commands.empty());
    EXPECT_NE(PixelAt(rect, wxPoint(1, 1)), wxColour(255, 0, 0));
}

TEST_F(ClickableTest, WebAddressesOpenInTheBrowserAndEverythingElseIsPosted)
{
    struct Case {
        const wchar_t* command;
        bool browser;
    };
    const Case cases[] = {
        {L"http://example.com/manual", true},
        {L"https://example.com/manual", true},
        {L"HTTP://example.com", false},
        {L"schematic(motor.xml)", false},
        {L"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Both records are emptied for each row, because the checks below compare them as whole
        // lists.
        commands.clear();
        opened.clear();
        auto* rect = dynamic_cast<ControlItemClickable*>(
            Make(wxT("Rect"), {{L"width", wxT("10")}, {L"height", wxT("10")}, {L"command", c.command}}));
        ASSERT_NE(rect, nullptr);
        rect->RunCommand();
        Settle();
        // Checking both lists catches a command that is opened and posted at once, as well as one
        // that does neither.
        EXPECT_EQ(opened, c.browser ? std::vector<wxString>{c.command} : std::vector<wxString>{});
        EXPECT_EQ(commands, c.browser ? std::vector<wxString>{} : std::vector<wxString>{c.command});
        // The rows put their items at the same place on the panel, so each is removed before the
        // next is made.
        rect->Destroy();
    }
}

// A name without an extension is tried as PNG before JPG: valve exists as both and must come out
// 30 by 30, while pump falls through to its JPG. VALVE.JPG finds valve.jpg in spite of its case.
// Errors repeat the src text, without an added extension or folder.
TEST_F(ClickableTest, APictureIsFoundAsPngThenJpgAndErrorsNameItAsWritten)
{
    WritePicture(wxT("pump.jpg"), 60, 40, wxBITMAP_TYPE_JPEG);
    WritePicture(wxT("valve.png"), 30, 30);
    WritePicture(wxT("valve.jpg"), 70, 70, wxBITMAP_TYPE_JPEG);
    // This file exists but can't be decoded, which separates the E1004 of a bad picture from the
    // E1003 of one that can't be opened.
    lmtest::WriteFileBytes(std::string(ScreenPath(wxT("broken.png")).utf8_str()), "not a picture");
    struct Case {
        const wchar_t* src;
        wxSize size;          // of a created item
        const wchar_t* error; // of an item that was not created
    };
    const Case cases[] = {
        {L"pump", {60, 40}, nullptr},
        {L"valve", {30, 30}, nullptr},
        {L"VALVE.JPG", {70, 70}, nullptr},
        {L"none", {}, L"E1003 Can not open 'none'!"},
        {L"..\\outside.png", {}, L"E1003 Can not open '..\\outside.png'!"},
        {L"broken", {}, L"E1004 Invalid bitmap file 'broken'!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        ControlItem* item = Make(wxT("Image"), {{L"src", c.src}});
        ASSERT_NE(item, nullptr);
        // A null error marks a row whose item must be created. The size is compared for those
        // rows, the error text for the others.
        EXPECT_EQ(item->IsCreated(), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(item->GetErrorText(), c.error);
        } else {
            EXPECT_EQ(item->GetSize(), c.size);
        }
        item->Destroy();
    }
    // Failures are kept in the item's error text and must not also appear as messages.
    EXPECT_EQ(messages.Count(), 0u);
}

// The 200 by 100 picture at factor 0.5 becomes 100 by 50, and that size is written to the width
// and height attributes. Scaling by 2 then gives 200 by 100. Scaling from the loaded picture's
// size instead would give 400 by 200.
TEST_F(ClickableTest, ARescaledPictureWritesItsSizeBackAndTheContainerScalesFromIt)
{
    WritePicture(wxT("tank.png"), 200, 100);
    auto* image = dynamic_cast<ControlItemImage*>(
        Make(wxT("Image"), {{L"src", wxT("tank.png")}, {L"rescale", wxT("0.5")}, {L"command", wxT("cockpit")}}));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->IsCreated());
    EXPECT_EQ(image->GetSize(), wxSize(100, 50));
    EXPECT_EQ(image->GetAttributes().GetLong(wxT("width"), 0), 100);
    EXPECT_EQ(image->GetAttributes().GetLong(wxT("height"), 0), 50);
    EXPECT_EQ(image->GetShownImage().GetSize(), wxSize(100, 50));

    // ApplyScale is given the panel's client corner in screen coordinates as its origin.
    const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
    image->ApplyScale(2.0, origin.x, origin.y);
    Settle();
    EXPECT_EQ(image->GetSize(), wxSize(200, 100));
    // At its own size the loaded picture is shown as it is.
    EXPECT_TRUE(image->GetShownImage().IsSameAs(image->GetLoadedImage()));

    // A click on a picture runs its command too.
    Click(image);
    ASSERT_TRUE(DeliverUntil([&] { return !commands.empty(); }));
    EXPECT_EQ(commands.front(), wxT("cockpit"));
    lmtest::SaveScreenshot(frame, wxT("controlitemimage"));

    // A factor that is no finite number above 0 keeps the picture's own size.
    for (const wchar_t* rescale : {L"0", L"-2", L"nan", L"inf", L"abc"}) {
        // Zero, a negative number, nan, inf and plain text must each fall back to 200 by 100, so
        // no such factor reaches the size calculation.
        SCOPED_TRACE(rescale);
        ControlItem* other = Make(wxT("Image"), {{L"src", wxT("tank.png")}, {L"rescale", rescale}});
        EXPECT_EQ(other->GetSize(), wxSize(200, 100));
        other->Destroy();
    }
}

} // namespace
