// The push button item: its picture or text, the texts that screens give it,
// the layouts it knows, what a click writes, and where its picture may come from.
#include "src/cockpit/controlitempushbutton.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxrestext.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using lmtest::TestFamilyDocument;

constexpr lmx::ParameterId kReset = 0xD005C;
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// Each test gets its own temporary data folder, document and frame. The items built by Make are
// children of the panel and go with the frame, so tests do not delete them.
class ControlItemPushButtonTest : public testing::Test {
protected:
    ControlItemPushButtonTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("push"), wxPoint(40, 40), wxSize(420, 200));
        panel = new wxPanel(frame);
        frame->Show();
        // The PNG handler must be registered before SavePicture can write a file and before an
        // item can load one.
        wxInitAllImageHandlers();
        // The data folder holds the screens' folder and the resources folder.
        wxFileName::Mkdir(Base() + wxT("/schematics/pictures"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(Base() + wxT("/resources"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Both folders are global settings that picture lookup reads, so they are set before a
        // test builds its first item.
        lmx::SetProgramDataDir(Base());
        lmx::SetResourcesDir(Base() + wxT("/resources"));
        SavePicture(wxT("schematics/pictures/go.png"), 32, 32);
        SavePicture(wxT("resources/stop.png"), 20, 16);
        // This file exists in the data folder but in neither picture folder, so a lookup that
        // rejects it does so for its place and not because it is missing.
        SavePicture(wxT("outside.png"), 20, 20);
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
        for (const auto& [key, value] : {std::make_pair(L"value", lm::Variant(false)),
                                         std::make_pair(L"label", lm::Variant(L"Reset control")),
                                         std::make_pair(L"button_label", lm::Variant(L"Reset"))})
            doc.GetParameterVector()->CreateAndSetProperty(kReset, key, value, kAssign, nullptr);
    }
    // Destroy on a frame only schedules the deletion, so the events are run here, while the
    // document the items point to still exists. The global folders are cleared afterwards, or the
    // next test would look into a deleted directory.
    ~ControlItemPushButtonTest() override
    {
        frame->Destroy();
        lmtest::Settle();
        lmx::SetResourcesDir(wxString());
        lmx::SetProgramDataDir(wxString());
    }

    // The target folder must exist already. A failed save ends this helper alone, as a fatal
    // assertion returns from its own function; the test is still marked as failed.
    void SavePicture(const wxString& name, int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 30, 30);
        ASSERT_TRUE(image.SaveFile(Base() + wxT("/") + name, wxBITMAP_TYPE_PNG));
    }

    // The entries are applied after the parameter id, so an entry with the same key would win.
    // Attributes given here compete with the properties the constructor stored in the document.
    ControlItemPushButton* Make(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries,
                                lmx::ParameterId id = kReset)
    {
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(id)), kAssign);
        for (const auto& entry : entries)
            attributes.Set(entry.first, entry.second, kAssign);
        auto* item = new ControlItemPushButton(attributes, &doc, panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                               0, wxT("ControlItem"));
        lmtest::Settle();
        return item;
    }

    // The event goes straight to the button's handler without a mouse. ProcessEvent is
    // synchronous, so the write or the message box has happened when this returns.
    static void Press(ControlItemPushButton* item)
    {
        wxCommandEvent event(wxEVT_BUTTON, ControlItemPushButton::kButtonId);
        event.SetEventObject(item->GetButton());
        item->GetButton()->GetEventHandler()->ProcessEvent(event);
    }

    wxString Base() const { return wxString::FromUTF8(folder.Path()); }

    // Declared first and so destroyed last: the folder outlives the document and the message
    // recorder.
    lmtest::TempDir folder;
    lmtest::MessageRecorder messages;
    TestFamilyDocument doc;
    wxFrame* frame;
    wxPanel* panel;
};

TEST_F(ControlItemPushButtonTest, APictureGivesAButtonOfItsSizeWithoutText)
{
    // Here the picture name comes from the parameter, not from the item's attributes, which stay
    // empty.
    doc.GetParameterVector()->SetProperty(kReset, wxT("bitmap_file"), lm::Variant(L"pictures/go.png"), kAssign,
                                          nullptr);
    ControlItemPushButton* item = Make({});
    ASSERT_TRUE(item->IsCreated());
    ASSERT_TRUE(item->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    // The button is 2 pixels larger than the picture each way: 32 + 2 = 34.
    EXPECT_EQ(item->GetButton()->GetSize(), wxSize(34, 34));
    // The parameter does have the button text "Reset"; a picture that loads suppresses it.
    EXPECT_EQ(item->GetButton()->GetLabel(), wxString());
    EXPECT_EQ(item->GetLabelText(), wxT("Reset control"));
    lmtest::SaveScreenshot(frame, wxT("controlitempushbutton"));
}

TEST_F(ControlItemPushButtonTest, PicturesAreFoundOnlyInsideTheirFolders)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* found;  // relative to the data folder; empty: the text button
    };
    // Relative names are tried against the screens' folder and the resources folder. Both names
    // with ".." lead to the existing outside.png: "pictures/../../outside.png" goes down one
    // folder and up two, which ends in the data folder, so it must be refused although the file is
    // there.
    const Case cases[] = {
        {L"pictures/go.png", L"schematics/pictures/go.png"},
        {L"pictures\\go.png", L"schematics/pictures/go.png"},
        {L"stop.png", L"resources/stop.png"},
        {L"missing.png", L""},
        {L"../outside.png", L""},
        {L"pictures/../../outside.png", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.name));
        const wxString expected = *c.found ? Base() + wxT("/") + c.found : wxString();
        EXPECT_EQ(ControlItemPushButton::ResolvePictureFile(c.name), expected);
    }
    // An absolute path is refused even when the file exists.
    EXPECT_EQ(ControlItemPushButton::ResolvePictureFile(Base() + wxT("/outside.png")), wxString());
    // The same refusal seen through an item: no error is raised for the test to handle, and the
    // button falls back to its text.
    ControlItemPushButton* item = Make({{L"bitmap_file", lm::Variant((Base() + wxT("/outside.png")).ToStdWstring())}});
    EXPECT_FALSE(item->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    EXPECT_EQ(item->GetButton()->GetLabel(), wxT("Reset"));
}

// A button placed by a screen takes its picture from that screen's folder,
// which may be a folder below the screens' one or another data folder.
TEST_F(ControlItemPushButtonTest, APictureIsFoundInTheFolderOfTheScreenThatPlacedIt)
{
    wxFileName::Mkdir(Base() + wxT("/custom1/pictures"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    SavePicture(wxT("custom1/pictures/run.png"), 24, 12);
    // No screen file is written at this path. The lookup needs just the path, to derive the folder
    // the picture names are relative to.
    const wxString screen = Base() + wxT("/custom1/screen.xml");
    struct Case {
        const wchar_t* name;
        const wchar_t* found; // relative to the data folder; empty: the text button
    };
    // The last name points at a file that exists, reached from custom1 by going up one folder, so
    // the empty result shows that leaving the screen's folder is refused.
    const Case cases[] = {
        {L"pictures/run.png", L"custom1/pictures/run.png"},
        {L"pictures\\run.png", L"custom1/pictures/run.png"},
        // The screens' own folder is not the placing screen's.
        {L"pictures/go.png", L""},
        {L"stop.png", L"resources/stop.png"},
        {L"../schematics/pictures/go.png", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.name));
        const wxString expected = *c.found ? Base() + wxT("/") + c.found : wxString();
        EXPECT_EQ(ControlItemPushButton::ResolvePictureFile(c.name, screen), expected);
    }
    // As the screen file gives it: the screen's path under "basepath".
    ControlItemPushButton* item =
        Make({{L"bitmap_file", lm::Variant(L"pictures/run.png")}, {L"basepath", lm::Variant(screen.ToStdWstring())}});
    ASSERT_TRUE(item->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    // The 24 x 12 picture plus 2 pixels each way, which also tells it apart from the other
    // pictures of the fixture.
    EXPECT_EQ(item->GetButton()->GetSize(), wxSize(26, 14));
}

TEST_F(ControlItemPushButtonTest, AttributesReplaceTheParametersTexts)
{
    // The missing picture forces a text button, so the attribute's text can be read from it in
    // place of the parameter's "Reset".
    ControlItemPushButton* item =
        Make({{L"button_label", lm::Variant(L"Give back")}, {L"label", lm::Variant(L"Control")},
              {L"bitmap_file", lm::Variant(L"missing.png")}});
    EXPECT_EQ(item->GetButton()->GetLabel(), wxT("Give back"));
    EXPECT_EQ(item->GetLabelText(), wxT("Control"));
    // A missing picture and no text: the button says what the item's label says.
    doc.GetParameterVector()->SetProperty(kReset, wxT("button_label"), lm::Variant(L""), kAssign, nullptr);
    // The order of the fallback is picture, then button text, then label. With the button text now
    // empty, the label is what remains.
    ControlItemPushButton* unnamed = Make({{L"bitmap_file", lm::Variant(L"missing.png")}});
    EXPECT_FALSE(unnamed->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    EXPECT_EQ(unnamed->GetButton()->GetLabel(), wxT("Reset control"));
    // A picture without a text is named by the label in its tool tip.
    ControlItemPushButton* pictured = Make({{L"bitmap_file", lm::Variant(L"stop.png")}});
    ASSERT_TRUE(pictured->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    EXPECT_EQ(pictured->GetButton()->GetToolTipText(), wxT("Reset control"));
}

// A picture whose header declares more than a read may take is refused
// before it is decoded, in words that say it is too large, and the button
// shows its text; buttons that name one picture share one copy of it.
TEST_F(ControlItemPushButtonTest, APictureTooLargeIsRefusedAndOnePictureServesEveryButton)
{
    // The start of a PNG file: signature, then length and name of the header chunk. The explicit
    // length 16 is needed because the literal contains zero bytes, at which a plain string
    // constructor would stop.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height are stored with the highest byte first: 30000 is 0x7530, which gives the
    // bytes 00 00 75 30.
    for (const uint32_t side : {30000u, 30000u}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            huge += static_cast<char>((side >> shift) & 0xFF);
    }
    // The rest of the header and four bytes in the checksum's place end the file. There is no
    // image data, so the size can be known from the header alone.
    huge += std::string("\x08\x02\x00\x00\x00", 5) + std::string(4, '\0');
    ASSERT_TRUE(lmtest::WriteFileBytes(folder.File("resources/huge.png"), huge));
    ControlItemPushButton* refused = Make({{L"bitmap_file", lm::Variant(L"huge.png")}});
    EXPECT_FALSE(refused->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    EXPECT_EQ(refused->GetButton()->GetLabel(), wxT("Reset"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), wxT("E1004 Invalid bitmap file '") + Base() +
                                          wxT("/resources/huge.png'!\nError: picture too large to read (30000 x "
                                              "30000 pixels)"));

    // The cast gives null for a text button, which the assertions below catch before the bitmaps
    // are compared.
    auto* first = dynamic_cast<wxBitmapButton*>(Make({{L"bitmap_file", lm::Variant(L"stop.png")}})->GetButton());
    auto* second = dynamic_cast<wxBitmapButton*>(Make({{L"bitmap_file", lm::Variant(L"stop.png")}})->GetButton());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // IsSameAs compares the shared data behind the two bitmaps, not their pixels, so two separate
    // loads of one file would fail here.
    EXPECT_TRUE(first->GetBitmapLabel().IsSameAs(second->GetBitmapLabel())) << "a copy of its own";
}

TEST_F(ControlItemPushButtonTest, LayoutsAndTheUnknownLayout)
{
    ControlItemPushButton* left = Make({});
    EXPECT_TRUE(left->IsCreated());
    ControlItemPushButton* side = Make({{L"layout", lm::Variant(L"sidebar")}});
    EXPECT_TRUE(side->IsCreated());
    // The label starts after the side bar's number column and its border.
    wxWindow* label = side->FindWindow(wxT("staticText"));
    wxWindow* leftLabel = left->FindWindow(wxT("staticText"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(leftLabel, nullptr);
    // Taking the difference of the two layouts cancels the offset they have in common and leaves
    // the column width plus the 5 pixel border.
    EXPECT_EQ(label->GetPosition().x - leftLabel->GetPosition().x, side->GetValueTextWidth() + 5);
    EXPECT_EQ(messages.Count(), 0u);

    ControlItemPushButton* top = Make({{L"layout", lm::Variant(L"top")}});
    // An unknown layout leaves the item half built: the button exists but no sizer does. IsCreated
    // is therefore the test for success, not a non-null button.
    EXPECT_FALSE(top->IsCreated());
    EXPECT_EQ(top->GetSizer(), nullptr);
    EXPECT_NE(top->GetButton(), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998"))) << messages.LastMessage();
    EXPECT_EQ(messages.Messages().back().parent, nullptr);
}

TEST_F(ControlItemPushButtonTest, EveryClickWritesTrue)
{
    ControlItemPushButton* item = Make({});
    Press(item);
    // The value is put back to false so that the second press has to set it again; the check after
    // the loop would otherwise pass on the first press alone.
    doc.GetParameterVector()->SetProperty(kReset, wxT("value"), lm::Variant(false), kAssign, nullptr);
    Press(item);
    const auto writes = doc.CallsNamed("WriteParameterValue");
    ASSERT_EQ(writes.size(), 2u);
    for (const auto& write : writes) {
        EXPECT_EQ(write.id, kReset);
        EXPECT_EQ(write.key, wxT("value"));
        // The button passes no handler for the drive's reply, so a failure shows up through the
        // result of the write call itself.
        EXPECT_EQ(write.handler, nullptr);
    }
    EXPECT_TRUE(doc.GetPropertyBool(kReset, wxT("value"), false));
    // A refused write shows the document's error text.
    doc.answers.writeResult = 4;
    // With the document answering 4, the press must end in a single message box that carries the
    // text for that error and this parameter.
    Press(item);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.LastMessage(), doc.GetParameterErrorText(4, kReset));
}

} // namespace
