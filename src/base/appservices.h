// What the libraries take from the application: the configuration store, the
// user's access level, the data folders beside the program and error reports.
#pragma once

#include <wx/string.h>

class wxConfigBase;
class wxWindow;

// Opens the configuration store under the brand's application and vendor names
// (the user's file under $XDG_CONFIG_HOME, the machine-wide file as read-only
// fallback) and installs it process-wide, replacing and deleting any earlier one.
wxConfigBase* InstallConfiguration(const wxString& appName, const wxString& vendorName);

// The user's access level; 2 when the application starts. While the program
// runs they are the application's (levels outside 2 to 5 are then ignored).
// The program keeps the level with its templates and settings; it installs its
// keeper here at start and removes it (null) at the end.
class AccessLevelKeeper {
public:
    virtual int GetAccessLevel() const = 0;
    virtual void SetAccessLevel(int level) = 0;

protected:
    ~AccessLevelKeeper() = default;
};
void InstallAccessLevelKeeper(AccessLevelKeeper* keeper);
int GetAccessLevel();
void SetAccessLevel(int level);
bool HasAccessLevel(int level);

// Full paths of files in the "resources" and "developer" folders beside the program.
wxString GetResourcePath(const wxString& name);
wxString GetDeveloperFilePath(const wxString& name);

// A quiet run writes errors to the console only.
void SetQuiet(bool quiet);
bool IsQuiet();
// An unattended run: nothing waits for a person.
void SetBatchMode(bool batch);
bool IsBatchMode();
// A failed batch step makes the program end with exit code 1.
void SetBatchFailed(bool failed = true);
bool HasBatchFailed();
// The port every batch step talks to: "serial.zsp:" and the interface option.
void SetBatchPortText(const wxString& portText);
wxString GetBatchPortText();

// Writes the text as an error line to the console (and its line store) and, unless the run is quiet
// or unattended, shows it in the error box over the parent.
void ReportError(wxWindow* parent, const wxString& text);
