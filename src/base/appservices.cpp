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

// A settings file holds window places, recent files and the choices of a few
// dialogs: some kilobytes, a few hundred lines. The toolkit keeps every line
// of it as objects of its own, more than thirty times the file's size (a file
// of 52 MB took 1.7 GB); 4 MiB is a thousand times a real file and stays
// within the 640 MiB any read may take.
const wxULongLong kMaxSettingsBytes = 4 * 1024 * 1024;

lmx::ResText g_textSettingsSetAside(wxT("Application"), wxT("settingsSetAside"),
                                    wxT("The settings file '$1' is too large to read ($2 bytes, at most $3): it was "
                                        "set aside as '$4' and the program starts on its default settings."));
lmx::ResText g_textSettingsIgnored(wxT("Application"), wxT("settingsIgnored"),
                                   wxT("The settings file '$1' is too large to read ($2 bytes, at most $3): the "
                                       "program does without it."));

wxString Bytes(wxULongLong bytes)
{
    return bytes.ToString();
}

// A free name beside the file for setting it aside; no earlier one is overwritten.
wxString AsideName(const wxString& path)
{
    const wxString base = path + wxT(".too-large");
    wxString name = base;
    for (int n = 1; wxFileName::Exists(name); ++n)
        name = wxString::Format(wxT("%s.%d"), base, n);
    return name;
}

// The user's settings file, when it is past the bound, is renamed aside, so
// that the program starts on defaults and the file is not lost. True when the
// file may be read.
bool SetAsideIfTooLarge(const wxString& path)
{
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize || size <= kMaxSettingsBytes)
        return true;
    const wxString aside = AsideName(path);
    bool renamed = false;
    {
        wxLogNull quiet;
        renamed = wxRenameFile(path, aside, false);
    }
    const wxString most = Bytes(kMaxSettingsBytes);
    lmx::ConsoleError(renamed ? g_textSettingsSetAside.Format(path, Bytes(size), most, aside)
                              : g_textSettingsIgnored.Format(path, Bytes(size), most));
    return renamed;
}

} // namespace

wxConfigBase* InstallConfiguration(const wxString& appName, const wxString& vendorName)
{
    // The XDG layout puts the user's file at $XDG_CONFIG_HOME/<appName>.conf.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // The toolkit reads a settings file whole, many times its size: neither
    // file is read past the bound (the machine-wide one is only left out).
    long style = 0;
    if (SetAsideIfTooLarge(wxFileConfig::GetLocalFileName(appName, wxCONFIG_USE_LOCAL_FILE)))
        style |= wxCONFIG_USE_LOCAL_FILE;
    if (SetAsideIfTooLarge(wxFileConfig::GetGlobalFileName(appName)))
        style |= wxCONFIG_USE_GLOBAL_FILE;
    auto* config = new wxFileConfig(appName, vendorName, wxEmptyString, wxEmptyString, style);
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
