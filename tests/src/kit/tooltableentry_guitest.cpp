/*
 * Checks that a ToolTableEntry built from a name gives the command id, texts and picture of that
 * row, and that AddTo turns it into a tool on a real wxToolBar. The fixture points the global
 * resources directory at the source tree before an entry looks for its picture; the test for bad
 * pictures points it at a temporary directory instead. A MessageRecorder catches what is reported,
 * so tests can demand silence or an exact text.
 */
#include "tests/support/testpaths.h"
#include "src/kit/tooltableentry.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxrestext.h"

#include <wx/frame.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A tool bar in a frame of its own, as a frame builds it.
class ToolTableTest : public testing::Test {
protected:
    // Sets the resources directory first, then builds the frame and lets it create the tool bar,
    // so the bar is the frame's child.
    ToolTableTest()
    {
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        frame = new wxFrame(nullptr, wxID_ANY, wxT("tools"), wxDefaultPosition, wxSize(900, 200));
        toolBar = frame->CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TEXT, wxID_ANY, wxT("toolbar"));
    }
    ~ToolTableTest() override
    {
        // Destroying the frame takes the tool bar with it, so the bar is not deleted separately.
        frame->Destroy();
        // The directory is a global setting that outlives the fixture; without the reset, later
        // tests would still look in this one's directory.
        lmx::SetResourcesDir(wxString());
    }

    wxFrame* frame;
    wxToolBar* toolBar;
};

TEST_F(ToolTableTest, RowsGiveTheirCommandTextsAndPicture)
{
    // The name is only the lookup key and can differ from the label: readPAR shows "Read" and
    // fdownload shows "Download".
    struct Row {
        const wxChar* name;
        int id;
        const wxChar* label;
        const wxChar* shortHelp;
        const wxChar* longHelp;
    };
    const Row rows[] = {
        {wxT("open"), wxID_OPEN, wxT("Open"), wxT("Open file"), wxT("Open file")},
        {wxT("connect"), 6001, wxT("Connect"), wxT("Connect to device"), wxT("Connect to device")},
        {wxT("write"), 6004, wxT("Write"), wxT("Write parametervalues to device"), wxT("Write parameter values to device")},
        {wxT("readPAR"), 6003, wxT("Read"), wxT("Read parameters from device"), wxT("Read parameters from device")},
        {wxT("fdownload"), 6007, wxT("Download"), wxT("Write all data from file to device"),
         wxT("Write all data from file to device")},
        {wxT("lut"), 6017, wxT("Lookup Table"), wxT("Show lookup table"), wxT("Show lookup table")},
        {wxT("disconnect"), 6002, wxT("Disconnect"), wxT("Disconnect from device"), wxT("Disconnect from device")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolTableEntry entry(row.name);
        ASSERT_TRUE(entry.IsValid());
        EXPECT_EQ(entry.GetId(), row.id);
        EXPECT_EQ(entry.GetLabel(), row.label);
        EXPECT_EQ(entry.GetShortHelp(), row.shortHelp);
        EXPECT_EQ(entry.GetLongHelp(), row.longHelp);
        EXPECT_TRUE(entry.GetBitmap().IsOk());
        // Only 6002 is added as a check tool; the look at its kind after the loop shows that AddTo
        // passes the kind on.
        entry.AddTo(toolBar, row.id == 6002 ? wxITEM_CHECK : wxITEM_NORMAL);
        ASSERT_NE(toolBar->FindById(row.id), nullptr);
        EXPECT_EQ(toolBar->GetToolShortHelp(row.id), row.shortHelp);
        EXPECT_EQ(toolBar->GetToolLongHelp(row.id), row.longHelp);
    }
    EXPECT_EQ(toolBar->FindById(6002)->GetKind(), wxITEM_CHECK);
    // wxToolBar needs Realize after tools were added, before the bar is shown for the screenshot.
    toolBar->Realize();
    frame->Show();
    lmtest::SaveScreenshot(toolBar, wxT("tooltable"));
}

TEST_F(ToolTableTest, AnUnknownNameAddsNothingAndSaysNothing)
{
    lmtest::MessageRecorder recorder;
    // "Open" differs from the existing row "open" only in its capital, so the lookup must respect
    // case.
    for (const wxChar* name : {wxT(""), wxT("Open"), wxT("nothing")}) {
        const ToolTableEntry entry(name);
        EXPECT_FALSE(entry.IsValid()) << name;
        EXPECT_EQ(entry.GetId(), 0);
        EXPECT_EQ(entry.GetLabel(), wxT("Unknown"));
        EXPECT_EQ(entry.GetShortHelp(), wxT("Unknown"));
        EXPECT_EQ(entry.GetLongHelp(), wxT("Unknown"));
        EXPECT_TRUE(entry.GetBitmapPath().empty());
        EXPECT_FALSE(entry.GetBitmap().IsOk());
        // Adding an invalid entry must be a silent no-op; the tool count and message count after
        // the loop cover all three names.
        entry.AddTo(toolBar);
    }
    EXPECT_EQ(toolBar->GetToolsCount(), 0u);
    EXPECT_EQ(recorder.Count(), 0u);
    // The placeholder row has no texts.
    const ToolTableEntry dummy(wxT("dummy"));
    // Unlike an unknown name, this row exists: it is valid, and its label is a single blank
    // instead of "Unknown".
    EXPECT_TRUE(dummy.IsValid());
    EXPECT_EQ(dummy.GetLabel(), wxT(" "));
    EXPECT_TRUE(dummy.GetShortHelp().empty());
}

TEST_F(ToolTableTest, CustomToolsWithoutTextsStillShowTheirPictures)
{
    lmtest::MessageRecorder recorder;
    // Listed in the order of the names: i = 0 gives custom1 with 6037, i = 3 gives custom4 with
    // 6040.
    const int ids[] = {6037, 6038, 6039, 6040};
    for (int i = 0; i < 4; ++i) {
        const wxString name = wxString::Format(wxT("custom%d"), i + 1);
        SCOPED_TRACE(name);
        const ToolTableEntry entry(name);
        EXPECT_EQ(entry.GetId(), ids[i]);
        EXPECT_TRUE(entry.GetBitmapPath().EndsWith(wxT("/resources/") + name + wxT(".png")));
        // The texts are empty and not "Unknown", which tells a row without texts from a name that
        // was not found.
        EXPECT_TRUE(entry.GetLabel().empty());
        EXPECT_TRUE(entry.GetShortHelp().empty());
        EXPECT_TRUE(entry.GetLongHelp().empty());
        entry.AddTo(toolBar);
        EXPECT_NE(toolBar->FindById(ids[i]), nullptr);
    }
    EXPECT_EQ(recorder.Count(), 0u) << recorder.LastMessage();
}

TEST_F(ToolTableTest, TheReadAndWriteVariantsShareCommandAndPictureButNotTheirHelp)
{
    // Three names lead to one command, 6003, with the same picture and label; only the help texts
    // tell them apart.
    const ToolTableEntry read(wxT("read")), readPar(wxT("readPAR")), readMmi(wxT("readMMI"));
    for (const ToolTableEntry* entry : {&readPar, &readMmi}) {
        EXPECT_EQ(entry->GetId(), 6003);
        EXPECT_EQ(entry->GetBitmapPath(), read.GetBitmapPath());
        EXPECT_EQ(entry->GetLabel(), read.GetLabel());
        EXPECT_NE(entry->GetShortHelp(), read.GetShortHelp());
        EXPECT_NE(entry->GetLongHelp(), read.GetLongHelp());
    }
    // Both differing from "read" does not yet prove that they differ from each other.
    EXPECT_NE(readPar.GetShortHelp(), readMmi.GetShortHelp());
    const ToolTableEntry write(wxT("write")), writeMmi(wxT("writeMMI"));
    EXPECT_EQ(writeMmi.GetId(), write.GetId());
    EXPECT_EQ(writeMmi.GetBitmapPath(), write.GetBitmapPath());
    EXPECT_NE(writeMmi.GetShortHelp(), write.GetShortHelp());
}

TEST_F(ToolTableTest, AMissingOrBrokenPictureIsReportedAndLeavesTheToolOut)
{
    lmtest::TempDir dir;
    // Replaces the directory set by the fixture, whose destructor resets it again.
    lmx::SetResourcesDir(wxString::FromUTF8(dir.Path()));
    // Only save.png exists, and its content is no image, so "save" gets as far as decoding (E1102)
    // while "open" and "help" fail on the missing file (E1101). The temporary stream closes at the
    // end of the statement, so the text is on disk before the entry reads it.
    std::ofstream(dir.Path() + "/save.png") << "not a picture";
    lmtest::MessageRecorder recorder;

    ToolTableEntry(wxT("open")).AddTo(toolBar);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxString::Format(wxT("E1101 Tool 'open' ('Open') can not open bitmap file '%s'!"),
                                                       wxString::FromUTF8(dir.Path() + "/open.png")));
    ToolTableEntry(wxT("save")).AddTo(toolBar);
    // The recorder is not cleared in between, so the count rises by exactly one per bad picture.
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.LastMessage(), wxString::Format(wxT("E1102 Tool 'save' ('Save') invalid bitmap file '%s'!"),
                                                       wxString::FromUTF8(dir.Path() + "/save.png")));
    ToolTableEntry(wxT("help")).AddTo(toolBar);
    ASSERT_EQ(recorder.Count(), 3u);
    EXPECT_EQ(recorder.LastMessage(), wxString::Format(wxT("E1101 Tool 'help' ('Help') can not open bitmap file '%s'!"),
                                                       wxString::FromUTF8(dir.Path() + "/help.png")));
    EXPECT_EQ(toolBar->GetToolsCount(), 0u);
}

} // namespace
