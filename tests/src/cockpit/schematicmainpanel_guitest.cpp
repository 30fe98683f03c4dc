// A cockpit screen on a page: the picture scaled to the room, the items
// placed on it, and the errors of a bad screen file in the error box.
#include "tests/src/cockpit/schematic_support.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemimage.h"
#include "src/cockpit/schematicmainpanel.h"
#include "tests/support/popupmenu.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxlanguage.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <algorithm>
#include <memory>

namespace {

using lmtest::Settle;

// Shows one screen at a time in the frame. The frame owns the windows; m_shown remembers the last
// panel that Open made, so that the next call can take it away first.
class SchematicPanelTest : public lmtest::SchematicFolderTest {
protected:
    SchematicMainPanel* Open(const wxString& name, InverterDocument* doc = nullptr)
    {
        if (m_shown) {
            // The old panel lets go of its document before it is destroyed. Destroying the host is
            // enough, as the panel goes with it.
            m_shown->SetDocument(nullptr);
            m_shown->GetHostWindow()->Destroy();
        }
        auto* panel = new SchematicMainPanel(wxT("schematics/") + name, doc, frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The host goes into the sizer, not the panel: the host fills the frame, while the panel
        // inside takes the size of the scaled picture.
        sizer->Add(panel->GetHostWindow(), 1, wxEXPAND);
        frame->SetSizer(sizer, true);
        panel->Show();
        // Layout gives the host its size and Settle lets the events that follow through, so that
        // scale and item places are final when the test looks at them.
        frame->Layout();
        Settle();
        m_shown = panel;
        return panel;
    }
    // The screen's items as they lie on the screen, relative to the panel.
    static wxPoint ScreenOffset(SchematicMainPanel* panel, wxWindow* item)
    {
        // An item can be the child of another item, and its own position would then be relative to
        // that one.
        return item->GetScreenPosition() - panel->GetScreenPosition();
    }

private:
    // Not cleared when the panel is destroyed elsewhere, so the test that destroys a panel builds
    // it without Open.
    SchematicMainPanel* m_shown = nullptr;
};

// The picture name has no extension, so plant.png is found by trial. The rectangle covers 100 to
// 400 by 100 to 300 and so contains the label at (150, 150), which becomes its child; the outlet
// at (900, 500) lies outside and stays on the panel.
const char* const kPlant =
    "<schematic><description name='Plant'/>"
    "<background src='plant' scaling='auto'/>"
    "<control type='Rect' x='100' y='100' width='300' height='200' command='controlpanel' border='0xFF404040'/>"
    "<control type='Text' x='150' y='150' label='Pump'/>"
    "<control type='Text' x='900' y='500' anchor='right' label='Outlet'/>"
    "</schematic>";

TEST_F(SchematicPanelTest, ShowsThePictureWithItsItemsAndScalesBothToTheRoom)
{
    WritePicture(wxT("plant.png"), 1000, 600);
    WriteScreen(wxT("plant.xml"), kPlant);
    SchematicMainPanel* panel = Open(wxT("plant.xml"));

    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_EQ(panel->GetName(), wxT("Plant"));
    EXPECT_EQ(panel->GetLoadedFile(), ScreenPath(wxT("plant.xml")));
    EXPECT_EQ(panel->GetHostWindow()->GetName(), wxT("panel"));
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    ASSERT_EQ(panel->GetItems().size(), 3u);
    EXPECT_FALSE(panel->NeedsUpdate());
    // The host is 800 x 600: 780 / 1000 rounds down to 0.7.
    EXPECT_EQ(panel->GetHostWindow()->GetSize(), wxSize(800, 600));
    EXPECT_DOUBLE_EQ(panel->GetScale(), 0.7);
    EXPECT_EQ(panel->GetSize(), wxSize(700, 420));

    // The label on the rectangle became its child and lies where it would on the panel.
    ControlItem* rect = panel->GetItems()[0];
    ControlItem* label = panel->GetItems()[1];
    EXPECT_EQ(label->GetParent(), rect);
    // Places and sizes in the file are picture pixels and scale along: 100 * 0.7 = 70 for the
    // corner, 300 x 200 becomes 210 x 140, and the label's 150 becomes 105 although its parent
    // starts at 70.
    EXPECT_EQ(ScreenOffset(panel, rect), wxPoint(70, 70));
    EXPECT_EQ(rect->GetSize(), wxSize(210, 140));
    EXPECT_EQ(ScreenOffset(panel, label), wxPoint(105, 105));
    ControlItem* outlet = panel->GetItems()[2];
    EXPECT_EQ(outlet->GetParent(), panel);
    // With anchor='right' x names the right edge: 900 * 0.7 = 630, whatever the width of the text.
    EXPECT_EQ(ScreenOffset(panel, outlet).x + outlet->GetSize().x, 630);

    wxCommandEvent grid(wxEVT_MENU, SchematicMainPanel::kGridId);
    panel->ProcessWindowEvent(grid);
    EXPECT_TRUE(panel->IsGridShown());
    lmtest::SaveScreenshot(frame, wxT("schematicmainpanel_scale07_grid"));

    // A fixed scale shows the screen at its own size.
    wxCommandEvent fixed(wxEVT_MENU, SchematicMainPanel::kFixedScaleId);
    panel->ProcessWindowEvent(fixed);
    Settle();
    // The fixed scale ignores the room, so the panel is now wider than its 800 pixel host. The
    // label's offset is taken from the panel, so it does not matter which part the host shows.
    EXPECT_DOUBLE_EQ(panel->GetScale(), 1.0);
    EXPECT_EQ(panel->GetSize(), wxSize(1000, 600));
    EXPECT_EQ(ScreenOffset(panel, label), wxPoint(150, 150));
    lmtest::SaveScreenshot(frame, wxT("schematicmainpanel_scale1_grid"));
}

TEST_F(SchematicPanelTest, ScaleLimitsAndScreensWithoutAutomaticScaling)
{
    WritePicture(wxT("plant.png"), 1000, 600);
    struct Case {
        const char* background;
        double expected;
    };
    // Without limits this picture fits at 0.7. The first case raises that to 0.8, the second
    // lowers it to 0.4, and the third has two unusable limits, which give way to the defaults.
    // Scaling needs the exact value 'auto': a missing attribute and 'Auto' both leave the screen
    // at 1.0.
    const Case cases[] = {
        {"<background src='plant.png' scaling='auto' minscale='0.8'/>", 0.8},
        {"<background src='plant.png' scaling='auto' maxscale='0.4' minscale='0.2'/>", 0.4},
        {"<background src='plant.png' scaling='auto' minscale='nan' maxscale='-3'/>", 0.7},
        {"<background src='plant.png'/>", 1.0},
        {"<background src='plant.png' scaling='Auto'/>", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        WriteScreen(wxT("s.xml"), std::string("<schematic><description name='s'/>") + c.background + "</schematic>");
        SchematicMainPanel* panel = Open(wxT("s.xml"));
        EXPECT_DOUBLE_EQ(panel->GetScale(), c.expected);
    }
}

TEST_F(SchematicPanelTest, ABadScreenFileGivesItsErrorAndTheOtherItemsStillAppear)
{
    WritePicture(wxT("p.png"), 400, 300);
    struct Case {
        const char* name;
        std::string controls;
        std::vector<wxString> expected; // the starts of the boxes shown
        size_t items;
    };
    // There is one box for each failed item, in file order, with the type as written, the full
    // path of the screen and the reason. Type names are matched with their case, so 'gauge' is
    // unknown. quietfail, given as 1 or true, drops the item without a box. Items after a failed
    // one are still built, as the 'ok' labels show.
    const Case cases[] = {
        {"a kind nobody registered, and one in the wrong case",
         "<control type='Nonsense'/><control type='gauge'/><control type='Text' label='ok'/>",
         {wxT("E1002 Invalid control 'Nonsense'\nin XML-File '") + ScreenPath(wxT("s.xml")) + wxT("':\n  unknown type"),
          wxT("E1002 Invalid control 'gauge'\nin XML-File '") + ScreenPath(wxT("s.xml")) + wxT("':\n  unknown type")},
         1},
        {"an item that cannot build itself",
         "<control type='Text' label='parameter:abc'/><control type='Text' label='ok'/>",
         {wxT("E1002 Invalid control 'Text'\nin XML-File '") + ScreenPath(wxT("s.xml")) +
          wxT("':\n  E1006 Control 'Text' has invalid value for attribute 'label': 'parameter:abc'!")},
         1},
        {"quietfail drops it without a word",
         "<control type='Text' label='' quietfail='1'/><control type='Image' src='none' quietfail='true'/>", {}, 0},
        {"a picture that is missing", "<control type='Image' src='none'/>",
         {wxT("E1002 Invalid control 'Image'\nin XML-File '") + ScreenPath(wxT("s.xml")) +
          wxT("':\n  E1003 Can not open 'none'!")},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        WriteScreen(wxT("s.xml"), "<schematic><description name='s'/><background src='p.png'/>" + c.controls +
                                      "</schematic>");
        SchematicMainPanel* panel = Open(wxT("s.xml"));
        // Stops the test on a wrong count, since the loop below indexes the messages by the
        // expected ones.
        ASSERT_EQ(messages.Count(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(messages.Messages()[i].message, c.expected[i]);
        EXPECT_EQ(panel->GetItems().size(), c.items);
    }
}

TEST_F(SchematicPanelTest, AnIncompleteScreenStaysEmptyAndAMalformedOneSaysWhere)
{
    WritePicture(wxT("p.png"), 400, 300);
    lmtest::WriteFileBytes(std::string(ScreenPath(wxT("broken.png")).utf8_str()), "not a picture");
    // In order: no description, no background, a picture that does not exist, one without picture
    // data, and one outside the screen's folder. The label would be valid in all of them, so the
    // empty item list shows that no item is built without a picture.
    const char* const silent[] = {
        "<schematic><background src='p.png'/><control type='Text' label='a'/></schematic>",
        "<schematic><description name='s'/><control type='Text' label='a'/></schematic>",
        "<schematic><description name='s'/><background src='missing.png'/><control type='Text' label='a'/></schematic>",
        "<schematic><description name='s'/><background src='broken.png'/><control type='Text' label='a'/></schematic>",
        "<schematic><description name='s'/><background src='../p.png'/><control type='Text' label='a'/></schematic>",
    };
    for (const char* text : silent) {
        SCOPED_TRACE(text);
        WriteScreen(wxT("s.xml"), text);
        SchematicMainPanel* panel = Open(wxT("s.xml"));
        EXPECT_EQ(messages.Count(), 0u);
        EXPECT_FALSE(panel->HasPicture());
        EXPECT_TRUE(panel->GetItems().empty());
    }

    WriteScreen(wxT("bad.xml"), "<schematic>\n<description name='a></schematic>");
    Open(wxT("bad.xml"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E1001 Error in line 2, column ")));
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("in XML-File '") + ScreenPath(wxT("bad.xml")) + wxT("':\n'")));

    // A screen named outside the data folder is refused like a missing file.
    messages.Clear();
    // Built directly, because Open would put schematics/ in front of the name. The frame is the
    // parent and frees it.
    auto* outside = new SchematicMainPanel(wxT("../etc/passwd"), nullptr, frame);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(outside->GetLoadedFile().empty());
}

// The start of a PNG file that declares a picture of the size: all that is
// read of a picture before it is decoded.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // The length is given because the literal holds zero bytes, at which the string would
    // otherwise end. The 16 bytes are the 8 of the PNG signature, a 4 byte length of 13 and the
    // chunk name IHDR.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t side : {width, height}) {
        // PNG stores numbers with the highest byte first: 20000 is 0x4E20 and goes out as 00 00 4E
        // 20.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((side >> shift) & 0xFF);
    }
    // Five more bytes after the two sides complete the 13 of the chunk; four zeros take the
    // checksum's place.
    return bytes + std::string("\x08\x00\x00\x00\x00", 5) + std::string(4, '\0');
}

// Pictures are read within the bound of every read: a background or Image
// picture whose header declares more than it may take is refused before it
// is decoded, in words that say it is too large, and twenty Image controls
// naming one picture share one decoded copy.
TEST_F(SchematicPanelTest, PicturesTooLargeAreRefusedAndOnePictureIsDecodedOnceForAllItsControls)
{
    const std::string huge = PngHeader(20000, 20000);
    ASSERT_TRUE(lmtest::WriteFileBytes(std::string(ScreenPath(wxT("huge.png")).utf8_str()), huge));
    WriteScreen(wxT("s.xml"), "<schematic><description name='s'/><background src='huge.png'/>"
                              "<control type='Text' label='a'/></schematic>");
    SchematicMainPanel* panel = Open(wxT("s.xml"));
    // A background that is too large is reported, while a missing or unreadable one stays silent.
    // The box names its full path.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("E1004 Invalid bitmap file '") + ScreenPath(wxT("huge.png")) +
                                          wxT("'!\nError: picture too large to read (20000 x 20000 pixels)"));
    EXPECT_FALSE(panel->HasPicture());

    messages.Clear();
    WritePicture(wxT("p.png"), 400, 300);
    WritePicture(wxT("valve.png"), 60, 40);
    std::string controls;
    for (int i = 0; i < 20; ++i)
        controls += "<control type='Image' src='valve' x='" + std::to_string(10 + 15 * i) + "' y='10'/>";
    // This control alone fails: one box, and twenty items left. The message names the picture as
    // the src attribute has it, wrapped in the item's E1002.
    controls += "<control type='Image' src='huge.png' x='10' y='200'/>";
    WriteScreen(wxT("s.xml"), "<schematic><description name='s'/><background src='p.png'/>" + controls +
                                  "</schematic>");
    panel = Open(wxT("s.xml"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("E1002 Invalid control 'Image'\nin XML-File '") +
                                          ScreenPath(wxT("s.xml")) +
                                          wxT("':\n  E1004 Invalid bitmap file 'huge.png'!\n"
                                              "Error: picture too large to read (20000 x 20000 pixels)"));
    ASSERT_EQ(panel->GetItems().size(), 20u);
    const auto* first = dynamic_cast<ControlItemImage*>(panel->GetItems()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLoadedImage().GetSize(), wxSize(60, 40));
    for (ControlItem* item : panel->GetItems()) {
        const auto* image = dynamic_cast<ControlItemImage*>(item);
        ASSERT_NE(image, nullptr);
        // IsSameAs compares the shared data that the two images refer to, not their pixels, so an
        // equal copy would fail.
        EXPECT_TRUE(image->GetLoadedImage().IsSameAs(first->GetLoadedImage())) << "a copy of its own";
    }
    lmtest::SaveScreenshot(frame, wxT("schematic_twenty_images_one_picture"));

    // A picture changed on the disk is read anew by the reload.
    WritePicture(wxT("valve.png"), 30, 20);
    wxCommandEvent reload(wxEVT_MENU, SchematicMainPanel::kReloadId);
    panel->ProcessWindowEvent(reload);
    Settle();
    // The item is fetched again, because first points to one from before the reload.
    ASSERT_FALSE(panel->GetItems().empty());
    EXPECT_EQ(dynamic_cast<ControlItemImage*>(panel->GetItems()[0])->GetLoadedImage().GetSize(), wxSize(30, 20));
}

TEST_F(SchematicPanelTest, TheLanguageVariantIsLoadedAndAReloadReadsTheFileAgain)
{
    WritePicture(wxT("p.png"), 400, 300);
    WriteScreen(wxT("cockpit.xml"), "<schematic><description name='plain'/><background src='p.png'/></schematic>");
    // The file name is built from the running language, so the test does not depend on which one
    // is set. The two descriptions differ to show which file was read.
    WriteScreen(wxT("cockpit.") + lmx::GetLanguageId() + wxT(".xml"),
                "<schematic><description name='translated'/><background src='p.png'/>"
                "<control type='Text' label='a'/></schematic>");
    SchematicMainPanel* panel = Open(wxT("cockpit.xml"));
    EXPECT_EQ(panel->GetName(), wxT("translated"));
    EXPECT_EQ(panel->GetItems().size(), 1u);

    WriteScreen(wxT("cockpit.") + lmx::GetLanguageId() + wxT(".xml"),
                "<schematic><description name='again'/><background src='p.png'/>"
                "<control type='Text' label='a'/><control type='Text' label='b'/></schematic>");
    wxCommandEvent reload(wxEVT_MENU, SchematicMainPanel::kReloadId);
    panel->ProcessWindowEvent(reload);
    EXPECT_EQ(panel->GetName(), wxT("again"));
    EXPECT_EQ(panel->GetItems().size(), 2u);
}

// Grid and fixed scale are menu commands: raised on a window of the screen
// they come up to the panel. A right click on the screen shows no menu.
TEST_F(SchematicPanelTest, MenuCommandsRaisedOnTheScreenReachThePanelAndARightClickShowsNoMenu)
{
    WritePicture(wxT("plant.png"), 1000, 600);
    WriteScreen(wxT("plant.xml"), kPlant);
    SchematicMainPanel* panel = Open(wxT("plant.xml"));
    ASSERT_EQ(panel->GetItems().size(), 3u);
    ControlItem* label = panel->GetItems()[1]; // lies on the rectangle item
    // The command starts at the label and has to pass the rectangle, its parent, to reach the
    // panel.
    const auto raise = [label](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(label);
        label->ProcessWindowEvent(command);
        Settle();
    };

    raise(SchematicMainPanel::kGridId);
    EXPECT_TRUE(panel->IsGridShown());
    raise(SchematicMainPanel::kFixedScaleId);
    EXPECT_TRUE(panel->IsScaleFixed());
    EXPECT_DOUBLE_EQ(panel->GetScale(), 1.0);
    lmtest::SaveScreenshot(frame, wxT("schematicmainpanel_commands_from_item"));

    for (wxWindow* clicked : {static_cast<wxWindow*>(label), static_cast<wxWindow*>(panel)})
        EXPECT_FALSE(lmtest::ChooseFromContextMenu(clicked, clicked->ClientToScreen(wxPoint(3, 3)), 0));

    // Both commands are switches: raised again they undo the first round, and the scale is worked
    // out from the room again as 0.7.
    raise(SchematicMainPanel::kGridId);
    raise(SchematicMainPanel::kFixedScaleId);
    EXPECT_FALSE(panel->IsGridShown());
    EXPECT_FALSE(panel->IsScaleFixed());
    EXPECT_DOUBLE_EQ(panel->GetScale(), 0.7);
}

// Destroying the panel destroys its host window, which takes the panel along.
TEST_F(SchematicPanelTest, DestroyingThePanelTakesItsHostAlong)
{
    auto* panel = new SchematicMainPanel(wxString(), nullptr, frame);
    // Its creator shows the panel once it is placed.
    EXPECT_FALSE(panel->IsShown());
    wxWindow* host = panel->GetHostWindow();
    ASSERT_NE(host, panel);
    ASSERT_NE(frame->FindWindow(host->GetId()), nullptr);
    EXPECT_TRUE(panel->Destroy());
    Settle();
    // The host is compared as an address only; the window behind it is gone by now.
    const wxWindowList& children = frame->GetChildren();
    EXPECT_EQ(std::find(children.begin(), children.end(), host), children.end());
}

TEST_F(SchematicPanelTest, ValueRequestsAndDocumentChangesReachEveryItem)
{
    lmtest::TestFamilyDocument doc;
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(0x60049, nullptr);
    vector.SetProperty(0x60049, wxT("value"), lm::Variant(3.5), lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    WritePicture(wxT("p.png"), 400, 300);
    WriteScreen(wxT("s.xml"), "<schematic><description name='s'/><background src='p.png'/>"
                              "<control type='Text' label='parameter:0x60049'/>"
                              "<control type='Rect' paramobjid='0x60049' width='10' height='10'/>"
                              "<control type='Rect' paramobjid='0x60049' x='50' width='10' height='10'/></schematic>");
    SchematicMainPanel* panel = Open(wxT("s.xml"), &doc);
    ASSERT_EQ(panel->GetItems().size(), 3u);
    for (ControlItem* item : panel->GetItems())
        EXPECT_EQ(item->GetDocument(), &doc);
    panel->SetDocument(nullptr);
    for (ControlItem* item : panel->GetItems())
        EXPECT_EQ(item->GetDocument(), nullptr);
    panel->SetDocument(&doc);
    doc.ClearCalls();
    // Called on the panel itself, this asks although comThread was not set; the check for being
    // online that the dialog test shows belongs to the dialog. The two rectangles name the same id
    // and still ask once each.
    panel->RequestValues();
    // The text shows what the document holds and asks for nothing itself.
    EXPECT_EQ(doc.CountCalls("RequestValue"), 2u);
    // The document is a local of this test and goes before the fixture's frame, so the panel has
    // to let go of it here.
    panel->SetDocument(nullptr);
}

} // namespace
