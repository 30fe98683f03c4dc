// A program data folder holding one manual, "manuals/Guide.pdf", and a
// launcher that records what the program would open instead of opening it;
// both are undone when the fixture goes, also after a failed assertion.
#pragma once

#include "src/kit/externalopen.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxrestext.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <gtest/gtest.h>

#include <vector>

namespace lmtest {

class ManualsFolder {
public:
    ManualsFolder()
    {
        wxFileName::Mkdir(wxString(m_dir.File("manuals")));
        EXPECT_TRUE(WriteFileBytes(m_dir.File("manuals/Guide.pdf"), "%PDF"));
        lmx::SetProgramDataDir(wxString(m_dir.Path()));
        external::SetLauncher([this](const std::vector<wxString>& arguments) {
            m_launched.push_back(arguments);
            return true;
        });
    }
    ~ManualsFolder()
    {
        external::SetLauncher({});
        lmx::SetProgramDataDir(wxString());
    }
    ManualsFolder(const ManualsFolder&) = delete;
    ManualsFolder& operator=(const ManualsFolder&) = delete;

    wxString GuidePath() const { return wxString(m_dir.File("manuals/Guide.pdf")); }
    // What the program asked to open, one argument vector a call.
    const std::vector<std::vector<wxString>>& Launched() const { return m_launched; }

private:
    TempDir m_dir;
    std::vector<std::vector<wxString>> m_launched;
};

} // namespace lmtest
