/*
 * Tests the lmx check box, spin button and combo box on live wxWidgets windows. The fixture makes
 * a fresh frame for each of its tests; controls created with new become its children and are
 * deleted with it, so the tests free none of them. The combo box fixture builds on the same frame,
 * fills a combo from a value table and reads its items back as pairs of text and number. Such a
 * table is one string of number:text entries joined by the separator of lmx::ValueTable.
 */
#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxspinbutton.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class CheckBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("check"));
        // A colour no toolkit default is likely to have, so finding it on a child shows that it
        // came from this frame.
        m_frame->SetBackgroundColour(wxColour(10, 20, 30));
    }
    void TearDown() override
    {
        // Destroying a frame only schedules its deletion; processing the pending events then
        // deletes it and its children before the next test.
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(CheckBoxTest, InnerBoxCarriesIdLabelAndValue)
{
    auto* box = new lmx::CheckBox(m_frame, 4711, wxT("Enabled"));
    wxCheckBox* inner = box->GetInnerCheckBox();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetId(), 4711);
    // The requested id goes to the inner box, so the outer window must carry a different one.
    EXPECT_NE(box->GetId(), 4711);
    // This is the toolkit's default name for a check box; that the frame has the same title plays
    // no part.
    EXPECT_EQ(inner->GetName(), wxT("check"));
    EXPECT_EQ(box->GetName(), wxT("lmxCheckBox"));
    EXPECT_EQ(box->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_FALSE(box->GetValue());
    box->SetValue(true);
    EXPECT_TRUE(inner->GetValue());
    EXPECT_TRUE(box->GetValue());
    // The outer window adds 6 pixels in both directions: an inner box of 80 by 20 gives 86 by 26.
    EXPECT_EQ(box->GetBestSize(), inner->GetSize() + wxSize(6, 6));
}

TEST_F(CheckBoxTest, DisablingReachesOnlyTheInnerBox)
{
    auto* box = new lmx::CheckBox(m_frame, wxID_ANY, wxString());
    EXPECT_TRUE(box->Enable(false));
    EXPECT_FALSE(box->GetInnerCheckBox()->IsEnabled());
    // IsThisEnabled reads the window's own flag, which shows that Enable(false) went to the inner
    // box and left the outer one alone.
    EXPECT_TRUE(box->IsThisEnabled());
    EXPECT_TRUE(box->Enable(true));
    EXPECT_TRUE(box->GetInnerCheckBox()->IsEnabled());
}

TEST_F(CheckBoxTest, InnerToolTipSetAndRemoved)
{
    auto* box = new lmx::CheckBox(m_frame, wxID_ANY, wxT("x"));
    // The tip lives on the stack, while a wxWindow deletes the tip it owns, so this very object
    // must not be handed over to the inner box.
    wxToolTip tip(wxT("Turns it on"));
    box->SetInnerToolTip(&tip);
    ASSERT_NE(box->GetInnerCheckBox()->GetToolTip(), nullptr);
    EXPECT_EQ(box->GetInnerCheckBox()->GetToolTipText(), wxT("Turns it on"));
    box->SetInnerToolTip(nullptr);
    EXPECT_EQ(box->GetInnerCheckBox()->GetToolTip(), nullptr);
}

TEST(CheckBoxDefault, WithoutInnerBox)
{
    lmx::CheckBox box;
    EXPECT_FALSE(box.GetValue());
    box.SetValue(true);
    EXPECT_FALSE(box.AcceptsFocus());
    box.SetInnerToolTip(nullptr);
}

TEST(DynamicCreation, ClassesAreKnownByName)
{
    // The classes are registered without their namespace; an unknown name would give a null
    // object.
    for (const wxChar* name : {wxT("CheckBox"), wxT("SpinButton"), wxT("DragStartMonitor")}) {
        SCOPED_TRACE(name);
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr);
        delete object;
    }
    // An uncreated toolkit combo box cannot be destroyed, so only its registration is checked.
    EXPECT_NE(wxClassInfo::FindClass(wxT("ComboBox")), nullptr);
}

TEST_F(CheckBoxTest, SpinButtonKeepsToolkitRange)
{
    auto* spin = new lmx::SpinButton(m_frame, 12, wxPoint(50, 50), wxSize(20, 40));
    EXPECT_EQ(spin->GetId(), 12);
    // 0 to 100 is the range a wxSpinButton starts with.
    EXPECT_EQ(spin->GetMin(), 0);
    EXPECT_EQ(spin->GetMax(), 100);
}

} // namespace

#include "common.wx/lmxcombobox.h"
#include "common.wx/lmxvaluetable.h"

namespace {

// Table({{0, "A"}, {2, "C"}}) gives "0:A", the separator and "2:C"; without entries the text is
// empty.
wxString Table(std::initializer_list<std::pair<int, const wxChar*>> entries)
{
    wxString text;
    for (const auto& entry : entries) {
        if (!text.empty())
            text += wxUniChar(lmx::ValueTable::kItemSeparator);
        text += wxString::Format(wxT("%d:%s"), entry.first, entry.second);
    }
    return text;
}

class ComboBoxTest : public CheckBoxTest {
protected:
    lmx::ComboBox* NewCombo(const wxString& table)
    {
        auto* combo = new lmx::ComboBox;
        combo->Create(m_frame, 6047, table, wxString());
        return combo;
    }
    static std::vector<std::pair<wxString, int32_t>> Items(const lmx::ComboBox* combo)
    {
        std::vector<std::pair<wxString, int32_t>> items;
        for (unsigned int i = 0; i < combo->GetCount(); ++i) {
            const auto* data = dynamic_cast<const lmx::LongValueData*>(combo->GetClientObject(i));
            // -999 marks an item whose client object is missing or of another type, so it matches
            // none of the expected values.
            items.emplace_back(combo->GetString(i), data != nullptr ? data->GetValue() : -999);
        }
        return items;
    }
};

TEST_F(ComboBoxTest, ValueTableMakesItemsEqual)
{
    using Items_t = std::vector<std::pair<wxString, int32_t>>;
    struct Case {
        const char* name;
        wxString table;
        Items_t items;
    };
    const Case cases[] = {
        {"B deleted", Table({{0, wxT("A")}, {2, wxT("C")}}), Items_t{{wxT("A"), 0}, {wxT("C"), 2}}},
        {"empty table", wxString(), Items_t{}},
        {"inserted and renumbered", Table({{5, wxT("A")}, {6, wxT("X")}, {7, wxT("B")}, {8, wxT("C")}, {9, wxT("D")}}),
         Items_t{{wxT("A"), 5}, {wxT("X"), 6}, {wxT("B"), 7}, {wxT("C"), 8}, {wxT("D"), 9}}},
        {"trailing items dropped", Table({{1, wxT("A")}}), Items_t{{wxT("A"), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The combo starts with A, B and C at 0 to 2 in each case, so the new table has to remove,
        // insert or renumber items.
        lmx::ComboBox* combo = NewCombo(Table({{0, wxT("A")}, {1, wxT("B")}, {2, wxT("C")}}));
        combo->SetValueTable(c.table);
        EXPECT_EQ(Items(combo), c.items);
    }
}

TEST_F(ComboBoxTest, SelectionAndDefaultValue)
{
    lmx::ComboBox* combo = NewCombo(Table({{3, wxT("three")}, {4, wxT("four")}}));
    EXPECT_EQ(combo->GetName(), wxT("lmxComboBox"));
    EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    EXPECT_FALSE(combo->HasSelection());
    EXPECT_EQ(combo->GetSelectedValue(), -1);
    // The default is what GetSelectedValue answers while nothing is selected.
    combo->SetDefaultValue(-5);
    EXPECT_EQ(combo->GetSelectedValue(), -5);

    EXPECT_TRUE(combo->SelectValue(4));
    EXPECT_TRUE(combo->HasSelection());
    EXPECT_EQ(combo->GetSelectedValue(), 4);
    EXPECT_FALSE(combo->SelectValue(9));
    // A value the table lacks leaves the earlier selection, position 1 with value 4, in place.
    EXPECT_EQ(combo->GetSelection(), 1);

    combo->SetValueTable(wxString());
    EXPECT_FALSE(combo->SelectValue(4));
}

} // namespace
