// What the application object keeps for the whole run apart from the toolkit:
// the document manager and its templates, the user's access level and the
// last-run settings, and the opening of the command line's files and ports.
// The access-level functions of the libraries and the windows' program facts
// forward to the current session.
#pragma once

#include "src/base/appservices.h"
#include "src/kit/programfacts.h"
#include "src/shell/doctemplates.h"

#include <wx/arrstr.h>

class AppSession : public AccessLevelKeeper, public ProgramFacts {
public:
    // Creates the templates for the manager (which the caller owns) at access
    // level 2 and becomes the current session.
    explicit AppSession(wxDocManager* manager);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // The session of the running program; null before start-up and in tests without one.
    static AppSession* Current();

    wxDocManager* GetDocManager() const { return m_manager; }
    AppTemplates& GetTemplates() { return m_templates; }

    int GetAccessLevel() const override { return m_accessLevel; }
    // Levels 2 to 5; any other is ignored. Follows the level with the templates
    // and saves the last-run settings.
    void SetAccessLevel(int level) override;

    // "/LastRun/App": "AccessLevel" and "FilePath", the start folder of the file dialogs.
    void LoadLastRunSettings();
    void SaveLastRunSettings();

    void ApplyBrandTexts();
    // The second family's device files are part of this edition.
    bool IsSolmaraSupported() const { return m_templates.GetProduct2() != nullptr; }
    wxDocTemplate* GetSecondFamilyTemplate() const override { return m_templates.GetProduct2(); }
    wxDocTemplate* GetSecondFamilyVariantTemplate() const override { return m_templates.GetProduct3(); }

    // Opens every argument silently, ports ("com", "COM7") as device-port texts;
    // afterwards the recent files hold no port text.
    void OpenFileArguments(const wxArrayString& arguments);
    // The device-port text of an argument that names a serial port, else empty.
    static wxString PortTextForArgument(const wxString& argument, bool secondFamily);

private:
    void RemovePortsFromHistory();

    wxDocManager* m_manager;
    AppTemplates m_templates;
    int m_accessLevel = 2;
};
