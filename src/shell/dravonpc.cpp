#include "src/shell/dravonpc.h"

#include "src/comm/deviceport.h"
#include "src/shell/appservices.h"
#include "src/shell/appsession.h"
#include "src/shell/batchmessages.h"
#include "src/shell/brandtexts.h"
#include "src/shell/externalopen.h"
#include "src/documents/inverterdocument.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/shell/mainframe.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxdocview.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {

lmx::ResText g_accessLevelNames[] = {
    {wxT("AccessLevel"), wxT("MMI"), wxT("MMI")},
    {wxT("AccessLevel"), wxT("User"), wxT("User")},
    {wxT("AccessLevel"), wxT("Oem"), wxT("OEM")},
    {wxT("AccessLevel"), wxT("Application"), wxT("Application")},
    {wxT("AccessLevel"), wxT("Developer"), wxT("Developer")},
};

// The oscilloscope menu's save command reaches the document's recording.
void InstallScopeFileSaver()
{
    OscilloscopeMenu::SetScopeFileSaver(
        [](InverterDocument& document, const wxString& path) { return document.SaveScopeFile(path); });
}

} // namespace

DRAVONpc::DRAVONpc() = default;

DRAVONpc::~DRAVONpc() = default;

bool DRAVONpc::OnInit()
{
    // Toolkit warnings (such as a file whose format no template accepts) are never shown.
    wxLog::EnableLogging(false);
    ::SetBatchFailed(false);
    lmx::AttachParentConsole();
    // Before any communication thread exists: the locale is process-wide.
    StartLocale();
    lmx::ReloadBrandTexts();
    InstallConfiguration(brand::Text(brand::kName), brand::Text(brand::kVendor));
    lmx::LoadLanguage(nullptr);

    if (!wxApp::OnInit())
        return EndStartUp();
    if (!m_options.language.empty()) {
        lmx::SetLanguageId(m_options.language);
        lmx::ConsoleOutput(brand::Text(brand::kName) + wxT(": ") + m_options.language);
        return EndStartUp();
    }
    SetQuiet(m_options.quiet);
    SetBatchMode(m_options.batch);
    SetBatchPortText(GetInterfacePort());
    if (m_options.batch)
        InstallBatchMessageHandler();

    wxInitAllImageHandlers();
    m_docManager = new lmx::DocManager;
    m_session = std::make_unique<AppSession>(m_docManager);
    m_session->LoadLastRunSettings();
    ApplyBrandTexts();

    InstallScopeFileSaver();
    MainFrame* frame = MainFrame::FindOrCreate(m_docManager);
    if (!m_options.batchRequest.IsEmpty())
        frame->SetBatchOptions(&m_options.batchRequest);
    frame->Show();
    m_session->OpenFileArguments(m_options.fileArguments);
    return true;
}

bool DRAVONpc::EndStartUp()
{
    delete wxConfigBase::Set(nullptr);
    return false;
}

void DRAVONpc::StartLocale()
{
    m_locale.reset();
    m_locale = std::make_unique<wxLocale>(wxLANGUAGE_DEFAULT);
}

int DRAVONpc::OnRun()
{
    wxApp::OnRun();
    return GetExitCode();
}

int DRAVONpc::OnExit()
{
    if (m_session) {
        m_session->SaveLastRunSettings();
        // No frame may reach the manager while it is destroyed.
        for (lmx::DocFrame* frame : lmx::DocFrame::GetFrames())
            frame->SetDocManager(nullptr);
    }
    // The session hands the parameter-update template back, so the manager frees it too.
    m_session.reset();
    delete m_docManager;
    m_docManager = nullptr;
    wxApp::OnExit();
    return 0;
}

void DRAVONpc::OnInitCmdLine(wxCmdLineParser& parser)
{
    DescribeCommandLine(parser);
}

bool DRAVONpc::OnCmdLineParsed(wxCmdLineParser& parser)
{
    return ReadCommandLine(parser, m_options);
}

void DRAVONpc::SetBatchFailed()
{
    ::SetBatchFailed(true);
}

int DRAVONpc::GetExitCode() const
{
    return HasBatchFailed() ? 1 : 0;
}

wxString DRAVONpc::GetInterfacePort() const
{
    return DevicePort::kSerialZsp + wxT(":") + m_options.interfaceOption;
}

int DRAVONpc::GetAccessLevel() const
{
    return m_session ? m_session->GetAccessLevel() : static_cast<int>(User);
}

void DRAVONpc::SetAccessLevel(int level)
{
    if (m_session)
        m_session->SetAccessLevel(level);
}

void DRAVONpc::LoadLastRunSettings()
{
    if (m_session)
        m_session->LoadLastRunSettings();
}

void DRAVONpc::SaveLastRunSettings()
{
    if (m_session)
        m_session->SaveLastRunSettings();
}

wxDocTemplate* DRAVONpc::GetDravonDocTemplate() const
{
    return m_session ? m_session->GetTemplates().GetDevice() : nullptr;
}

wxDocTemplate* DRAVONpc::GetProduct2DocTemplate() const
{
    return m_session ? m_session->GetTemplates().GetProduct2() : nullptr;
}

wxDocTemplate* DRAVONpc::GetProduct3DocTemplate() const
{
    return m_session ? m_session->GetTemplates().GetProduct3() : nullptr;
}

void DRAVONpc::ApplyBrandTexts()
{
    SetAppDisplayName(brand::Text(brand::kName));
    SetVendorDisplayName(brand::Text(brand::kVendor));
    if (m_session)
        m_session->ApplyBrandTexts();
}

wxString DRAVONpc::BuildAllFilesFilter() const
{
    return AppTemplates::BuildAllFilesFilter(GetAccessLevel());
}

wxString DRAVONpc::GetScopeFileExtensions()
{
    return AppTemplates::GetScopeFileExtensions();
}

wxDocManager* GetDocManager()
{
    return wxDocManager::GetDocumentManager();
}

bool IsSolmaraSupported()
{
    const AppSession* session = AppSession::Current();
    return session && session->IsSolmaraSupported();
}

wxString GetAccessLevelName(int level)
{
    if (level < 1 || level > 5)
        return wxString();
    return g_accessLevelNames[level - 1].GetText();
}

wxString GetManualsDir()
{
    return lmx::GetProgramDataDir() + wxT("/manuals");
}

void GetManualFiles(wxArrayString& files)
{
    const wxString folder = GetManualsDir();
    if (!wxDir::Exists(folder))
        return;
    wxLogNull quiet;
    wxDir::GetAllFiles(folder, &files, wxT("*.pdf"), wxDIR_FILES);
}

void AppendManualsHelpMenu(wxFrame* frame, wxMenuBar* menuBar, int manualsId, int firstId)
{
    wxArrayString files;
    GetManualFiles(files);
    if (files.empty())
        return;
    auto* manuals = new wxMenu;
    for (size_t i = 0; i < files.size(); ++i) {
        const int id = firstId + static_cast<int>(i);
        const wxString label = wxFileName(files[i]).GetFullName();
        manuals->Append(id, label, label);
        frame->Bind(
            wxEVT_MENU,
            [path = files[i]](wxCommandEvent&) {
                wxBusyCursor busy;
                external::OpenFile(path);
            },
            id);
    }
    auto* helpMenu = new wxMenu;
    helpMenu->Append(manualsId, lmx::stdtext::MenuHelpManuals.GetText(), manuals, wxString());
    menuBar->Append(helpMenu, lmx::stdtext::MenuHelp.GetText());
}
