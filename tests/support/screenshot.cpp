#include "tests/support/screenshot.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

namespace lmtest {

namespace {

// The build tree: the test programs lie in its "bin" folder.
wxString ArtifactsDir()
{
    wxFileName dir(wxStandardPaths::Get().GetExecutablePath());
    dir.RemoveLastDir();
    dir.AppendDir(wxT("artifacts"));
    return dir.GetPath();
}

// Runs the active event loop for a while, so that newly shown windows are mapped and painted.
void LetWindowsPaint()
{
    // Tests outside a modal loop run without an event loop: lend them one.
    wxGUIEventLoop ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!loop) {
        activator = std::make_unique<wxEventLoopActivator>(&ownLoop);
        loop = &ownLoop;
    }
    wxStopWatch watch;
    while (watch.Time() < 300)
        loop->DispatchTimeout(10);
}

} // namespace

size_t CountColours(const wxImage& image)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < image.GetHeight(); y += 3) {
        for (int x = 0; x < image.GetWidth(); x += 3)
            colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
    }
    return colours.size();
}

namespace {

bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

wxImage GrabOnce(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    if (rect.IsEmpty())
        return wxImage();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxWindowDC source(window);
        if (!memory.Blit(0, 0, rect.width, rect.height, &source, 0, 0))
            return wxImage();
    }
    return bitmap.ConvertToImage();
}

} // namespace

wxImage GrabWindow(wxWindow* window)
{
    // Without a window manager a new window need not come out on top.
    window->Raise();
    window->Refresh();
    window->Update();
    // A busy X server may paint late, and a grab taken before the repaint shows
    // the old picture: grab until two grabs in a row agree on a painted window.
    wxImage previous;
    for (int attempt = 0; attempt < 8; ++attempt) {
        LetWindowsPaint();
        wxImage image = GrabOnce(window);
        if (image.IsOk() && previous.IsOk() && SamePixels(image, previous) && CountColours(image) > 2)
            return image;
        previous = image;
    }
    return previous;
}

namespace {

wxString SaveArtifact(const wxImage& image, const wxString& name)
{
    const wxString dir = ArtifactsDir();
    if (!image.IsOk() || !wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return wxString();
    const wxString path = dir + wxFILE_SEP_PATH + name + wxT(".png");
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

} // namespace

wxString SaveScreenshot(wxWindow* window, const wxString& name)
{
    return SaveArtifact(GrabWindow(window), name);
}

wxString SaveScreenArea(const wxRect& rect, const wxString& name)
{
    if (rect.IsEmpty())
        return wxString();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y))
            return wxString();
    }
    return SaveArtifact(bitmap.ConvertToImage(), name);
}

} // namespace lmtest
