// Runs the built program as a user would start it: its own HOME and XDG
// folders, its console captured, its exit code collected; and finds, measures
// and closes its main window on the X server the way a window manager would.
#pragma once

#include "tests/support/tempdir.h"
#include "tests/support/testpaths.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace lmtest {

class ProgramRun {
public:
    // A fresh home folder; nothing runs yet.
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The configuration folder the program will use.
    std::string ConfigDir() const { return m_home.File(".config"); }
    // Starts this program file instead of the built one; call before Start.
    void SetProgram(const std::string& path) { m_program = path; }
    // A variable added to the program's environment, in place of one the run
    // sets itself (such as XDG_CONFIG_HOME); call before Start.
    void SetEnvironment(const std::string& name, const std::string& value);
    // A file in the program's home folder.
    std::string HomeFile(const std::string& name) const { return m_home.File(name); }
    // Starts the program with the arguments; false when it cannot be started.
    bool Start(const std::vector<std::string>& arguments);
    // The exit code (as the shell sees it, 0 to 255); -1 when it had not ended within the time.
    int WaitForExit(int timeoutMs);
    std::string Stdout() const;
    std::string Stderr() const;
    pid_t Pid() const { return m_pid; }

private:
    TempDir m_home;
    std::string m_program = BuiltProgramPath();
    std::vector<std::string> m_extraEnvironment;
    pid_t m_pid = -1;
};

// A top-level window of the X server, as the test sees it from outside.
struct ForeignWindow {
    unsigned long id = 0;
    wxString title;
    wxRect rect;
    wxSize minSize;
    long pid = 0; // the process that shows it, 0 when it does not say
};

// The mapped top-level windows whose title starts with the prefix; waits up to
// the time for at least one.
std::vector<ForeignWindow> WaitForWindows(const wxString& titlePrefix, int timeoutMs);
// Asks the window to close, as the close box does.
void RequestClose(const ForeignWindow& window);

} // namespace lmtest
