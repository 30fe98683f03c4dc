#include "src/base/appservices.h"

#include "common.wx/lmxconsole.h"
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
#include <fstream>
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

// A settings file far past any real one (thousands of entries of a dialog
// gone wrong, or a file that is no settings file) would be read whole by the
// toolkit: it is set aside beside itself, the log says where, and the
// program starts on defaults. A real file is read as before.
TEST(AppServices, ASettingsFilePastItsBoundIsSetAsideAndTheProgramStartsOnDefaults)
{
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string path = configHome + "/boundtest.conf";
    const wxString aside = wxString::FromUTF8(path) + wxT(".too-large");
    ASSERT_FALSE(wxFileName::Exists(aside));
    {
        std::ofstream file(path, std::ios::binary);
        file << "[Window]\nWidth=640\n[Many]\n";
        for (int i = 0; file.tellp() <= std::streamoff(5 << 20); ++i)
            file << "entry" << i << "=some value of a setting\n";
    }
    const size_t linesBefore = lmx::GetConsoleLines().size();
    InstallConfiguration(wxT("boundtest"), wxT("vendortest"));
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->ReadLong(wxT("/Window/Width"), -1), -1) << "the program starts on defaults";
    EXPECT_TRUE(wxFileName::FileExists(aside)) << "the file is kept";
    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(path)));
    const wxArrayString& lines = lmx::GetConsoleLines();
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_NE(lines.back().Find(wxT("too large")), wxNOT_FOUND) << lines.back();
    EXPECT_NE(lines.back().Find(aside), wxNOT_FOUND) << lines.back();

    // What the program saves goes to a new file, read at the next start; a
    // second file set aside does not take the first one's name.
    config->Write(wxT("/Window/Width"), 800L);
    config->Flush();
    InstallConfiguration(wxT("boundtest"), wxT("vendortest"));
    EXPECT_EQ(wxConfigBase::Get(false)->ReadLong(wxT("/Window/Width"), -1), 800);
    EXPECT_EQ(lmx::GetConsoleLines().size(), linesBefore + 1);
    delete wxConfigBase::Set(nullptr);
    {
        std::ofstream file(path, std::ios::binary);
        file << std::string((4 << 20) + 1, '#');
    }
    InstallConfiguration(wxT("boundtest"), wxT("vendortest"));
    EXPECT_TRUE(wxFileName::FileExists(aside + wxT(".1")));
    delete wxConfigBase::Set(nullptr);
    wxRemoveFile(aside);
    wxRemoveFile(aside + wxT(".1"));
}
