#include "src/base/appservices.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>


namespace {

struct AppState {
    int accessLevel = 2;
    bool quiet = false;
    bool batch = false;
    bool batchFailed = false;
    wxString batchPort;
    AccessLevelKeeper* keeper = nullptr;
};

AppState& State()
{
    static AppState state;
    return state;
}

} // namespace

wxConfigBase* InstallConfiguration(const wxString& appName, const wxString& vendorName)
{
    // The XDG layout puts the user's file at $XDG_CONFIG_HOME/<appName>.conf.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    auto* config = new wxFileConfig(appName, vendorName, wxEmptyString, wxEmptyString,
                                    wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    delete wxConfigBase::Set(config);
    // A fresh account has no configuration folder yet; without it nothing could be saved.
    const wxFileName file = wxFileConfig::GetLocalFile(appName, wxCONFIG_USE_LOCAL_FILE);
    if (!file.DirExists()) {
        wxLogNull quiet;
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    return config;
}

void InstallAccessLevelKeeper(AccessLevelKeeper* keeper)
{
    State().keeper = keeper;
}

int GetAccessLevel()
{
    if (const AccessLevelKeeper* keeper = State().keeper)
        return keeper->GetAccessLevel();
    return State().accessLevel;
}

void SetAccessLevel(int level)
{
    if (AccessLevelKeeper* keeper = State().keeper)
        keeper->SetAccessLevel(level);
    else
        State().accessLevel = level;
}

bool HasAccessLevel(int level)
{
    return GetAccessLevel() >= level;
}

wxString GetResourcePath(const wxString& name)
{
    return lmx::GetResourceFilePath(name);
}

wxString GetDeveloperFilePath(const wxString& name)
{
    wxFileName path(lmx::GetProgramDataDir() + wxT("/developer"), name);
    path.MakeAbsolute();
    return path.GetFullPath();
}

void SetQuiet(bool quiet)
{
    State().quiet = quiet;
}

bool IsQuiet()
{
    return State().quiet;
}

void SetBatchMode(bool batch)
{
    State().batch = batch;
}

bool IsBatchMode()
{
    return State().batch;
}

void SetBatchFailed(bool failed)
{
    State().batchFailed = failed;
}

bool HasBatchFailed()
{
    return State().batchFailed;
}

void SetBatchPortText(const wxString& portText)
{
    State().batchPort = portText;
}

wxString GetBatchPortText()
{
    return State().batchPort;
}

void ReportError(wxWindow* parent, const wxString& text)
{
    lmx::ConsoleError(text);
    // In batch mode the console line stands for the box.
    if (!IsQuiet() && !IsBatchMode())
        lmx::ShowErrorMessage(parent, text);
}
