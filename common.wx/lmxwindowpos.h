// Small window chores shared by every frame, dialog and control: keyboard
// navigation, text extents, top-level lookup, widening and placing windows,
// and keeping a window's position, size, state and other settings across runs
// under its own configuration path ("/LastRun/Wnd" + the window's name).
#pragma once

#include <wx/gdicmn.h>

class wxConfigBase;
#include <wx/string.h>

#include <cstdint>

class wxDialog;
class wxKeyEvent;
class wxTopLevelWindow;
class wxWindow;

namespace lmx {

// Turns cursor down/up, Enter and Tab into a navigation event posted to the
// window's parent; true when the key was such a navigation key.
bool HandleNavigationKey(wxWindow* window, const wxKeyEvent& event);

// Sets "app.ico" of the resources folder as the window's icon when it loads.
void SetAppIcon(wxTopLevelWindow* window);

// Width and height of the text in the window's current font; (0, 0) without a window.
wxSize GetTextExtent(wxWindow* window, const wxString& text);
// The window itself when top-level, else its nearest top-level ancestor; null when none.
wxWindow* GetTopLevelParent(wxWindow* window);
// Climbs through top-level parents of top-level windows to the outermost one.
wxWindow* GetOutermostTopLevel(wxWindow* window);

// Makes the window at least 150 pixels wider than its label text.
void EnsureWidthForLabel(wxWindow* window);
// Moves a dialog narrower than 1.5 times its height halfway towards that proportion.
void WidenDialog(wxWindow* dialog);
// A screen position for a dialog over the parent; wxDefaultPosition when the
// parent is missing or lies on no display.
wxPoint GetPositionNearParent(wxWindow* parent);
// Moves the dialog near its parent, keeping it 50 pixels off the right and bottom edges.
void PlaceNearParent(wxWindow* dialog);
// Moves a window (a popup) into the display it belongs to; anchor may be null.
void FitWindowIntoDisplay(wxWindow* window, wxWindow* anchor);
// Shrinks a window that is larger than the usable area of its display (the
// first display when it lies on none) to that area, then moves it inside.
void FitSizeIntoDisplay(wxWindow* window);
// Cuts strips of percent of the width off both sides of rect.
void SplitRectMargins(const wxRect& rect, int percent, wxRect& left, wxRect& middle, wxRect& right);

// "/LastRun/Wnd" followed by the window's own name, or by its class name when
// it carries only the toolkit's default name ("frame", "dialog") or none.
wxString GetWindowConfigPath(wxWindow* window);
// True when the top four fifths of the rectangle's middle, without a fifth of
// the width on each side, lie wholly in the client area of one display.
bool IsRectVisibleOnDisplay(const wxRect& rect);

void SaveWindowState(wxWindow* window);
void RestoreWindowState(wxWindow* window);
// As RestoreWindowState, but for windows that keep the size they build for themselves.
void RestoreWindowPosition(wxWindow* window);

// Per-window settings. Each sets the configuration's current path to the
// window's path and leaves it there. A read of a missing key returns false and
// leaves value unchanged; texts are returned exactly as stored.
bool ReadWindowSetting(wxWindow* window, const wxString& key, wxString& value);
// Reads a stored text exactly as written: "$" and "%" are not expanded.
bool ReadConfigText(wxConfigBase& config, const wxString& key, wxString& value);
bool ReadWindowSetting(wxWindow* window, const wxString& key, int32_t& value);
bool ReadWindowSetting(wxWindow* window, const wxString& key, uint32_t& value);
bool ReadWindowSetting(wxWindow* window, const wxString& key, double& value);
bool ReadWindowSetting(wxWindow* window, const wxString& key, bool& value);

bool WriteWindowSetting(wxWindow* window, const wxString& key, const wxString& value);
// Literal texts must not fall through to the bool overload.
bool WriteWindowSetting(wxWindow* window, const wxString& key, const char* value);
bool WriteWindowSetting(wxWindow* window, const wxString& key, const wchar_t* value);
bool WriteWindowSetting(wxWindow* window, const wxString& key, int32_t value);
bool WriteWindowSetting(wxWindow* window, const wxString& key, uint32_t value);
bool WriteWindowSetting(wxWindow* window, const wxString& key, double value);
bool WriteWindowSetting(wxWindow* window, const wxString& key, bool value);

} // namespace lmx
