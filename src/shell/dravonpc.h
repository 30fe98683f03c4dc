// The application object of the windowed program: starts the program (console,
// locale, brand and language texts, configuration store, command line,
// document manager and templates, access level, last-run settings, main frame,
// files of the command line), keeps the process-wide switches and the exit
// code, and shuts the program down. Interactive and batch runs start alike;
// the main frame carries out the batch work.
#pragma once

#include "src/shell/commandline.h"

#include <wx/app.h>

#include <memory>

class wxFrame;
class wxWindow;
class wxMenuBar;

class AppSession;
class wxDocManager;
class wxDocTemplate;
class wxLocale;

class DRAVONpc : public wxApp {
public:
    enum AccessLevel { MMI = 1, User = 2, Oem = 3, Application = 4, Developer = 5 };

    DRAVONpc();
    ~DRAVONpc() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    bool IsBatchMode() const { return m_options.batch; }
    bool IsQuiet() const { return m_options.quiet; }
    // "serial.zsp:" and the interface option (nothing after the colon without one).
    wxString GetInterfacePort() const;
    int GetAccessLevel() const;
    void SetAccessLevel(int level);
    bool HasAccessLevel(int level) const { return GetAccessLevel() >= level; }
    void SetBatchFailed();
    int GetExitCode() const;
    void LoadLastRunSettings();
    void SaveLastRunSettings();
    wxDocManager* GetDocManager() const { return m_docManager; }
    wxDocTemplate* GetDravonDocTemplate() const;
    wxDocTemplate* GetProduct2DocTemplate() const;
    wxDocTemplate* GetProduct3DocTemplate() const;
    void ApplyBrandTexts();
    wxString BuildAllFilesFilter() const;
    static wxString GetScopeFileExtensions();

private:
    void StartLocale();
    bool EndStartUp();
    // Loads the stored language, or English when the stored one is not installed;
    // returns that missing language's code (empty when there is none).
    wxString LoadInstalledLanguage();
    void ReportMissingLanguage(wxWindow* parent, const wxString& code);
    // Stores the "-l" language for the next start; a language that is not installed is refused.
    bool StoreLanguageOption();

    // Start-up ended with this exit code before the main loop (-1: it runs).
    int m_earlyExitCode = -1;

    CommandLineOptions m_options;
    wxDocManager* m_docManager = nullptr;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<wxLocale> m_locale;
};

wxDECLARE_APP(DRAVONpc);

// The application's document manager; null before start-up.
wxDocManager* GetDocManager();

