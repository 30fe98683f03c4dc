/*
 * Turns a screen file into plain data and works out the scale and size of its picture, without
 * touching a window. ReadScreenFile parses and hands the root to ReadScreen, which reads the
 * description, then the background, then the controls, and stops at the first of the two leading
 * parts that is missing. Callers tell these outcomes apart through IsParsed and IsComplete. File
 * names pass through FindPathInside and scales through BoundScale, so the limits are kept in one
 * place each. FitScale and ScaledPictureSize are meant to be used in turn, the scale of the first
 * feeding the second.
 */
#include "src/cockpit/schematicfile.h"

#include "src/documents/errortexts.h"
#include "src/kit/datapath.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>

namespace schematic {

const wxChar* const kScreensFolder = wxT("schematics");

namespace {

wxString Attribute(const lmx::XmlNode& node, const wchar_t* name)
{
    // A missing attribute and an empty one both read as empty text.
    const wchar_t* value = node.GetAttribute(name);
    return value ? wxString(value) : wxString();
}

bool HasExtension(const wxString& name)
{
    return !wxFileName(name).GetExt().empty();
}

// A number other than 0, or the word "true".
bool ReadsAsTrue(const wxString& text)
{
    if (text.Strip(wxString::both).IsSameAs(wxT("true"), false))
        return true;
    return lm::Variant(text.ToStdWstring()).GetBool(false);
}

Control ReadControl(const lmx::XmlNode& node, const wxString& path)
{
    Control control;
    control.type = Attribute(node, L"type");
    // Items are transparent on a screen unless the file says otherwise.
    control.attributes.Add(wxT("background"), wxString(wxT("transparent")));
    // Every named attribute is copied, "type", "x" and "y" included. AssignOrCreate lets the file
    // replace the transparent background set above.
    for (int32_t i = 0; i < node.GetAttributeCount(); ++i) {
        const lmx::XmlAttribute entry = node.GetAttributeEntry(i);
        if (!entry.name)
            continue;
        control.attributes.Set(entry.name, lm::Variant(std::wstring(entry.value ? entry.value : L"")),
                               lmx::PropertyMap::SetMode::AssignOrCreate);
    }
    // Set after the loop so that a "basepath" written in the file cannot replace the real path.
    control.attributes.Set(wxT("basepath"), lm::Variant(path.ToStdWstring()), lmx::PropertyMap::SetMode::AssignOrCreate);
    control.quietFail = ReadsAsTrue(Attribute(node, L"quietfail"));
    long number = 0;
    // Text that is not a number leaves the coordinate at -1, just as a missing attribute does.
    if (Attribute(node, L"x").ToLong(&number))
        control.position.x = static_cast<int>(number);
    if (Attribute(node, L"y").ToLong(&number))
        control.position.y = static_cast<int>(number);
    return control;
}

// The controls the screen lists, counted no further than one beyond the most it may hold.
int32_t CountControls(const lmx::XmlNode& root)
{
    int32_t count = 0;
    int32_t position = 0;
    // Stops at 1001, which is enough to tell that the limit of 1000 is passed without walking
    // through a huge file.
    for (lmx::XmlNode node = root.GetChildNode(L"control", &position); !node.IsEmpty() && count <= kMaxControls;
         node = root.GetChildNode(L"control", &position))
        ++count;
    return count;
}

} // namespace

Screen ReadScreenFile(const wxString& path)
{
    Screen screen;
    const lmx::XmlNode root = lmx::XmlNode::ParseFile(path, wxT("schematic"), &screen.results);
    if (!screen.IsParsed())
        return screen;
    if (root.IsEmpty()) {
        // The file parsed but has no "schematic" root, so the error is set here for IsParsed to
        // report failure.
        screen.results.error = lmx::XmlErrorFirstTagNotFound;
        return screen;
    }
    return ReadScreen(root, path);
}

Screen ReadScreen(const lmx::XmlNode& root, const wxString& path)
{
    Screen screen;
    const lmx::XmlNode description = root.GetChildNode(L"description");
    // The caller gets a screen that counts as parsed but not as complete. A file without a
    // background likewise keeps its name but gets no controls.
    if (description.IsEmpty())
        return screen;
    screen.hasDescription = true;
    screen.name = Attribute(description, L"name");
    const lmx::XmlNode background = root.GetChildNode(L"background");
    if (background.IsEmpty())
        return screen;
    screen.hasBackground = true;
    screen.autoScale = Attribute(background, L"scaling") == wxT("auto");
    screen.minScale = ReadScaleLimit(Attribute(background, L"minscale"), kDefaultMinScale);
    screen.maxScale = ReadScaleLimit(Attribute(background, L"maxscale"), kDefaultMaxScale);
    // The picture is looked up beside the screen file, not in the data folder.
    screen.picturePath = FindPicture(wxFileName(path).GetPath(), Attribute(background, L"src"));
    if (CountControls(root) > kMaxControls) {
        // A fresh Screen drops the name and background already read, so only the error is left.
        Screen refused;
        refused.results = lmx::XmlResults{lmx::XmlErrorTooLarge, 0, 0, true};
        return refused;
    }
    // GetChildNode moves this position on with each call, so the loop must keep passing the same
    // variable.
    int32_t position = 0;
    for (lmx::XmlNode node = root.GetChildNode(L"control", &position); !node.IsEmpty();
         node = root.GetChildNode(L"control", &position))
        screen.controls.push_back(ReadControl(node, path));
    return screen;
}

wxString FormatParseError(const wxString& path, const lmx::XmlResults& results)
{
    const lmx::ResText* text = FindApplicationText(wxT("E1001"));
    const wxString line = wxString::Format(wxT("%d"), results.line);
    const wxString column = wxString::Format(wxT("%d"), results.column);
    const wxString reason(lmx::XmlNode::GetErrorText(results));
    // Without the text resource the message is reduced to the code and the path.
    return text ? text->Format(path, line, column, reason) : wxString(wxT("E1001 ")) + path;
}

wxString FindScreenFile(const wxString& dataFolder, const wxString& name, const wxString& languageId)
{
    const wxString path = FindPathInside(dataFolder, name);
    if (path.empty())
        return path;
    wxFileName variant(path);
    // GetName leaves out the extension, so "cockpit.xml" with "de_DE" becomes "cockpit.de_DE.xml".
    // The new name goes through FindPathInside again because the language id is now part of it.
    variant.SetName(variant.GetName() + wxT(".") + languageId);
    const wxString found = FindPathInside(variant.GetPath(), variant.GetFullName());
    return !found.empty() && wxFileName::FileExists(found) ? found : path;
}

wxString FindPicture(const wxString& folder, const wxString& name)
{
    // A name with an extension is returned without a look whether the file exists.
    if (HasExtension(name))
        return FindPathInside(folder, name);
    for (const wxChar* extension : {wxT(".png"), wxT(".jpg")}) {
        const wxString candidate = FindPathInside(folder, name + extension);
        if (!candidate.empty() && wxFileName::FileExists(candidate))
            return candidate;
    }
    return FindPathInside(folder, name);
}

double BoundScale(double scale, double defaultValue)
{
    // The finite test also catches NaN, which would pass through the clamp. The default is
    // returned as given, not clamped: 0.01 gives 0.05 and 50 gives 10, but -1 gives the default.
    if (!std::isfinite(scale) || scale <= 0.0)
        return defaultValue;
    return std::clamp(scale, kLowestScale, kHighestScale);
}

double ReadScaleLimit(const wxString& text, double defaultValue)
{
    double value = 0.0;
    // ToCDouble expects a decimal point whatever the user's locale, so "0.5" reads the same
    // everywhere. Empty text fails and gives the default.
    if (!text.Strip(wxString::both).ToCDouble(&value))
        return defaultValue;
    return BoundScale(value, defaultValue);
}

double FitScale(const wxSize& host, const wxSize& picture, double minScale, double maxScale, bool fixedScale)
{
    // Keeps the divisions below from dividing by zero.
    if (picture.x <= 0 || picture.y <= 0)
        return 0.0;
    const double sy = static_cast<double>(host.y - 20) / picture.y;
    const double sx = static_cast<double>(host.x - 20) / picture.x;
    // Comes before the fixed case, so a host of 20 pixels or less on either side gives 0 even at a
    // fixed scale.
    if (sx <= 0.0 || sy <= 0.0)
        return 0.0;
    if (fixedScale)
        return 1.0;
    // A 1600 x 1000 picture in an 850 x 600 host gives 830/1600 = 0.518 and 580/1000 = 0.58; the
    // smaller one is cut to 0.5. Rounding down keeps the picture inside the margin.
    double scale = std::trunc(std::min(sx, sy) * 10.0) / 10.0;
    scale = std::max(scale, minScale);
    // The upper limit is applied last and wins when the file gives a minimum above its maximum.
    scale = std::min(scale, maxScale);
    return BoundScale(scale, 1.0);
}

wxSize ScaledPictureSize(const wxSize& picture, double scale)
{
    const auto side = [scale](int length) {
        const double scaled = std::trunc(length * scale);
        // Written as a negated comparison so that NaN also ends up as 1.
        if (!(scaled >= 1.0))
            return 1;
        // The bound is tested while the value is still a double, since converting one too large
        // for int is undefined. Each side is cut on its own: 1000 x 300 at 10 gives 4096 x 3000,
        // which changes the proportions.
        return scaled > kLargestSide ? kLargestSide : static_cast<int>(scaled);
    };
    return wxSize(side(picture.x), side(picture.y));
}

} // namespace schematic
