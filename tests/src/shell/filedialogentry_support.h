// Answers the main frame's file dialogs in-process: each dialog takes the next
// prepared answer (a full path means OK with that file, an empty one Cancel),
// without showing anything, and what it was opened with is kept.
#pragma once

#include "common.wx/lmxwindowpos.h"
#include "src/shell/filedialogentry.h"

#include <wx/config.h>
#include <wx/filename.h>

#include <deque>
#include <vector>

namespace lmtest {

class ChosenFiles {
public:
    explicit ChosenFiles(std::deque<wxString> paths) : m_paths(std::move(paths))
    {
        SetFileDialog([this](const FileDialogRequest& request) { return Answer(request); });
    }
    ~ChosenFiles() { SetFileDialog({}); }
    ChosenFiles(const ChosenFiles&) = delete;
    ChosenFiles& operator=(const ChosenFiles&) = delete;

    std::vector<FileDialogRequest> asked;

private:
    FileDialogAnswer Answer(const FileDialogRequest& request)
    {
        asked.push_back(request);
        FileDialogAnswer answer;
        if (m_paths.empty())
            return answer;
        const wxString path = m_paths.front();
        m_paths.pop_front();
        if (path.empty())
            return answer;
        answer.result = wxID_OK;
        answer.path = path;
        answer.directory = wxFileName(path).GetPath();
        return answer;
    }

    std::deque<wxString> m_paths;
};

// Removes a window's settings (the remembered folders among them) when the test
// ends, however it ends.
class WindowSettingsCleanup {
public:
    explicit WindowSettingsCleanup(wxWindow* window) : m_path(lmx::GetWindowConfigPath(window)) {}
    ~WindowSettingsCleanup() { wxConfigBase::Get()->DeleteGroup(m_path); }
    WindowSettingsCleanup(const WindowSettingsCleanup&) = delete;
    WindowSettingsCleanup& operator=(const WindowSettingsCleanup&) = delete;

private:
    wxString m_path;
};

} // namespace lmtest
