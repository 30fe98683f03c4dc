// The built program, started as a user would start it on the X server.
#include "tests/src/shell/programrun_support.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxversion.h"

#include <gtest/gtest.h>

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 30000;

std::string ConfigFile(const lmtest::ProgramRun& run)
{
    return lmtest::ReadFileBytes(run.ConfigDir() + "/Inverter.conf");
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The lines of a "[name]" group of the configuration file; empty when it has none.
std::string ConfigGroup(const std::string& config, const std::string& name)
{
    const std::string header = "[" + name + "]\n";
    const size_t start = config.find(header);
    if (start == std::string::npos)
        return std::string();
    const size_t first = start + header.size();
    const size_t end = config.find("\n[", first);
    return config.substr(first, end == std::string::npos ? std::string::npos : end + 1 - first);
}

} // namespace

TEST(Program, OpensItsMainFrameAndLeavesItsSettingsOnClose)
{
    lmtest::ProgramRun run;
    ASSERT_TRUE(run.Start({}));
    const wxString title = wxT("Inverter ") + lmx::GetProgramVersion();
    // A box shown during start-up would hold the frame back: the frame comes up alone.
    const std::vector<lmtest::ForeignWindow> windows = lmtest::WaitForWindows(wxT("Inverter"), kStartTimeoutMs);
    ASSERT_EQ(windows.size(), 1u) << run.Stderr();
    const lmtest::ForeignWindow& frame = windows.front();
    EXPECT_EQ(frame.title, title);
    EXPECT_EQ(frame.rect.GetSize(), wxSize(1000, 700));
    EXPECT_EQ(frame.minSize, wxSize(700, 500));
    lmtest::SaveScreenArea(frame.rect, wxT("program_welcome"));

    lmtest::RequestClose(frame);
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 0) << run.Stderr();
    const std::string config = ConfigFile(run);
    EXPECT_TRUE(Contains(config, "[LastRun/App]\nAccessLevel=2\nFilePath=")) << config;
    const std::string frameGroup = ConfigGroup(config, "LastRun/WndMainFrame");
    EXPECT_TRUE(Contains(frameGroup, "Width=1000\n")) << config;
    EXPECT_TRUE(Contains(frameGroup, "Height=700\n")) << config;
    EXPECT_TRUE(run.Stderr().empty()) << run.Stderr();
}

TEST(Program, LanguageOptionStoresTheLanguageAndEndsWithoutAWindow)
{
    lmtest::ProgramRun run;
    ASSERT_TRUE(run.Start({"-l", "de_DE"}));
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 255);
    EXPECT_EQ(run.Stdout(), "Inverter: de_DE\n");
    const std::string config = ConfigFile(run);
    EXPECT_TRUE(Contains(config, "LanguageId=de_DE")) << config;
    // A main frame leaves its place behind when it closes; the session its access level.
    EXPECT_FALSE(Contains(config, "LastRun/WndMainFrame")) << config;
    EXPECT_FALSE(Contains(config, "LastRun/App")) << config;
}

TEST(Program, HelpAndUnknownSwitchesEndWithTheUsage)
{
    for (const char* argument : {"-?", "--help", "-z", "--nothing"}) {
        SCOPED_TRACE(argument);
        lmtest::ProgramRun run;
        ASSERT_TRUE(run.Start({argument}));
        EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 255);
        const std::string console = run.Stdout() + run.Stderr();
        EXPECT_TRUE(Contains(console, "--batch")) << console;
        EXPECT_TRUE(Contains(console, "Set program language")) << console;
        const std::string config = ConfigFile(run);
        EXPECT_FALSE(Contains(config, "LastRun/App")) << config;
        EXPECT_FALSE(Contains(config, "LastRun/WndMainFrame")) << config;
    }
}
