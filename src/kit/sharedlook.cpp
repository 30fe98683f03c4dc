/*
 * Supplies the fonts, colours and image paths that the views draw values with. Colours are
 * constants returned by value. The two modified-value fonts are shared heap objects, made together
 * at the first request for either and deleted by a toolkit module at shutdown. Image paths are
 * resolved at the first call for their data set and kept from then on.
 */
#include "src/kit/sharedlook.h"

#include "common.wx/lmxroundmeter.h"
#include "src/base/appservices.h"

#include <wx/module.h>
#include <wx/settings.h>

#include <mutex>

namespace {

const wxColour kValueColour(0, 0, 0);
const wxColour kOutdatedValueColour(144, 144, 144);
const wxColour kModifiedDeviceValueColour(255, 0, 0);
// Same black as an unmodified value, so a change in a file document shows only through the bold
// italic font.
const wxColour kModifiedFileValueColour(0, 0, 0);
const wxColour kEditableBackgroundColour(255, 255, 255);
const wxColour kReadOnlyBackgroundColour(232, 232, 232);
const wxColour kDataSet1DifferenceColour = lmx::ColourFromHSV(231, 0.1, 1.0);
const wxColour kDataSet2DifferenceColour = lmx::ColourFromHSV(42, 0.25, 1.0);
const wxColour kCompareValueDiffersColour(255, 216, 0);
const wxColour kNoCompareValueColour(255, 246, 204);
const wxColour kOutOfLimitsColour(255, 0, 0);
const wxColour kMessageCellColour(255, 255, 0);

struct ModifiedFonts {
    wxFont* device = nullptr;
    wxFont* file = nullptr;
};

ModifiedFonts g_modifiedFonts;
// Is not reset by the module's exit, so a request after shutdown returns null pointers rather than
// new fonts.
std::once_flag g_modifiedFontsOnce;

wxFont* MakeModifiedFont()
{
    // Takes its size from the toolkit's normal font, which exists only once the toolkit is
    // initialised; hence the call on demand and not from a static initialiser.
    return new wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD,
                      false, wxEmptyString, wxFONTENCODING_DEFAULT);
}

const ModifiedFonts& GetModifiedFonts()
{
    std::call_once(g_modifiedFontsOnce, [] {
        g_modifiedFonts.device = MakeModifiedFont();
        g_modifiedFonts.file = MakeModifiedFont();
    });
    return g_modifiedFonts;
}

// Fonts hold toolkit resources, so they go while the toolkit still runs.
class SharedLookModule : public wxModule {
public:
    // Nothing is prepared here; returning false would make the toolkit's start fail.
    bool OnInit() override { return true; }
    void OnExit() override
    {
        delete g_modifiedFonts.device;
        g_modifiedFonts.device = nullptr;
        delete g_modifiedFonts.file;
        g_modifiedFonts.file = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(SharedLookModule);
};

// Registers the class with the toolkit's class information, through which module classes are found
// and created at start.
wxIMPLEMENT_DYNAMIC_CLASS(SharedLookModule, wxModule);

struct ImagePaths {
    wxString active;
    wxString inactive;
};

// Returns a reference into the argument, so paths must outlive the result; the callers below pass
// function-local statics.
const wxString& Choose(const ImagePaths& paths, bool active)
{
    return active ? paths.active : paths.inactive;
}

} // namespace

const wxFont* GetNormalFont()
{
    return wxNORMAL_FONT;
}

const wxFont* GetModifiedDeviceValueFont()
{
    return GetModifiedFonts().device;
}

const wxFont* GetModifiedFileValueFont()
{
    return GetModifiedFonts().file;
}

wxColour GetValueColour()
{
    return kValueColour;
}

wxColour GetOutdatedValueColour()
{
    return kOutdatedValueColour;
}

wxColour GetModifiedDeviceValueColour()
{
    return kModifiedDeviceValueColour;
}

wxColour GetModifiedFileValueColour()
{
    return kModifiedFileValueColour;
}

wxColour GetEditableBackgroundColour()
{
    return kEditableBackgroundColour;
}

wxColour GetReadOnlyBackgroundColour()
{
    return kReadOnlyBackgroundColour;
}

wxColour GetDataSet1DifferenceColour()
{
    return kDataSet1DifferenceColour;
}

wxColour GetDataSet2DifferenceColour()
{
    return kDataSet2DifferenceColour;
}

wxColour GetCompareValueDiffersColour()
{
    return kCompareValueDiffersColour;
}

wxColour GetNoCompareValueColour()
{
    return kNoCompareValueColour;
}

wxColour GetOutOfLimitsColour()
{
    return kOutOfLimitsColour;
}

wxColour GetMessageCellColour()
{
    return kMessageCellColour;
}

wxColour GetChannelColour(unsigned channel)
{
    switch (channel) {
    case 0:
        return wxColour(224, 0, 0);
    case 1:
        return wxColour(0, 0, 255);
    case 2:
        return wxColour(0, 224, 0);
    case 3:
        return wxColour(208, 176, 32);
    default:
        return *wxBLACK;
    }
}

const wxString& GetDataSet1ImagePath(bool active)
{
    static const ImagePaths paths{GetResourcePath(wxT("DataSet1.png")), GetResourcePath(wxT("DataSet1_inactive.png"))};
    return Choose(paths, active);
}

const wxString& GetDataSet2ImagePath(bool active)
{
    // Initialised once, at the first call, so later calls cost no path lookup.
    static const ImagePaths paths{GetResourcePath(wxT("DataSet2.png")), GetResourcePath(wxT("DataSet2_inactive.png"))};
    return Choose(paths, active);
}
