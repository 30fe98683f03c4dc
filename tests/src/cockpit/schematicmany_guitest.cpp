// A welcome screen of many controls, read when the main frame opens as the
// program opens it: a thousand Text controls in one row, each lying on the
// one before, are made and placed, and the program's idle passes stay cheap,
// so that the program settles instead of spending every pass on them.
#include "src/cockpit/controlitem.h"
#include "src/cockpit/schematicfile.h"
#include "src/cockpit/schematicmainpanel.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using lmtest::Settle;

class ManyControlsScreenTest : public lmtest::MainFrameTest {
protected:
    ManyControlsScreenTest()
    {
        lmx::SetProgramDataDir(wxString::FromUTF8(m_data.Path()));
        wxFileName::Mkdir(wxString::FromUTF8(m_data.File("schematics")));
    }
    ~ManyControlsScreenTest() override { lmx::SetProgramDataDir(wxString()); }

    // Text controls a pixel apart in one row: each lies on the one before.
    void WriteWelcomeScreen(int controls)
    {
        wxImage picture(900, 300);
        picture.SetRGB(wxRect(0, 0, 900, 300), 210, 225, 240);
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(m_data.File("schematics/welcome.png")), wxBITMAP_TYPE_PNG));
        std::string text = "<schematic><description name='Many'/><background src='welcome'/>";
        for (int i = 0; i < controls; ++i)
            text += "<control type='Text' x='" + std::to_string(10 + i % 800) + "' y='60' label='Text'/>";
        ASSERT_TRUE(lmtest::WriteFileBytes(m_data.File("schematics/welcome.xml"), text + "</schematic>"));
    }

    lmtest::TempDir m_data;
};

// How many items deep the window lies below the panel.
size_t Depth(wxWindow* window, const wxWindow* panel)
{
    size_t depth = 0;
    for (; window && window != panel; window = window->GetParent())
        ++depth;
    return depth;
}

TEST_F(ManyControlsScreenTest, AThousandTextControlsInOneRowSettle)
{
    WriteWelcomeScreen(schematic::kMaxControls);
    lmtest::MessageRecorder messages;
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    frame->Show();
    Settle();
    auto* welcome = dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage());
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->GetName(), wxT("Many"));
    const std::vector<ControlItem*>& items = welcome->GetItems();
    ASSERT_EQ(items.size(), size_t(schematic::kMaxControls));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();

    // Each item lies on the one before, down to the nesting the panel allows;
    // wherever it hangs, it lies where its file puts it.
    size_t deepest = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        deepest = std::max(deepest, Depth(items[i], welcome));
        EXPECT_EQ(items[i]->GetScreenPosition() - welcome->GetScreenPosition(), wxPoint(10 + int(i % 800), 60)) << i;
    }
    EXPECT_EQ(deepest, SchematicMainPanel::kMaxNesting);

    // An idle pass sends every window an update event that climbs through its
    // parents: counted at every item it reaches, its work grows with the
    // items, not with their square.
    long reached = 0;
    for (ControlItem* item : items)
        item->Bind(wxEVT_UPDATE_UI, [&reached](wxUpdateUIEvent& event) {
            ++reached;
            event.Skip();
        });
    wxTheApp->ProcessIdle();
    EXPECT_GT(reached, 0);
    EXPECT_LE(reached, long(2 * items.size() * SchematicMainPanel::kMaxNesting));
    lmtest::SaveScreenshot(frame, wxT("schematic_thousand_texts_in_one_row"));
}

} // namespace
