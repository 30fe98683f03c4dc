// The page that shows a drive's connection progress: a title and the port
// (or IP address) being tried.
#pragma once

#include "src/shell/mainpanel.h"

class wxStaticText;

class MainPanelConnect : public MainPanel {
public:
    MainPanelConnect(InverterDocument* doc, wxWindow* parent, const wxString& name);

    // "Trying to connect to '<device>' device on port '<port>' ..." or with the IP address for TCP.
    static wxString DescribeConnection(InverterDocument* doc);

    wxString GetMessage() const;

private:
    wxStaticText* m_message;
};
