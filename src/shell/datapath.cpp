/*
 * Joins a name to a folder, giving an empty string for names that could lead elsewhere.
 */
#include "src/shell/datapath.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

wxString ResolvePathInside(const wxString& folder, const wxString& name)
{
    wxString relative = name;
    // Must come first: "a\..\b" becomes "a/../b", so the loop finds its "..".
    relative.Replace(wxT("\\"), wxT("/"));
    if (relative.empty() || relative.StartsWith(wxT("/")) || relative.StartsWith(wxT("~")))
        return wxString();
    wxStringTokenizer parts(relative, wxT("/"));
    while (parts.HasMoreTokens()) {
        if (parts.GetNextToken() == wxT(".."))
            return wxString();
    }
    wxFileName path(folder + wxT("/") + relative);
    path.Normalize(wxPATH_NORM_DOTS);
    return path.GetFullPath();
}
