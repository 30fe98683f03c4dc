// The main frame's file commands as a user runs them: the toolkit's dialog
// cancelled (the real one, never shown), or a file chosen through the frame's
// replaceable file-dialog entry; what reaches the disk and the fake drive is
// checked.
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/brandtexts.h"
#include "src/documents/dravonfileformat.h"
#include "src/kit/connectionsuspender.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/recentfiles.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/strconv.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using lmtest::ChosenFiles;
using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

constexpr lmx::ParameterId kSpeedId = 0x20014u;

// A parameter vector whose device texts report the given problems.
class ProblemTextsVector : public InverterParameterObjectVector {
public:
    explicit ProblemTextsVector(wxArrayString problems) : m_problems(std::move(problems)) {}
    void ApplyLabels(wxArrayString& errors) override
    {
        for (const wxString& problem : m_problems)
            errors.Add(problem);
    }

private:
    wxArrayString m_problems;
};

class MainFrameFilesTest : public MainFrameTest {
protected:
    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }
    static wxString Setting(MainFrame* frame, const wxChar* key)
    {
        wxString value;
        lmx::ReadWindowSetting(frame, key, value);
        return value;
    }
    wxString Folder(const char* name) const
    {
        const wxString folder = wxString::FromUTF8(m_dir.File(name));
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        return folder;
    }
    wxString Path(const char* name) const { return wxString::FromUTF8(m_dir.File(name)); }

    // File > Download on the frame: its file dialog offers each pattern of
    // offered and none of notOffered; with nothing to offer, no filter at all.
    static void ExpectDownloadOffers(MainFrame* frame, const std::vector<const wxChar*>& offered,
                                     const std::vector<const wxChar*>& notOffered)
    {
        ChosenFiles chosen({wxString()});
        Command(frame, cmd::FileDownload);
        ASSERT_EQ(chosen.asked.size(), 1u);
        const wxString wildcard = chosen.asked[0].wildcard;
        for (const wxChar* pattern : offered)
            EXPECT_NE(wildcard.Find(pattern), wxNOT_FOUND) << pattern << " in " << wildcard;
        for (const wxChar* pattern : notOffered)
            EXPECT_EQ(wildcard.Find(pattern), wxNOT_FOUND) << pattern << " in " << wildcard;
        if (offered.empty()) {
            EXPECT_TRUE(wildcard.empty()) << wildcard;
        }
    }
    // When a case opened a document: it is left unmodified and the documents close without a question.
    void CloseUnmodified(TestFamilyDocument* doc)
    {
        if (doc == nullptr)
            return;
        doc->Modify(false);
        manager->CloseDocuments(true);
        Settle();
    }

    lmtest::MessageRecorder m_messages{wxID_ABORT};
    lmtest::TempDir m_dir;
};

struct SaveCommand {
    int command;
    const wxChar* folderKey;
    const wxChar* extension;
};
const SaveCommand kSaveCommands[] = {
    {cmd::SaveMotorData, wxT("PathMotorParameter"), wxT("drvmot")},
    {cmd::SaveParaUpdate, wxT("PathParameterUpdate"), wxT("drvdownload")},
    {cmd::SaveEthercatFile, wxT("PathEtherCATFile"), wxT("xml")},
    {cmd::NeedsDocument1, wxT("PathDebugXMLFile"), wxT("xml")},
    {cmd::NeedsDocument2, wxT("PathDebugXMLFile"), wxT("xml")},
};

// Each save command opens the toolkit's dialog in the folder last confirmed for
// it, with its own file kind; a Cancel after browsing elsewhere writes nothing
// and keeps the folder as it was.
TEST_F(MainFrameFilesTest, ACancelledSaveWritesNothingAndKeepsTheRememberedFolder)
{
    TestFamilyDocument* doc = OpenDocument();
    SetWritableValues(doc, {{kSpeedId, 42}});
    MainFrame* frame = FrameOf(doc);
    const lmtest::WindowSettingsCleanup cleanup(frame);
    const wxString start = Folder("start");
    const wxString elsewhere = Folder("elsewhere");
    for (const SaveCommand& c : kSaveCommands) {
        SCOPED_TRACE(c.folderKey);
        ASSERT_TRUE(lmx::WriteWindowSetting(frame, c.folderKey, start));
        lmtest::CanceledFileDialog cancel;
        cancel.browseTo = elsewhere;
        Command(frame, c.command);
        ASSERT_EQ(cancel.opened, 1);
        EXPECT_EQ(cancel.directory, start);
        EXPECT_NE(cancel.wildcard.Find(wxT("*.") + wxString(c.extension)), wxNOT_FOUND) << cancel.wildcard;
        EXPECT_TRUE(cancel.style & wxFD_SAVE);
        EXPECT_EQ(Setting(frame, c.folderKey), start);
    }
    wxArrayString written;
    EXPECT_EQ(wxDir::GetAllFiles(m_dir.Path(), &written), 0u);
    EXPECT_TRUE(doc->CallsNamed("WriteEtherCatFile").empty());
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// On OK each save command remembers the chosen folder and saves the document
// to the chosen file.
TEST_F(MainFrameFilesTest, AChosenFileIsSavedAndItsFolderRemembered)
{
    TestFamilyDocument* doc = OpenDocument();
    SetWritableValues(doc, {{kSpeedId, 42}});
    MainFrame* frame = FrameOf(doc);
    const lmtest::WindowSettingsCleanup cleanup(frame);
    int n = 0;
    for (const SaveCommand& c : kSaveCommands) {
        SCOPED_TRACE(c.folderKey);
        const wxString folder = Folder(wxString::Format("chosen%d", ++n).utf8_str());
        const wxString path = folder + wxT("/out.") + c.extension;
        doc->ClearCalls();
        ChosenFiles chosen({path});
        Command(frame, c.command);
        ASSERT_EQ(chosen.asked.size(), 1u);
        EXPECT_EQ(chosen.asked[0].parent, frame);
        EXPECT_EQ(chosen.asked[0].style, long{wxFD_SAVE | wxFD_OVERWRITE_PROMPT});
        EXPECT_EQ(chosen.asked[0].name, wxT("filedlg"));
        EXPECT_EQ(Setting(frame, c.folderKey), folder);
        if (c.command == cmd::SaveEthercatFile) {
            const auto calls = doc->CallsNamed("WriteEtherCatFile");
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].key, path);
        } else {
            EXPECT_TRUE(wxFileExists(path));
        }
    }
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// A name typed without an extension is saved under the chosen filter's, so that
// File > Open finds it again; when that file exists already the user is asked
// first, and No writes nothing.
TEST_F(MainFrameFilesTest, ANameWithoutExtensionGetsTheChosenFiltersOne)
{
    TestFamilyDocument* doc = OpenDocument();
    SetWritableValues(doc, {{kSpeedId, 42}});
    MainFrame* frame = FrameOf(doc);
    const lmtest::WindowSettingsCleanup cleanup(frame);
    int n = 0;
    for (const SaveCommand& c : kSaveCommands) {
        SCOPED_TRACE(c.folderKey);
        const bool mocked = c.command == cmd::SaveEthercatFile;
        const wxString folder = Folder(wxString::Format("typed%d", ++n).utf8_str());
        const wxString typed = folder + wxT("/run1");
        const wxString completed = typed + wxT(".") + c.extension;
        doc->ClearCalls();
        m_messages.Clear();
        {
            ChosenFiles chosen({typed});
            Command(frame, c.command);
        }
        if (mocked) {
            const auto calls = doc->CallsNamed("WriteEtherCatFile");
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].key, completed);
        } else {
            EXPECT_TRUE(wxFileExists(completed));
        }
        EXPECT_FALSE(wxFileExists(typed));
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

        // The dialog asked about "run1" only: replacing the existing "run1.<ext>" is asked
        // first, and the recorder's answer (not Yes) leaves the file as it was.
        ASSERT_TRUE(wxFile(completed, wxFile::write).Write(wxString(wxT("kept"))));
        doc->ClearCalls();
        {
            ChosenFiles chosen({typed});
            Command(frame, c.command);
        }
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("run1.") + wxString(c.extension)));
        EXPECT_TRUE(doc->CallsNamed("WriteEtherCatFile").empty());
        wxString text;
        wxFile(completed).ReadAll(&text);
        EXPECT_EQ(text, wxT("kept"));
    }
    lmtest::SaveScreenshot(frame, wxT("mainframe_save_without_extension"));
}

// The plain XML export of everything holds every parameter; the other only the
// parameters and operating-panel data.
TEST_F(MainFrameFilesTest, TheXmlExportsDifferInTheObjectsTheyHold)
{
    TestFamilyDocument* doc = OpenDocument();
    SetWritableValues(doc, {{kSpeedId, 42}});
    doc->GetParameterVector()->SetValueString(0x70058u, wxT("StateWordOnly"), nullptr);
    MainFrame* frame = FrameOf(doc);
    const lmtest::WindowSettingsCleanup cleanup(frame);
    const wxString all = Path("all.xml");
    const wxString some = Path("some.xml");
    {
        ChosenFiles chosen({all, some});
        Command(frame, cmd::NeedsDocument1);
        Command(frame, cmd::NeedsDocument2);
    }
    const std::string allText = lmtest::ReadFileBytes(all.ToStdString());
    const std::string someText = lmtest::ReadFileBytes(some.ToStdString());
    EXPECT_NE(allText.find("StateWordOnly"), std::string::npos);
    EXPECT_EQ(someText.find("StateWordOnly"), std::string::npos);
    for (const std::string& text : {allText, someText}) {
        EXPECT_EQ(text.rfind("<?xml", 0), 0u);
        EXPECT_NE(text.find("42"), std::string::npos);
    }
}

// The import dialog remembers its folder; the chosen file is not read, and
// with AutoWrite on the document's own edits are written.
TEST_F(MainFrameFilesTest, TheImportRemembersItsFolderAndWritesTheEditsWithAutoWrite)
{
    // A ready drive: the AutoWrite box is on its tool bar.
    SetAccessLevel(3);
    TestFamilyDocument* doc = OpenDocument();
    doc->GetParameterVector()->SetValueULong(kSpeedId, 1, nullptr);
    doc->answers.connected = true;
    Enter(doc, InverterDocument::StateReady);
    // Edited after the drive was read.
    SetWritableValues(doc, {{kSpeedId, 42}});
    MainFrame* frame = FrameOf(doc);
    const lmtest::WindowSettingsCleanup cleanup(frame);
    std::vector<lmx::ParameterIdList> writes;
    SetWriteParametersDialog([&](InverterDocument*, wxWindow*, const WriteParametersRequest& request) {
        writes.push_back(request.ids);
        return int{wxID_OK};
    });
    struct ResetWriteDialog {
        ~ResetWriteDialog() { SetWriteParametersDialog(nullptr); }
    } resetWriteDialog;
    const wxString folder = Folder("import");
    // Not a parameter file at all: the import does not read it.
    const wxString path = folder + wxT("/notes.txt");
    ASSERT_TRUE(lmtest::WriteFileBytes(path.ToStdString(), "not read"));
    for (bool autoWrite : {false, true}) {
        SCOPED_TRACE(autoWrite ? "AutoWrite" : "plain");
        ASSERT_NE(frame->GetAutoWriteBox(), nullptr);
        frame->GetAutoWriteBox()->SetValue(autoWrite);
        ChosenFiles chosen({path});
        Command(frame, cmd::ImportParameter);
        ASSERT_EQ(chosen.asked.size(), 1u);
        EXPECT_EQ(chosen.asked[0].style, long{wxFD_OPEN | wxFD_FILE_MUST_EXIST});
        EXPECT_EQ(Setting(frame, wxT("PathImportParameter")), folder);
        ASSERT_EQ(writes.size(), autoWrite ? 1u : 0u) << m_messages.LastMessage();
    }
    EXPECT_EQ(writes.back(), lmx::ParameterIdList{kSpeedId});
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The device-text check lists its problems under E540 and stays silent when
// there are none.
TEST_F(MainFrameFilesTest, TheDeviceTextCheckListsItsProblems)
{
    struct Case {
        wxArrayString problems;
        size_t boxes;
    };
    wxArrayString two;
    two.Add(wxT("Parameter 20 has no text"));
    two.Add(wxT("Parameter 21 has no text"));
    for (const Case& c : {Case{wxArrayString(), 0u}, Case{two, 1u}}) {
        SCOPED_TRACE(c.problems.size());
        auto* doc = new TestFamilyDocument(new ProblemTextsVector(c.problems));
        doc->SetDocumentTemplate(docTemplate);
        doc->SetFilename(wxT("serial.zsp:COM3"), false);
        manager->AddDocument(doc);
        auto* view = new InverterViewMain;
        view->SetDocument(doc);
        view->OnCreate(doc, 0);
        Settle();
        m_messages.Clear();
        Command(FrameOf(doc), cmd::NeedsDocument3);
        ASSERT_EQ(m_messages.Count(), c.boxes);
        if (c.boxes != 0) {
            const lmx::MessageBoxRequest& box = m_messages.Messages()[0];
            EXPECT_EQ(box.message, wxT("E540 Error in device text!"));
            EXPECT_EQ(box.details, c.problems);
            // Error icon and a close button, the list as details.
            EXPECT_EQ(box.style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE | lmx::MD_DETAILS);
        }
        doc->Modify(false);
        manager->CloseDocuments(true);
        Settle();
    }
}

// ---- The raw export of a device file's decoded content ----

class MainFrameRawExportTest : public MainFrameFilesTest {
protected:
    void SetUp() override
    {
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_cleanup = std::make_unique<lmtest::WindowSettingsCleanup>(m_frame);
        m_source = Path("x.drv");
        ASSERT_TRUE(lmtest::WriteSpeedFile(m_source.ToStdString(), DravonDeviceFileFormat()));
    }
    void TearDown() override { m_cleanup.reset(); }

    MainFrame* m_frame = nullptr;
    std::unique_ptr<lmtest::WindowSettingsCleanup> m_cleanup;
    wxString m_source;
};

// x.drv proposes x.drv_Raw beside it; the target holds the decoded text as
// UTF-16 little endian with CR LF line ends, replacing what was there.
TEST_F(MainFrameRawExportTest, TheDecodedTextIsWrittenAsUtf16WithCrLf)
{
    const wxString target = m_source + wxT("_Raw");
    ASSERT_TRUE(lmtest::WriteFileBytes(target.ToStdString(), "older content that is longer than nothing"));
    ChosenFiles chosen({m_source, target});
    Command(m_frame, cmd::ExportRawFile);
    ASSERT_EQ(chosen.asked.size(), 2u);
    EXPECT_EQ(chosen.asked[0].style, long{wxFD_OPEN | wxFD_FILE_MUST_EXIST});
    EXPECT_EQ(chosen.asked[0].name, wxT("lmxFileDialog"));
    EXPECT_EQ(chosen.asked[1].directory, wxString::FromUTF8(m_dir.Path()));
    EXPECT_EQ(chosen.asked[1].fileName, wxT("x.drv_Raw"));
    EXPECT_NE(chosen.asked[1].wildcard.Find(wxT("*.xml")), wxNOT_FOUND);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();

    const std::string bytes = lmtest::ReadFileBytes(target.ToStdString());
    ASSERT_EQ(bytes.size() % 2, 0u);
    const wxString written(bytes.data(), wxMBConvUTF16LE(), bytes.size());
    wxString decoded;
    DravonDeviceFileFormat format;
    ASSERT_EQ(lmxEncodedFile::Read(m_source, format, decoded).code, lmxEncodedFile::CodeOk);
    decoded.Replace(wxT("\r\n"), wxT("\n"));
    decoded.Replace(wxT("\n"), wxT("\r\n"));
    EXPECT_EQ(written, decoded);
    EXPECT_NE(written.Find(wxT("Speed")), wxNOT_FOUND);
    EXPECT_NE(written.Find(wxT("\r\n")), wxNOT_FOUND);
    wxString bare = written;
    bare.Replace(wxT("\r\n"), wxString());
    EXPECT_EQ(bare.Find(wxT('\n')), wxNOT_FOUND);
    EXPECT_EQ(Setting(m_frame, wxT("PathDebugDecodeFileLoad")), wxString::FromUTF8(m_dir.Path()));
}

// A source that is no device file is reported in the error box; no target is
// asked for and an existing one stays as it was. A cancelled target writes nothing.
TEST_F(MainFrameRawExportTest, AnUnusableSourceOrACancelLeavesTheTargetAlone)
{
    const std::string target = m_dir.File("kept.txt");
    ASSERT_TRUE(lmtest::WriteFileBytes(target, "kept"));
    const wxString notes = Path("notes.drv");
    ASSERT_TRUE(lmtest::WriteFileBytes(notes.ToStdString(), "plain text, not encoded"));
    {
        ChosenFiles chosen({notes, wxString::FromUTF8(target)});
        Command(m_frame, cmd::ExportRawFile);
        EXPECT_EQ(chosen.asked.size(), 1u);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.Messages()[0].style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE);
    }
    EXPECT_EQ(lmtest::ReadFileBytes(target), "kept");
    {
        ChosenFiles chosen({m_source, wxString()});
        Command(m_frame, cmd::ExportRawFile);
        EXPECT_EQ(chosen.asked.size(), 2u);
    }
    EXPECT_FALSE(wxFileExists(m_source + wxT("_Raw")));
    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
}

// ---- The file download into a drive ----

// The wildcard of the download dialog follows the frame's document.
TEST_F(MainFrameFilesTest, TheDownloadOffersTheFileKindsOfTheConnectedDrive)
{
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    const lmtest::WindowSettingsCleanup cleanup(frame);
    struct Case {
        const char* name;
        bool document;
        bool connected;
        bool dravon;
        std::vector<const wxChar*> offered;
        std::vector<const wxChar*> notOffered;
    };
    const Case cases[] = {
        {"no document", false, false, false, {wxT("*.drv"), wxT("*.drvmot"), wxT("*.drvdownload")}, {}},
        {"not connected", true, false, false, {wxT("*.drv"), wxT("*.drvmot"), wxT("*.drvdownload")}, {}},
        {"first family", true, true, true, {wxT("*.drv"), wxT("*.drvmot"), wxT("*.drvdownload")}, {}},
        // The second family is not available in this program's set-up.
        {"second family", true, true, false, {}, {wxT("*.drv")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFamilyDocument* doc = nullptr;
        if (c.document) {
            doc = OpenDocument();
            doc->answers.connected = c.connected;
            doc->answers.dravon = c.dravon;
            frame = FrameOf(doc);
        }
        ExpectDownloadOffers(frame, c.offered, c.notOffered);
        CloseUnmodified(doc);
    }
}

// With the second family offered by the brand texts, the download offers its
// files too, and a connected second-family drive only its own kind.
TEST_F(MainFrameFilesTest, WithTheSecondFamilyTheDownloadOffersItsFiles)
{
    lmtest::BrandOverride brand;
    ASSERT_TRUE(brand.Set(brand::kFiles2, wxT("sol files")));
    ASSERT_TRUE(brand.Set(brand::kFileExtension2, wxT("sol")));
    ASSERT_TRUE(brand.Set(brand::kFiles3, wxT("sol3 files")));
    ASSERT_TRUE(brand.Set(brand::kFileExtension3, wxT("sol3")));
    AppSession session(manager.get());
    ASSERT_TRUE(session.IsSolmaraSupported());
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    struct Case {
        const char* name;
        bool document;
        bool e;
        std::vector<const wxChar*> offered;
        std::vector<const wxChar*> notOffered;
    };
    const Case cases[] = {
        {"no document", false, false, {wxT("*.drv"), wxT("*.sol"), wxT("*.sol3")}, {}},
        {"standard drive", true, false, {wxT("*.sol")}, {wxT("*.drv"), wxT("*.sol3")}},
        {"E drive", true, true, {wxT("*.sol3")}, {wxT("*.drv")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFamilyDocument* doc = nullptr;
        if (c.document) {
            doc = OpenDocument();
            doc->answers.connected = true;
            doc->answers.solmara = true;
            doc->answers.solmaraStandard = !c.e;
            doc->answers.solmaraE = c.e;
            frame = FrameOf(doc);
        }
        ExpectDownloadOffers(frame, c.offered, c.notOffered);
        CloseUnmodified(doc);
    }
}

class MainFrameDownloadFileTest : public MainFrameFilesTest {
protected:
    void SetUp() override
    {
        ConnectionSuspender::SetPortDialog([this](wxWindow*, const wxString&, const wxString&, wxString& port, int,
                                                  const wxString&, int) {
            ++m_portDialogs;
            port = wxT("serial.zsp:COM7");
            return wxID_OK;
        });
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        lmtest::SetDriveSpeed(m_drive, 9.0f);
        ASSERT_TRUE(m_drive.StartPty(7));
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_frame->Show();
        m_cleanup = std::make_unique<lmtest::WindowSettingsCleanup>(m_frame);
    }
    void TearDown() override
    {
        m_cleanup.reset();
        ConnectionSuspender::SetPortDialog({});
    }

    fakedrive::FakeDrive m_drive;
    MainFrame* m_frame = nullptr;
    std::unique_ptr<lmtest::WindowSettingsCleanup> m_cleanup;
    int m_portDialogs = 0;
};

// A chosen file's parameters reach the drive on the port the user picks, and
// the folder is remembered; a file that cannot be downloaded is reported and
// leaves the drive untouched.
TEST_F(MainFrameDownloadFileTest, AChosenFileIsWrittenIntoTheDriveOrReported)
{
    const wxString folder = Folder("files");
    const wxString scope = folder + wxT("/a.drvscope");
    ASSERT_TRUE(lmtest::WriteSpeedFile(scope.ToStdString(), DravonScopeFileFormat()));
    struct Case {
        const char* name;
        wxString path;
        const wxChar* error;  // start of the reported text; null: written
    };
    const Case cases[] = {
        {"oscilloscope file", scope, wxT("E10208 ")},
        {"missing file", folder + wxT("/gone.drv"), wxT("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        ChosenFiles chosen({c.path});
        Command(m_frame, cmd::FileDownload);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.Messages()[0].message.StartsWith(c.error)) << m_messages.LastMessage();
        EXPECT_EQ(m_portDialogs, 0);
        EXPECT_FLOAT_EQ(lmtest::StoredSpeed(m_drive), 9.0f);
    }

    const wxString device = folder + wxT("/a.drv");
    ASSERT_TRUE(lmtest::WriteSpeedFile(device.ToStdString(), DravonDeviceFileFormat()));
    m_messages.Clear();
    ChosenFiles chosen({device});
    Command(m_frame, cmd::FileDownload);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    EXPECT_EQ(m_portDialogs, 1);
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(m_drive), 42.0f);
    EXPECT_EQ(Setting(m_frame, wxT("PathParameter")), folder);
}

// A device file holds what its maker's level could write; downloaded at a
// lower level, what that level cannot write is left out before the first
// write and named in the one list of what the download left out, and the rest
// goes in; a file of which the level can write nothing says so too.
TEST_F(MainFrameDownloadFileTest, WhatTheLevelCannotWriteIsLeftOutAndNamed)
{
    lmtest::SetDriveRatings(m_drive);
    const wxString currentAtFour = Path("current.drv");
    ASSERT_TRUE(lmtest::WriteRatingsDeviceFile(currentAtFour, {0, 4, 0}));
    const wxString allAtFour = Path("all.drv");
    ASSERT_TRUE(lmtest::WriteRatingsDeviceFile(allAtFour, {4, 4, 4}));

    struct Case {
        const char* name;
        wxString path;
        int level;
        std::vector<std::string> written;
        std::vector<const wxChar*> named;
    };
    const Case cases[] = {
        {"level 2 leaves the rated current out", currentAtFour, 2, {"324", "329"}, {wxT("Rated current")}},
        {"level 4 writes it all", currentAtFour, 4, {"324", "326", "329"}, {}},
        {"level 2 can write nothing of it",
         allAtFour,
         2,
         {},
         {wxT("Rated voltage"), wxT("Rated current"), wxT("Rated speed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAccessLevel(c.level);
        m_drive.ClearLog();
        m_messages.Clear();
        m_messages.SetAnswer(wxID_OK);
        ChosenFiles chosen({c.path});
        Command(m_frame, cmd::FileDownload);
        std::vector<std::string> written;
        for (const std::string& exchange : lmtest::ParameterTableExchanges(m_drive))
            if (exchange != "r")
                written.push_back(exchange);
        EXPECT_EQ(written, c.written);
        if (c.named.empty()) {
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
            continue;
        }
        ASSERT_EQ(m_messages.Count(), 1u);
        const wxString named = m_messages.Messages()[0].message;
        EXPECT_TRUE(named.StartsWith(wxT("Not written"))) << named;
        for (const wxChar* rating : {wxT("Rated voltage"), wxT("Rated current"), wxT("Rated speed")}) {
            const bool expected = std::find(c.named.begin(), c.named.end(), rating) != c.named.end();
            EXPECT_EQ(named.Contains(rating), expected) << rating << " in " << named;
        }
    }
}

} // namespace

// ---- Save As on a file shipped beside the program ----

namespace {

void OfferSaveAsOfTheShippedFile(const wxString& shipped, const wxString& screenshot)
{
    lmtest::MessageRecorder messages(wxID_ABORT);
    auto manager = std::make_unique<lmx::DocManager>();
    {
        AppSession session(manager.get());
        wxDocument* doc = manager->CreateDocument(shipped, wxDOC_SILENT);
        ASSERT_NE(doc, nullptr);
        auto* frame = dynamic_cast<MainFrame*>(doc->GetFirstView()->GetFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(lmtest::DeliverUntil(
            [doc] { return static_cast<InverterDocument*>(doc)->GetConnectionState() == InverterDocument::StateReady; }));
        lmtest::CanceledFileDialog files;
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        saveAs.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(saveAs);
        EXPECT_EQ(files.opened, 1);
        EXPECT_EQ(wxFileName::DirName(files.directory).GetPath(),
                  wxFileName::DirName(wxStandardPaths::Get().GetDocumentsDir()).GetPath());
        EXPECT_EQ(files.fileName, wxT("Simulator.drv"));
        // Cancelled: the document still names the file it was opened from.
        EXPECT_EQ(doc->GetFilename(), shipped);
        lmtest::SaveScreenshot(frame, screenshot);
        lmtest::CloseAllDocuments(*manager);
        // The opened file would stay in the recent files that later managers load.
        wxFileHistory* history = manager->GetFileHistory();
        for (size_t i = history->GetCount(); i-- > 0;) {
            if (history->GetHistoryFile(i) == shipped)
                history->RemoveFileFromHistory(i);
        }
    }
    manager.reset();
}

} // namespace

// Also when the shipped file is opened through a linked folder: the program's
// folder is recognised by its real path.
TEST(ShippedFileSaveAs, TheSimulatorProposesANewNameInTheUsersFolder)
{
    lmtest::TempDir links;
    const std::string linkedFolder = links.File("linked");
    ASSERT_EQ(symlink(lmx::GetProgramDataDir().utf8_string().c_str(), linkedFolder.c_str()), 0);
    for (const wxString& folder : {lmx::GetProgramDataDir(), wxString::FromUTF8(linkedFolder)}) {
        SCOPED_TRACE(folder);
        OfferSaveAsOfTheShippedFile(folder + wxT("/files/@SIMULATOR@.drv"),
                                    folder == lmx::GetProgramDataDir() ? wxT("simulator_save_as")
                                                                       : wxT("simulator_save_as_linked"));
    }
}

namespace {

bool SaveEnabled(MainFrame* frame)
{
    wxUpdateUIEvent update(wxID_SAVE);
    update.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(update);
    return update.GetSetEnabled() && update.GetEnabled();
}

} // namespace

// The shipped simulator file is never saved over, so its edits leave File >
// Save greyed; the copy the user saved is the user's file, and an edit of it
// can be saved.
TEST(ShippedFileSaveAs, AnEditOfTheSavedCopyCanBeSaved)
{
    lmtest::MessageRecorder messages(wxID_ABORT);
    lmtest::TempDir dir;
    const wxString copy = wxString::FromUTF8(dir.File("Simulator.drv"));
    auto manager = std::make_unique<lmx::DocManager>();
    {
        AppSession session(manager.get());
        const wxString shipped = lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv");
        auto* doc = dynamic_cast<InverterDocument*>(manager->CreateDocument(shipped, wxDOC_SILENT));
        ASSERT_NE(doc, nullptr);
        auto* frame = dynamic_cast<MainFrame*>(doc->GetFirstView()->GetFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(lmtest::DeliverUntil([doc] { return doc->GetConnectionState() == InverterDocument::StateReady; }));
        lmx::ParameterId parameter = 0;
        for (size_t i = 0; i < doc->GetParameterVector()->GetCount() && parameter == 0; ++i) {
            const lmx::ParameterId id = doc->GetParameterVector()->GetIdAt(i);
            if (InverterParameterObjectVector::IdGroup(id) == 2)
                parameter = id;
        }
        ASSERT_NE(parameter, 0u);
        const auto edit = [doc, parameter](double value) {
            doc->SetParameterProperty(parameter, wxT("value"), lm::Variant(value), false, nullptr, -1);
            lmtest::Settle();
        };
        edit(1.0);
        EXPECT_FALSE(SaveEnabled(frame)) << "the shipped file is not saved over";
        {
            lmtest::CanceledFileDialog files;
            files.answer = copy;
            wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
            saveAs.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(saveAs);
            lmtest::Settle();
        }
        ASSERT_EQ(doc->GetFilename(), copy);
        EXPECT_FALSE(SaveEnabled(frame));
        edit(2.0);
        EXPECT_TRUE(SaveEnabled(frame));
        lmtest::SaveScreenshot(frame, wxT("simulator_copy_edited"));
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        save.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(save);
        lmtest::Settle();
        EXPECT_FALSE(SaveEnabled(frame));
        EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        lmtest::CloseAllDocuments(*manager);
        lmtest::ForgetRecentFiles(*manager);
    }
    manager.reset();
}

namespace {

// The simulator opened from the shipped file and saved as a copy of the
// user's, then one of its parameters changed: the frame, the document, the
// parameter and the copy's path.
struct EditedSimulatorCopy {
    InverterDocument* doc = nullptr;
    MainFrame* frame = nullptr;
    lmx::ParameterId parameter = 0;
};

EditedSimulatorCopy OpenSaveAsAndEdit(lmx::DocManager& manager, const wxString& copy, double value)
{
    EditedSimulatorCopy opened;
    const wxString shipped = lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv");
    auto* doc = dynamic_cast<InverterDocument*>(manager.CreateDocument(shipped, wxDOC_SILENT));
    if (!doc || !lmtest::DeliverUntil([doc] { return doc->GetConnectionState() == InverterDocument::StateReady; }))
        return opened;
    opened.frame = dynamic_cast<MainFrame*>(doc->GetFirstView()->GetFrame());
    for (size_t i = 0; i < doc->GetParameterVector()->GetCount() && opened.parameter == 0; ++i) {
        const lmx::ParameterId id = doc->GetParameterVector()->GetIdAt(i);
        if (InverterParameterObjectVector::IdGroup(id) == 2)
            opened.parameter = id;
    }
    if (!opened.frame || opened.parameter == 0)
        return opened;
    if (!copy.empty()) {
        lmtest::CanceledFileDialog files;
        files.answer = copy;
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        saveAs.SetEventObject(opened.frame);
        opened.frame->GetEventHandler()->ProcessEvent(saveAs);
        lmtest::Settle();
        if (doc->GetFilename() != copy)
            return opened;
    }
    doc->SetParameterProperty(opened.parameter, wxT("value"), lm::Variant(value), false, nullptr, -1);
    lmtest::Settle();
    opened.doc = doc;
    return opened;
}

} // namespace

// The copy of the simulator the user saved is the user's file: after an edit
// the frame's title marks it changed, and Exit or Close asks before the edit
// is dropped. Cancel (Esc) and Abort keep the window with the edit, Save
// writes the copy and ends; the shipped file is never written. The shipped
// file itself, never saved over, closes without a question.
TEST(ShippedFileSaveAs, ExitAndCloseAskBeforeTheEditsOfTheSavedCopyAreLost)
{
    const wxString shipped = lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv");
    const std::string shippedBefore = lmtest::ReadFileBytes(shipped.utf8_string());
    struct Case {
        const char* what;
        int command;
        bool saveAs;
    };
    const Case cases[] = {
        {"File > Exit on the saved copy", wxID_EXIT, true},
        {"File > Close on the saved copy", wxID_CLOSE, true},
        {"File > Exit on the shipped file", wxID_EXIT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lmtest::MessageRecorder messages(wxID_CANCEL);
        lmtest::TempDir dir;
        const wxString copy = c.saveAs ? wxString::FromUTF8(dir.File("Simulator.drv")) : wxString();
        auto manager = std::make_unique<lmx::DocManager>();
        {
            AppSession session(manager.get());
            const EditedSimulatorCopy opened = OpenSaveAsAndEdit(*manager, copy, 7.0);
            ASSERT_NE(opened.doc, nullptr);
            wxWeakRef<MainFrame> frame(opened.frame);
            const auto choose = [&](int command) {
                wxCommandEvent event(wxEVT_MENU, command);
                event.SetEventObject(frame.get());
                frame->GetEventHandler()->ProcessEvent(event);
                lmtest::Settle();
            };
            if (!c.saveAs) {
                EXPECT_FALSE(frame->GetTitle().StartsWith(wxT("@SIMULATOR@.drv*"))) << frame->GetTitle();
                choose(c.command);
                EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
                EXPECT_TRUE(manager->GetDocumentsVector().empty());
                lmtest::ForgetRecentFiles(*manager);
                continue;
            }
            const std::string copyBefore = lmtest::ReadFileBytes(copy.utf8_string());
            EXPECT_TRUE(frame->GetTitle().StartsWith(wxT("Simulator.drv* - "))) << frame->GetTitle();

            // Esc or the close box, then Abort: the window stays with the edit, nothing is written.
            for (int answer : {int{wxID_CANCEL}, int{wxID_ABORT}}) {
                messages.Clear();
                messages.SetAnswer(answer);
                choose(c.command);
                ASSERT_EQ(messages.Count(), 1u);
                EXPECT_EQ(messages.LastMessage(), wxT("File 'Simulator.drv' has changed. Do you want to save changes?"));
                ASSERT_TRUE(frame);
                EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
                EXPECT_TRUE(opened.doc->IsModified());
                EXPECT_EQ(lmtest::ReadFileBytes(copy.utf8_string()), copyBefore);
            }
            frame->Show();
            lmtest::SaveScreenshot(frame.get(), c.command == wxID_EXIT ? wxT("simulator_copy_exit_kept")
                                                                        : wxT("simulator_copy_close_kept"));

            // Save: the copy holds the edit, and the document is gone.
            messages.Clear();
            messages.SetAnswer(wxID_SAVE);
            choose(c.command);
            EXPECT_EQ(messages.Count(), 1u);
            EXPECT_TRUE(manager->GetDocumentsVector().empty());
            EXPECT_NE(lmtest::ReadFileBytes(copy.utf8_string()), copyBefore);
            auto* reopened = dynamic_cast<InverterDocument*>(manager->CreateDocument(copy, wxDOC_SILENT));
            ASSERT_NE(reopened, nullptr);
            EXPECT_DOUBLE_EQ(reopened->GetPropertyDouble(opened.parameter, wxT("value"), 0), 7.0);
            reopened->Modify(false);
            lmtest::CloseAllDocuments(*manager);
            lmtest::ForgetRecentFiles(*manager);
        }
        manager.reset();
        EXPECT_EQ(lmtest::ReadFileBytes(shipped.utf8_string()), shippedBefore) << "the shipped file stays as it is";
    }
}
