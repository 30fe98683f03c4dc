#include "common.wx/lmxdocview.h"
#include "common.wx/lmxversion.h"

#include "tests/support/canceledfiledialog.h"
#include "tests/support/tempdir.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/modalhook.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Draws nothing, as wxView merely requires an OnDraw, and counts the requests to close. OnClose
// returns true, so it never holds up the closing of a document, neither in a test nor in TearDown.
class TestView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    bool OnClose(bool) override
    {
        ++closeRequests;
        return true;
    }
    int closeRequests = 0;
};

// A document named after a file, known to the manager, with one view.
struct OpenDocument {
    // Both objects are created with plain new and not deleted here: the document belongs to the
    // manager's list and goes when TearDown closes the documents, together with its view. A test
    // therefore must not delete them.
    OpenDocument(wxDocManager& manager, const wxString& file)
    {
        doc = new lmx::Document;
        // The false leaves out the notification of views; none is attached yet.
        doc->SetFilename(file, false);
        manager.AddDocument(doc);
        view = new TestView;
        view->SetDocument(doc);
        // Makes this the manager's current view, through which it finds the document that commands
        // such as Save refer to.
        manager.ActivateView(view, true);
    }
    lmx::Document* doc;
    TestView* view;
};

class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override { manager = std::make_unique<lmx::DocManager>(); }
    void TearDown() override
    {
        // Each frame drops its manager before it is deleted, so its destruction has no manager to
        // call back into while documents are still open.
        for (lmx::DocFrame* frame : lmx::DocFrame::GetFrames())
            frame->SetDocManager(nullptr);
        DestroyFrames();
        // A modified document would ask whether to save it.
        for (wxDocument* doc : manager->GetDocumentsVector())
            doc->Modify(false);
        // True forces the closing, so a document that refuses cannot stay behind. It has to come
        // before the reset, because open documents still refer to their manager.
        manager->CloseDocuments(true);
        manager.reset();
    }
    // Every frame starts at the same place unless told otherwise, which gives the cascade test a
    // known base of (100, 80). The caller need not keep the pointer: TearDown finds the frame
    // through the static frame list.
    lmx::DocFrame* NewFrame(const wxPoint& pos = wxPoint(100, 80))
    {
        auto* frame = new lmx::DocFrame(manager.get(), nullptr, wxID_ANY, "main", pos, wxSize(300, 200));
        frame->Show();
        return frame;
    }
    static void DestroyFrames()
    {
        // Works on a copy, because deleting a frame takes it out of the list that GetFrames
        // reports.
        std::vector<lmx::DocFrame*> frames = lmx::DocFrame::GetFrames();
        for (lmx::DocFrame* frame : frames)
            delete frame;
    }
    std::unique_ptr<lmx::DocManager> manager;
};

// Takes the version from the program itself, so the expected titles stay right when the version
// changes.
wxString AppAndVersion()
{
    return "DRAVONpc " + lmx::GetProgramVersion();
}

// The main title is the file name without its folder, a star if modified, then application and
// version. A null document leaves just the last two.
TEST_F(DocViewTest, MainFrameTitlesNameTheDocumentApplicationAndVersion)
{
    EXPECT_EQ(manager->MakeFrameTitle(nullptr), AppAndVersion());
    OpenDocument open(*manager, "/data/motor.dmf");
    EXPECT_EQ(manager->MakeFrameTitle(open.doc), "motor.dmf - " + AppAndVersion());
    // Unsaved changes mark the name, as the view frames of the document mark it.
    open.doc->Modify(true);
    EXPECT_EQ(manager->MakeFrameTitle(open.doc), "motor.dmf* - " + AppAndVersion());
    open.doc->Modify(false);

    lmx::DocFrame* frame = NewFrame();
    // SetDocument alone has to refresh the title; nothing here calls SetTitle on the frame before
    // the check.
    frame->SetDocument(open.doc);
    EXPECT_EQ(frame->GetTitle(), "motor.dmf - " + AppAndVersion());
    EXPECT_TRUE(frame->HasDocument());

    // Without a manager the title stays.
    frame->SetDocManager(nullptr);
    // A title no manager would produce, so that an overwrite by the next SetDocument would show.
    frame->SetTitle("kept");
    frame->SetDocument(open.doc);
    EXPECT_EQ(frame->GetTitle(), "kept");
}

TEST_F(DocViewTest, MainFramesAreListedAndCascaded)
{
    lmx::DocFrame* first = NewFrame();
    first->Cascade();
    EXPECT_EQ(first->GetPosition(), wxPoint(100, 80));
    lmx::DocFrame* second = NewFrame();
    lmx::DocFrame* third = NewFrame();
    third->Cascade();
    // The third frame was created at (100, 80) like the others and has moved by 60 both ways,
    // which is 30 for each of the two frames listed before it. The first has none before it and
    // stays.
    EXPECT_EQ(third->GetPosition(), wxPoint(160, 140));
    // The list keeps the order of creation, and the search for a free frame below returns the
    // earliest one: first has a document, so it is second, and third once second is deleted.
    EXPECT_EQ(lmx::DocFrame::GetFrames(), (std::vector<lmx::DocFrame*>{first, second, third}));

    OpenDocument open(*manager, "a.dpf");
    first->SetDocument(open.doc);
    EXPECT_EQ(lmx::DocFrame::FindFrameWithoutDocument(), second);
    delete second;
    EXPECT_EQ(lmx::DocFrame::GetFrames(), (std::vector<lmx::DocFrame*>{first, third}));
    EXPECT_EQ(lmx::DocFrame::FindFrameWithoutDocument(), third);
}

TEST_F(DocViewTest, AFrameThatLosesItsDocumentClosesUnlessItIsTheLast)
{
    // With a single frame, losing the document must not close it, or the program would be left
    // without a main window.
    lmx::DocFrame* only = NewFrame();
    only->SetDocument(nullptr);
    EXPECT_FALSE(only->IsClosing());
    EXPECT_TRUE(only->IsShown());

    lmx::DocFrame* other = NewFrame();
    int closeRequests = 0;
    // The veto keeps the frame alive so that it can be examined afterwards. It also shows that
    // IsClosing stays set after a refused close, and that this state stops the second SetDocument
    // from sending another request: two calls, one event.
    other->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closeRequests;
        event.Veto();
    });
    other->SetDocument(nullptr);
    other->SetDocument(nullptr);
    EXPECT_TRUE(other->IsClosing());
    EXPECT_EQ(closeRequests, 1);
}

// The frame's destructor has to clear the pointer the view holds, since the view outlives the
// frame and is closed later with its document.
TEST_F(DocViewTest, AMainFrameForgetsItsViewWhenDestroyed)
{
    OpenDocument open(*manager, "a.dpf");
    lmx::DocFrame* frame = NewFrame();
    frame->SetView(open.view);
    open.view->SetFrame(frame);
    delete frame;
    EXPECT_EQ(open.view->GetFrame(), nullptr);
}

TEST_F(DocViewTest, SaveCommandsFollowTheDocumentsFlags)
{
    OpenDocument open(*manager, "motor.dmf");
    // A modified document would normally allow saving, so the two flags alone decide the outcome.
    open.doc->Modify(true);
    struct Case {
        bool saveAllowed;
        bool saveAsAllowed;
        bool saveEnabled;
        bool saveAsEnabled;
    } const cases[] = {
        {true, true, true, true},
        {false, true, false, true},
        {true, false, true, false},
    };
    // Save and Save As are judged separately: in the second row Save is off while Save As stays
    // on, in the third it is the other way round.
    for (const Case& c : cases) {
        open.doc->saveAllowed = c.saveAllowed;
        open.doc->saveAsAllowed = c.saveAsAllowed;
        wxUpdateUIEvent save(wxID_SAVE);
        manager->ProcessEvent(save);
        // GetEnabled means something only once a handler has called Enable, so this is checked
        // first.
        EXPECT_TRUE(save.GetSetEnabled());
        EXPECT_EQ(save.GetEnabled(), c.saveEnabled);
        wxUpdateUIEvent saveAs(wxID_SAVEAS);
        manager->ProcessEvent(saveAs);
        EXPECT_TRUE(saveAs.GetSetEnabled());
        EXPECT_EQ(saveAs.GetEnabled(), c.saveAsEnabled);
    }
}

TEST_F(DocViewTest, WithoutADocumentTheToolkitDisablesSave)
{
    wxUpdateUIEvent save(wxID_SAVE);
    manager->ProcessEvent(save);
    EXPECT_TRUE(save.GetSetEnabled());
    EXPECT_FALSE(save.GetEnabled());
}

TEST_F(DocViewTest, RecentFilesLiveUnderLastRunFiles)
{
    manager->AddFileToHistory("/data/b.dpf");
    manager->AddFileToHistory("/data/a.dpf");
    // Destroying the manager must leave the list in the configuration. The file added last comes
    // first, so a.dpf is file1 and b.dpf is file2.
    manager.reset();
    wxConfigBase* config = wxConfigBase::Get();
    EXPECT_EQ(config->Read("/LastRun/Files/file1"), "/data/a.dpf");
    EXPECT_EQ(config->Read("/LastRun/Files/file2"), "/data/b.dpf");

    // A second manager shows that the list is read back at construction. TearDown also uses the
    // manager, so it must not stay null.
    manager = std::make_unique<lmx::DocManager>();
    ASSERT_EQ(manager->GetHistoryFilesCount(), 2u);
    EXPECT_EQ(manager->GetHistoryFile(0), "/data/a.dpf");
    config->DeleteGroup("/LastRun/Files");
}

TEST_F(DocViewTest, ViewFrameTitleCarriesDocumentCaptionAndApplication)
{
    OpenDocument open(*manager, "/data/motor.dmf");
    // The constructor ties the view to the frame by itself. The title is file name, caption and
    // application, without the version that main frames show.
    auto* frame = new lmx::DocViewFrame(open.doc, open.view, nullptr, wxID_ANY, "Parameters");
    frame->Show();
    EXPECT_EQ(open.view->GetFrame(), frame);
    EXPECT_EQ(frame->GetTitle(), "motor.dmf - Parameters : DRAVONpc");

    open.doc->Modify(true);
    EXPECT_EQ(frame->GetTitle(), "motor.dmf* - Parameters : DRAVONpc");
    frame->SetCaption("Cockpit");
    EXPECT_EQ(frame->GetTitle(), "motor.dmf* - Cockpit : DRAVONpc");

    // The exit command closes the view, not the application.
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->ProcessWindowEvent(exit);
    EXPECT_EQ(open.view->closeRequests, 1);

    delete frame;
    EXPECT_EQ(open.view->GetFrame(), nullptr);
}

TEST(DocViewFrame, WithoutViewTheExitCommandClosesTheFrame)
{
    // With neither document nor view the title is the bare caption, and the exit command has just
    // the frame left to close.
    auto* frame = new lmx::DocViewFrame(nullptr, nullptr, nullptr, wxID_ANY, "Scope");
    frame->Show();
    EXPECT_EQ(frame->GetTitle(), "Scope");
    int closeRequests = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closeRequests;
        // Skip passes the event on to the frame's own close handling, so the test does not delete
        // the frame afterwards.
        event.Skip();
    });
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->ProcessWindowEvent(exit);
    EXPECT_EQ(closeRequests, 1);
}

// The names are registered without their namespace. Creation by name needs a default constructor,
// which the first three offer; DocViewFrame has class information but is not dynamic, so it can be
// looked up and not created.
TEST(DocClasses, AreCreatableByName)
{
    for (const char* name : {"DocFrame", "DocManager", "Document"}) {
        wxObject* object = wxCreateDynamicObject(name);
        EXPECT_NE(object, nullptr) << name;
        delete object;
    }
    const wxClassInfo* info = wxClassInfo::FindClass("DocViewFrame");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsDynamic());
}

class DocDialogTest : public DocViewTest {
protected:
    void SetUp() override
    {
        DocViewTest::SetUp();
        // A template registers itself with the manager, which also deletes it, so the two pointers
        // are just for reference. Both templates name the same document and view class, which is
        // why a drive document's save dialog offers the motor filter as well.
        drives = new wxDocTemplate(manager.get(), "Drive files", "*.drv", "", "drv", "Drive", "Drive View",
                                   CLASSINFO(lmx::Document), CLASSINFO(TestView));
        motors = new wxDocTemplate(manager.get(), "Motor files", "*.drvmot", "", "drvmot", "Motor", "Drive View",
                                   CLASSINFO(lmx::Document), CLASSINFO(TestView));
    }
    wxDocTemplate* drives = nullptr;
    wxDocTemplate* motors = nullptr;
    lmtest::TempDir folder;
};

// The open and save-as dialogs carry the titles the program gives the manager.
TEST_F(DocDialogTest, TheFileDialogsCarryTheManagersTitles)
{
    EXPECT_EQ(manager->GetOpenTitle(), "Open File");
    EXPECT_EQ(manager->GetSaveAsTitle(), "Save As");
    manager->SetFileDialogTitles("Datei öffnen", "Speichern unter");
    {
        lmtest::CanceledFileDialog cancel;
        // An empty path without flags makes the manager ask for a file; cancelling yields no
        // document.
        EXPECT_EQ(manager->CreateDocument(wxString(), 0), nullptr);
        ASSERT_EQ(cancel.opened, 1);
        EXPECT_EQ(cancel.title, "Datei öffnen");
        EXPECT_EQ(cancel.wildcard, "Drive files (*.drv)|*.drv|Motor files (*.drvmot)|*.drvmot");
    }
    OpenDocument open(*manager, folder.File("old.drv"));
    // The document was made by hand and has no template yet, and the save dialog takes its filters
    // from there.
    open.doc->SetDocumentTemplate(drives);
    lmtest::CanceledFileDialog cancel;
    EXPECT_FALSE(open.doc->SaveAs());
    ASSERT_EQ(cancel.opened, 1);
    EXPECT_EQ(cancel.title, "Speichern unter");
    // Its own kind first, then the others that make the same kind of document.
    EXPECT_EQ(cancel.wildcard, "Drive files (*.drv)|*.drv|Motor files (*.drvmot)|*.drvmot");
}

// A name typed without an extension is saved under the chosen filter's one.
TEST_F(DocDialogTest, SaveAsAddsTheChosenFiltersExtension)
{
    OpenDocument open(*manager, folder.File("old.drv"));
    open.doc->SetDocumentTemplate(drives);
    const wxString typed = folder.File("run1");
    lmtest::CanceledFileDialog answer;
    answer.answer = typed;
    ASSERT_TRUE(open.doc->SaveAs());
    // The document has to take over the completed name too: typing run1 gives run1.drv both here
    // and on disk, and no file called plain run1.
    EXPECT_EQ(open.doc->GetFilename(), typed + ".drv");
    EXPECT_TRUE(wxFileExists(typed + ".drv"));
    EXPECT_FALSE(wxFileExists(typed));
}

} // namespace
