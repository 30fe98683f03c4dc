// The parameter views of a document open a window with the grid in the
// view's list mode.
#include "src/paramviews/parametergridframe.h"

#include "src/paramviews/parametergrid.h"
#include "src/shell/appservices.h"
#include "src/shell/inverterview.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens three parameter views on one document through CreateParameterView and checks, by way of
// each view's frame, that the grid took the matching list mode, window name and document. The
// view's mode number is not the grid's list mode: the table pairs the two, for example view mode 3
// with MMIAdmin.
TEST(ParameterGridFrame, EachParameterViewShowsTheGridInItsMode)
{
    SetAccessLevel(5);
    auto manager = std::make_unique<lmx::DocManager>();
    auto* doc = new lmtest::TestFamilyDocument;
    manager->AddDocument(doc);
    doc->GetParameterVector()->Create(0x20001, nullptr);
    doc->GetParameterVector()->SetProperty(0x20001, wxT("label"), lm::Variant(L"Speed"),
                                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    struct Case {
        int mode;
        int listMode;
        const char* window;
    };
    const Case cases[] = {{0, ParameterGrid::ParValue, "ParValue"},
                          {1, ParameterGrid::ParAdmin, "ParAdmin"},
                          {3, ParameterGrid::MMIAdmin, "MMIAdmin"}};
    for (const Case& c : cases) {
        InverterViewParameter* view = CreateParameterView(doc, c.mode);
        auto* frame = dynamic_cast<ParameterGridFrame*>(view->GetFrame());
        // The fatal check stops the test here when the cast fails, because the lines below
        // dereference the frame.
        ASSERT_NE(frame, nullptr) << c.mode;
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->GetGrid()->GetListMode(), c.listMode);
        EXPECT_EQ(frame->GetGrid()->GetName().ToStdString(), c.window);
        EXPECT_EQ(frame->GetGrid()->GetDocument(), doc);
        if (c.mode == 0)
            EXPECT_FALSE(lmtest::SaveScreenshot(frame, wxT("parametergridframe")).empty());
    }
    // The documents are closed first and the posted events delivered while the manager still
    // exists; only then is the manager released.
    manager->CloseDocuments(true);
    lmtest::DeliverPostedEvents();
    manager.reset();
    SetAccessLevel(2);
}

} // namespace
