// The developer tools of the Extra menu: read from "developer/tools.csv" at
// access level 5, each started from its menu item 8178 + i.
#include "src/shell/mainframe/mainframe.h"

#include "src/base/appservices.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/developertools.h"
#include "src/shell/mainframe/menurules.h"

#include "common.wx/lmxcp1252conv.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/toolbar.h>

namespace {

wxString FormatApplicationText(const wxChar* key, const wxString& a1, const wxString& a2 = wxString(),
                               const wxString& a3 = wxString(), const wxString& a4 = wxString())
{
    const lmx::ResText* text = FindApplicationText(key);
    return text ? text->Format(a1, a2, a3, a4) : wxString(key);
}

} // namespace

wxArrayString MainFrame::ReadToolList(wxWindow* parent)
{
    wxArrayString lines;
    const wxString path = GetDeveloperFilePath(wxT("tools.csv"));
    if (!wxFileName::FileExists(path))
        return lines;
    wxTextFile file;
    if (!file.Open(path, lmx::Cp1252FallbackConv())) {
        lmx::ShowErrorMessage(parent, FormatApplicationText(wxT("E1003"), path));
        return lines;
    }
    // The first line is a header.
    for (size_t i = 1; i < file.GetLineCount(); ++i) {
        const wxString& line = file.GetLine(i);
        if (line.empty())
            continue;
        const ToolLine tool = ParseToolLine(line);
        if (!tool.valid) {
            lmx::ShowErrorMessage(parent, FormatApplicationText(wxT("E1011"), wxString::Format(wxT("%zu"), i + 1),
                                                               tool.name, tool.type, tool.command));
            continue;
        }
        lines.Add(line);
    }
    return lines;
}

void MainFrame::OnTool(wxCommandEvent& event)
{
    const int index = event.GetId() - cmd::FirstTool;
    if (index >= 0 && static_cast<size_t>(index) < m_toolLines.size())
        RunTool(static_cast<size_t>(index));
}

void MainFrame::RunTool(size_t index)
{
    const ToolLine tool = ParseToolLine(m_toolLines[index]);
    if (tool.type != wxT("wait")) {
        StartExternalCommand(tool.command, false);
        return;
    }
    // The tool may use the drive's port: the connection is released meanwhile,
    // which first stops a drive under manual control and hands control back.
    InverterDocument* document = GetInverterDocument();
    const bool released = document && document->IsConnected();
    wxToolBar* toolBar = GetToolBar();
    const bool hasDisconnectTool = toolBar && toolBar->FindById(cmd::DisconnectTool);
    if (released) {
        document->Disconnect();
        if (hasDisconnectTool)
            toolBar->ToggleTool(cmd::DisconnectTool, true);
    }
    StartExternalCommand(tool.command, true);
    // The document may have gone while the tool ran.
    document = GetInverterDocument();
    if (released && document) {
        document->OpenDevice();
        if (hasDisconnectTool && GetToolBar())
            GetToolBar()->ToggleTool(cmd::DisconnectTool, false);
    }
}
