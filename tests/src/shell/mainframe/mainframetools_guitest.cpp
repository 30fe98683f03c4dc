// Developer tools from the Extra menu: listed at level 5, run without a shell,
// and a "wait" tool has the drive's port to itself while it runs.
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/shell/mainframe/menurules.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxrestext.h"

#include <wx/menu.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;

class ToolTest : public MainFrameTest {
protected:
    // The data folder is pointed at the temporary directory before a test opens a frame, because
    // the tool list is read from it while the frame is built. dir is a member, so the directory
    // already exists when this body runs.
    ToolTest()
    {
        lmx::SetProgramDataDir(wxString::FromUTF8(dir.Path()));
        fs::create_directories(dir.File("developer"));
        // A harmless tool: it notes that it ran, in its own folder.
        WriteTool("ran.sh", "#!/bin/sh\necho ran >> ran.txt\n");
        // The header and the first tool use commas, the second tool uses semicolons, and both rows
        // are expected to be read. Waiting becomes tool 0 and Beside tool 1, the indexes passed to
        // Run.
        const std::string list = "name,type,command\n"
                                 "Waiting,wait," + dir.File("ran.sh") + "\n"
                                 "Beside;nowait;" + dir.File("ran.sh") + "\n";
        lmtest::WriteFileBytes(dir.File("developer/tools.csv"), list);
    }
    ~ToolTest() override { lmx::SetProgramDataDir(wxString()); }

    void WriteTool(const std::string& name, const std::string& text)
    {
        lmtest::WriteFileBytes(dir.File(name), text);
        // The tool is started without a shell, so the script itself needs the execute bit.
        fs::permissions(dir.File(name), fs::perms::owner_all);
    }

    // The level has to be set first: opening the document builds the frame, and that is when the
    // list is read or skipped.
    MainFrame* OpenAtLevel(int level, const wxString& port, lmtest::TestFamilyDocument** opened)
    {
        SetAccessLevel(level);
        *opened = OpenDocument(port);
        return FrameOf(*opened);
    }

    void Run(MainFrame* frame, int index)
    {
        wxPostEvent(frame, wxCommandEvent(wxEVT_MENU, cmd::FirstTool + index));
        Settle();
    }

    lmtest::TempDir dir;
    lmtest::MessageRecorder messages;
};

TEST_F(ToolTest, TheListIsReadAtLevelFiveOnly)
{
    lmtest::TestFamilyDocument* doc = nullptr;
    MainFrame* frame = OpenAtLevel(4, wxT("serial.zsp:COM3"), &doc);
    EXPECT_TRUE(frame->GetToolLines().empty());
    EXPECT_EQ(frame->GetMenuBar()->FindItem(cmd::FirstTool + 1), nullptr);
    manager->CloseDocument(doc, true);
    // The list is read when a frame is built.
    frame->Destroy();
    Settle();

    frame = OpenAtLevel(5, wxT("serial.zsp:COM3"), &doc);
    ASSERT_EQ(frame->GetToolLines().size(), 2u);
    wxMenuItem* second = frame->GetMenuBar()->FindItem(cmd::FirstTool + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetItemLabelText(), frame->GetToolLines()[1]);
}

TEST_F(ToolTest, AWaitToolReleasesAConnectedDriveAndReconnectsIt)
{
    lmtest::TestFamilyDocument* doc = nullptr;
    MainFrame* frame = OpenAtLevel(5, wxT("serial.zsp:COM3"), &doc);
    doc->answers.connected = true;
    doc->answers.comThread = true;
    bool ranBeforeReconnect = false;
    // The order is caught at the moment of the reconnect: if OpenDevice came before the script had
    // run, ran.txt would not exist yet and the flag would stay false.
    doc->onCall = [&](const lmtest::TestFamilyDocument::Call& call) {
        if (call.name == "OpenDevice")
            ranBeforeReconnect = fs::exists(dir.File("ran.txt"));
    };
    // Calls made while opening the document are dropped, so the counts below cover the tool run
    // alone.
    doc->ClearCalls();
    Run(frame, 0);
    EXPECT_TRUE(fs::exists(dir.File("ran.txt")));
    EXPECT_TRUE(ranBeforeReconnect);
    // Releasing the thread is where the document stops a drive under manual control.
    EXPECT_EQ(doc->CountCalls("ReleaseComThread"), 1u);
    EXPECT_EQ(doc->CountCalls("OpenDevice"), 1u);
    // The callback refers to local variables of this test, while the document can live on after
    // it.
    doc->onCall = nullptr;
}

TEST_F(ToolTest, AWaitToolOnAFileDocumentTouchesNothing)
{
    lmtest::TestFamilyDocument* doc = nullptr;
    MainFrame* frame = OpenAtLevel(5, wxT("serial.zsp:COM3"), &doc);
    doc->answers.connected = false;
    doc->ClearCalls();
    Run(frame, 0);
    EXPECT_TRUE(fs::exists(dir.File("ran.txt")));
    EXPECT_EQ(doc->CountCalls("ReleaseComThread"), 0u);
    EXPECT_EQ(doc->CountCalls("OpenDevice"), 0u);
}

TEST_F(ToolTest, ANowaitToolRunsBesideTheProgram)
{
    lmtest::TestFamilyDocument* doc = nullptr;
    MainFrame* frame = OpenAtLevel(5, wxT("serial.zsp:COM3"), &doc);
    doc->answers.connected = true;
    doc->ClearCalls();
    Run(frame, 1);
    // The program does not wait for this tool, so its file may appear late; the loop gives it up
    // to 200 pauses of 10 ms, about two seconds, plus the time spent in Settle.
    for (int i = 0; i < 200 && !fs::exists(dir.File("ran.txt")); ++i) {
        wxMilliSleep(10);
        Settle();
    }
    EXPECT_TRUE(fs::exists(dir.File("ran.txt")));
    EXPECT_EQ(doc->CountCalls("ReleaseComThread"), 0u);
}

} // namespace
