// The page that shows a drive's connection progress: a title and the port
// (or IP address) being tried, floating in the middle of its scrolled container.
#pragma once

#include "src/kit/mainpanel.h"


class MainPanelConnect : public MainPanel {
public:
    MainPanelConnect(InverterDocument* doc, wxWindow* parent, const wxString& name);
    // For creation by class name: builds no window until Create.
    MainPanelConnect() = default;
    // Asks its container to close, unless the container is what is going away.
    ~MainPanelConnect() override;

    // The constructor's work: the page in a new scrolled container under parent.
    bool Create(InverterDocument* doc, wxWindow* parent, const wxString& name);

    wxWindow* GetHostWindow() override { return GetParent(); }
    bool Destroy() override;

    // "Trying to connect to '<device>' device on port '<port>' ..." or with the
    // IP address for TCP; a document of neither family is reported as an
    // internal error and gives an empty line.
    static wxString DescribeConnection(InverterDocument* doc);

    wxString GetMessage() const;

private:
    void BuildContent();

    wxWindow* m_message = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MainPanelConnect);
};
