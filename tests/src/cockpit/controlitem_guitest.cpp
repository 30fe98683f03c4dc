// Control items in real windows: placing, background, dragging of the value
// id, the placeholder and spacer kinds, and items made for a parameter.
#include "src/base/appservices.h"
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemspacer.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises control items as real child windows of a panel in a shown frame. Most tests build
// items through Make or the factory functions, act on them and read back size, colour, attributes
// or the calls a test document recorded. Dragging goes through a subclass that replaces the
// blocking drag loop with a chosen result. Destruction and posted events are finished by Settle,
// so it runs before checks that depend on them. A document local to a test ends before the fixture
// removes the panel, so items still tied to it have to be detached or destroyed first.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// An item whose drag ends as the test says, recording what it would drag.
class DragProbe : public ControlItem {
public:
    using ControlItem::ControlItem;

    // Set by the test before the drag starts; RunDrag returns it as the outcome of the drop.
    wxDragResult result = wxDragNone;
    int runs = 0;
    int flags = 0;
    uint32_t draggedId = 0;
    wxString format;
    // Sampled inside RunDrag, the one moment at which the item should count as dragging; the test
    // checks that the flag is cleared again afterwards.
    bool draggingMeanwhile = false;

protected:
    // Stands in for the real drag, which would wait for the mouse. It copies what it needs out of
    // data during the call instead of keeping a reference.
    wxDragResult RunDrag(lmx::DataObjectZSPNativeID& data, int dragFlags) override
    {
        ++runs;
        flags = dragFlags;
        draggedId = data.GetId();
        format = data.GetFormat().GetId();
        draggingMeanwhile = IsDragging();
        return result;
    }
};

class ControlItemTest : public testing::Test {
protected:
    ControlItemTest()
    {
        // The panel gets its unusual colours before any item exists, so an item that inherits them
        // can be told from one with default colours.
        frame = new wxFrame(nullptr, wxID_ANY, wxT("items"), wxPoint(50, 60), wxSize(500, 400));
        panel = new wxPanel(frame, wxID_ANY);
        panel->SetBackgroundColour(wxColour(10, 20, 30));
        panel->SetForegroundColour(wxColour(200, 210, 220));
        frame->Show();
        lmtest::Settle();
    }
    ~ControlItemTest() override
    {
        // Destroying a top-level window is deferred, so Settle is needed for the frame and the
        // items still on the panel to go before the next test. The access level is put back to 2
        // for the tests that follow.
        frame->Destroy();
        lmtest::Settle();
        SetAccessLevel(2);
    }

    static lmx::PropertyMap With(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries)
    {
        lmx::PropertyMap attributes;
        for (const auto& entry : entries)
            attributes.Set(entry.first, entry.second, kAssign);
        return attributes;
    }
    ControlItem* Make(const lmx::PropertyMap& attributes, InverterDocument* doc = nullptr)
    {
        // The panel owns the item and deletes it with itself. The 40 by 20 size is what remains
        // when the attributes give none and no scaling replaces it.
        return new ControlItem(attributes, doc, panel, wxID_ANY, wxDefaultPosition, wxSize(40, 20), 0,
                               wxT("ControlItem"));
    }

    wxFrame* frame;
    wxPanel* panel;
};

TEST_F(ControlItemTest, TheAnchorOriginIsTheInverseOfPlacing)
{
    // ApplyScale takes its origin in screen coordinates, while GetPosition answers relative to the
    // panel.
    const wxPoint origin = panel->ClientToScreen(wxPoint(30, 40));
    // An empty anchor and the unknown word "middle" are included because they too must lead back
    // to the same origin.
    for (const wchar_t* anchor : {L"", L"center", L"bottom center", L"right center", L"top center", L"bottom right",
                                  L"left center", L"middle"}) {
        SCOPED_TRACE(wxString(anchor));
        ControlItem* item = Make(With({{L"anchor", lm::Variant(anchor)},
                                       {L"x", lm::Variant(static_cast<int32_t>(101))},
                                       {L"y", lm::Variant(static_cast<int32_t>(51))},
                                       {L"width", lm::Variant(static_cast<int32_t>(41))},
                                       {L"height", lm::Variant(static_cast<int32_t>(21))}}));
        // The odd numbers make every step lose a fraction: 41 x 1.5 is 61.5 and becomes 61, 21 x
        // 1.5 is 31.5 and becomes 31, and x and y lose a half as well. GetAnchorOrigin has to drop
        // the same fractions, or it would miss the origin by a pixel.
        item->ApplyScale(1.5, origin.x, origin.y);
        EXPECT_EQ(item->GetSize(), wxSize(61, 31));
        EXPECT_EQ(item->GetAnchorOrigin(1.5), origin);
        item->Destroy();
    }
    // With scaling "no" the item keeps its 40 by 20. Its centre lies at origin plus (100, 50), so
    // the corner is half a size back: 130 - 20 = 110 and 90 - 10 = 80.
    ControlItem* centred = Make(With({{L"anchor", lm::Variant(L"center")},
                                      {L"x", lm::Variant(static_cast<int32_t>(100))},
                                      {L"y", lm::Variant(static_cast<int32_t>(50))},
                                      {L"scaling", lm::Variant(L"no")}}));
    centred->ApplyScale(1.0, origin.x, origin.y);
    EXPECT_EQ(centred->GetSize(), wxSize(40, 20));
    EXPECT_EQ(centred->GetPosition(), wxPoint(30 + 100 - 20, 40 + 50 - 10));
}

TEST_F(ControlItemTest, TheBackgroundFollowsItsAttribute)
{
    ControlItem* inherit = Make(lmx::PropertyMap());
    EXPECT_EQ(inherit->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(inherit->GetForegroundColour(), wxColour(200, 210, 220));
    EXPECT_EQ(inherit->GetBackgroundStyle(), wxBG_STYLE_SYSTEM);
    EXPECT_FALSE(inherit->IsTransparent());

    // A number is not taken as a colour: 255 leaves the item as if it had no background attribute.
    ControlItem* number = Make(With({{L"background", lm::Variant(static_cast<int32_t>(255))}}));
    EXPECT_EQ(number->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(number->GetBackgroundStyle(), wxBG_STYLE_SYSTEM);

    // A transparent item still reports the panel's colour; the difference lies in the paint style,
    // which tells wxWidgets that the item draws its own background.
    ControlItem* transparent = Make(With({{L"background", lm::Variant(L"transparent")}}));
    EXPECT_EQ(transparent->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(transparent->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_TRUE(transparent->IsTransparent());

    ControlItem* coloured = Make(With({{L"background", lm::Variant(L"#FF8000")}}));
    EXPECT_EQ(coloured->GetBackgroundColour(), wxColour(255, 128, 0));
}

TEST_F(ControlItemTest, ADragCarriesTheValueIdAndASideBarItemDroppedNowhereAsksToLeave)
{
    std::vector<int> dropped;
    panel->Bind(cockpitEVT_ITEM_DROPPED_OUTSIDE, [&dropped](wxCommandEvent& e) { dropped.push_back(e.GetId()); });
    // The ids 0 and 0x70077 start no drag at all. An item in the sidebar offers a move by default,
    // items elsewhere allow a copy only. The request to leave is posted just for a sidebar item
    // whose drag ended in wxDragNone; a completed move posts nothing.
    const struct {
        uint32_t valueId;
        const wchar_t* layout;
        wxDragResult result;
        bool drags;
        int flags;
        bool posts;
    } cases[] = {
        {0, L"sidebar", wxDragNone, false, 0, false},
        {0x70077, L"sidebar", wxDragNone, false, 0, false},
        {0x30003, L"sidebar", wxDragNone, true, wxDrag_DefaultMove, true},
        {0x30003, L"sidebar", wxDragMove, true, wxDrag_DefaultMove, false},
        {0x30003, L"left", wxDragNone, true, wxDrag_CopyOnly, false},
        {0x30004, L"", wxDragCopy, true, wxDrag_CopyOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format(wxT("%X %s %d"), c.valueId, c.layout, static_cast<int>(c.result)));
        // The vector is shared by the cases through the handler on the panel, so it is emptied
        // before each one.
        dropped.clear();
        auto* item = new DragProbe(With({{L"valueid", lm::Variant(c.valueId)}, {L"layout", lm::Variant(c.layout)}}),
                                   nullptr, panel, wxID_ANY, wxDefaultPosition, wxSize(40, 20), 0,
                                   wxT("ControlItem"));
        item->result = c.result;
        wxCommandEvent start(lmxEVT_DRAG_START);
        item->ProcessWindowEvent(start);
        // The notification arrives through the event queue, so dropped is complete only after
        // this.
        lmtest::Settle();
        EXPECT_EQ(item->runs, c.drags ? 1 : 0);
        EXPECT_FALSE(item->IsDragging());
        if (c.drags) {
            EXPECT_EQ(item->draggedId, c.valueId);
            EXPECT_EQ(item->format, wxT("application/vnd.zsp-nativeid"));
            EXPECT_EQ(item->flags, c.flags);
            EXPECT_TRUE(item->draggingMeanwhile);
        }
        // The event's id is the value id itself, which tells the receiver which item to remove.
        EXPECT_EQ(dropped, c.posts ? std::vector<int>{static_cast<int>(c.valueId)} : std::vector<int>{});
        item->Destroy();
    }
}

TEST_F(ControlItemTest, SpacerAndDummyTakeTheirFixedSizes)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    ControlItem* spacer = CreateControlItem(wxT("Spacer"), lmx::PropertyMap(), nullptr, panel, wxID_ANY,
                                            wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem"));
    ASSERT_NE(dynamic_cast<ControlItemSpacer*>(spacer), nullptr);
    EXPECT_TRUE(spacer->IsCreated());
    EXPECT_FALSE(spacer->NeedsUpdate());
    EXPECT_TRUE(spacer->IsSelectable());
    EXPECT_FALSE(spacer->AcceptsFocus());
    EXPECT_EQ(spacer->GetBackgroundColour(), wxColour(220, 223, 229));
    sizer->Add(spacer, 0);
    // The requested 80 by 90 is there to be ignored: a dummy takes no room in the sizer.
    ControlItem* dummy = CreateControlItem(wxT("Dummy"), lmx::PropertyMap(), nullptr, panel, wxID_ANY,
                                           wxPoint(5, 6), wxSize(80, 90), 0, wxT("ControlItem"));
    ASSERT_NE(dynamic_cast<ControlItemDummy*>(dummy), nullptr);
    sizer->Add(dummy, 0);
    // The sizes are checked after a layout pass, because a sizer could otherwise stretch or shrink
    // what the constructors set.
    panel->Layout();
    EXPECT_EQ(spacer->GetSize(), wxSize(100, 30));
    EXPECT_EQ(dummy->GetSize(), wxSize(0, 0));
    EXPECT_FALSE(dummy->IsSelectable());
    EXPECT_FALSE(dummy->NeedsUpdate());
    EXPECT_FALSE(dummy->AcceptsFocus());
    lmtest::SaveScreenshot(frame, wxT("controlitem_spacer"));

    // A screen without sizes scales a spacer to nothing.
    spacer->ApplyScale(2.0, 0, 0);
    EXPECT_EQ(spacer->GetSize(), wxSize(0, 0));
}

TEST_F(ControlItemTest, AParameterGetsItsKindOrADummyThatKeepsOnlyTheValueId)
{
    SetAccessLevel(2);
    lmtest::TestFamilyDocument doc;
    // Two parameters differ in what the factory makes of them: 0x30003 has a value and a unit,
    // while 0x30004 carries a pwl_rd of 5 against the access level of 2 set above and is refused.
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(0x30003, nullptr);
    vector.SetProperty(0x30003, lmx::kKeyValue, lm::Variant(1.5), kAssign, nullptr);
    vector.SetProperty(0x30003, lmx::kKeyUnit, lm::Variant(L"Hz"), kAssign, nullptr);
    vector.Create(0x30004, nullptr);
    vector.SetProperty(0x30004, lmx::kKeyValue, lm::Variant(2.5), kAssign, nullptr);
    vector.SetProperty(0x30004, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(5)), kAssign, nullptr);

    // Without a document there is no parameter to look up, so the result is null even for an id
    // that would otherwise get an item.
    EXPECT_EQ(CreateParameterControlItem(lmx::PropertyMap(), panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                         wxT("ControlItem"), 0x30003, nullptr),
              nullptr);
    ControlItem* item = CreateParameterControlItem(lmx::PropertyMap(), panel, wxID_ANY, wxDefaultPosition,
                                                   wxDefaultSize, 0, wxT("ControlItem"), 0x30003, &doc);
    ASSERT_NE(item, nullptr);
    // The map passed in was empty, so these attributes come from the factory: it enters the id
    // under both keys, picks the value as the displayed property and makes the item read-only.
    EXPECT_EQ(item->GetAttributes().GetULong(wxT("valueid"), 0), 0x30003u);
    EXPECT_EQ(item->GetAttributes().GetULong(wxT("paramobjid"), 0), 0x30003u);
    EXPECT_EQ(item->GetAttributes().GetString(wxT("displayed property"), wxString()), wxT("value"));
    EXPECT_TRUE(item->GetAttributes().GetBool(wxT("readonly"), false));
    auto* edit = dynamic_cast<ControlItemWithEdit*>(item);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->GetField()->GetLabel().StartsWith(wxT("1.5"))) << edit->GetField()->GetLabel();
    EXPECT_EQ(edit->GetField()->GetUnit(), wxT("Hz"));
    EXPECT_TRUE(edit->GetField()->IsReadOnly());

    EXPECT_EQ(CreateParameterControlItem(lmx::PropertyMap(), panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                         wxT("ControlItem"), 0x30004, &doc),
              nullptr);
    // The same refused parameter now yields a dummy, so a caller always gets a window. The dummy
    // has the value id as its single attribute; with no paramobjid its parameter id is 0.
    ControlItem* dummy = CreateParameterControlItemOrDummy(lmx::PropertyMap(), panel, wxID_ANY, wxDefaultPosition,
                                                           wxSize(50, 50), 0, wxT("ControlItem"), 0x30004, &doc);
    ASSERT_NE(dynamic_cast<ControlItemDummy*>(dummy), nullptr);
    EXPECT_EQ(dummy->GetSize(), wxSize(0, 0));
    EXPECT_EQ(dummy->GetAttributes().GetCount(), 1u);
    EXPECT_EQ(dummy->GetAttributes().GetULong(wxT("valueid"), 0), 0x30004u);
    EXPECT_EQ(dummy->GetParameterId(), 0u);

    // An item that is gone hears nothing more of its document.
    item->Destroy();
    dummy->Destroy();
    lmtest::Settle();
    // Both items must have deregistered by now. The notification after it would otherwise reach a
    // deleted window.
    EXPECT_TRUE(doc.GetListeners().empty());
    doc.NotifyParameterChanged(0x30003);
    lmtest::Settle();
}

TEST_F(ControlItemTest, AnItemAsksForItsValueOnlyWhenTheDeviceHasToSendIt)
{
    lmtest::TestFamilyDocument doc;
    // Three items cover the conditions: an id that has to be fetched, 0x20003 which does not, and
    // a fetchable id without a document. One request in total must come from the first.
    ControlItem* device = Make(With({{L"paramobjid", lm::Variant(static_cast<uint32_t>(0x30003))}}), &doc);
    ControlItem* local = Make(With({{L"paramobjid", lm::Variant(static_cast<uint32_t>(0x20003))}}), &doc);
    ControlItem* none = Make(With({{L"paramobjid", lm::Variant(static_cast<uint32_t>(0x30003))}}));
    device->RequestValue();
    local->RequestValue();
    none->RequestValue();
    const auto requests = doc.CallsNamed("RequestValue");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].id, 0x30003u);
    // Detaching leaves the item alive but with nobody to ask, so the count stays at 1.
    device->SetDocument(nullptr);
    device->RequestValue();
    EXPECT_EQ(doc.CountCalls("RequestValue"), 1u);
    // This item still refers to doc, which ends with this test, before the fixture's destructor
    // removes the panel.
    local->Destroy();
}

} // namespace
