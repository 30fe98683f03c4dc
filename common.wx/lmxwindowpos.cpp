/*
 * Places and sizes windows, and keeps their geometry and settings in the process-wide wxWidgets
 * configuration. Rectangles are compared and stored in screen coordinates and become
 * parent-relative only at the moment a child window is moved. Saving and restoring share one
 * visibility test, so a rectangle that is out of reach on the present displays is neither stored
 * nor applied. The per-window settings go through one helper that points the shared configuration
 * at the window's path, which is why each access names its window anew instead of relying on the
 * path left by an earlier one.
 */
#include "common.wx/lmxwindowpos.h"

#include "common.wx/lmxrestext.h"

#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <charconv>

namespace lmx {

namespace {

const wxString kWindowPathPrefix = wxT("/LastRun/Wnd");
const wxString kKeyX = wxT("XPosition");
const wxString kKeyY = wxT("YPosition");
const wxString kKeyWidth = wxT("Width");
const wxString kKeyHeight = wxT("Height");
const wxString kKeyState = wxT("State");
const wxString kStateMaximized = wxT("maximized");

// The process-wide configuration with its current path set to the window's
// path; null when there is no window or no configuration can be had.
wxConfigBase* ConfigForWindow(wxWindow* window)
{
    if (!window)
        return nullptr;
    wxConfigBase* config = wxConfigBase::Get(true);
    // The path is absolute, so it does not matter where an earlier call left the configuration.
    // The short keys used afterwards resolve below it.
    if (config)
        config->SetPath(GetWindowConfigPath(window));
    return config;
}

// Whether outer wholly contains inner; unlike wxRect::Contains this also holds
// for an empty inner rectangle lying inside outer.
bool ContainsRect(const wxRect& outer, const wxRect& inner)
{
    // Edges may coincide: a rectangle as large as outer still counts as inside.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

wxRect ClientAreaOf(unsigned int display)
{
    return wxDisplay(display).GetClientArea();
}

// Toplevel windows are placed in screen coordinates, children relative to their parent.
wxPoint ScreenToPlacement(wxWindow* window, const wxPoint& screen)
{
    wxWindow* parent = window->GetParent();
    // A dialog is top-level and may still have a parent, so the parent alone does not decide
    // whether to convert.
    if (window->IsTopLevel() || !parent)
        return screen;
    return parent->ScreenToClient(screen);
}

void MoveToScreen(wxWindow* window, const wxPoint& screen)
{
    window->Move(ScreenToPlacement(window, screen));
}

wxRect ScreenRectOf(wxWindow* window)
{
    return wxRect(window->GetScreenPosition(), window->GetSize());
}

bool ReadLong(wxConfigBase* config, const wxString& key, long& value)
{
    return config->Read(key, &value);
}

void RestoreMaximized(wxConfigBase* config, wxWindow* window)
{
    auto* topLevel = wxDynamicCast(window, wxTopLevelWindow);
    if (!topLevel)
        return;
    wxString state;
    // Only "maximized" is acted on; a window saved as iconized or fullscreen comes back in its
    // normal state.
    if (config->Read(kKeyState, &state) && state == kStateMaximized)
        topLevel->Maximize(true);
}

wxString StateText(const wxTopLevelWindow& window)
{
    // The first match wins, so a window reporting both maximized and iconized is saved as
    // maximized.
    if (window.IsMaximized())
        return kStateMaximized;
    if (window.IsIconized())
        return wxT("iconized");
    if (window.IsFullScreen())
        return wxT("fullscreen");
    return wxT("normal");
}

// The design's long is 32 bits wide: wider stored numbers wrap as they would there.
int32_t To32Bits(long value)
{
    // Going through the unsigned types keeps the low 32 bits: where long has 64 bits, 4294967295
    // becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
}

// Stored geometry is cut to this many pixels either way before any arithmetic, so
// that a damaged setting cannot overflow a sum or product; no display is larger.
constexpr int32_t kMaxStoredPixels = 100000;

int StoredCoordinate(long value)
{
    // Wrapping comes before clamping, so a stored 4294967295 is read as -1 and not as 100000.
    return std::clamp(To32Bits(value), -kMaxStoredPixels, kMaxStoredPixels);
}

int StoredLength(long value)
{
    return std::clamp(To32Bits(value), 0, kMaxStoredPixels);
}

} // namespace

// Tells whether the key was a navigation key, not whether focus moved: without a parent nothing is
// posted, yet the result is still true.
bool HandleNavigationKey(wxWindow* window, const wxKeyEvent& event)
{
    if (!window)
        return false;
    bool forward = true;
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        break;
    case WXK_UP:
        forward = false;
        break;
    case WXK_TAB:
        // Shift reverses only Tab; the cursor keys and Enter have a fixed direction.
        forward = !event.ShiftDown();
        break;
    default:
        return false;
    }
    wxNavigationKeyEvent navigation;
    navigation.SetDirection(forward);
    navigation.SetFromTab(true);
    navigation.SetEventObject(window);
    // wxPostEvent queues a copy, so the local event may end here, and the parent handles the
    // navigation only after the current key handler has returned.
    if (wxWindow* parent = window->GetParent())
        wxPostEvent(parent, navigation);
    return true;
}

void SetAppIcon(wxTopLevelWindow* window)
{
    if (!window)
        return;
    const wxString path = GetResourceFilePath(wxT("app.ico"));
    if (!wxFileExists(path))
        return;
    wxLogNull quiet; // a damaged icon file leaves the window without icon, unreported
    // wxIcon::LoadFile reports success on GTK without giving a usable icon; the image path works.
    wxImage image;
    // wxImage can read the file only if its ICO handler has been registered; otherwise loading
    // fails and the window's icon is left alone.
    if (!image.LoadFile(path, wxBITMAP_TYPE_ICO) || !image.IsOk())
        return;
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    if (icon.IsOk())
        window->SetIcon(icon);
}

wxSize GetTextExtent(wxWindow* window, const wxString& text)
{
    return window ? window->GetTextExtent(text) : wxSize(0, 0);
}

wxWindow* GetTopLevelParent(wxWindow* window)
{
    return window ? wxGetTopLevelParent(window) : nullptr;
}

wxWindow* GetOutermostTopLevel(wxWindow* window)
{
    wxWindow* current = window;
    // Each round steps to the parent and then to the top-level window around it. From a button on
    // a panel in a dialog owned by a frame, the path is button, dialog, frame. The result is null
    // if the climb meets no top-level window.
    while (current && current->GetParent())
        current = GetTopLevelParent(current->GetParent());
    return current;
}

void EnsureWidthForLabel(wxWindow* window)
{
    if (!window)
        return;
    // The window is only ever widened here; one that is already wide enough keeps its size, and
    // the height is untouched.
    const int wanted = GetTextExtent(window, window->GetLabel()).x + 150;
    const wxSize size = window->GetSize();
    if (size.x < wanted)
        window->SetSize(wxSize(wanted, size.y));
}

void WidenDialog(wxWindow* dialog)
{
    if (!dialog)
        return;
    const wxSize size = dialog->GetSize();
    // A dialog of 400 by 400 has a target of 600 and becomes (600 + 400) / 2 = 500 wide. One that
    // is already wide enough keeps its width.
    const int target = (3 * size.y) / 2;
    int width = size.x;
    if (width < target)
        width = (target + width) / 2;
    // Negative lengths are raised to 0 because wxWidgets reads -1 in a size as "use the default".
    if (width != size.x || size.x < 0 || size.y < 0)
        dialog->SetSize(wxSize(std::max(width, 0), std::max(size.y, 0)));
}

wxPoint GetPositionNearParent(wxWindow* parent)
{
    if (!parent)
        return wxDefaultPosition;
    const int display = wxDisplay::GetFromWindow(parent);
    if (display == wxNOT_FOUND)
        return wxDefaultPosition;
    const wxPoint origin = parent->GetScreenPosition();
    const wxSize size = parent->GetSize();
    // Aims 100 pixels left of and above the parent's centre, but at least 20 pixels in from its
    // corner. A parent at (100, 100) of 800 by 600 gives (400, 300); if it is only 200 wide, x is
    // 120.
    int x = std::max(origin.x + size.x / 2 - 100, origin.x + 20);
    int y = std::max(origin.y + size.y / 2 - 100, origin.y + 20);
    const wxRect client = ClientAreaOf(display);
    if (client.width < 100 || client.height < 100)
        return wxDefaultPosition;
    // Leaves at least 101 pixels to the right of and below the point: in an area 1920 wide
    // starting at 0, x is at most 1819.
    x = std::min(std::max(x, client.x), client.x + client.width - 101);
    y = std::min(std::max(y, client.y), client.y + client.height - 101);
    return wxPoint(x, y);
}

void PlaceNearParent(wxWindow* dialog)
{
    if (!dialog)
        return;
    wxWindow* parent = dialog->GetParent();
    wxPoint position = GetPositionNearParent(parent);
    // Also taken for a dialog without a parent, which therefore stays where it is.
    if (position == wxDefaultPosition)
        return;
    const int display = wxDisplay::GetFromWindow(parent);
    if (display == wxNOT_FOUND)
        return;
    const wxRect client = ClientAreaOf(display);
    const wxSize size = dialog->GetSize();
    // The point was chosen without knowing the dialog's size, so it is corrected here. In an area
    // 1920 wide starting at 0, a dialog 600 wide at x 1500 would end at 2100, beyond 1869, and
    // moves to 1269.
    if (position.x + size.x > client.x + client.width - 51)
        position.x = client.x + client.width - 51 - size.x;
    if (position.y + size.y > client.y + client.height - 51)
        position.y = client.y + client.height - 51 - size.y;
    MoveToScreen(dialog, position);
}

// The anchor picks the display if it lies wholly inside one; otherwise it is the first display the
// window overlaps. Displays are tried in index order, and the first one that already holds the
// whole window, or is the one picked, ends the search. The size is never changed here.
void FitWindowIntoDisplay(wxWindow* window, wxWindow* anchor)
{
    if (!window)
        return;
    const unsigned int count = wxDisplay::GetCount();
    if (count == 0)
        return;
    wxRect rect = ScreenRectOf(window);
    int anchorDisplay = wxNOT_FOUND;
    if (anchor) {
        const wxRect anchorRect = ScreenRectOf(anchor);
        for (unsigned int i = 0; i < count; ++i)
            if (ContainsRect(ClientAreaOf(i), anchorRect))
                anchorDisplay = static_cast<int>(i);
    }
    for (unsigned int i = 0; i < count; ++i) {
        const wxRect client = ClientAreaOf(i);
        if (ContainsRect(client, rect))
            return;
        const bool chosen = anchorDisplay == wxNOT_FOUND ? client.Intersects(rect)
                                                         : anchorDisplay == static_cast<int>(i);
        if (!chosen)
            continue;
        // In this order, so that the left and top edges win for a window larger than the display.
        if (rect.GetRight() > client.GetRight())
            rect.x -= rect.GetRight() - client.GetRight();
        if (rect.GetBottom() > client.GetBottom())
            rect.y -= rect.GetBottom() - client.GetBottom();
        if (rect.x < client.x)
            rect.x = client.x;
        if (rect.y < client.y)
            rect.y = client.y;
        MoveToScreen(window, rect.GetPosition());
        return;
    }
    // Reached when the anchor picked no display and the window overlaps none, for instance after a
    // monitor was removed.
    MoveToScreen(window, ClientAreaOf(0).GetPosition() + wxPoint(10, 10));
}

void FitSizeIntoDisplay(wxWindow* window)
{
    if (!window || wxDisplay::GetCount() == 0)
        return;
    const int display = wxDisplay::GetFromWindow(window);
    const wxRect client = ClientAreaOf(display == wxNOT_FOUND ? 0u : static_cast<unsigned int>(display));
    const wxSize size = window->GetSize();
    // Shrinking comes before moving, because FitWindowIntoDisplay only shifts a window and could
    // not bring an oversized one inside.
    const wxSize fitted(std::min(size.x, client.width), std::min(size.y, client.height));
    if (fitted != size)
        window->SetSize(fitted);
    FitWindowIntoDisplay(window, nullptr);
}

void SplitRectMargins(const wxRect& rect, int percent, wxRect& left, wxRect& middle, wxRect& right)
{
    const wxRect empty(rect.x, rect.y, 0, 0);
    // From 50 percent on, the two strips use up the width and the middle is empty. Halves are
    // rounded down, so an odd width leaves its last column in neither strip.
    if (percent >= 50) {
        middle = empty;
        left = wxRect(rect.x, rect.y, rect.width / 2, rect.height);
        right = wxRect(rect.x + rect.width / 2, rect.y, rect.width / 2, rect.height);
        return;
    }
    // A width of 200 at 10 percent gives margins of 20 and a middle of 160. The division rounds
    // down, so a width of 5 at 10 percent has no margin and goes to the middle whole, as does any
    // rectangle with a percentage of 0 or less.
    const int margin = rect.width * percent / 100;
    if (margin <= 0 || rect.width < 3) {
        left = empty;
        right = empty;
        middle = rect;
        return;
    }
    left = wxRect(rect.x, rect.y, margin, rect.height);
    right = wxRect(rect.x + rect.width - margin, rect.y, margin, rect.height);
    middle = wxRect(rect.x + margin, rect.y, rect.width - 2 * margin, rect.height);
}

wxString GetWindowConfigPath(wxWindow* window)
{
    if (!window)
        return kWindowPathPrefix;
    const wxString name = window->GetName();
    // Windows carrying the same name share one path and thus overwrite each other's settings; the
    // same holds for default-named windows of one class.
    if (!name.empty() && name != wxT("frame") && name != wxT("dialog"))
        return kWindowPathPrefix + name;
    // A class that does not declare its own wxWidgets class information reports the name of its
    // nearest base that does.
    const wxClassInfo* info = window->GetClassInfo();
    return kWindowPathPrefix + (info && info->GetClassName() ? wxString(info->GetClassName()) : wxString());
}

bool IsRectVisibleOnDisplay(const wxRect& rect)
{
    // For 1000 by 500 at (0, 0), the part tested runs from x 200 to 800 and is 400 high. A window
    // may thus hang over a side or the bottom by a fifth, but its top edge must be on the display.
    // One display has to hold the whole part; two sharing it do not count.
    const int side = rect.width / 5;
    const wxRect narrowed(rect.x + side, rect.y, std::max(rect.width - 2 * side, 0),
                          std::max((4 * rect.height) / 5, 0));
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        if (ContainsRect(ClientAreaOf(i), narrowed))
            return true;
    return false;
}

void SaveWindowState(wxWindow* window)
{
    wxConfigBase* config = ConfigForWindow(window);
    if (!config)
        return;
    const wxRect rect = ScreenRectOf(window);
    // If the test fails, the geometry stored earlier is kept, while the state below is written in
    // either case.
    if (IsRectVisibleOnDisplay(rect)) {
        config->Write(kKeyX, static_cast<long>(rect.x));
        config->Write(kKeyY, static_cast<long>(rect.y));
        config->Write(kKeyWidth, static_cast<long>(rect.width));
        config->Write(kKeyHeight, static_cast<long>(rect.height));
    }
    if (auto* topLevel = wxDynamicCast(window, wxTopLevelWindow))
        config->Write(kKeyState, StateText(*topLevel));
}

void RestoreWindowState(wxWindow* window)
{
    wxConfigBase* config = ConfigForWindow(window);
    if (!config)
        return;
    long x = 0, y = 0, width = 0, height = 0;
    // All four values must be present; a partly stored geometry is ignored as a whole.
    if (ReadLong(config, kKeyX, x) && ReadLong(config, kKeyY, y) && ReadLong(config, kKeyWidth, width) &&
        ReadLong(config, kKeyHeight, height)) {
        const wxRect rect(StoredCoordinate(x), StoredCoordinate(y), StoredLength(width), StoredLength(height));
        // The display may have gone since the last run; the window then keeps the place and size
        // it has.
        if (IsRectVisibleOnDisplay(rect))
            window->SetSize(wxRect(ScreenToPlacement(window, rect.GetPosition()), rect.GetSize()));
    }
    // Comes after the size is set, and also runs when the geometry was missing or rejected.
    RestoreMaximized(config, window);
}

void RestoreWindowPosition(wxWindow* window)
{
    wxConfigBase* config = ConfigForWindow(window);
    if (!config)
        return;
    long x = 0, y = 0;
    if (ReadLong(config, kKeyX, x) && ReadLong(config, kKeyY, y)) {
        const wxPoint position(StoredCoordinate(x), StoredCoordinate(y));
        // Tests with the window's present size, so the window must have its final size before this
        // is called.
        if (IsRectVisibleOnDisplay(wxRect(position, window->GetSize())))
            MoveToScreen(window, position);
    }
    RestoreMaximized(config, window);
}

bool ReadWindowSetting(wxWindow* window, const wxString& key, wxString& value)
{
    wxConfigBase* config = ConfigForWindow(window);
    return config && ReadConfigText(*config, key, value);
}

bool ReadConfigText(wxConfigBase& config, const wxString& key, wxString& value)
{
    // Stored folders and texts come back as written, "$" and "%" included.
    const bool expanding = config.IsExpandingEnvVars();
    config.SetExpandEnvVars(false);
    wxString stored;
    const bool found = config.Read(key, &stored);
    // The configuration object is shared by the whole process, so the earlier setting is put back
    // before returning, whether or not the key was found.
    config.SetExpandEnvVars(expanding);
    if (found)
        value = stored;
    return found;
}

bool ReadWindowSetting(wxWindow* window, const wxString& key, int32_t& value)
{
    wxConfigBase* config = ConfigForWindow(window);
    long stored = 0;
    if (!config || !ReadLong(config, key, stored))
        return false;
    value = To32Bits(stored);
    return true;
}

bool ReadWindowSetting(wxWindow* window, const wxString& key, uint32_t& value)
{
    int32_t stored = 0;
    if (!ReadWindowSetting(window, key, stored))
        return false;
    // Reverses the signed form used for writing: 4000000000 is stored as -294967296 and comes back
    // as 4000000000.
    value = static_cast<uint32_t>(stored);
    return true;
}

bool ReadWindowSetting(wxWindow* window, const wxString& key, double& value)
{
    wxConfigBase* config = ConfigForWindow(window);
    double stored = 0;
    if (!config || !config->Read(key, &stored))
        return false;
    value = stored;
    return true;
}

bool ReadWindowSetting(wxWindow* window, const wxString& key, bool& value)
{
    wxConfigBase* config = ConfigForWindow(window);
    bool stored = false;
    if (!config || !config->Read(key, &stored))
        return false;
    value = stored;
    return true;
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, const wxString& value)
{
    wxConfigBase* config = ConfigForWindow(window);
    return config && config->Write(key, value);
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, const char* value)
{
    return WriteWindowSetting(window, key, wxString(value));
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, const wchar_t* value)
{
    return WriteWindowSetting(window, key, wxString(value));
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, int32_t value)
{
    wxConfigBase* config = ConfigForWindow(window);
    // The cast selects wxConfig's long overload, the form in which ReadLong fetches the value
    // again.
    return config && config->Write(key, static_cast<long>(value));
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, uint32_t value)
{
    // Stored as the signed 32-bit long the setting has always been.
    return WriteWindowSetting(window, key, static_cast<int32_t>(value));
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, double value)
{
    // The configuration's own double form keeps six digits; the shortest text
    // that reads back to the same double loses nothing and needs no locale.
    char text[32];
    // The shortest form of a double needs at most 24 characters, so the buffer always suffices.
    // to_chars writes no terminating null, hence the explicit length in the next statement.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return WriteWindowSetting(window, key, wxString(text, result.ptr - text));
}

bool WriteWindowSetting(wxWindow* window, const wxString& key, bool value)
{
    wxConfigBase* config = ConfigForWindow(window);
    return config && config->Write(key, value);
}

} // namespace lmx
