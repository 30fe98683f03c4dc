// A document frame leaves the document's listener lists however it goes:
// closed (also when its view refuses), destroyed, or moved to another document.
#include "tests/src/shell/viewframes_support.h"
#include "tests/support/eventpump.h"

#include "src/kit/inverterview.h"
#include "tests/support/messagerecorder.h"

#include "common.wx/lmxdocview.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using lmtest::Settle;

using lmtest::CountingViewFrame;

constexpr lmx::ParameterId kWatched = 0x20001;

// A view that never agrees to close.
class RefusingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    bool OnClose(bool) override { return false; }
};

class DocViewFrameTest : public testing::Test {
protected:
    DocViewFrameTest()
    {
        manager = std::make_unique<lmx::DocManager>();
        for (auto*& doc : docs) {
            doc = new lmtest::TestFamilyDocument;
            lmtest::AddValue(*doc, kWatched, 1);
            manager->AddDocument(doc);
            // Keeps the document open while the frames' views come and go.
            keepers.push_back(new RefusingView);
            keepers.back()->SetDocument(doc);
        }
        InverterView::RegisterFrameMaker(InverterView::Control, lmtest::MakeCountingFrame);
    }
    ~DocViewFrameTest() override
    {
        // The program's own maker again, for the tests that follow in this process.
        InverterView::RegisterFrameMaker(InverterView::Control, m_programMaker);
        for (wxView* keeper : keepers)
            delete keeper;
        manager->CloseDocuments(true);
        Settle();
        manager.reset();
    }

    lmtest::MessageRecorder messages;
    std::unique_ptr<lmx::DocManager> manager;
    lmtest::TestFamilyDocument* docs[2] = {};
    std::vector<wxView*> keepers;

private:
    const InverterView::FrameMaker m_programMaker = InverterView::GetFrameMaker(InverterView::Control);
};

TEST_F(DocViewFrameTest, NoNotificationReachesAFrameThatLeftItsDocument)
{
    struct Case {
        const char* how;
        // Ends the frame's bond with the first document; may destroy the frame.
        std::function<void(CountingViewFrame*, lmtest::TestFamilyDocument* other)> leave;
        bool frameStays;
    };
    const Case cases[] = {
        {"closed by its view", [](CountingViewFrame* f, lmtest::TestFamilyDocument*) { f->Close(); }, false},
        {"destroyed", [](CountingViewFrame* f, lmtest::TestFamilyDocument*) { delete f; }, false},
        {"moved to another document",
         [](CountingViewFrame* f, lmtest::TestFamilyDocument* other) { f->SetDocument(other); }, true},
        {"set to no document", [](CountingViewFrame* f, lmtest::TestFamilyDocument*) { f->SetDocument(nullptr); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        InverterView* view = CreateInverterView(docs[0], InverterView::Control);
        auto* frame = dynamic_cast<CountingViewFrame*>(view->GetFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(docs[0]->NotifyParameterChanged(kWatched), 1u);
        Settle();
        EXPECT_EQ(frame->notifications, 1);

        // A notification still on its way when the frame leaves must not arrive.
        docs[0]->NotifyParameterChanged(kWatched);
        c.leave(frame, docs[1]);
        EXPECT_EQ(docs[0]->NotifyParameterChanged(kWatched), 0u);
        Settle();
        if (c.frameStays) {
            EXPECT_EQ(frame->notifications, 1);
            frame->SetView(nullptr);
            view->SetFrame(nullptr);
            frame->Destroy();
        }
        // A view that closed has gone with its frame.
        if (wxView* left = docs[0]->FindView(wxT("control")))
            delete left;
        Settle();
        EXPECT_EQ(CountingViewFrame::alive, 0);
    }
}

TEST_F(DocViewFrameTest, ClosingWhileTheViewRefusesStillLeavesTheDocument)
{
    RefusingView view;
    view.SetDocument(docs[0]);
    auto* frame = new CountingViewFrame(docs[0], &view, nullptr, kWatched);
    view.SetFrame(frame);
    frame->Close();
    Settle();
    EXPECT_EQ(CountingViewFrame::alive, 1);
    EXPECT_EQ(frame->GetDocument(), nullptr);
    EXPECT_EQ(docs[0]->NotifyParameterChanged(kWatched), 0u);
    // The frame clears the view's pointer to it when it goes.
    frame->Destroy();
    Settle();
    EXPECT_EQ(view.GetFrame(), nullptr);
}

TEST_F(DocViewFrameTest, AFrameOfAPlainDocumentHasNoInverterDocument)
{
    auto* plain = new lmx::Document;
    manager->AddDocument(plain);
    auto* frame = new CountingViewFrame(nullptr, nullptr, nullptr, kWatched);
    frame->SetDocument(plain);
    EXPECT_EQ(frame->GetInverterDocument(), nullptr);
    frame->Close();
    Settle();
    EXPECT_EQ(CountingViewFrame::alive, 0);
}

} // namespace
