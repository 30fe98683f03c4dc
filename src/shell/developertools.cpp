/*
 * Turns a line of a tools list into a checked ToolLine and starts a program by its command, which
 * is first resolved to a full path against the folder of the running executable.
 */
#include "src/shell/developertools.h"

#include "common.wx/lmxcsvstring.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <vector>

namespace {

const wxChar* const kWait = wxT("wait");
const wxChar* const kNoWait = wxT("nowait");

} // namespace

ToolLine ParseToolLine(const wxString& line)
{
    const wxArrayString fields = lmx::CsvString(line, wxString(), lmx::DefaultCsvQuote()).GetFields();
    ToolLine tool;
    // A short line still returns the fields it has; only valid tells whether they can be used.
    if (fields.size() > 0)
        tool.name = fields[0];
    if (fields.size() > 1)
        tool.type = fields[1];
    if (fields.size() > 2)
        tool.command = fields[2];
    tool.valid = fields.size() >= 3 && !tool.name.empty() && !tool.command.empty() &&
                 (tool.type == kWait || tool.type == kNoWait);
    return tool;
}

wxString ResolveToolPath(const wxString& command, const wxString& programFolder)
{
    wxFileName file(command);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, programFolder);
    return file.GetFullPath();
}

bool StartExternalCommand(const wxString& command, bool wait)
{
    const wxString programFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    const wxString program = ResolveToolPath(command, programFolder);
    // The whole text is the program's name: nothing in it is read as arguments or shell syntax.
    const wxScopedCharBuffer name = program.utf8_str();
    const char* const argv[] = {name.data(), nullptr};
    wxExecuteEnv env;
    env.cwd = wxFileName(program).GetPath();
    const long result = wxExecute(argv, wait ? wxEXEC_SYNC : wxEXEC_ASYNC, nullptr, &env);
    // wxExecute reports failure as -1 when waiting and as 0 when not. A waited program that ends
    // with exit code 3 therefore counts as started.
    return wait ? result != -1 : result != 0;
}
