// The built program, started as a user would start it on the X server.
#include "tests/src/shell/programrun_support.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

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

TEST(Program, LanguageOptionStoresAnInstalledLanguageAndEndsWithoutAWindow)
{
    lmtest::ProgramRun run;
    ASSERT_TRUE(run.Start({"-l", "en_US"}));
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 255);
    EXPECT_EQ(run.Stdout(), "Inverter: en_US\n");
    const std::string config = ConfigFile(run);
    EXPECT_TRUE(Contains(config, "LanguageId=en_US")) << config;
    // A main frame leaves its place behind when it closes; the session its access level.
    EXPECT_FALSE(Contains(config, "LastRun/WndMainFrame")) << config;
    EXPECT_FALSE(Contains(config, "LastRun/App")) << config;
}

TEST(Program, LanguageOptionRefusesALanguageThatIsNotInstalled)
{
    lmtest::ProgramRun run;
    ASSERT_TRUE(run.Start({"-l", "de_DE"}));
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 1);
    const std::string console = run.Stdout() + run.Stderr();
    EXPECT_TRUE(Contains(console, "'de_DE' is not installed")) << console;
    EXPECT_FALSE(Contains(ConfigFile(run), "LanguageId")) << ConfigFile(run);
}

// A language stored by an older version, or whose files were removed since.
class ProgramWithAMissingLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lmtest::WriteFileBytes(run.ConfigDir() + "/Inverter.conf", "LanguageId=de_DE\n"));
    }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    // The program's mapped windows once there are `count` of them (or the time is up).
    std::vector<lmtest::ForeignWindow> WindowsOfProgram(size_t count, int timeoutMs)
    {
        std::vector<lmtest::ForeignWindow> own;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            own.clear();
            for (const lmtest::ForeignWindow& window : lmtest::WaitForWindows(wxString(), 200)) {
                if (window.pid == run.Pid())
                    own.push_back(window);
            }
            if (own.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return own;
    }

    lmtest::ProgramRun run;
};

TEST_F(ProgramWithAMissingLanguage, HelpIsGivenWithoutWaiting)
{
    ASSERT_TRUE(run.Start({"-?"}));
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 255);
    EXPECT_TRUE(Contains(run.Stdout() + run.Stderr(), "--batch")) << run.Stderr();
}

TEST_F(ProgramWithAMissingLanguage, ABatchRunSaysSoOnceOnTheConsoleAndGoesOnInEnglish)
{
    for (const char* quiet : {"", "-q"}) {
        SCOPED_TRACE(quiet);
        lmtest::ProgramRun each;
        ASSERT_TRUE(lmtest::WriteFileBytes(each.ConfigDir() + "/Inverter.conf", "LanguageId=de_DE\n"));
        std::vector<std::string> arguments{"-b"};
        if (*quiet)
            arguments.push_back(quiet);
        ASSERT_TRUE(each.Start(arguments));
        EXPECT_EQ(each.WaitForExit(kExitTimeoutMs), 1);
        const std::string console = each.Stdout() + each.Stderr();
        EXPECT_EQ(Count(console, "de_DE"), 1u) << console;
        EXPECT_TRUE(Contains(console, "the program uses English")) << console;
        EXPECT_TRUE(Contains(console, "E131 Batch mode without anything to do!")) << console;
    }
}

TEST_F(ProgramWithAMissingLanguage, AnInteractiveStartShowsOneBoxOverTheEnglishFrame)
{
    ASSERT_TRUE(run.Start({}));
    const std::vector<lmtest::ForeignWindow> shown = WindowsOfProgram(2, kStartTimeoutMs);
    ASSERT_EQ(shown.size(), 2u) << run.Stderr();
    const wxString frameTitle = wxT("Inverter ") + lmx::GetProgramVersion();
    const auto box = std::find_if(shown.begin(), shown.end(),
                                  [&](const lmtest::ForeignWindow& window) { return window.title != frameTitle; });
    ASSERT_NE(box, shown.end());
    lmtest::SaveScreenArea(box->rect, wxT("program_missing_language"));
    lmtest::RequestClose(*box);
    // The box goes, and no second one follows.
    std::vector<lmtest::ForeignWindow> after;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitTimeoutMs);
    do {
        after = WindowsOfProgram(1, 1000);
    } while (after.size() != 1 && std::chrono::steady_clock::now() < end);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    after = WindowsOfProgram(1, 1000);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().title, frameTitle);
    lmtest::RequestClose(after.front());
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 0) << run.Stderr();
    EXPECT_TRUE(Contains(run.Stderr(), "'de_DE' is not installed")) << run.Stderr();
}

TEST(Program, AFreshAccountGetsItsConfigurationFolder)
{
    lmtest::ProgramRun run;
    ASSERT_EQ(rmdir(run.ConfigDir().c_str()), 0);
    ASSERT_TRUE(run.Start({}));
    const std::vector<lmtest::ForeignWindow> windows = lmtest::WaitForWindows(wxT("Inverter"), kStartTimeoutMs);
    ASSERT_EQ(windows.size(), 1u) << run.Stderr();
    lmtest::RequestClose(windows.front());
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 0) << run.Stderr();
    EXPECT_TRUE(Contains(ConfigFile(run), "[LastRun/App]")) << ConfigFile(run);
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
