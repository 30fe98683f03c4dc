/*
 * Tests the helpers that store, restore and correct window positions, together with related ones
 * for settings, navigation keys, parent lookup and icons, using real wxWidgets windows. The
 * fixture installs a fresh configuration store as the global one for each test, and the helpers
 * read and write it under a path derived from the window. Expected positions are computed from the
 * client area of the first display, so they do not depend on the screen size or on panels. Windows
 * whose real geometry matters are shown and given time to settle before a helper looks at them.
 */
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"
#include "tests/support/tempdir.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Gives every test a configuration store of its own in a temporary file.
class WindowPosTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_config = new wxFileConfig(wxT("test"), wxT("test"), wxString(m_dir.File("settings.ini")), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE);
        // Set returns the store that was global until now. It is kept because TearDown has to put
        // it back.
        m_previous = wxConfigBase::Set(m_config);
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred, so a dialog listed after its parent still
        // exists when its turn comes.
        for (wxWindow* window : m_windows)
            window->Destroy();
        // Carries out the deferred deletions while this test's store still exists.
        wxTheApp->ProcessPendingEvents();
        // The global pointer must be switched back before the store is deleted, or it would point
        // to freed memory.
        wxConfigBase::Set(m_previous);
        delete m_config;
    }

    wxFrame* NewFrame(const wxString& name, const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("test"), position, size, wxDEFAULT_FRAME_STYLE, name);
        // TearDown destroys what is listed here. Child windows need no entry, as they go with
        // their parent.
        m_windows.push_back(frame);
        return frame;
    }

    static void Settle()
    {
        // The window system answers show, move and maximize requests asynchronously, and one
        // answer can trigger further events, so a single pass may not be enough.
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
    }

    // The area left free by panels and taskbars; it need not begin at 0,0.
    static wxRect Client() { return wxDisplay(0u).GetClientArea(); }

    // The path is absolute, so the result does not depend on where a helper left the current path.
    // The fallback -99999 stands for a key that is not stored.
    long StoredLong(const wxString& path, const wxString& key, long fallback = -99999)
    {
        return m_config->ReadLong(path + wxT("/") + key, fallback);
    }

    lmtest::TempDir m_dir;
    // Owned by the fixture and deleted in TearDown, whereas m_previous is only borrowed.
    wxFileConfig* m_config = nullptr;
    wxConfigBase* m_previous = nullptr;
    std::vector<wxWindow*> m_windows;
};

TEST_F(WindowPosTest, ConfigPathUsesTheOwnNameOrElseTheClassName)
{
    struct Case {
        wxString name;
        wxString expected;
    };
    // "frame" is the name wxWidgets gives a frame by default and says nothing about the window, so
    // the class name is used, as for an empty name. The comparison is case-sensitive: "Frame"
    // counts as a name of its own.
    const Case cases[] = {
        {wxT("MyFrame"), wxT("/LastRun/WndMyFrame")},
        {wxT("frame"), wxT("/LastRun/WndwxFrame")},
        {wxT(""), wxT("/LastRun/WndwxFrame")},
        {wxT("Frame"), wxT("/LastRun/WndFrame")},
    };
    for (const Case& c : cases) {
        wxFrame* frame = NewFrame(wxT("x"));
        frame->SetName(c.name);
        EXPECT_EQ(lmx::GetWindowConfigPath(frame), c.expected) << c.name;
    }
    // Created without a name, so it carries the default name for dialogs and falls back to its
    // class name too.
    auto* dialog = new wxDialog(nullptr, wxID_ANY, wxT("d"));
    m_windows.push_back(dialog);
    EXPECT_EQ(lmx::GetWindowConfigPath(dialog), wxT("/LastRun/WndwxDialog"));
}

TEST_F(WindowPosTest, SettingsRoundTripUnderTheWindowPathAndLeaveThePathThere)
{
    wxFrame* frame = NewFrame(wxT("Settings"));
    // The value looks like environment variables and must come back unexpanded, although the store
    // expands them by default.
    EXPECT_TRUE(lmx::WriteWindowSetting(frame, wxT("Folder"), wxString(wxT("$HOME/%TEMP%/out"))));
    // A string literal converts to bool more readily than to wxString, so without a suitable
    // overload this would store a flag. The read of "Literal" below checks that the text arrived.
    EXPECT_TRUE(lmx::WriteWindowSetting(frame, wxT("Literal"), "abc"));
    EXPECT_TRUE(lmx::WriteWindowSetting(frame, wxT("Signed"), int32_t(-123456)));
    EXPECT_TRUE(lmx::WriteWindowSetting(frame, wxT("Unsigned"), uint32_t(0xFFFFFFFEu)));
    EXPECT_TRUE(lmx::WriteWindowSetting(frame, wxT("Real"), 0.1234567890123));
    EXPECT_TRUE(lmx::WriteWindowSetting(frame, wxT("Flag"), true));
    EXPECT_EQ(m_config->GetPath(), wxT("/LastRun/WndSettings"));

    // An unsigned value is kept as the signed 32-bit long it always was.
    EXPECT_EQ(StoredLong(wxT("/LastRun/WndSettings"), wxT("Unsigned")), -2);
    EXPECT_EQ(m_config->Read(wxT("/LastRun/WndSettings/Literal"), wxString()), wxT("abc"));

    // Moves the current path away, so the reads succeed only if they set the window's path
    // themselves.
    m_config->SetPath(wxT("/elsewhere"));
    wxString text;
    int32_t signedValue = 0;
    uint32_t unsignedValue = 0;
    double real = 0;
    bool flag = false;
    EXPECT_TRUE(lmx::ReadWindowSetting(frame, wxT("Folder"), text));
    EXPECT_EQ(text, wxT("$HOME/%TEMP%/out"));
    EXPECT_TRUE(lmx::ReadWindowSetting(frame, wxT("Signed"), signedValue));
    EXPECT_EQ(signedValue, -123456);
    EXPECT_TRUE(lmx::ReadWindowSetting(frame, wxT("Unsigned"), unsignedValue));
    EXPECT_EQ(unsignedValue, 0xFFFFFFFEu);
    EXPECT_TRUE(lmx::ReadWindowSetting(frame, wxT("Real"), real));
    EXPECT_DOUBLE_EQ(real, 0.1234567890123);
    EXPECT_TRUE(lmx::ReadWindowSetting(frame, wxT("Flag"), flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(m_config->GetPath(), wxT("/LastRun/WndSettings"));
    // Reading "Folder" unexpanded must not leave the expansion switched off for other users of the
    // store.
    EXPECT_TRUE(m_config->IsExpandingEnvVars());
}

TEST_F(WindowPosTest, MissingSettingsLeaveTheCallersDefault)
{
    wxFrame* frame = NewFrame(wxT("Empty"));
    // Every variable starts with a value that differs from the usual zero or empty default, so an
    // overwrite by a failed read would show.
    wxString text = wxT("default");
    int32_t signedValue = 7;
    uint32_t unsignedValue = 8;
    double real = 9.5;
    bool flag = true;
    EXPECT_FALSE(lmx::ReadWindowSetting(frame, wxT("none"), text));
    EXPECT_FALSE(lmx::ReadWindowSetting(frame, wxT("none"), signedValue));
    EXPECT_FALSE(lmx::ReadWindowSetting(frame, wxT("none"), unsignedValue));
    EXPECT_FALSE(lmx::ReadWindowSetting(frame, wxT("none"), real));
    EXPECT_FALSE(lmx::ReadWindowSetting(frame, wxT("none"), flag));
    EXPECT_EQ(text, wxT("default"));
    EXPECT_EQ(signedValue, 7);
    EXPECT_EQ(unsignedValue, 8u);
    EXPECT_EQ(real, 9.5);
    EXPECT_TRUE(flag);
    // Without a window there is no path to write under, so the call reports false.
    EXPECT_FALSE(lmx::WriteWindowSetting(nullptr, wxT("k"), true));
}

TEST_F(WindowPosTest, StateSurvivesSaveAndRestore)
{
    const wxRect client = Client();
    // Placed well inside the display, so the visibility check in SaveWindowState lets the
    // rectangle through.
    const wxRect placed(client.x + 100, client.y + 80, 400, 300);
    wxFrame* first = NewFrame(wxT("Placed"), placed.GetPosition(), placed.GetSize());
    first->Show();
    // The stored numbers are those of the real window, so the window system must have placed it
    // first.
    Settle();
    lmx::SaveWindowState(first);
    const wxString path = wxT("/LastRun/WndPlaced");
    EXPECT_EQ(StoredLong(path, wxT("XPosition")), placed.x);
    EXPECT_EQ(StoredLong(path, wxT("YPosition")), placed.y);
    EXPECT_EQ(StoredLong(path, wxT("Width")), placed.width);
    EXPECT_EQ(StoredLong(path, wxT("Height")), placed.height);
    EXPECT_EQ(m_config->Read(path + wxT("/State"), wxString()), wxT("normal"));
    EXPECT_EQ(m_config->GetPath(), path);

    // The same name leads to the same stored path. Position and size differ on purpose, so a match
    // can only come from the restore.
    wxFrame* second = NewFrame(wxT("Placed"), wxPoint(client.x + 10, client.y + 10), wxSize(200, 150));
    lmx::RestoreWindowState(second);
    EXPECT_EQ(second->GetPosition(), placed.GetPosition());
    EXPECT_EQ(second->GetSize(), placed.GetSize());
    EXPECT_FALSE(second->IsMaximized());
}

TEST_F(WindowPosTest, AMaximizedFrameReopensMaximizedAndAMinimizedOneNormal)
{
    wxFrame* maximized = NewFrame(wxT("Big"), wxPoint(50, 50), wxSize(300, 200));
    maximized->Maximize();
    maximized->Show();
    Settle();
    // Fatal, because the rest means nothing if the window system did not maximize the frame.
    ASSERT_TRUE(maximized->IsMaximized());
    lmx::SaveWindowState(maximized);
    EXPECT_EQ(m_config->Read(wxT("/LastRun/WndBig/State"), wxString()), wxT("maximized"));
    // Starts as a normal frame under the same name, so the maximized state has to come from the
    // store.
    wxFrame* reopened = NewFrame(wxT("Big"), wxPoint(50, 50), wxSize(300, 200));
    lmx::RestoreWindowState(reopened);
    reopened->Show();
    Settle();
    EXPECT_TRUE(reopened->IsMaximized());

    // Only the state is stored here, without any geometry. A window that reopened minimized would
    // be easy to overlook, so "iconized" counts as normal.
    m_config->Write(wxT("/LastRun/WndSmall/State"), wxT("iconized"));
    wxFrame* small = NewFrame(wxT("Small"), wxPoint(50, 50), wxSize(300, 200));
    lmx::RestoreWindowState(small);
    small->Show();
    Settle();
    EXPECT_FALSE(small->IsMaximized());
    EXPECT_FALSE(small->IsIconized());
}

TEST_F(WindowPosTest, AWindowMostlyOffTheDisplaysKeepsTheOldStoredPosition)
{
    const wxRect client = Client();
    const wxString path = wxT("/LastRun/WndAside");
    // An older value that must survive, which shows that the position is skipped and not merely
    // written with other numbers.
    m_config->Write(path + wxT("/XPosition"), 50L);
    // The middle three fifths of a 600-wide window at x - 500 start at x - 380: off the display.
    wxFrame* frame = NewFrame(wxT("Aside"), wxPoint(client.x - 500, client.y + 40), wxSize(600, 300));
    frame->Show();
    Settle();
    lmx::SaveWindowState(frame);
    EXPECT_EQ(StoredLong(path, wxT("XPosition")), 50);
    // No width was stored before and none may be added: the rectangle is skipped as a whole, while
    // the state is still written.
    EXPECT_EQ(StoredLong(path, wxT("Width")), -99999);
    EXPECT_EQ(m_config->Read(path + wxT("/State"), wxString()), wxT("normal"));
}

TEST_F(WindowPosTest, AStoredRectangleOffEveryDisplayIsIgnored)
{
    const wxRect client = Client();
    const wxString path = wxT("/LastRun/WndGone");
    // The left edge lies 1000 pixels past the display, as after a second monitor has been
    // unplugged.
    m_config->Write(path + wxT("/XPosition"), static_cast<long>(client.GetRight() + 1000));
    m_config->Write(path + wxT("/YPosition"), 10L);
    m_config->Write(path + wxT("/Width"), 300L);
    m_config->Write(path + wxT("/Height"), 200L);
    const wxPoint start(client.x + 30, client.y + 40);
    wxFrame* frame = NewFrame(wxT("Gone"), start, wxSize(250, 150));
    lmx::RestoreWindowState(frame);
    EXPECT_EQ(frame->GetPosition(), start);
    EXPECT_EQ(frame->GetSize(), wxSize(250, 150));
    // Restoring only the position goes through a visibility check as well, so the frame stays
    // where it was.
    lmx::RestoreWindowPosition(frame);
    EXPECT_EQ(frame->GetPosition(), start);
}

// A damaged settings file can hold any number: stored geometry is cut to a
// sane range before any sum or product, and such a rectangle is off every display.
TEST_F(WindowPosTest, HugeStoredGeometryIsIgnoredWithoutOverflow)
{
    const long kMax = std::numeric_limits<int32_t>::max();
    const long kMin = std::numeric_limits<int32_t>::min();
    // The width 3 * 4294967296 + 300 is chosen because its low 32 bits are just 300: a plain cast
    // would turn it into a believable width. It needs a 64-bit long. The other cases put the
    // int32_t limits into position, size or both, where x + width would overflow.
    const struct {
        long x, y, width, height;
    } cases[] = {
        {10, 10, 300, kMax}, {10, 10, kMax, 200}, {kMax, kMax, kMax, kMax}, {kMin, kMin, kMax, kMax},
        {10, kMin, 300, kMax}, {10, 10, 4294967296L * 3 + 300, kMax - 1}, {kMax - 5, 10, 300, 200},
    };
    const wxRect client = Client();
    const wxPoint start(client.x + 30, client.y + 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.width << " " << c.height);
        const wxString path = wxT("/LastRun/WndHuge");
        m_config->Write(path + wxT("/XPosition"), c.x);
        m_config->Write(path + wxT("/YPosition"), c.y);
        m_config->Write(path + wxT("/Width"), c.width);
        m_config->Write(path + wxT("/Height"), c.height);
        // Each case gets a new frame at the start position, so a move in one case cannot hide a
        // failure in the next.
        wxFrame* frame = NewFrame(wxT("Huge"), start, wxSize(250, 150));
        lmx::RestoreWindowState(frame);
        EXPECT_EQ(frame->GetPosition(), start);
        EXPECT_EQ(frame->GetSize(), wxSize(250, 150));
        lmx::RestoreWindowPosition(frame);
        // RestoreWindowPosition ignores the stored size and judges the position with the frame's
        // own 250 by 150. 10,10 therefore passes even when the stored width or height is huge.
        if (c.x == 10 && c.y == 10) {
            EXPECT_EQ(frame->GetPosition(), wxPoint(10, 10)) << "a sane position alone still moves";
        } else {
            EXPECT_EQ(frame->GetPosition(), start);
        }
    }
    EXPECT_FALSE(lmx::IsRectVisibleOnDisplay(wxRect(0, 0, 100000, 100000)));
}

TEST_F(WindowPosTest, APositionAloneMovesOnlyThroughRestoreWindowPosition)
{
    const wxRect client = Client();
    const wxString path = wxT("/LastRun/WndPosOnly");
    // Width and height are left out on purpose. RestoreWindowState needs the complete rectangle
    // and does nothing, while RestoreWindowPosition needs only these two values.
    m_config->Write(path + wxT("/XPosition"), static_cast<long>(client.x + 200));
    m_config->Write(path + wxT("/YPosition"), static_cast<long>(client.y + 150));
    const wxPoint start(client.x + 30, client.y + 40);
    wxFrame* frame = NewFrame(wxT("PosOnly"), start, wxSize(250, 150));
    lmx::RestoreWindowState(frame);
    EXPECT_EQ(frame->GetPosition(), start);
    lmx::RestoreWindowPosition(frame);
    EXPECT_EQ(frame->GetPosition(), wxPoint(client.x + 200, client.y + 150));
    EXPECT_EQ(frame->GetSize(), wxSize(250, 150));
}

TEST_F(WindowPosTest, RectangleVisibility)
{
    const wxRect c = Client();
    struct Case {
        wxRect rect;
        bool visible;
    };
    // A rectangle counts as visible if its middle three fifths in width and its upper four fifths
    // in height lie on the display. With width 600 at GetRight() - 479 the tested part ends at x +
    // 120 + 360 - 1, which is exactly GetRight(). With height 100 the upper 80 rows just fit at 80
    // above the bottom, and one row lower they do not. For 4 by 4 the fifth is 0 in integer
    // division, so the whole rectangle is tested.
    const Case cases[] = {
        {wxRect(c.x + 10, c.y + 10, 200, 100), true},
        {wxRect(c.x - 500, c.y, 600, 100), false},
        {wxRect(c.x - 100, c.y, 600, 100), true},                    // a fifth hangs off the left
        {wxRect(c.GetRight() - 479, c.y, 600, 100), true},           // a fifth hangs off the right
        {wxRect(c.x, c.y + c.height - 80, 100, 100), true},          // the bottom fifth is hidden
        {wxRect(c.x, c.y + c.height - 79, 100, 100), false},
        {wxRect(c.x, c.y - 1, 100, 100), false},                     // the title bar is not
        {wxRect(c.x + 4, c.y, 4, 4), true},                          // nothing narrowed away
    };
    for (const Case& k : cases)
        EXPECT_EQ(lmx::IsRectVisibleOnDisplay(k.rect), k.visible)
            << k.rect.x << "," << k.rect.y << " " << k.rect.width << "x" << k.rect.height;
}

TEST_F(WindowPosTest, PositionNearParent)
{
    const wxRect c = Client();
    struct Case {
        wxRect parent;
        wxPoint expected;
    };
    // The numbers fit half the parent's size less 100: 1000 / 2 - 100 = 400 and 800 / 2 - 100 =
    // 300. For the 100 by 100 parent that would be -50, and the offset is 20 instead.
    const Case cases[] = {
        {wxRect(c.x, c.y, 1000, 800), wxPoint(c.x + 400, c.y + 300)},
        {wxRect(c.x, c.y, 100, 100), wxPoint(c.x + 20, c.y + 20)},
        // Clamped to keep 100 pixels of the dialog on the display.
        {wxRect(c.GetRight() - 150, c.GetBottom() - 150, 400, 400),
         wxPoint(c.x + c.width - 101, c.y + c.height - 101)},
    };
    for (const Case& k : cases) {
        wxFrame* parent = NewFrame(wxT("Parent"), k.parent.GetPosition(), k.parent.GetSize());
        parent->Show();
        // The position is taken from the parent's real geometry, so the parent has to be in place
        // first.
        Settle();
        EXPECT_EQ(lmx::GetPositionNearParent(parent), k.expected) << k.parent.x << "," << k.parent.y;
    }
    // With no parent the result is wxDefaultPosition, which leaves the choice to the system.
    EXPECT_EQ(lmx::GetPositionNearParent(nullptr), wxDefaultPosition);
}

TEST_F(WindowPosTest, PlaceNearParentKeepsTheDialogOffTheRightAndBottomEdges)
{
    const wxRect c = Client();
    wxFrame* parent = NewFrame(wxT("Parent"), c.GetPosition(), wxSize(1000, 800));
    parent->Show();
    Settle();
    struct Case {
        wxSize dialog;
        wxPoint expected;
    };
    // The first dialog fits at the position near its parent. The second is only 200 narrower and
    // 150 lower than the display, so it is pushed back until a margin of about 50 pixels remains:
    // its x becomes c.x + 200 - 51 = c.x + 149 and its y c.y + 150 - 51 = c.y + 99.
    const Case cases[] = {
        {wxSize(200, 100), wxPoint(c.x + 400, c.y + 300)},
        {wxSize(c.width - 200, c.height - 150),
         wxPoint(c.x + c.width - 51 - (c.width - 200), c.y + c.height - 51 - (c.height - 150))},
    };
    for (const Case& k : cases) {
        auto* dialog = new wxDialog(parent, wxID_ANY, wxT("d"), wxDefaultPosition, k.dialog);
        m_windows.push_back(dialog);
        lmx::PlaceNearParent(dialog);
        EXPECT_EQ(dialog->GetPosition(), k.expected);
        // Only the position may change, even for a dialog that nearly fills the display.
        EXPECT_EQ(dialog->GetSize(), k.dialog);
    }
}

TEST_F(WindowPosTest, FitWindowIntoDisplayBringsWindowsBack)
{
    const wxRect c = Client();
    struct Case {
        const char* what;
        wxRect window;
        wxPoint expected;
    };
    // GetRight and GetBottom are the last pixels inside the area. A 200-wide window at GetRight()
    // - 99 reaches 100 pixels too far, and at GetRight() - 199 its last column is exactly
    // GetRight(). A window larger than the display is aligned to the top left, so that its title
    // bar can be reached. One that touches no display goes to 10,10 inside the client area.
    const Case cases[] = {
        {"inside stays", wxRect(c.x + 50, c.y + 60, 200, 100), wxPoint(c.x + 50, c.y + 60)},
        {"over the bottom right", wxRect(c.GetRight() - 99, c.GetBottom() - 49, 200, 100),
         wxPoint(c.GetRight() - 199, c.GetBottom() - 99)},
        {"over the top left", wxRect(c.x - 30, c.y - 20, 200, 100), c.GetPosition()},
        {"larger than the display", wxRect(c.x + 10, c.y + 10, c.width + 100, c.height + 100), c.GetPosition()},
        {"off every display", wxRect(c.GetRight() + 5000, c.GetBottom() + 5000, 200, 100),
         c.GetPosition() + wxPoint(10, 10)},
    };
    for (const Case& k : cases) {
        wxFrame* frame = NewFrame(wxT("Popup"), k.window.GetPosition(), k.window.GetSize());
        // Without an anchor the display has to be found from the window itself.
        lmx::FitWindowIntoDisplay(frame, nullptr);
        EXPECT_EQ(frame->GetPosition(), k.expected) << k.what;
        EXPECT_EQ(frame->GetSize(), k.window.GetSize()) << k.what;
    }
}

TEST_F(WindowPosTest, FitWindowIntoDisplayPrefersTheAnchorsDisplay)
{
    // The anchor lies fully on the first display, so it names that display without doubt.
    const wxRect c = Client();
    wxFrame* anchor = NewFrame(wxT("Anchor"), c.GetPosition() + wxPoint(20, 20), wxSize(100, 50));
    anchor->Show();
    Settle();
    // Off every display: without the anchor it would land at +10/+10 as well, so use
    // one that hangs over the right edge and must be pulled in by the anchor's display.
    wxFrame* popup = NewFrame(wxT("Popup"), wxPoint(c.GetRight() - 49, c.y + 30), wxSize(100, 60));
    lmx::FitWindowIntoDisplay(popup, anchor);
    // Only x is corrected: 100 pixels wide, the popup ends at GetRight() when it starts at
    // GetRight() - 99. Its y already fits and stays.
    EXPECT_EQ(popup->GetPosition(), wxPoint(c.GetRight() - 99, c.y + 30));
}

TEST_F(WindowPosTest, WidenDialog)
{
    struct Case {
        wxSize size;
        wxSize expected;
    };
    // The width grows by half, from 300 to 450, while dialogs of 600 and 700 are left alone.
    // Height and position stay the same in each case.
    const Case cases[] = {
        {wxSize(300, 400), wxSize(450, 400)},
        {wxSize(700, 400), wxSize(700, 400)},
        {wxSize(600, 400), wxSize(600, 400)},
    };
    for (const Case& k : cases) {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, wxT("d"), wxPoint(10, 10), k.size);
        m_windows.push_back(dialog);
        lmx::WidenDialog(dialog);
        EXPECT_EQ(dialog->GetSize(), k.expected);
        EXPECT_EQ(dialog->GetPosition(), wxPoint(10, 10));
    }
}

TEST_F(WindowPosTest, SplitRectMargins)
{
    struct Case {
        wxRect rect;
        int percent;
        wxRect left, middle, right;
    };
    // A margin is the given percentage of the width, rounded down: 10 percent of 200 is 20 on each
    // side, which leaves 160. From 50 percent on, each side gets half, so 201 at 70 percent gives
    // 100 and 100 with an empty middle. If the margin rounds down to 0, as with 10 percent of 9,
    // the middle takes the whole rectangle. Empty parts have size 0 at the rectangle's origin.
    const Case cases[] = {
        {wxRect(5, 6, 200, 30), 10, wxRect(5, 6, 20, 30), wxRect(25, 6, 160, 30), wxRect(185, 6, 20, 30)},
        {wxRect(5, 6, 200, 30), 50, wxRect(5, 6, 100, 30), wxRect(5, 6, 0, 0), wxRect(105, 6, 100, 30)},
        {wxRect(5, 6, 201, 30), 70, wxRect(5, 6, 100, 30), wxRect(5, 6, 0, 0), wxRect(105, 6, 100, 30)},
        {wxRect(5, 6, 200, 30), 0, wxRect(5, 6, 0, 0), wxRect(5, 6, 200, 30), wxRect(5, 6, 0, 0)},
        {wxRect(5, 6, 9, 30), 10, wxRect(5, 6, 0, 0), wxRect(5, 6, 9, 30), wxRect(5, 6, 0, 0)},
        {wxRect(5, 6, 2, 30), 49, wxRect(5, 6, 0, 0), wxRect(5, 6, 2, 30), wxRect(5, 6, 0, 0)},
    };
    for (const Case& k : cases) {
        wxRect left, middle, right;
        lmx::SplitRectMargins(k.rect, k.percent, left, middle, right);
        EXPECT_EQ(left, k.left) << k.rect.width << " at " << k.percent;
        EXPECT_EQ(middle, k.middle) << k.rect.width << " at " << k.percent;
        EXPECT_EQ(right, k.right) << k.rect.width << " at " << k.percent;
    }
}

TEST_F(WindowPosTest, NavigationKeysPostToTheParent)
{
    wxFrame* frame = NewFrame(wxT("Keys"));
    auto* panel = new wxPanel(frame);
    auto* child = new wxButton(panel, wxID_ANY, wxT("b"));
    std::vector<bool> directions;
    // Bound to the panel, the button's direct parent, because the navigation event is expected
    // there. It does not skip the event, so the panel does not move the focus.
    panel->Bind(wxEVT_NAVIGATION_KEY, [&](wxNavigationKeyEvent& event) {
        directions.push_back(event.GetDirection());
        // The event is marked as coming from Tab even when Down, Up or Enter caused it.
        EXPECT_TRUE(event.IsFromTab());
        EXPECT_EQ(event.GetEventObject(), child);
    });
    struct Case {
        int key;
        bool shift;
        bool handled;
        bool forward;
    };
    // Down, both Enter keys and Tab go forward, Up and Shift+Tab go backward. Left is not treated
    // as navigation, so the control can use it to move its caret, and neither are ordinary
    // characters.
    const Case cases[] = {
        {WXK_DOWN, false, true, true},  {WXK_RETURN, false, true, true}, {WXK_NUMPAD_ENTER, false, true, true},
        {WXK_UP, false, true, false},   {WXK_TAB, false, true, true},    {WXK_TAB, true, true, false},
        {'A', false, false, false},     {WXK_LEFT, false, false, false},
    };
    for (const Case& k : cases) {
        directions.clear();
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = k.key;
        event.SetShiftDown(k.shift);
        EXPECT_EQ(lmx::HandleNavigationKey(child, event), k.handled) << k.key;
        // The event is posted, not sent, so the handler runs only when the pending events are
        // processed.
        wxTheApp->ProcessPendingEvents();
        if (k.handled) {
            ASSERT_EQ(directions.size(), 1u) << k.key;
            EXPECT_EQ(directions[0], k.forward) << k.key;
        } else {
            // An unhandled key must not leave a posted event behind either.
            EXPECT_TRUE(directions.empty()) << k.key;
        }
    }
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    // Tab would be handled for a real window, so the false result comes from the null pointer
    // alone.
    EXPECT_FALSE(lmx::HandleNavigationKey(nullptr, tab));
}

TEST_F(WindowPosTest, TopLevelLookup)
{
    wxFrame* frame = NewFrame(wxT("Outer"));
    // The dialog is itself a top-level window but has the frame as parent. This is what separates
    // the two lookups: GetTopLevelParent stops at the dialog, GetOutermostTopLevel goes on to the
    // frame.
    auto* dialog = new wxDialog(frame, wxID_ANY, wxT("d"));
    auto* panel = new wxPanel(dialog);
    EXPECT_EQ(lmx::GetTopLevelParent(panel), dialog);
    // A top-level window counts as its own result, and null simply gives null.
    EXPECT_EQ(lmx::GetTopLevelParent(dialog), dialog);
    EXPECT_EQ(lmx::GetTopLevelParent(nullptr), nullptr);
    EXPECT_EQ(lmx::GetOutermostTopLevel(panel), frame);
    EXPECT_EQ(lmx::GetOutermostTopLevel(frame), frame);
    EXPECT_EQ(lmx::GetOutermostTopLevel(nullptr), nullptr);
}

TEST_F(WindowPosTest, EnsureWidthForLabelWidensOnlyNarrowWindows)
{
    wxFrame* frame = NewFrame(wxT("Labels"));
    auto* narrow = new wxButton(frame, wxID_ANY, wxT("A fairly long label"), wxPoint(3, 4), wxSize(40, 30));
    // The needed width is the label's text width plus 150 pixels. It is measured in the button's
    // own font, so the test holds for any theme.
    const int wanted = lmx::GetTextExtent(narrow, narrow->GetLabel()).x + 150;
    lmx::EnsureWidthForLabel(narrow);
    EXPECT_EQ(narrow->GetSize(), wxSize(wanted, 30));
    EXPECT_EQ(narrow->GetPosition(), wxPoint(3, 4));

    // 900 pixels are more than the short label needs, so the helper must not shrink the button to
    // the computed width.
    auto* wide = new wxButton(frame, wxID_ANY, wxT("x"), wxPoint(3, 40), wxSize(900, 30));
    lmx::EnsureWidthForLabel(wide);
    EXPECT_EQ(wide->GetSize(), wxSize(900, 30));
}

TEST_F(WindowPosTest, AppIconComesFromTheResourcesFolderWhenItLoads)
{
    // The folder is a setting for the whole process; the last line of the test resets it. At this
    // point it holds no app.ico, so the frame gets no icon.
    lmx::SetResourcesDir(wxString(m_dir.Path()));
    wxFrame* without = NewFrame(wxT("NoIcon"));
    lmx::SetAppIcon(without);
    EXPECT_EQ(without->GetIcons().GetIconCount(), 0u);

    // A file that exists but cannot be decoded is treated like a missing one: the frame stays
    // without an icon.
    lmtest::WriteFileBytes(m_dir.File("app.ico"), "not an icon");
    wxFrame* damaged = NewFrame(wxT("Damaged"));
    lmx::SetAppIcon(damaged);
    EXPECT_EQ(damaged->GetIcons().GetIconCount(), 0u);

    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 200, 10, 10);
    // Overwrites the damaged file with a real icon, so the next frame shows that the file is read
    // anew and the earlier failure is not remembered.
    ASSERT_TRUE(image.SaveFile(wxString(m_dir.File("app.ico")), wxBITMAP_TYPE_ICO));
    wxFrame* with = NewFrame(wxT("Icon"));
    lmx::SetAppIcon(with);
    // Fatal, because the next line reads the icon at index 0.
    ASSERT_EQ(with->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(with->GetIcons().GetIconByIndex(0).GetWidth(), 16);
    lmx::SetResourcesDir(wxString());
}

} // namespace
