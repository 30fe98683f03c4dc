/*
 * Drives the oscilloscope menu through wx events sent to a frame and checks what it does to
 * documents, settings and files. The fixture replaces the save and text dialogs with functions
 * that note the request and return a prepared answer, so a test sets its answer first, sends the
 * command and then looks at the request and the result. An OscilloscopeMenu must exist while a
 * command is sent, since its handlers leave the frame with it. The dialog functions and the scope
 * file saver are shared by the whole program, so whoever replaces one puts the former one back.
 */
#include "common.wx/lmxwildcards.h"
#include "src/scope/oscilloscopemenu.h"

#include "src/scope/scopeexport.h"
#include "src/scope/scopeprompts.h"
#include "tests/src/scope/scopewindows_support.h"
#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the menu's order, so the tests also notice when items are appended in the wrong place.
std::vector<int> ItemIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (const wxMenuItem* item : menu->GetMenuItems())
        ids.push_back(item->GetId());
    return ids;
}

// A frame with a panel that owns the menu object, and a document of a drive or of a file.
class ScopeMenuTest : public testing::Test {
protected:
    ScopeMenuTest()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("Oscilloscope"), wxDefaultPosition, wxSize(400, 300));
        // The panel's name matters: the export settings are stored under "WndScopeWindow", the
        // name Setting reads them by.
        m_window = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                               wxT("ScopeWindow"));
        m_frame->Show();
        m_driveDocument.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
        // The function holds a pointer to this fixture, so the former one is kept and must be put
        // back before the fixture goes.
        m_previousSaveAsker = scope::SetSaveFileAsker([this](const scope::SaveFileRequest& request) {
            m_fileRequests.push_back(request);
            return m_fileAnswer;
        });
        m_previousTextAsker = scope::SetTextAsker([this](const scope::TextRequest& request) {
            m_textRequests.push_back(request);
            return m_textAnswer;
        });
    }
    ~ScopeMenuTest() override
    {
        scope::SetSaveFileAsker(m_previousSaveAsker);
        scope::SetTextAsker(m_previousTextAsker);
        // Destroy only schedules a frame for deletion. Processing the pending events carries it
        // out here, while the documents and the configuration store still exist, and leaves no
        // window to the next test.
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // Samples on two channels of the document's recording, finished. Only a
    // drive's document takes samples this way (a file fills its store directly).
    lmx::ScopeData* Record(InverterDocument& document)
    {
        lmx::ScopeData* data = document.CreateScopeData(OscilloscopeMenu::kScopeRecords, 4);
        // Channels 0 and 2 are in use and 1 is left out, so the second value of a sample belongs
        // to channel 2. This catches code that takes a value's position for its channel number.
        data->SetChannelId(0, 1);
        data->SetChannelId(2, 3);
        data->SetChannelInfo(0, lmx::ChannelInfo(wxT("Speed"), wxT("rpm"), 0, *wxRED));
        data->SetChannelInfo(2, lmx::ChannelInfo(wxT("Torque"), wxT("Nm"), 1, *wxBLUE));
        for (int i = 0; i < 3; ++i) {
            std::vector<double> values{100.0 * i, 0.5 * i}; // the valid channels' values
            // The samples lie 0, 0.1 and 0.2 s after kStart with the values 0/0, 100/0.5 and
            // 200/1, the rows the export test expects to read.
            data->AddSampleAt(values, scopetest::kStart + i * scopetest::kTicksPerSecond / 10);
        }
        data->SetState(lmx::ScopeData::StateFinished);
        return data;
    }

    // The event goes to the frame and not to the panel, as one from the menu bar would, so the
    // handlers have to be reachable there. It has been handled when this returns.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(event);
    }

    // The update of the item: set and its state, as the frame's menu bar would see it.
    std::pair<bool, bool> UpdateItem(int id)
    {
        // If no handler sets a state, the first value is false and the second says nothing. That
        // is how the tests tell an item nobody manages from a disabled one.
        wxUpdateUIEvent event(id);
        m_frame->ProcessWindowEvent(event);
        return {event.GetSetEnabled(), event.GetEnabled()};
    }

    // Reads the value as text whatever it was written as, so a filter index comes back as "1". A
    // missing key gives an empty string.
    wxString Setting(const wxString& key)
    {
        wxString value;
        m_config.Config().Read(wxT("/LastRun/WndScopeWindow/") + key, &value);
        return value;
    }

    scopetest::ConfigStore m_config;
    lmtest::MessageRecorder m_messages;
    lmtest::TestFamilyDocument m_driveDocument;
    lmtest::TestFamilyDocument m_fileDocument;
    wxFrame* m_frame;
    wxPanel* m_window;
    std::vector<scope::SaveFileRequest> m_fileRequests;
    // Stays in force for each save dialog until a test changes it. As constructed it stands for a
    // cancelled dialog.
    scope::SaveFileAnswer m_fileAnswer;
    std::vector<scope::TextRequest> m_textRequests;
    scope::TextAnswer m_textAnswer;
    scope::SaveFileAsker m_previousSaveAsker;
    scope::TextAsker m_previousTextAsker;
};

TEST_F(ScopeMenuTest, SaveItemOnlyForTheDocumentOfADrive)
{
    struct Case {
        const char* name;
        wxObject* document;
        std::vector<int> ids;
    };
    // The menu is handed a plain wxObject pointer and has to find out its class itself; an object
    // that is no document must be treated like none at all.
    wxObject notADocument;
    const Case cases[] = {
        {"no document", nullptr, {6019, 6020, 6021}},
        {"not a document", &notADocument, {6019, 6020, 6021}},
        {"scope file", &m_fileDocument, {6019, 6020, 6021}},
        {"drive", &m_driveDocument, {6018, 6019, 6020, 6021}},
    };
    for (const Case& c : cases) {
        // Without a menu to extend, a new one is made and belongs to the caller, hence the
        // unique_ptr. With one, the items go behind those it has and the same pointer comes back.
        std::unique_ptr<wxMenu> created(OscilloscopeMenu::AppendMenuItems(c.document, nullptr));
        ASSERT_TRUE(created) << c.name;
        EXPECT_EQ(ItemIds(created.get()), c.ids) << c.name;

        wxMenu existing;
        existing.Append(wxID_COPY, wxT("Copy"));
        EXPECT_EQ(OscilloscopeMenu::AppendMenuItems(c.document, &existing), &existing) << c.name;
        std::vector<int> withCopy{wxID_COPY};
        withCopy.insert(withCopy.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(ItemIds(&existing), withCopy) << c.name;
    }
    std::unique_ptr<wxMenu> menu(OscilloscopeMenu::AppendMenuItems(&m_driveDocument, nullptr));
    const std::pair<int, const wchar_t*> labels[] = {{6018, L"Save &oscilloscope data"},
                                                     {6019, L"Export &image file"},
                                                     {6020, L"Export &data file"},
                                                     {6021, L"&Add comment"}};
    for (const auto& label : labels)
        EXPECT_EQ(menu->FindItem(label.first)->GetItemLabel(), wxString(label.second));
    EXPECT_EQ(menu->FindItem(6019)->GetHelp(), wxT("Export current diagram as image file"));
}

TEST_F(ScopeMenuTest, SaveAndExportAreEnabledOnlyWhenTheRecordingIsFinished)
{
    OscilloscopeMenu menu(m_window, &m_driveDocument);
    lmx::ScopeData* data = m_driveDocument.CreateScopeData(OscilloscopeMenu::kScopeRecords, 4);
    // The list ends with idle after finished, to show that the items are disabled again when a new
    // recording is prepared.
    const std::pair<lmx::ScopeData::ScopeState, bool> cases[] = {{lmx::ScopeData::StateIdle, false},
                                                                 {lmx::ScopeData::StateStartRequested, false},
                                                                 {lmx::ScopeData::StateRecording, false},
                                                                 {lmx::ScopeData::StateFinished, true},
                                                                 {lmx::ScopeData::StateIdle, false}};
    for (const auto& c : cases) {
        data->SetState(c.first);
        // The first value must be true in the disabled states too: the menu has to refuse the item
        // itself, not just leave it alone.
        for (int id : {6018, 6020})
            EXPECT_EQ(UpdateItem(id), std::make_pair(true, c.second)) << id << " in state " << c.first;
        EXPECT_FALSE(UpdateItem(6021).first); // always enabled, not managed
    }
    menu.SetDocument(nullptr);
    // Without a document the menu no longer answers for these items, so the event comes back with
    // no state set.
    EXPECT_FALSE(UpdateItem(6018).first);
    EXPECT_FALSE(UpdateItem(6020).first);

    std::unique_ptr<wxMenuBar> bar(new wxMenuBar);
    bar->Append(OscilloscopeMenu::AppendMenuItems(&m_driveDocument, nullptr), wxT("&Oscilloscope"));
    // The frame takes over the menu bar here; until then the unique_ptr owns it.
    m_frame->SetMenuBar(bar.release());
    menu.SetDocument(&m_driveDocument);
    data->SetState(lmx::ScopeData::StateRecording);
    // Sends the update events at once. Otherwise the menu bar would wait for idle time, which does
    // not come while the test runs.
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(m_frame->GetMenuBar()->IsEnabled(6018));
    EXPECT_FALSE(m_frame->GetMenuBar()->IsEnabled(6020));
    data->SetState(lmx::ScopeData::StateFinished);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_frame->GetMenuBar()->IsEnabled(6018));
    EXPECT_TRUE(m_frame->GetMenuBar()->IsEnabled(6020));
    lmtest::SaveScreenshot(m_frame, wxT("scope_menu_bar"));
}

TEST_F(ScopeMenuTest, SaveScopeDataAsksForAFileAndHandsItToTheDocument)
{
    std::vector<std::pair<InverterDocument*, wxString>> saved;
    OscilloscopeMenu::ScopeFileSaver previous =
        OscilloscopeMenu::SetScopeFileSaver([&](InverterDocument& document, const wxString& path) {
            saved.emplace_back(&document, path);
            return true;
        });
    OscilloscopeMenu menu(m_window, &m_driveDocument);
    Record(m_driveDocument);

    m_fileAnswer = {true, wxT("/data/scopes/run.drvscope"), wxT("/data/scopes"), 0};
    Command(6018);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_EQ(m_fileRequests[0].parent, m_window);
    EXPECT_EQ(m_fileRequests[0].message, wxT("Select scope data file"));
    // Nothing has been stored yet, so the first dialog gets no folder to start in.
    EXPECT_EQ(m_fileRequests[0].directory, wxString());
    EXPECT_NE(m_fileRequests[0].wildcard.Find(wxT("*.drvscope")), wxNOT_FOUND);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].first, &m_driveDocument);
    EXPECT_EQ(saved[0].second, wxT("/data/scopes/run.drvscope"));
    wxString stored;
    // The folder chosen for scope data is kept under the common paths, not under the window's own
    // settings, where the export keeps its folder.
    EXPECT_TRUE(m_config.Config().Read(wxT("/Paths/PathScopeData"), &stored));
    EXPECT_EQ(stored, wxT("/data/scopes"));

    // The next dialog starts there; a cancelled one changes nothing.
    m_fileAnswer = scope::SaveFileAnswer{};
    Command(6018);
    ASSERT_EQ(m_fileRequests.size(), 2u);
    EXPECT_EQ(m_fileRequests[1].directory, wxT("/data/scopes"));
    // The count is still 1, so the cancelled dialog did not reach the saver.
    EXPECT_EQ(saved.size(), 1u);
    // The saver refers to the local list, so it has to be replaced before the list goes out of
    // scope.
    OscilloscopeMenu::SetScopeFileSaver(previous);
}

// The stored folder is a name, read as it was written: "$" and "%" are part of it.
TEST_F(ScopeMenuTest, TheStoredScopeFolderIsReadAsItWasWritten)
{
    OscilloscopeMenu menu(m_window, &m_driveDocument);
    Record(m_driveDocument);
    for (const wxString folder : {wxT("/data/$HOME/scopes"), wxT("/data/%HOME%/scopes")}) {
        SCOPED_TRACE(folder.ToStdString());
        // By default wxConfig expands environment variables in the strings it reads, which would
        // turn "/data/$HOME/scopes" into another folder.
        m_config.Config().Write(wxT("/Paths/PathScopeData"), folder);
        // Cleared so that index 0 below is the request of this round and not of the one before.
        m_fileRequests.clear();
        m_fileAnswer = scope::SaveFileAnswer{};
        Command(6018);
        ASSERT_EQ(m_fileRequests.size(), 1u);
        EXPECT_EQ(m_fileRequests[0].directory, folder);
    }
}

// A recording saved as "run1" is saved as "run1.drvscope", so that File > Open takes it;
// an export gets the extension of the filter chosen for it.
TEST_F(ScopeMenuTest, ANameWithoutExtensionGetsTheChosenFiltersOne)
{
    std::vector<wxString> saved;
    OscilloscopeMenu::ScopeFileSaver previous =
        OscilloscopeMenu::SetScopeFileSaver([&](InverterDocument&, const wxString& path) {
            saved.push_back(path);
            return true;
        });
    OscilloscopeMenu menu(m_window, &m_driveDocument);
    Record(m_driveDocument);
    const wxString folder = wxString::FromUTF8(m_config.Dir().Path());
    m_fileAnswer = {true, folder + wxT("/run1"), folder, 0};
    Command(6018);
    ASSERT_EQ(saved.size(), 1u);
    // Filter 0 was chosen, so the name gets the scope file's extension before the saver sees it.
    EXPECT_EQ(saved[0], folder + wxT("/run1.drvscope"));
    OscilloscopeMenu::SetScopeFileSaver(previous);

    m_fileAnswer = {true, folder + wxT("/samples"), folder, 1};
    Command(6020);
    ASSERT_EQ(m_fileRequests.size(), 2u);
    // The expected extension is taken from the very wildcard the dialog was given, so this stays
    // right when the filters are reordered or renamed.
    const wxString extension = lmx::FilterExtension(m_fileRequests[1].wildcard, 1);
    ASSERT_FALSE(extension.empty());
    EXPECT_TRUE(wxFileExists(folder + wxT("/samples.") + extension));
    // No file under the bare name shows that the extension was added before writing and not by a
    // second file.
    EXPECT_FALSE(wxFileExists(folder + wxT("/samples")));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(ScopeMenuTest, ExportWritesTheChosenFilterAndPreselectsItNextTime)
{
    OscilloscopeMenu menu(m_window, &m_driveDocument);
    lmx::ScopeData* data = Record(m_driveDocument);
    data->SetComment(wxT("bench"));
    const std::string path = m_config.Dir().File("samples.csv");
    m_fileAnswer = {true, wxString::FromUTF8(path), wxString::FromUTF8(m_config.Dir().Path()), 1};
    Command(6020);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_EQ(m_fileRequests[0].message, wxT("Select data file"));
    // With nothing stored the first filter is preselected; the answer then picks the second, whose
    // index 1 is what the setting must hold.
    EXPECT_EQ(m_fileRequests[0].filterIndex, 0);
    EXPECT_EQ(m_fileRequests[0].parent, m_window);
    EXPECT_EQ(Setting(wxT("LogFilter")), wxT("1"));
    EXPECT_EQ(Setting(wxT("PathDataFiles")), wxString::FromUTF8(m_config.Dir().Path()));

    const std::string bytes = lmtest::ReadFileBytes(path);
    // The file is UTF-16LE behind a two-byte mark, FF FE, which is skipped here and compared on
    // its own in the next check.
    const wxString text(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // The first line is looked at separately below. Times count from the first sample, not from
    // kStart's absolute time, and the two header lines end in CR LF while the records end in LF
    // alone.
    EXPECT_EQ(text.AfterFirst(wxT('\n')),
              wxT("Timestamp,Speed [rpm],Torque [Nm]\r\n"
                  "0.000000,0.000000,0.000000\n"
                  "0.100000,100.000000,0.500000\n"
                  "0.200000,200.000000,1.000000\n"));
    // Splitting at the line feed leaves the carriage return on the line, so the comment is
    // followed by it.
    EXPECT_TRUE(text.BeforeFirst(wxT('\n')).EndsWith(wxT(",bench\r")));

    m_fileAnswer.filterIndex = 0;
    Command(6020);
    ASSERT_EQ(m_fileRequests.size(), 2u);
    // The dialog is offered 1, the choice of the previous export, although this export then
    // answers with 0.
    EXPECT_EQ(m_fileRequests[1].filterIndex, 1);
    EXPECT_EQ(m_fileRequests[1].directory, wxString::FromUTF8(m_config.Dir().Path()));
    // "Timestamp" and a tab are ten characters and so twenty bytes in UTF-16LE. The length has to
    // be given because the text contains zero bytes. A tab instead of a comma shows that filter 0
    // was written, even into a file named .csv.
    EXPECT_NE(lmtest::ReadFileBytes(path).find(std::string("T\0i\0m\0e\0s\0t\0a\0m\0p\0\t\0", 20)),
              std::string::npos);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(ScopeMenuTest, ExportWithoutRecordsAsksNothing)
{
    OscilloscopeMenu menu(m_window, &m_fileDocument);
    // A recording exists but has no records; after SetDocument(nullptr) there is no recording at
    // all. Neither case may bring up a dialog.
    m_fileDocument.CreateScopeData(OscilloscopeMenu::kScopeRecords, 4);
    Command(6020);
    menu.SetDocument(nullptr);
    Command(6020);
    EXPECT_TRUE(m_fileRequests.empty());
}

TEST_F(ScopeMenuTest, ExportThatCannotBeWrittenIsReportedAndTheOldFileStays)
{
    OscilloscopeMenu menu(m_window, &m_driveDocument);
    Record(m_driveDocument);
    lmtest::TempDir dir;
    const std::string path = dir.File("samples.csv");
    lmtest::WriteFileBytes(path, "old samples");
    m_fileAnswer = {true, wxString::FromUTF8(path), wxString::FromUTF8(dir.Path()), 0};
    {
        // Writing past 64 bytes fails with EFBIG. The inner block lifts the limit again before the
        // files are examined.
        lmtest::FileSizeLimit limit(64);
        Command(6020);
    }
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.Messages()[0].parent, m_window);
    EXPECT_EQ(m_messages.LastMessage(), scope::GetFileWriteErrorText(wxString::FromUTF8(path), true, EFBIG));
    EXPECT_EQ(lmtest::ReadFileBytes(path), "old samples");
    // The folder holds just the old file, so the failed export has not left a partly written one
    // beside it.
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), std::vector<std::string>{"samples.csv"});

    // The folder "missing" does not exist, so this attempt fails when the file is to be created.
    // The expected text therefore gets false where the failed write got true.
    m_fileAnswer.path = wxString::FromUTF8(dir.File("missing/samples.csv"));
    Command(6020);
    ASSERT_EQ(m_messages.Count(), 2u);
    EXPECT_EQ(m_messages.LastMessage(), scope::GetFileWriteErrorText(m_fileAnswer.path, false, ENOENT));
}

TEST_F(ScopeMenuTest, AddCommentStoresTheTextAndCountsAChange)
{
    OscilloscopeMenu menu(m_window, &m_fileDocument);
    lmx::ScopeData* data = Record(m_fileDocument);
    data->SetComment(wxT("old"));
    // Taken after the comment was set up, so that the setup does not count towards the change
    // expected below.
    const int changes = data->GetChangeCounter();

    m_textAnswer = {true, wxT("new comment")};
    Command(6021);
    ASSERT_EQ(m_textRequests.size(), 1u);
    EXPECT_EQ(m_textRequests[0].text, wxT("old"));
    EXPECT_EQ(m_textRequests[0].message, wxT("Enter comment"));
    EXPECT_EQ(m_textRequests[0].caption, wxT("Add Comment"));
    EXPECT_EQ(data->GetComment(), wxT("new comment"));
    EXPECT_EQ(data->GetChangeCounter(), changes + 1);

    // The answer carries a text although the dialog was cancelled; neither the comment nor the
    // counter may change because of it.
    m_textAnswer = {false, wxT("ignored")};
    Command(6021);
    EXPECT_EQ(data->GetComment(), wxT("new comment"));
    EXPECT_EQ(data->GetChangeCounter(), changes + 1);
}

TEST_F(ScopeMenuTest, HandlersLeaveTheFrameWithTheMenuObject)
{
    {
        OscilloscopeMenu menu(m_window, &m_fileDocument);
        Record(m_fileDocument);
        m_textAnswer = {true, wxT("set")};
        Command(6021);
        // The command works while the menu object lives, so the silence after the block comes from
        // its removal and not from a test that never reached it.
        EXPECT_EQ(m_textRequests.size(), 1u);
    }
    Command(6021);
    Command(6020);
    EXPECT_EQ(m_textRequests.size(), 1u);
    EXPECT_TRUE(m_fileRequests.empty());
}

} // namespace
