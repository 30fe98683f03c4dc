// The status item on a test document: it shows the state word as the
// document writes it, and scales as a field of fixed proportions.
#include "tests/src/cockpit/displayitems_support.h"

#include "src/cockpit/controlitemstatus.h"
#include "tests/support/screenshot.h"

namespace {

using lmtest::DisplayItemTest;
using lmtest::StateWordDocument;

// The id every item here ends up watching: the first test expects it from GetParameterId()
// although the attributes name 0x20001.
constexpr lmx::ParameterId kStateWord = 0x70058;

class StatusTest : public DisplayItemTest {
protected:
    // Runs before each test body, so the state parameter already holds 2 when an item is made;
    // that is where the first text, "State 2", comes from.
    StatusTest() { Add(kStateWord, 2, L"", 0); }
    ControlItemStatus* MakeStatus(lmx::PropertyMap attributes)
    {
        return dynamic_cast<ControlItemStatus*>(Make(wxT("Status"), attributes));
    }
};

TEST_F(StatusTest, ShowsTheStateWordWhateverParameterItNames)
{
    // The named parameter exists and holds 7, so an item that followed "paramobjid" would not show
    // "State 2".
    Add(0x20001, 7);
    ControlItemStatus* item = MakeStatus(With({{L"paramobjid", Id(0x20001)}, {L"width", Long(160)},
                                               {L"height", Long(30)}}));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    EXPECT_EQ(item->GetParameterId(), kStateWord);
    wxTextCtrl* field = item->GetTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->IsEditable());
    EXPECT_TRUE(field->HasFlag(wxTE_CENTRE));
    EXPECT_EQ(field->GetSize(), wxSize(160, 30));
    EXPECT_EQ(field->GetValue(), wxT("State 2"));
    EXPECT_EQ(field->GetBackgroundColour(), StateWordDocument::kRunning);

    // The field pointer fetched before the report is read again after it, so the item has to
    // update the same text control in place: text and background change together, from 2 with
    // kRunning to 5 with kStopped.
    Report(kStateWord, lmx::kKeyValue, lm::Variant(5.0));
    EXPECT_EQ(field->GetValue(), wxT("State 5"));
    EXPECT_EQ(field->GetBackgroundColour(), StateWordDocument::kStopped);
    // A change of the named parameter is not the item's business.
    const size_t shown = doc->CountCalls("ShowActualState");
    Report(0x20001, lmx::kKeyValue, lm::Variant(8.0));
    EXPECT_EQ(doc->CountCalls("ShowActualState"), shown);
    lmtest::SaveScreenshot(frame, wxT("controlitemstatus"));
}

TEST_F(StatusTest, ScalingHalvesTheFieldAndKeepsItsTextReadable)
{
    // Pins the base size before the item is made, so the font size expected below does not depend
    // on the platform's default font.
    wxFont font = panel->GetFont();
    font.SetPointSize(10);
    panel->SetFont(font);
    ControlItemStatus* item = MakeStatus(With({{L"width", Long(160)}, {L"height", Long(30)}, {L"x", Long(40)},
                                               {L"y", Long(60)}}));
    const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
    // The origin is the panel's own client corner, so the expected position is just the scaled
    // attributes: 40 * 0.5 = 20 and 60 * 0.5 = 30.
    item->ApplyScale(0.5, origin.x, origin.y);
    EXPECT_EQ(item->GetSize(), wxSize(80, 15));
    EXPECT_EQ(item->GetTextField()->GetSize(), wxSize(80, 15));
    // The font does not follow the factor all the way down: half of 10 would be 5, but 8 is
    // expected.
    EXPECT_EQ(item->GetTextField()->GetFont().GetPointSize(), 8);
    EXPECT_EQ(item->GetPosition(), wxPoint(20, 30));

    // "scaling" "no" keeps the size but still places the item.
    ControlItemStatus* fixed = MakeStatus(With({{L"width", Long(160)}, {L"height", Long(30)}, {L"x", Long(40)},
                                                {L"y", Long(60)}, {L"scaling", lm::Variant(L"no")}}));
    fixed->ApplyScale(0.5, origin.x, origin.y);
    EXPECT_EQ(fixed->GetSize(), wxSize(160, 30));
    EXPECT_EQ(fixed->GetPosition(), wxPoint(20, 30));
}

TEST_F(StatusTest, AnItemWithoutAreaIsNeitherResizedNorMoved)
{
    // Each pair has a single zero side, so either one alone must be enough to leave the item as it
    // is.
    for (const auto& size : {std::make_pair(0, 30), std::make_pair(160, 0)}) {
        SCOPED_TRACE(size.first);
        ControlItemStatus* item = MakeStatus(With({{L"width", Long(size.first)}, {L"height", Long(size.second)},
                                                   {L"x", Long(40)}, {L"y", Long(60)}}));
        const wxRect before = item->GetRect();
        const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
        // Both the factor and the shifted origin would show in the rectangle if the item reacted
        // to either.
        item->ApplyScale(2.0, origin.x + 5, origin.y + 5);
        EXPECT_EQ(item->GetRect(), before);
    }
}

} // namespace
