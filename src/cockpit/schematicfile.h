// Cockpit screen files read without building any window: the screen's name,
// its background picture and scaling, and one attribute list per control.
// The files come from outside the program, so every name they give is kept
// inside its folder and every number they give is checked before use.
#pragma once

#include "common.wx/lmxpropertymap.h"
#include "common.wx/lmxxmlparser.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

namespace schematic {

// Screens lie in this folder of the program's data folder.
extern const wxChar* const kScreensFolder;

constexpr double kDefaultMinScale = 0.5;
constexpr double kDefaultMaxScale = 2.0;
// Whatever the file asks, no scale leaves these bounds, so that no picture
// of zero or unbounded size is ever made.
constexpr double kLowestScale = 0.05;
constexpr double kHighestScale = 10.0;
// No scaled picture side grows beyond this many pixels, wider than any
// screen: a picture at this size and the copy it is drawn from take 64 MiB
// each, well within the bound of what a read may take beside the picture
// itself.
constexpr int kLargestSide = 4096;
// A screen lists at most this many controls, each a window of its own: the
// shipped screens hold a few dozen at most. A screen of more is refused for
// its size before any of them is read.
constexpr int32_t kMaxControls = 1000;

struct Control {
    wxString type;
    lmx::PropertyMap attributes;
    bool quietFail = false;
    // "x" and "y" as written, -1 when missing: they choose the item's parent.
    wxPoint position{-1, -1};
};

struct Screen {
    // Parse or file error: the parser's results; nothing else is filled.
    lmx::XmlResults results;
    bool hasDescription = false;
    wxString name;
    bool hasBackground = false;
    bool autoScale = false;
    double minScale = kDefaultMinScale;
    double maxScale = kDefaultMaxScale;
    // The picture's full path inside the screen's folder; empty when refused.
    wxString picturePath;
    std::vector<Control> controls;

    bool IsParsed() const { return results.error == lmx::XmlErrorNone; }
    // Neither "description" nor "background" missing: the screen shows a picture and items.
    bool IsComplete() const { return IsParsed() && hasDescription && hasBackground; }
};

// Reads the screen file at its full path.
Screen ReadScreenFile(const wxString& path);
// Reads a parsed screen; path is the screen file's full path, against which
// the picture and the items' own files are resolved. A screen of more than
// kMaxControls controls gives the parser's XmlErrorTooLarge and nothing else.
Screen ReadScreen(const lmx::XmlNode& root, const wxString& path);

// The E1001 text of a screen file that did not parse.
wxString FormatParseError(const wxString& path, const lmx::XmlResults& results);

// The screen file for a name relative to the data folder: the language
// variant ("cockpit.de_DE.xml" beside "cockpit.xml") when it exists. Empty
// when the name would leave the data folder.
wxString FindScreenFile(const wxString& dataFolder, const wxString& name, const wxString& languageId);

// A picture named by a screen, inside folder: a name without extension is
// tried with "png", then "jpg", else kept as written. Empty when refused.
wxString FindPicture(const wxString& folder, const wxString& name);

// A scale limit from the file: a finite number above 0, else the default.
double ReadScaleLimit(const wxString& text, double defaultValue);

// The scale that fits the picture into the host (less a 20-pixel margin),
// rounded down to a tenth and held between the limits (1.0 when fixed);
// 0 when the host has no room.
double FitScale(const wxSize& host, const wxSize& picture, double minScale, double maxScale, bool fixedScale);
// The size of the picture at the scale, at least 1 × 1 and at most kLargestSide per side.
wxSize ScaledPictureSize(const wxSize& picture, double scale);
// A factor from data held inside kLowestScale .. kHighestScale; a factor
// that is not a finite number above 0 gives the default.
double BoundScale(double scale, double defaultValue);

} // namespace schematic
