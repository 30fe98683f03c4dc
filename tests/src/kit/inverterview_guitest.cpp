/*
 * Checks how inverter views are created, named and tied to their frames. CreateInverterView
 * attaches a view to a document and asks the maker registered for its kind to build the frame; a
 * null maker gives a view without one. The registered makers are shared by the whole process, so
 * the fixture saves them before a test and puts them back afterwards. Frames are destroyed late,
 * which is why tests settle the application's pending work before they end.
 */
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/inverterviewmain.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxdocview.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Pending events go first, then idle processing, in which wxWidgets deletes the windows waiting on
// wxPendingDelete. Without the second step a destroyed frame would live on into the next test.
void Settle()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Counts the calls of MakeTestFrame across tests, so a test that reads it sets it to 0 first.
int g_framesMade = 0;

lmx::DocViewFrame* MakeTestFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString& caption)
{
    ++g_framesMade;
    return new lmx::DocViewFrame(doc, view, parent, wxID_ANY, caption);
}

class InverterViewTest : public testing::Test {
protected:
    InverterViewTest()
    {
        manager = std::make_unique<lmx::DocManager>();
        doc = new lmtest::TestFamilyDocument;
        manager->AddDocument(doc);
        // Relies on the kinds being consecutive numbers from Control to LookupTable; the
        // destructor finds each maker again at index kind - Control.
        for (int kind = InverterView::Control; kind <= InverterView::LookupTable; ++kind)
            m_programMakers.push_back(InverterView::GetFrameMaker(kind));
    }
    ~InverterViewTest() override
    {
        // The program's own makers again, for the tests that follow in this process.
        for (int kind = InverterView::Control; kind <= InverterView::LookupTable; ++kind)
            InverterView::RegisterFrameMaker(kind, m_programMakers[static_cast<size_t>(kind - InverterView::Control)]);
        // The documents are closed and the leftover frames deleted while the manager still exists;
        // it goes last.
        manager->CloseDocuments(true);
        Settle();
        manager.reset();
    }

    std::unique_ptr<lmx::DocManager> manager;
    lmtest::TestFamilyDocument* doc;

private:
    std::vector<InverterView::FrameMaker> m_programMakers;
};

TEST_F(InverterViewTest, KindsAreFoundByTheirNames)
{
    // The position in this list is the kind's number, so a changed order of kinds needs the same
    // change here.
    const wxChar* const names[] = {wxT("control"), wxT("actValues"), wxT("deviceInfo"),
                                   wxT("errState"), wxT("oscilOnline"), wxT("LookupTable")};
    for (int kind = 0; kind < 6; ++kind) {
        wxView* view = CreateInverterView(doc, kind);
        EXPECT_EQ(view->GetViewName(), names[kind]);
        EXPECT_EQ(doc->FindView(names[kind]), view);
    }
}

TEST_F(InverterViewTest, AKindWhoseFrameIsNotBuiltCreatesNone)
{
    // A null maker stands for a kind without a frame. The view must still be created and attached
    // to the document.
    InverterView::RegisterFrameMaker(InverterView::DeviceInfo, nullptr);
    InverterView* view = CreateInverterView(doc, InverterView::DeviceInfo);
    EXPECT_EQ(view->GetFrame(), nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    // Without a frame, update and close have nothing to do.
    view->OnUpdate(nullptr, nullptr);
    EXPECT_TRUE(view->OnClose(true));
}

TEST_F(InverterViewTest, ARegisteredKindMakesItsFrameAndTheViewDestroysIt)
{
    g_framesMade = 0;
    InverterView::RegisterFrameMaker(InverterView::ActualValues, MakeTestFrame);
    InverterView* view = CreateInverterView(doc, InverterView::ActualValues);
    EXPECT_EQ(g_framesMade, 1);
    auto* frame = dynamic_cast<lmx::DocViewFrame*>(view->GetFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetName(), wxT("frame"));
    EXPECT_TRUE(frame->GetTitle().Contains(wxT("Actual Values")));

    EXPECT_TRUE(view->OnClose(true));
    // Closing cuts the link on both sides: the view forgets the frame and the frame no longer has
    // a view.
    EXPECT_EQ(view->GetFrame(), nullptr);
    EXPECT_FALSE(frame->HasView());
    // The frame is only queued for deletion so far, which is why the pointer could still be used
    // above. After Settle it must not be touched.
    EXPECT_TRUE(wxPendingDelete.Member(frame));
    Settle();
    // The document stays open.
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
}

TEST_F(InverterViewTest, AnUnknownKindIsASoftwareFault)
{
    // Has to exist before the view is created, as the message comes during creation.
    lmtest::MessageRecorder recorder;
    InverterView* view = CreateInverterView(doc, 9);
    // An unknown kind still gives a usable view, with the class name as its name and no frame; the
    // single message carries the number that was passed.
    EXPECT_EQ(view->GetViewName(), wxT("InverterView"));
    EXPECT_EQ(view->GetFrame(), nullptr);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.LastMessage().StartsWith(wxT("E99998"))) << recorder.LastMessage();
    EXPECT_TRUE(recorder.LastMessage().Contains(wxT("value=9"))) << recorder.LastMessage();
}

TEST_F(InverterViewTest, OnlyInverterDocumentsGetDeviceFrames)
{
    // A maker is registered so that a missing frame can only come from the document being refused,
    // not from the kind lacking a maker.
    InverterView::RegisterFrameMaker(InverterView::Control, MakeTestFrame);
    auto* plain = new lmx::Document;
    manager->AddDocument(plain);
    // The document owns the view once it is attached.
    auto* view = new InverterView(InverterView::Control);
    g_framesMade = 0;
    EXPECT_FALSE(view->OnCreate(plain, 0));
    EXPECT_EQ(g_framesMade, 0);
}

TEST_F(InverterViewTest, ParameterViewsAreNamedByTheirMode)
{
    struct Case {
        int mode;
        const wxChar* name;
    };
    // Modes 0, 1 and 3 have names of their own, while mode 2 goes by the class name. The document
    // must find the view under that same name.
    for (const Case& c : {Case{0, wxT("para")}, Case{1, wxT("paraAdmin")}, Case{2, wxT("InverterViewParameter")},
                          Case{3, wxT("MMIAdmin")}}) {
        InverterViewParameter* view = CreateParameterView(doc, c.mode);
        EXPECT_EQ(view->GetViewName(), c.name);
        EXPECT_EQ(doc->FindView(c.name), view);
    }
}

TEST(InverterViewClasses, MainAndParameterViewsCanBeCreatedByName)
{
    // The wxWidgets class registry creates the object from its name and returns null for a name it
    // can't create. The caller owns the result, hence the unique_ptr.
    std::unique_ptr<wxObject> main(wxCreateDynamicObject(wxT("InverterViewMain")));
    EXPECT_NE(dynamic_cast<InverterViewMain*>(main.get()), nullptr);
    std::unique_ptr<wxObject> parameter(wxCreateDynamicObject(wxT("InverterViewParameter")));
    ASSERT_NE(dynamic_cast<InverterViewParameter*>(parameter.get()), nullptr);
    // A view made by name gets no mode passed in and must start in mode 0.
    EXPECT_EQ(static_cast<InverterViewParameter*>(parameter.get())->GetMode(), 0);
    // The base view needs a kind to be of use and can't be created by name, so the result is null
    // and nothing has to be freed.
    EXPECT_EQ(wxCreateDynamicObject(wxT("InverterView")), nullptr);
}

} // namespace
