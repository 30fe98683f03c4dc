// Feeds arbitrary bytes to the cockpit screen reader as a screen file in a
// folder of its own, with the pictures it may name beside it, and checks
// that every name it resolves stays inside that folder and every scale it
// reads is a bounded number.
#include "src/cockpit/schematicfile.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const wxString& Folder()
{
    static const wxString folder = [] {
        wxString path = wxFileName::CreateTempFileName(wxT("fuzz-schematic"));
        wxRemoveFile(path);
        wxFileName::Mkdir(path);
        // A picture to find by a name without extension.
        if (FILE* out = std::fopen((path + wxT("/pic.png")).utf8_str(), "wb"))
            std::fclose(out);
        return path;
    }();
    return folder;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool InsideFolder(const wxString& path)
{
    return path.empty() || path.StartsWith(Folder() + wxT("/"));
}

bool Bounded(double scale)
{
    return std::isfinite(scale) && scale >= schematic::kLowestScale && scale <= schematic::kHighestScale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    const wxString path = Folder() + wxT("/screen.xml");
    FILE* out = std::fopen(path.utf8_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const schematic::Screen screen = schematic::ReadScreenFile(path);
    if (!screen.IsParsed()) {
        Require(screen.controls.empty());
        schematic::FormatParseError(path, screen.results);
        return 0;
    }
    Require(InsideFolder(screen.picturePath));
    Require(Bounded(screen.minScale) && Bounded(screen.maxScale));
    const double scale = schematic::FitScale(wxSize(800, 600), wxSize(1000, 600), screen.minScale, screen.maxScale, false);
    Require(Bounded(scale));
    const wxSize scaled = schematic::ScaledPictureSize(wxSize(1000, 600), scale);
    Require(scaled.x >= 1 && scaled.y >= 1 && scaled.x <= schematic::kLargestSide && scaled.y <= schematic::kLargestSide);
    for (const schematic::Control& control : screen.controls)
        Require(control.attributes.GetString(wxT("basepath"), wxString()) == path);
    return 0;
}
