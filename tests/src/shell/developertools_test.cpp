/*
 * Covers the external tools listed in developer/tools.csv, from the text of a line to the running
 * process, and the rule that keeps data file names inside their folder. The plain functions are
 * tested with tables of input and result. ToolListTest points the program data folder at a
 * temporary one, writes a list there and lets MainFrame::ReadToolList read it, while a recorder
 * collects the messages. The last test starts a real script.
 */
#include "src/kit/datapath.h"
#include "src/shell/developertools.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/support/cp1252bytes.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include "common.wx/lmxrestext.h"

#include <wx/filefn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(ToolLineTest, FieldsAndValidityFollowTheLine)
{
    struct Case {
        const char* line;
        const char* name;
        const char* type;
        const char* command;
        bool valid;
    };
    // Comma, semicolon and tab all separate fields, and a fourth field is ignored. A line is valid
    // with three fields and a type of exactly wait or nowait.
    const Case cases[] = {
        {"Flash,wait,bin/flash", "Flash", "wait", "bin/flash", true},
        {"Flash;nowait;bin/flash", "Flash", "nowait", "bin/flash", true},
        {"Flash\twait\tbin/flash\textra", "Flash", "wait", "bin/flash", true},
        // The type is compared with its case.
        {"Flash,Wait,bin/flash", "Flash", "Wait", "bin/flash", false},
        {"Flash,later,bin/flash", "Flash", "later", "bin/flash", false},
        // The dialect drops an empty first or last field: fewer than three remain.
        {",wait,bin/flash", nullptr, nullptr, nullptr, false},
        {"Flash,wait,", nullptr, nullptr, nullptr, false},
        {"Flash, ,bin/flash", "Flash", "", "bin/flash", false},
        {"Flash,wait", "Flash", "wait", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ToolLine tool = ParseToolLine(wxString::FromUTF8(c.line));
        // Rows with a null name check only that the line is invalid. What the fields hold in that
        // case is left open.
        if (c.name) {
            EXPECT_EQ(tool.name, c.name);
            EXPECT_EQ(tool.type, c.type);
            EXPECT_EQ(tool.command, c.command);
        }
        EXPECT_EQ(tool.valid, c.valid);
    }
}

TEST(ToolPathTest, RelativeCommandsCountFromTheProgramFolder)
{
    EXPECT_EQ(ResolveToolPath(wxT("tools/flash"), wxT("/opt/prog")), wxT("/opt/prog/tools/flash"));
    // Dot parts are resolved as well: ./a/../flash goes into a and out again, which leaves flash
    // directly in the program folder. An absolute command is kept as it is.
    EXPECT_EQ(ResolveToolPath(wxT("./a/../flash"), wxT("/opt/prog")), wxT("/opt/prog/flash"));
    EXPECT_EQ(ResolveToolPath(wxT("/usr/bin/flash"), wxT("/opt/prog")), wxT("/usr/bin/flash"));
}

TEST(DataPathTest, NamesStayInsideTheirFolder)
{
    struct Case {
        const wxChar* name;
        const wxChar* expected;
    };
    // An empty result means the name was refused. Backslashes count as separators on every
    // platform, so sub\pump.xml becomes sub/pump.xml and ..\secret.xml is refused like its slash
    // form. In sub/../../secret.xml one step down and two up end in /data, outside the folder.
    const Case cases[] = {
        {wxT("cockpit.xml"), wxT("/data/schematics/cockpit.xml")},
        {wxT("sub\\pump.xml"), wxT("/data/schematics/sub/pump.xml")},
        {wxT("./pump.xml"), wxT("/data/schematics/pump.xml")},
        {wxT("../secret.xml"), wxT("")},
        {wxT("sub/../../secret.xml"), wxT("")},
        {wxT("..\\secret.xml"), wxT("")},
        {wxT("/etc/passwd"), wxT("")},
        {wxT("\\etc\\passwd"), wxT("")},
        {wxT("~/x.xml"), wxT("")},
        {wxT(""), wxT("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolvePathInside(wxT("/data/schematics"), c.name), c.expected);
    }
}

class ToolListTest : public testing::Test {
protected:
    ToolListTest()
    {
        // The data folder is a global setting and must be set before a test reads the list. The
        // destructor clears it before the members, dir among them, are destroyed.
        lmx::SetProgramDataDir(wxString::FromUTF8(dir.Path()));
        fs::create_directories(dir.File("developer"));
    }
    ~ToolListTest() override { lmx::SetProgramDataDir(wxString()); }

    std::string ListPath() const { return dir.File("developer/tools.csv"); }
    // Returns void because ASSERT_TRUE can only be used in a function without a result.
    void WriteList(const std::string& text) const { ASSERT_TRUE(lmtest::WriteFileBytes(ListPath(), text)); }

    lmtest::TempDir dir;
    lmtest::MessageRecorder messages;
};

TEST_F(ToolListTest, AMissingListIsSilent)
{
    EXPECT_TRUE(MainFrame::ReadToolList(nullptr).empty());
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ToolListTest, AListWithOnlyAHeaderHasNoTools)
{
    WriteList("name,type,command\n");
    EXPECT_TRUE(MainFrame::ReadToolList(nullptr).empty());
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ToolListTest, EveryBadLineIsReportedWithItsNumberAndSkipped)
{
    WriteList("name,wait,header is never read\n"
              "Flash,wait,bin/flash\n"
              "\n"
              "Capital,Wait,bin/x\n"
              "Short;nowait\n"
              "Log\tnowait\tbin/log\n"
              "NoCommand,nowait,\n");
    const wxArrayString lines = MainFrame::ReadToolList(nullptr);
    // The good lines come back unchanged, each with its own separator, so a caller has to parse
    // them again.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], wxT("Flash,wait,bin/flash"));
    EXPECT_EQ(lines[1], wxT("Log\tnowait\tbin/log"));
    ASSERT_EQ(messages.Count(), 3u);
    EXPECT_EQ(messages.Messages()[0].message,
              wxT("E1011 Error in line 4 in developer\\tools.csv:\nname = 'Capital'\ntype = 'Wait'\ncommand = 'bin/x'"));
    EXPECT_EQ(messages.Messages()[1].message,
              wxT("E1011 Error in line 5 in developer\\tools.csv:\nname = 'Short'\ntype = 'nowait'\ncommand = ''"));
    EXPECT_TRUE(messages.Messages()[2].message.StartsWith(wxT("E1011 Error in line 7 ")));
}

// A list saved by an 8-bit editor holds Windows-1252: 0x80 is the euro sign.
TEST_F(ToolListTest, AnEightBitListReadsAsWindows1252)
{
    // The name is made of high bytes only, so a wrong character set would show in the comparison.
    // Falling back to the 8-bit reading is no error and gives no message.
    WriteList("name,type,command\n" + lmtest::Cp1252HighBytes() + ",nowait,bin/tool\n");
    const wxArrayString lines = MainFrame::ReadToolList(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], wxString(lmtest::Cp1252HighChars()) + wxT(",nowait,bin/tool"));
    EXPECT_EQ(messages.Count(), 0u);
}

// Root reads any file: the check runs as an unprivileged user.
TEST_F(ToolListTest, AnUnreadableListShowsE1003)
{
    WriteList("name,type,command\nFlash,wait,bin/flash\n");
    // The list is written first, while this process can still do so; only then does the folder
    // change hands and the file lose its permissions.
    lmtest::GiveToUnprivileged(dir.Path());
    fs::permissions(ListPath(), fs::perms::none);
    const wxString expected = wxT("E1003 Can not open '") + wxString::FromUTF8(ListPath()) + wxT("'!");
    EXPECT_TRUE(lmtest::RunUnprivileged([&](std::string& why) {
        lmtest::MessageRecorder recorder;
        const wxArrayString lines = MainFrame::ReadToolList(nullptr);
        // The text is filled in before the verdict, so that a failure can tell which of the three
        // conditions did not hold.
        why = "lines " + std::to_string(lines.size()) + ", message '" + recorder.LastMessage().ToStdString() + "'";
        return lines.empty() && recorder.Count() == 1 && recorder.LastMessage() == expected;
    }));
}

// A tool runs in its own folder; this program's working directory stays.
TEST(ExternalCommandTest, TheToolRunsInItsFolderWithoutAShell)
{
    lmtest::TempDir dir;
    fs::create_directories(dir.File("tool dir"));
    // A name with a blank and a semicolon is one program name, never split or run by a shell.
    const std::string script = dir.File("tool dir/report;touch injected");
    // The script writes to a relative path, so the place where where.txt appears shows the folder
    // it ran in.
    ASSERT_TRUE(lmtest::WriteFileBytes(script, "#!/bin/sh\npwd > where.txt\n"));
    fs::permissions(script, fs::perms::owner_all);
    const wxString before = wxGetCwd();

    EXPECT_TRUE(StartExternalCommand(wxString::FromUTF8(script), true));

    EXPECT_EQ(wxGetCwd(), before);
    // The file is read straight after the call, so the tool must have finished by the time
    // StartExternalCommand returns.
    EXPECT_EQ(lmtest::ReadFileBytes(dir.File("tool dir/where.txt")), dir.File("tool dir") + "\n");
    // Had a shell split the name at the semicolon, touch would have left this file in the tool's
    // folder or in the current one, so both are checked.
    EXPECT_FALSE(fs::exists(dir.File("tool dir/injected")));
    EXPECT_FALSE(fs::exists("injected"));
}

} // namespace
