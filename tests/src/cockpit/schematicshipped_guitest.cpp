// The screens that ship beside the program load without a message: the
// welcome screen, and the cockpit of a drive without a screen of its own
// showing the motor's rated values.
#include "src/cockpit/schematicmainpanel.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

namespace {

using lmtest::Settle;

struct ShippedScreen {
    const wchar_t* file;
    const wchar_t* name;
    size_t items;
};

class ShippedScreenTest : public testing::TestWithParam<ShippedScreen> {
protected:
    ShippedScreenTest()
    {
        // The program's data folder is the build's, where the screens are copied beside the program.
        lmx::SetProgramDataDir(wxString());
        frame = new wxFrame(nullptr, wxID_ANY, wxT("shipped"), wxPoint(20, 20), wxDefaultSize);
        frame->SetClientSize(1000, 700);
        frame->Show();
        for (const auto& [id, value, unit] : {std::tuple{0x20144u, 400.0, L"V"}, std::tuple{0x20146u, 2.5, L"A"},
                                               std::tuple{0x20149u, 1450.0, L"rpm"}, std::tuple{0x70058u, 2.0, L""}}) {
            InverterParameterObjectVector& vector = *doc.GetParameterVector();
            vector.Create(id, nullptr);
            vector.SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
            vector.SetProperty(id, lmx::kKeyUnit, lm::Variant(unit), kAssign, nullptr);
            vector.SetProperty(id, wxT("prec"), lm::Variant(int32_t{0}), kAssign, nullptr);
        }
    }
    ~ShippedScreenTest() override
    {
        frame->Destroy();
        Settle();
    }

    static constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
};

TEST_P(ShippedScreenTest, LoadsWithItsPictureAndItems)
{
    const ShippedScreen& screen = GetParam();
    auto* panel = new SchematicMainPanel(screen.file, &doc, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel->GetHostWindow(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    panel->Show();
    frame->Layout();
    Settle();
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_TRUE(panel->HasPicture());
    EXPECT_EQ(panel->GetName(), screen.name);
    EXPECT_EQ(panel->GetItems().size(), screen.items);
    lmtest::SaveScreenshot(frame, wxString(wxT("schematic_")) + screen.name);
    panel->SetDocument(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedScreenTest,
                         testing::Values(ShippedScreen{L"schematics/welcome.xml", L"Welcome", 2},
                                         ShippedScreen{L"schematics/standard.xml", L"Cockpit", 10}));

} // namespace
