// The built program started with a drive's port, as a user starts it: the fake
// drive answers on a pseudo-terminal reached through the program's own COM
// alias, or over TCP on the drive's fixed port in a network of the test's own.
// A trace loaded into the program shows, from outside, the pages its frame
// docks and the menu commands queued to its windows.
#include "tests/support/testpaths.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/programrun_support.h"
#include "tests/support/privatenetwork.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxversion.h"
#include "src/comm/zspconnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 30000;
// The connect ends by reading the drive's second feature table.
constexpr uint32_t kLastConnectTable = 200;
// The drive's table of operating-panel records.
constexpr uint32_t kOperatingPanelTable = 90;
// The frame's read-all command, which the document posts once the drive is connected.
const std::string kReadAllLine = "menu 6003";

// Watches the program through the trace library.
void StartTraced(lmtest::ProgramRun& run, const std::vector<std::string>& arguments)
{
    run.SetEnvironment("LD_PRELOAD", lmtest::EventTraceLibrary());
    run.SetEnvironment("LM_EVENT_TRACE", run.HomeFile("trace"));
    ASSERT_TRUE(run.Start(arguments));
}

std::vector<std::string> TraceLines(const lmtest::ProgramRun& run)
{
    std::istringstream text(lmtest::ReadFileBytes(run.HomeFile("trace")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// Polls until the condition has held for holdMs on end, or the time is up. A
// hold guards a state that a window passing through can interrupt: a read
// dialog may be mapped a moment after the drive saw the read it shows.
bool WaitUntilSteady(const std::function<bool()>& condition, int holdMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    bool held = false;
    auto heldSince = end;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (!condition()) {
            held = false;
        } else {
            if (!held)
                heldSince = now;
            held = true;
            if (now - heldSince >= std::chrono::milliseconds(holdMs))
                return true;
        }
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Polls the condition until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition) { return WaitUntilSteady(condition, 0); }

// The trace holds the lines in this order (others may come between).
bool TraceHolds(const lmtest::ProgramRun& run, const std::vector<std::string>& wanted)
{
    auto next = wanted.begin();
    for (const std::string& line : TraceLines(run)) {
        if (next != wanted.end() && line == *next)
            ++next;
    }
    return next == wanted.end();
}

bool WaitForTraceSequence(const lmtest::ProgramRun& run, const std::vector<std::string>& wanted)
{
    return WaitUntil([&] { return TraceHolds(run, wanted); });
}

// From the frame's pages: connecting (the connection page), then connected and
// reading (the empty cockpit), with the read-all command posted once in between.
void ExpectConnectingThenReading(const lmtest::ProgramRun& run)
{
    EXPECT_TRUE(WaitForTraceSequence(run, {"pane Connect", kReadAllLine, "pane Schematic"})) << run.Stderr();
    const std::vector<std::string> lines = TraceLines(run);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kReadAllLine), 1);
}

// One controller on the board: the connect keeps to one bus address.
void ServeConnect(fakedrive::FakeDrive& drive)
{
    zsptest::PrepareForConnect(drive, 3, 0x0391);
}

bool HasReadTable(const fakedrive::FakeDrive& drive, uint32_t table)
{
    const std::vector<zsptest::Exchange> exchanges = zsptest::ExchangesOf(drive);
    return std::any_of(exchanges.begin(), exchanges.end(),
                       [&](const zsptest::Exchange& exchange) { return exchange.op == 'r' && exchange.where == table; });
}

bool WaitForConnect(const fakedrive::FakeDrive& drive)
{
    return WaitUntil([&drive] { return HasReadTable(drive, kLastConnectTable); });
}

// The mapped windows that the program shows.
std::vector<lmtest::ForeignWindow> ProgramWindows(const lmtest::ProgramRun& run)
{
    std::vector<lmtest::ForeignWindow> windows = lmtest::WaitForWindows(wxString(), 0);
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](const lmtest::ForeignWindow& window) { return window.pid != run.Pid(); }),
                  windows.end());
    return windows;
}

// Waits until the program shows count windows or the time is up.
std::vector<lmtest::ForeignWindow> WaitForProgramWindows(const lmtest::ProgramRun& run, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    for (;;) {
        std::vector<lmtest::ForeignWindow> windows = ProgramWindows(run);
        if (windows.size() >= count || std::chrono::steady_clock::now() >= end)
            return windows;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The program opened the port as its document, connected through to the end
// of the connect without a box and read the drive: its one window is the
// document's frame (an empty document title: any). The values it read were
// never saved, so the title marks the document changed ("*"), and closing the
// frame asks first and the program keeps running.
// readEnded tells from outside that the read dialog ended with OK.
void ExpectTheReadDriveAsTheDocument(lmtest::ProgramRun& run, const wxString& documentTitle,
                                     const wxString& screenshot, const std::function<bool()>& readEnded)
{
    ExpectConnectingThenReading(run);
    // The read dialog comes and goes; a box would stay as a second window.
    ASSERT_TRUE(WaitUntil(readEnded)) << run.Stderr();
    WaitUntilSteady([&] { return ProgramWindows(run).size() <= 1; }, 1000);
    const std::vector<lmtest::ForeignWindow> windows = ProgramWindows(run);
    ASSERT_EQ(windows.size(), 1u) << run.Stderr();
    // The frame names its document in front of the program's own title.
    const wxString documentPart = wxT(" - Inverter ") + lmx::GetProgramVersion();
    EXPECT_TRUE(windows.front().title.EndsWith(documentPart)) << windows.front().title;
    if (!documentTitle.empty()) {
        EXPECT_EQ(windows.front().title, documentTitle + documentPart);
    }
    lmtest::SaveScreenArea(windows.front().rect, screenshot);

    lmtest::RequestClose(windows.front());
    EXPECT_EQ(WaitForProgramWindows(run, 2).size(), 2u) << run.Stderr();
    EXPECT_EQ(run.WaitForExit(0), -1) << run.Stderr();
}

void ExpectTheDriveOpensAsTheDocument(lmtest::ProgramRun& run, fakedrive::FakeDrive& drive,
                                      const wxString& documentTitle, const wxString& screenshot)
{
    ASSERT_TRUE(WaitForConnect(drive)) << run.Stderr();
    // After the read dialog's OK the frame reads the operating-panel data.
    ExpectTheReadDriveAsTheDocument(run, documentTitle, screenshot,
                                    [&drive] { return HasReadTable(drive, kOperatingPanelTable); });
}

TEST(ProgramWithADrive, AComNameOpensTheDriveOnItsComAlias)
{
    for (const char* argument : {"COM7", "serial.zsp:COM7"}) {
        SCOPED_TRACE(argument);
        lmtest::ProgramRun run;
        fakedrive::FakeDrive drive;
        ASSERT_TRUE(drive.StartPty(7, run.ConfigDir() + "/dravonpc/ports"));
        ServeConnect(drive);
        StartTraced(run, {argument});
        ExpectTheDriveOpensAsTheDocument(run, drive, wxT("COM7*"), wxT("program_com7"));
    }
}

// A port named like "COM7" leaves no port text in the recent files, which the
// program keeps at its end (a full port text is opened as any path is). The
// drive stays silent, so the program is closed while it still connects.
TEST(ProgramWithADrive, AComNameLeavesNoPortInTheRecentFiles)
{
    lmtest::ProgramRun run;
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(7, run.ConfigDir() + "/dravonpc/ports"));
    StartTraced(run, {"COM7"});
    ASSERT_TRUE(WaitForTraceSequence(run, {"pane Connect"})) << run.Stderr();
    const std::vector<lmtest::ForeignWindow> windows = WaitForProgramWindows(run, 1);
    ASSERT_EQ(windows.size(), 1u) << run.Stderr();
    lmtest::RequestClose(windows.front());
    EXPECT_EQ(run.WaitForExit(kExitTimeoutMs), 0) << run.Stderr();
    const std::string config = lmtest::ReadFileBytes(run.ConfigDir() + "/Inverter.conf");
    EXPECT_NE(config.find("[LastRun/Files]"), std::string::npos) << config;
    EXPECT_EQ(config.find("COM7"), std::string::npos) << config;
}

TEST(ProgramWithADrive, ATcpPortTextOpensTheDriveInAPrivateNetwork)
{
    lmtest::ProgramRun run;
    fakedrive::FakeDrive drive;
    {
        // The drive and the program live in the private network; the test
        // thread returns to the host's network (and its X server) after the block.
        lmtest::PrivateNetwork network;
        ASSERT_TRUE(network.IsActive()) << network.Error();
        ASSERT_TRUE(drive.StartTcp(ZSP::Connection::kTcpPort));
        ServeConnect(drive);
        StartTraced(run, {"tcp.zsp:?127.0.0.1"});
    }
    // A drive over TCP has no COM name: the title names its address.
    ExpectTheDriveOpensAsTheDocument(run, drive, wxT("127.0.0.1*"), wxT("program_tcp"));
}

// The drive-support library built beside the program simulates a bus on COM1
// with a standard drive at address 1 and an E drive at address 2; the shipped
// brand texts make the program offer the second family.
TEST(ProgramWithADrive, ASecondFamilyPortTextOpensTheSimulatedDrive)
{
    const struct {
        const char* argument;
        const char* screenshot;
    } rows[] = {
        {"serial.axleassist:COM1[1]", "program_axleassist_standard"},
        {"serial.axleassist:COM1[2]", "program_axleassist_e"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        lmtest::ProgramRun run;
        StartTraced(run, {row.argument});
        // The parameter list is read first, then the values, each in a read dialog that ends with OK.
        const std::string readOk = "modal Data Transfer " + std::to_string(wxID_OK);
        ExpectTheReadDriveAsTheDocument(run, wxString(), wxString::FromUTF8(row.screenshot),
                                        [&run, &readOk] { return TraceHolds(run, {kReadAllLine, readOk, readOk}); });
    }
}

// Two second-family drives on the command line open together (also one drive
// named twice): each frame reads its drive in turn, a second transfer never
// waiting inside the first, and the program goes on answering: closing a frame
// asks about its unsaved values.
TEST(ProgramWithADrive, TwoSecondFamilyDrivesOnTheCommandLineAreBothRead)
{
    const struct {
        const char* first;
        const char* second;
        const wxChar* firstTitle;
        const wxChar* secondTitle;
        const wxChar* screenshot;
    } rows[] = {
        {"serial.axleassist:COM1[1]", "serial.axleassist:COM1[2]", wxT("COM1[1]*"), wxT("COM1[2]*"),
         wxT("program_two_drives")},
        {"serial.axleassist:COM1[1]", "serial.axleassist:COM1[1]", wxT("COM1[1]*"), wxT("COM1[1]*"),
         wxT("program_one_drive_twice")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second);
        lmtest::ProgramRun run;
        StartTraced(run, {row.first, row.second});
        const std::string readOk = "modal Data Transfer " + std::to_string(wxID_OK);
        const auto readsDone = [&run, &readOk] {
            const std::vector<std::string> lines = TraceLines(run);
            return std::count(lines.begin(), lines.end(), readOk) >= 4;
        };
        // The list and then the values, for each drive.
        ASSERT_TRUE(WaitUntil(readsDone)) << run.Stderr();
        WaitUntilSteady([&] { return ProgramWindows(run).size() <= 2; }, 1000);
        const auto sortedWindows = [&run] {
            std::vector<lmtest::ForeignWindow> found = ProgramWindows(run);
            std::sort(found.begin(), found.end(),
                      [](const lmtest::ForeignWindow& a, const lmtest::ForeignWindow& b) { return a.title < b.title; });
            return found;
        };
        const wxString programPart = wxT(" - Inverter ") + lmx::GetProgramVersion();
        // A frame's title takes its mark once the frame has handled the read's
        // last values, which on a loaded machine comes a while after the transfer ended.
        WaitUntil([&] {
            const std::vector<lmtest::ForeignWindow> found = sortedWindows();
            return found.size() == 2 && found[0].title == row.firstTitle + programPart &&
                   found[1].title == row.secondTitle + programPart;
        });
        std::vector<lmtest::ForeignWindow> windows = sortedWindows();
        ASSERT_EQ(windows.size(), 2u) << run.Stderr();
        EXPECT_EQ(windows[0].title, row.firstTitle + programPart);
        EXPECT_EQ(windows[1].title, row.secondTitle + programPart);
        lmtest::SaveScreenArea(windows[1].rect, row.screenshot);

        lmtest::RequestClose(windows[0]);
        EXPECT_EQ(WaitForProgramWindows(run, 3).size(), 3u) << run.Stderr();
        EXPECT_EQ(run.WaitForExit(0), -1) << run.Stderr();
    }
}

} // namespace
