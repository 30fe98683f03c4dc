/*
 * Brings the program up, runs the main loop and takes everything down in a fixed order. OnInit
 * prepares console, locale, texts and configuration, then parses the command line, and only after
 * that creates the document manager, the session and the main frame. It can end early, either by
 * returning false or by leaving an exit code that OnRun returns in place of the loop. The session
 * holds the access level and the templates; most accessors forward to it and fall back to a
 * default while it does not exist.
 */
#include "src/shell/dravonpc.h"

#include "src/comm/deviceport.h"
#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "src/shell/batchmessages.h"
#include "src/base/brandtexts.h"
#include "src/kit/externalopen.h"
#include "src/documents/inverterdocument.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/shell/mainframe/mainframe.h"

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

lmx::ResText g_textLanguageMissing(wxT("Application"), wxT("LanguageMissing"),
                                   wxT("The language '$1' is not installed; the program uses English."));
lmx::ResText g_textLanguageRefused(wxT("Application"), wxT("LanguageRefused"),
                                   wxT("The language '$1' is not installed; nothing was stored."));
constexpr int kRefusedExitCode = 1;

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
    // The brand texts must be loaded first, because they name the configuration store on the next
    // line.
    lmx::ReloadBrandTexts();
    InstallConfiguration(brand::Text(brand::kName), brand::Text(brand::kVendor));
    // No box yet: "-?", "-l" and batch runs must not wait on one.
    const wxString missingLanguage = LoadInstalledLanguage();

    // The base class parses the command line here by way of OnInitCmdLine and OnCmdLineParsed, so
    // m_options is filled only after this call.
    if (!wxApp::OnInit())
        return EndStartUp();
    if (!m_options.language.empty())
        return StoreLanguageOption();
    SetQuiet(m_options.quiet);
    SetBatchMode(m_options.batch);
    SetBatchPortText(GetInterfacePort());
    if (m_options.batch)
        InstallBatchMessageHandler();

    wxInitAllImageHandlers();
    m_docManager = new lmx::DocManager;
    m_session = std::make_unique<AppSession>(m_docManager);
    m_session->LoadLastRunSettings();
    // Called once the session exists, so that it receives the brand texts too.
    ApplyBrandTexts();

    InstallScopeFileSaver();
    MainFrame* frame = MainFrame::FindOrCreate(m_docManager);
    // The frame gets a pointer into m_options, which remains valid because the application object
    // holds it.
    if (!m_options.batchRequest.IsEmpty())
        frame->SetBatchOptions(&m_options.batchRequest);
    frame->Show();
    if (!missingLanguage.empty())
        ReportMissingLanguage(frame, missingLanguage);
    m_session->OpenFileArguments(m_options.fileArguments);
    return true;
}

bool DRAVONpc::EndStartUp()
{
    // Set returns the previous store to the caller, which has to delete it, and leaves the global
    // pointer null.
    delete wxConfigBase::Set(nullptr);
    return false;
}

wxString DRAVONpc::LoadInstalledLanguage()
{
    const wxString stored = lmx::GetConfiguredLanguageId();
    if (stored.empty() || lmx::IsLanguageInstalled(stored)) {
        lmx::LoadLanguage(nullptr);
        return wxString();
    }
    // English serves as the fallback; the returned code lets OnInit report the missing language
    // once a frame can be the parent.
    lmx::LoadLanguageFiles(lmx::kEnglishLanguageId, nullptr);
    return stored;
}

void DRAVONpc::ReportMissingLanguage(wxWindow* parent, const wxString& code)
{
    // The console line stands for the box in batch and quiet runs.
    ReportError(parent, g_textLanguageMissing.Format(code));
}

bool DRAVONpc::StoreLanguageOption()
{
    if (!lmx::IsLanguageInstalled(m_options.language)) {
        lmx::ConsoleError(g_textLanguageRefused.Format(m_options.language));
        delete wxConfigBase::Set(nullptr);
        // Start-up succeeds only so that the exit code can say "refused"; no window opens.
        m_earlyExitCode = kRefusedExitCode;
        return true;
    }
    lmx::SetLanguageId(m_options.language);
    lmx::ConsoleOutput(brand::Text(brand::kName) + wxT(": ") + m_options.language);
    // Returns false although the language was accepted: the option only stores it, and the program
    // ends without a window.
    return EndStartUp();
}

void DRAVONpc::StartLocale()
{
    // The old locale must go first: its destructor restores the locale that was set before it and
    // would otherwise undo the new one.
    m_locale.reset();
    m_locale = std::make_unique<wxLocale>(wxLANGUAGE_DEFAULT);
}

int DRAVONpc::OnRun()
{
    // Any value from 0 up counts as an exit code; -1 means that the main loop runs.
    if (m_earlyExitCode >= 0)
        return m_earlyExitCode;
    wxApp::OnRun();
    // The main loop's own result is dropped; the batch failure flag decides the exit code.
    return GetExitCode();
}

int DRAVONpc::OnExit()
{
    // There is no session when a refused language ended the start-up; the manager is then null as
    // well, and deleting it does nothing.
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
    // wxWidgets ignores this value; the exit code is the one OnRun returned.
    return 0;
}

void DRAVONpc::OnInitCmdLine(wxCmdLineParser& parser)
{
    DescribeCommandLine(parser);
}

bool DRAVONpc::OnCmdLineParsed(wxCmdLineParser& parser)
{
    // Returning false makes wxApp::OnInit fail, which ends the start-up.
    return ReadCommandLine(parser, m_options);
}

// The member hides the global function of the same name, hence the "::" in the call.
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
    // An interface option "COM3" gives "serial.zsp:COM3".
    return DevicePort::kSerialZsp + wxT(":") + m_options.interfaceOption;
}

int DRAVONpc::GetAccessLevel() const
{
    // Without a session the level is User (2), so HasAccessLevel can be asked at any time.
    return m_session ? m_session->GetAccessLevel() : static_cast<int>(User);
}

void DRAVONpc::SetAccessLevel(int level)
{
    // A level set before the session exists is dropped, not remembered.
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
    // Uses the current level, so the update files appear in the filter from level 3 on.
    return AppTemplates::BuildAllFilesFilter(GetAccessLevel());
}

wxString DRAVONpc::GetScopeFileExtensions()
{
    return AppTemplates::GetScopeFileExtensions();
}

wxDocManager* GetDocManager()
{
    // Asks the toolkit's static pointer, so it does not need the application object.
    return wxDocManager::GetDocumentManager();
}

