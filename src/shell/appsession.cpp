/*
 * Makes the newest session the one that answers for the access level, the program facts and the
 * port dialog, and carries two values from run to run in the configuration. A level change goes
 * first to the templates and then to the configuration, together with the manager's current
 * folder. Command-line arguments become either a port text or a plain path, and both end in the
 * document manager's CreateDocument.
 */
#include "src/shell/appsession.h"

#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/comm/deviceport.h"
#include "src/kit/portdialog.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/config.h>
#include <wx/filehistory.h>

#include <memory>

namespace {

AppSession* g_current = nullptr;

lmx::ResText g_textNoFileKind(wxT("Application"), wxT("NoFileKind"),
                              wxT("'$1' is not a file the program opens; it was not opened."));

const wxChar* const kLastRunPath = wxT("/LastRun/App");
const wxChar* const kAccessLevelKey = wxT("AccessLevel");
const wxChar* const kFilePathKey = wxT("FilePath");

// The path set here stays in force on the shared configuration object, so callers can use the bare
// key names. Null when there is no configuration object; both callers then do nothing.
wxConfigBase* LastRunConfig()
{
    wxConfigBase* config = wxConfigBase::Get(true);
    if (config)
        config->SetPath(kLastRunPath);
    return config;
}

// The Connect dialog offers the second family whenever this edition has it.
class SessionPortFamilies : public PortDialogFamilies {
public:
    bool IsSecondFamilySupported() const override
    {
        const AppSession* session = AppSession::Current();
        return session && session->IsSolmaraSupported();
    }
};

} // namespace

AppSession::AppSession(wxDocManager* manager) : m_manager(manager), m_templates(manager)
{
    g_current = this;
    InstallAccessLevelKeeper(this);
    InstallProgramFacts(this);
    SetPortDialogFamilies(std::make_unique<SessionPortFamilies>());
}

AppSession::~AppSession()
{
    // A session that a later one has replaced must not clear the installed pointers, since they
    // now belong to the later one.
    if (g_current != this)
        return;
    g_current = nullptr;
    InstallAccessLevelKeeper(nullptr);
    InstallProgramFacts(nullptr);
    SetPortDialogFamilies(nullptr);
}

AppSession* AppSession::Current()
{
    return g_current;
}

void AppSession::SetAccessLevel(int level)
{
    // A refused level such as 1 or 6 changes nothing and saves nothing, which also covers a bad
    // number read from the configuration.
    if (level < 2 || level > 5)
        return;
    // Set before the save below, which writes this member and not the parameter.
    m_accessLevel = level;
    m_templates.FollowAccessLevel(level);
    SaveLastRunSettings();
}

void AppSession::LoadLastRunSettings()
{
    wxConfigBase* config = LastRunConfig();
    if (!config)
        return;
    // Both keys are read, and the folder handed on, before the level is set:
    // setting it saves the settings, which would overwrite the stored folder
    // with the manager's own choice.
    long level = 0;
    const bool hasLevel = config->Read(kAccessLevelKey, &level);
    wxString filePath;
    lmx::ReadConfigText(*config, kFilePathKey, filePath);
    if (m_manager)
        m_manager->SetLastDirectory(filePath);
    // Without a stored level the current one stays and nothing is written back.
    if (hasLevel)
        SetAccessLevel(static_cast<int>(level));
}

void AppSession::SaveLastRunSettings()
{
    wxConfigBase* config = LastRunConfig();
    if (!config)
        return;
    config->Write(kAccessLevelKey, static_cast<long>(m_accessLevel));
    if (m_manager)
        config->Write(kFilePathKey, m_manager->GetLastDirectory());
    config->Flush();
}

void AppSession::ApplyBrandTexts()
{
    // Only lmx::DocManager takes the dialog titles; with another manager, or none, the cast gives
    // null and just the templates get their texts.
    if (auto* manager = dynamic_cast<lmx::DocManager*>(m_manager))
        manager->SetFileDialogTitles(lmx::stdtext::MessageOpen.GetText(), lmx::stdtext::MessageSaveAs.GetText());
    m_templates.ApplyBrandTexts(m_accessLevel);
}

// "COM7" passes: its first three letters match in any case and "7" is a number. "com" alone passes
// too, while "com1.txt" fails on the dot and is taken as a path.
wxString AppSession::PortTextForArgument(const wxString& argument, bool secondFamily)
{
    // The toolkit's number: empty, or an optional sign followed only by digits.
    if (argument.length() < 3 || argument.Left(3).Lower() != wxT("com") || !argument.Mid(3).IsNumber())
        return wxString();
    const DevicePort port(secondFamily ? DevicePort::SerialAuto : DevicePort::Zsp, argument, wxEmptyString,
                          wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString);
    return port.ToString();
}

void AppSession::OpenFileArguments(const wxArrayString& arguments)
{
    for (const wxString& argument : arguments) {
        if (argument.empty())
            continue;
        const wxString portText = PortTextForArgument(argument, IsSolmaraSupported());
        // The error needs both failures: no document was made and no template fits the path. A
        // file of a known kind that did not open gets no message from here.
        if (portText.empty()) {
            // A file of no kind the program opens is named, not passed over.
            if (!m_manager->CreateDocument(argument, wxDOC_SILENT) && !m_manager->FindTemplateForPath(argument))
                ReportError(nullptr, g_textNoFileKind.Format(argument));
            continue;
        }
        m_manager->CreateDocument(portText, wxDOC_SILENT);
        RemovePortsFromHistory();
    }
}

void AppSession::RemovePortsFromHistory()
{
    wxFileHistory* history = m_manager->GetFileHistory();
    if (!history)
        return;
    // Runs from the end because a removal moves the later entries down by one. With three entries
    // i takes 2, 1, 0; with none the test fails before the first pass.
    for (size_t i = history->GetCount(); i-- > 0;) {
        if (DevicePort(history->GetHistoryFile(i)).IsDevicePort())
            history->RemoveFileFromHistory(i);
    }
}
