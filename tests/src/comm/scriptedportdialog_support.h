// Stands in for the port dialog that a connection suspender runs, so that
// no test waits in a modal dialog.
#pragma once

#include "src/kit/connectionsuspender.h"

#include <wx/defs.h>
#include <wx/string.h>

#include <vector>

class wxWindow;

namespace zsptest {

struct DialogCall {
    wxWindow* parent = nullptr;
    wxString title;
    wxString message;
    wxString startPort;
    int deviceTypeIndex = -1;
    wxString extraPort;
    int serialOnly = -1;
};

// Stands in for the port dialog: records its calls and ends as told.
class ScriptedPortDialog {
public:
    ScriptedPortDialog(int ending, const wxString& choice)
    {
        ConnectionSuspender::SetPortDialog([this, ending, choice](wxWindow* parent, const wxString& title,
                                                                  const wxString& message, wxString& port,
                                                                  int deviceTypeIndex, const wxString& extraPort,
                                                                  int serialOnly) {
            calls.push_back({parent, title, message, port, deviceTypeIndex, extraPort, serialOnly});
            // The dialog writes a port text back whatever the ending.
            port = ending == wxID_OK ? choice : wxString(wxT("serial.zsp:"));
            return ending;
        });
    }
    ~ScriptedPortDialog() { ConnectionSuspender::SetPortDialog(nullptr); }

    std::vector<DialogCall> calls;
};

} // namespace zsptest
