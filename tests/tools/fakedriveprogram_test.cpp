// The fake drive program as a tester starts it by hand: faults, limits and
// panel entries named on its command line, strict unless told otherwise, and
// a log file with one decoded line per exchange.
#include "tests/support/tempdir.h"
#include "tests/tools/driveline_support.h"

#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using drivetest::Bytes;
using drivetest::Frame;

// Generous: the sanitized program takes seconds to come up on a busy machine.
constexpr int kStartMs = 30000;
constexpr int kAnswerMs = 3000;
constexpr int kLostMs = 300;
const char kServing[] = "fakedrive: serving ";

// The program in a process of its own, its standard output on a pipe.
class DriveProgram {
public:
    DriveProgram() = default;
    DriveProgram(const DriveProgram&) = delete;
    DriveProgram& operator=(const DriveProgram&) = delete;
    ~DriveProgram()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    bool Start(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return false;
        std::vector<std::string> all = {lmtest::FakeDrivePath()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        m_output = pipeEnds[0];
        return m_pid > 0;
    }

    // The pseudo-terminal it serves, from its first line; empty when none came.
    std::string ServedPath()
    {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd waiting {m_output, POLLIN, 0};
            char buffer[256];
            if (poll(&waiting, 1, 50) > 0) {
                const ssize_t got = read(m_output, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                line.append(buffer, static_cast<size_t>(got));
            }
        }
        const size_t at = line.find(kServing);
        const size_t end = line.find('\n');
        return at == std::string::npos || end == std::string::npos ? std::string()
                                                                    : line.substr(at + sizeof kServing - 1, end - at - sizeof kServing + 1);
    }

    // Its exit code once it ended, after SIGTERM when stop is set; -1 on time-out.
    int WaitForExit(bool stop)
    {
        if (stop)
            kill(m_pid, SIGTERM);
        for (int waited = 0; waited < kStartMs; waited += 10) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Step {
    Frame request;
    const char* logLine;
};

// Started as the README shows it, the program answers as a strict drive with
// the faults, limits and panel it was given, and logs each exchange as it
// happens; --lenient takes the strictness away, and it ends on SIGTERM.
TEST(FakeDriveProgram, AnswersWithItsFaultsAndLogsEachExchange)
{
    using drivetest::CommandWrite;
    using drivetest::PanelRecord;
    using drivetest::ParameterWrite;
    using drivetest::RecordSelector;
    using drivetest::TableRead;
    using drivetest::TableWrite;
    const std::vector<std::string> common = {"--pty", "--panel", "--limits", "329=0:1000",
                                             "--fault", "refuse=0x86,command=0x80",
                                             "--fault", "lost,table=9,index=20,count=1"};
    const Step strictSteps[] = {
        {TableRead(9, RecordSelector(20)), "read table 9 index 20 -> lost"},
        {TableRead(9, RecordSelector(20)), "read table 9 index 20 -> OK"},
        {TableWrite(9, ParameterWrite(329, 1450.0f, 1450.0f)),
         "write table 9 index 329 value 1450 second 1450 -> refused 0x03"},
        {TableWrite(9, ParameterWrite(329, 1000.0f, 1000.0f)),
         "write table 9 index 329 value 1000 second 1000 -> OK"},
        {TableWrite(90, PanelRecord(0, 0, 1, 0)), "write table 90 index 0 value 0 -> refused 0x89"},
        {TableWrite(90, PanelRecord(1, 0, 10, 11)), "write table 90 index 1 value 11 -> refused 0x03"},
        {CommandWrite(0x80), "command 0x80 -> refused 0x86"},
        {CommandWrite(4), "command 0x04 -> refused 0x08"},
    };
    const Step lenientSteps[] = {
        {TableWrite(9, ParameterWrite(329, 1450.0f, 1450.0f)),
         "write table 9 index 329 value 1450 second 1450 -> OK"},
        {TableWrite(90, PanelRecord(0, 0, 1, 0)), "write table 90 index 0 value 0 -> refused 0x89"},
    };
    const struct {
        const char* name;
        std::vector<std::string> extra;
        std::vector<Step> steps;
    } cases[] = {
        {"strict", {}, {std::begin(strictSteps), std::end(strictSteps)}},
        {"lenient", {"--lenient"}, {std::begin(lenientSteps), std::end(lenientSteps)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::TempDir folder;
        const std::string log = folder.File("wire.log");
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), {"--log", log});
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        DriveProgram program;
        ASSERT_TRUE(program.Start(arguments));
        const std::string slave = program.ServedPath();
        ASSERT_FALSE(slave.empty());
        drivetest::DriveLine line(slave);
        ASSERT_TRUE(line.LogIn());
        std::vector<std::string> expected = {"login -> OK"};
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.logLine);
            const bool lost = std::string(step.logLine).find("-> lost") != std::string::npos;
            const std::optional<Frame> reply = line.Exchange(step.request, lost ? kLostMs : kAnswerMs);
            EXPECT_EQ(reply.has_value(), !lost);
            expected.push_back(step.logLine);
            // Each line is in the file by the time its reply arrived.
            if (!lost) {
                EXPECT_EQ(FileLines(log), expected);
            }
        }
        EXPECT_EQ(FileLines(log), expected);
        EXPECT_EQ(program.WaitForExit(true), 0);
    }
}

// Options it cannot carry out end it at once with its usage and exit code 2.
TEST(FakeDriveProgram, RefusesOptionsItCannotCarryOut)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--pty", "--fault", "vanish"},
        {"--pty", "--limits", "21=0:1"},
        {"--pty", "--limits", "329=low:high"},
        {"--pty", "--protect", "panel:x"},
        {"--pty", "--colour"},
    };
    // Started together: each one takes a while to come up.
    std::vector<DriveProgram> programs(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(programs[i].Start(cases[i]));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(programs[i].WaitForExit(false), 2) << cases[i].back();
}

} // namespace
