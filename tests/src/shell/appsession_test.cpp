/*
 * Checks how AppSession restores and saves the last access level and folder, which file types it
 * offers at a level, and how command-line arguments become open files or serial ports. The fixture
 * installs a configuration file in a temporary folder as the program-wide wxConfig; a test stores
 * keys there, lets the session work, and reads the outcome from the configuration, the document
 * manager or the program-wide level. The argument tests register a stub document type ahead of the
 * session's own templates, so paths and ports open with nothing behind them.
 */
#include "src/kit/menutexts.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/shell/appsession.h"
#include "src/shell/dravonpc.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <wx/config.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens every path it is given; nothing is read.
class SessionTestDocument : public wxDocument {
public:
    bool OnOpenDocument(const wxString& path) override
    {
        // The paths and port texts of these tests have no file behind them, so taking the name
        // replaces wxDocument's own loading; returning true lets the manager keep the document.
        SetFilename(path, true);
        return true;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(SessionTestDocument);
};

class SessionTestView : public wxView {
public:
    void OnDraw(wxDC*) override {}

private:
    wxDECLARE_DYNAMIC_CLASS(SessionTestView);
};

wxIMPLEMENT_DYNAMIC_CLASS(SessionTestDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(SessionTestView, wxView);

// A configuration file of its own and a document manager for one test.
class AppSessionTest : public testing::Test {
protected:
    AppSessionTest()
    {
        // Set hands back the configuration installed before, which the caller then owns; deleting
        // null is harmless. m_dir is a member, so its folder already exists here.
        delete wxConfigBase::Set(new wxFileConfig(wxT("sessiontest"), wxT("vendor"), m_dir.File("session.conf"),
                                                  wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
        manager = std::make_unique<wxDocManager>();
    }
    ~AppSessionTest() override
    {
        manager.reset();
        // A wxFileConfig writes its unsaved entries to disk when destroyed. m_dir is destroyed
        // only after this body, so the folder is still there for that.
        delete wxConfigBase::Set(nullptr);
    }

    // With false, wxWidgets creates no default configuration when none is installed, so a test
    // cannot touch the user's own settings.
    static wxConfigBase* Config() { return wxConfigBase::Get(false); }

    void StoreLastRun(long level, const wxString& filePath)
    {
        Config()->Write(wxT("/LastRun/App/AccessLevel"), level);
        Config()->Write(wxT("/LastRun/App/FilePath"), filePath);
    }

    lmtest::TempDir m_dir;
    std::unique_ptr<wxDocManager> manager;
};

TEST_F(AppSessionTest, StoredAccessLevelComesBackWhenItCanBeSet)
{
    struct Case {
        long stored;
        int level;
        bool updatesOffered;
    };
    // Levels 2 to 5 come back as stored, while 1 and 7 fall back to 2. The drvdownload type is
    // offered from level 3 on, so the fallback leaves it out too.
    for (const Case& c : {Case{4, 4, true}, Case{3, 3, true}, Case{5, 5, true}, Case{2, 2, false}, Case{1, 2, false},
                          Case{7, 2, false}}) {
        SCOPED_TRACE(c.stored);
        StoreLastRun(c.stored, wxT("/tmp"));
        wxDocManager caseManager;
        AppSession session(&caseManager);
        session.LoadLastRunSettings();
        EXPECT_EQ(session.GetAccessLevel(), c.level);
        EXPECT_EQ(GetAccessLevel(), c.level);
        EXPECT_EQ(caseManager.FindTemplateForPath(wxT("u.drvdownload")) != nullptr, c.updatesOffered);
    }
}

// The folder comes back as it was written: "$" and "%" are part of its name.
TEST_F(AppSessionTest, LastFolderSurvivesTheAccessLevelRestore)
{
    for (const wxString folder : {wxT("/srv/drive files"), wxT("/data/$HOME/drives"), wxT("/data/%HOME%/drives")}) {
        SCOPED_TRACE(folder.ToStdString());
        StoreLastRun(4, folder);
        wxDocManager caseManager;
        AppSession session(&caseManager);
        session.LoadLastRunSettings();
        EXPECT_EQ(caseManager.GetLastDirectory(), folder);
        wxString stored;
        // wxConfig expands environment variables in what it reads by default, which would turn
        // $HOME into a real path. Expansion is off only while the raw text is compared, so the
        // next folder's restore again meets a configuration that expands.
        Config()->SetExpandEnvVars(false);
        EXPECT_TRUE(Config()->Read(wxT("/LastRun/App/FilePath"), &stored));
        Config()->SetExpandEnvVars(true);
        EXPECT_EQ(stored, folder);
    }
}

TEST_F(AppSessionTest, SettingTheLevelSavesItAndRefusesOthers)
{
    AppSession session(manager.get());
    // Only the manager is given the folder; setting the level must carry it from there into the
    // configuration.
    manager->SetLastDirectory(wxT("/home/user/drives"));
    session.SetAccessLevel(3);
    EXPECT_EQ(Config()->ReadLong(wxT("/LastRun/App/AccessLevel"), 0), 3);
    EXPECT_EQ(Config()->Read(wxT("/LastRun/App/FilePath")), wxT("/home/user/drives"));
    EXPECT_EQ(session.GetTemplates().GetAllFiles()->GetFileFilter(), wxT("*.drv;*.drvmot;*.drvscope;*.drvdownload"));

    // A refused level, below the range or above it, leaves 3 both in the session and in the stored
    // key.
    for (int refused : {0, 1, 6}) {
        session.SetAccessLevel(refused);
        EXPECT_EQ(session.GetAccessLevel(), 3);
    }
    EXPECT_EQ(Config()->ReadLong(wxT("/LastRun/App/AccessLevel"), 0), 3);

    session.SetAccessLevel(2);
    EXPECT_FALSE(HasAccessLevel(3));
    EXPECT_EQ(manager->FindTemplateForPath(wxT("u.drvdownload")), nullptr);
    EXPECT_EQ(session.GetTemplates().GetAllFiles()->GetFileFilter(), wxT("*.drv;*.drvmot;*.drvscope"));
}

TEST(AppSessionPorts, ArgumentsThatNameASerialPort)
{
    struct Case {
        const wxChar* argument;
        const wxChar* firstFamily;
        const wxChar* secondFamily;
    };
    // A port is "com" in any case, alone or followed by a whole number, where a minus sign passes
    // too. Text after the digits (com3a) or before the letters (/dev/COM3) rules it out and gives
    // an empty text. The argument's own spelling is kept behind the prefix.
    const Case cases[] = {
        {wxT("COM7"), wxT("serial.zsp:COM7"), wxT("serial.auto:COM7")},
        {wxT("com12"), wxT("serial.zsp:com12"), wxT("serial.auto:com12")},
        {wxT("com"), wxT("serial.zsp:com"), wxT("serial.auto:com")},
        {wxT("Com-3"), wxT("serial.zsp:Com-3"), wxT("serial.auto:Com-3")},
        {wxT("com3a"), wxT(""), wxT("")},
        {wxT("compass.drv"), wxT(""), wxT("")},
        {wxT("co"), wxT(""), wxT("")},
        {wxT("/dev/COM3"), wxT(""), wxT("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppSession::PortTextForArgument(c.argument, false), c.firstFamily) << c.argument;
        EXPECT_EQ(AppSession::PortTextForArgument(c.argument, true), c.secondFamily) << c.argument;
    }
}

TEST_F(AppSessionTest, ArgumentsOpenAndNoPortStaysInTheRecentFiles)
{
    // Ahead of the program's templates, so that it opens every device file and port.
    new DravonDocTemplate(manager.get(), wxT("test"), wxT("*.drv"), wxEmptyString, wxT("drv"), wxT("Test"),
                          wxT("Test View"), CLASSINFO(SessionTestDocument), CLASSINFO(SessionTestView));
    AppSession session(manager.get());
    wxArrayString arguments;
    for (const wxChar* argument : {wxT("/data/first.drv"), wxT(""), wxT("COM7"), wxT("notes.txt"), wxT("com")})
        arguments.Add(argument);
    // The program switches the toolkit's log off; a file of no known format
    // opens nothing, and the user is told so.
    wxLogNull quiet;
    lmtest::MessageRecorder messages;
    session.OpenFileArguments(arguments);
    // Five arguments give three documents and one message: the empty one is passed over silently,
    // and the unknown file does not stop the "com" after it from opening.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("'notes.txt' is not a file the program opens; it was not opened."));

    wxArrayString opened;
    for (wxDocument* doc : manager->GetDocumentsVector())
        opened.Add(doc->GetFilename());
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], wxT("/data/first.drv"));
    EXPECT_EQ(opened[1], wxT("serial.zsp:COM7"));
    EXPECT_EQ(opened[2], wxT("serial.zsp:com"));

    wxFileHistory* history = manager->GetFileHistory();
    ASSERT_EQ(history->GetCount(), 1u);
    EXPECT_EQ(history->GetHistoryFile(0), wxT("/data/first.drv"));
    manager->CloseDocuments(true);
}

TEST_F(AppSessionTest, PortsOpenForTheSecondFamilyWhenTheEditionHasIt)
{
    new DravonDocTemplate(manager.get(), wxT("test"), wxT("*.drv"), wxEmptyString, wxT("drv"), wxT("Test"),
                          wxT("Test View"), CLASSINFO(SessionTestDocument), CLASSINFO(SessionTestView));
    lmtest::BrandOverride brand;
    brand.Set(brand::kFiles2, wxT("sol files"));
    brand.Set(brand::kFileExtension2, wxT("sol"));
    // The second family's texts are set before the session is built. With them, the COM7 that
    // opened as serial.zsp above opens as serial.auto.
    AppSession session(manager.get());
    EXPECT_TRUE(IsSolmaraSupported());
    session.OpenFileArguments(wxArrayString(1, wxT("COM7")));
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(manager->GetDocumentsVector()[0]->GetFilename(), wxT("serial.auto:COM7"));
    manager->CloseDocuments(true);
}

TEST(AppSessionLevels, LevelsHaveNamesInTheCurrentLanguage)
{
    const wxChar* const names[] = {wxT(""), wxT("MMI"), wxT("User"), wxT("OEM"), wxT("Application"), wxT("Developer"),
                                   wxT("")};
    // Goes one step past each end, where the name is empty. Level 1 has a name although the
    // session refuses to set it.
    for (int level = 0; level <= 6; ++level)
        EXPECT_EQ(GetAccessLevelName(level), names[level]) << level;
    EXPECT_FALSE(IsSolmaraSupported());
}

} // namespace
