#include "src/base/appservices.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(AppServices, AccessLevelStartsAtTwo)
{
    EXPECT_EQ(GetAccessLevel(), 2);
    SetAccessLevel(5);
    EXPECT_EQ(GetAccessLevel(), 5);
    SetAccessLevel(2);
}

TEST(AppServices, DataFoldersLieBesideTheProgram)
{
    const wxString programDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    EXPECT_EQ(GetDeveloperFilePath(wxT("actualvalues.csv")), programDir + wxT("/developer/actualvalues.csv"));
    EXPECT_EQ(GetResourcePath(wxT("valueinfo.csv")), lmx::GetResourceFilePath(wxT("valueinfo.csv")));
}

TEST(AppServices, ConfigurationIsAnXdgFileAndKeepsLanguageIdAtItsRoot)
{
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    InstallConfiguration(wxT("apptest"), wxT("vendortest"));
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(config, nullptr);
    config->Write(wxT("/LastRun/App/AccessLevel"), 3L);
    lmx::SetLanguageId(wxT("de_DE"));
    EXPECT_EQ(lmx::GetConfiguredLanguageId(), wxT("de_DE"));

    const std::string stored = lmtest::ReadFileBytes(configHome + "/apptest.conf");
    EXPECT_EQ(stored.rfind("LanguageId=de_DE\n", 0), 0u) << stored;
    EXPECT_NE(stored.find("[LastRun/App]\nAccessLevel=3"), std::string::npos) << stored;

    // A second installation replaces the first and reads the same file.
    InstallConfiguration(wxT("apptest"), wxT("vendortest"));
    EXPECT_EQ(lmx::GetConfiguredLanguageId(), wxT("de_DE"));
    delete wxConfigBase::Set(nullptr);
}

TEST(AppServices, ErrorsAreShownUnlessQuiet)
{
    lmtest::MessageRecorder recorder;
    ReportError(nullptr, wxT("E10102 File 'x' not found!"));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("E10102 File 'x' not found!"));
    EXPECT_EQ(recorder.Messages()[0].style & lmx::MD_ICON_ERROR, lmx::MD_ICON_ERROR);

    SetQuiet(true);
    ReportError(nullptr, wxT("quiet"));
    SetQuiet(false);
    EXPECT_EQ(recorder.Count(), 1u);
}
