/*
 * Turns a name found in data into a full path below a given folder. ResolvePathInside judges the
 * name by its text alone, and FindPathInside relies on that check before it reads any directory.
 */
#include "src/kit/datapath.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

wxString ResolvePathInside(const wxString& folder, const wxString& name)
{
    wxString relative = name;
    relative.Replace(wxT("\\"), wxT("/"));
    if (relative.empty() || relative.StartsWith(wxT("/")) || relative.StartsWith(wxT("~")))
        return wxString();
    wxStringTokenizer parts(relative, wxT("/"));
    while (parts.HasMoreTokens()) {
        // Only a whole part counts: "a/../b" is refused, "a..b" is accepted.
        if (parts.GetNextToken() == wxT(".."))
            return wxString();
    }
    wxFileName path(folder + wxT("/") + relative);
    path.Normalize(wxPATH_NORM_DOTS);
    return path.GetFullPath();
}

namespace {

// The entry of the folder whose name equals part without regard to case; empty when none does.
wxString FindEntryIgnoringCase(const wxString& folder, const wxString& part)
{
    wxDir dir(folder);
    if (!dir.IsOpened())
        return wxString();
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry)) {
        if (entry.IsSameAs(part, false))
            return entry;
    }
    return wxString();
}

} // namespace

wxString FindPathInside(const wxString& folder, const wxString& name)
{
    const wxString exact = ResolvePathInside(folder, name);
    // A refused name ends here, so the walk below never meets a ".." part.
    if (exact.empty() || wxFileName::Exists(exact))
        return exact;
    wxString relative = name;
    relative.Replace(wxT("\\"), wxT("/"));
    wxString found = folder;
    wxStringTokenizer parts(relative, wxT("/"));
    while (parts.HasMoreTokens()) {
        const wxString part = parts.GetNextToken();
        // A doubled slash, as in "a//b", yields an empty part that names no entry.
        if (part.empty() || part == wxT("."))
            continue;
        // Each part is looked up in the folder matched so far, so "Screens\Main.xml" can find
        // "screens/main.xml".
        const wxString entry = FindEntryIgnoringCase(found, part);
        if (entry.empty())
            return exact;
        found += wxT("/") + entry;
    }
    return wxFileName(found).GetFullPath();
}
