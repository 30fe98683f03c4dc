// Firmware update speed against the fake drive on a pseudo-terminal, paced to
// the wire time of 115200 baud:
//  - the page writes alone: a 64 kB image in S3 records of 64 data bytes is
//    checked and decoded once, then written with read-back into the drive's
//    flash; the figure is the wire limit of the frames exchanged (10 bits per
//    byte, both directions) over the time taken (goal >= 0.9);
//  - the whole update as a user's batch run does it: the program itself,
//    started beside this benchmark as `dravonpc -b -q -u <file> -i COM11`,
//    from its start to its exit, for one page, 8 kB and 64 kB. Its waits of a
//    fixed length (2 s after the restart command, 4 s after the start command
//    and 1.5 s after the disconnect) are written here, not read from the
//    program, so that a wait that grows lowers the figure; the
//    figure is the wire limit plus those waits over the time taken (goal >= 0.9),
//    and beside it the wire limit alone over the time.
// Each figure is the median over the repetitions (--benchmark_repetitions),
// each repetition one update. The whole update needs an X server (xvfb-run).
#include "bench/privateconfig.h"
#include "bench/ratioreporter.h"
#include "src/comm/zspconnection.h"
#include "src/service/srecordfile.h"
#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include <benchmark/benchmark.h>

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kComPort = 11;
constexpr int kBaudRate = 115200;
constexpr size_t kImageBytes = 64 * 1024;
// The most one page write carries.
constexpr size_t kRowBytes = 64;
constexpr uint32_t kImageAddress = 0x100000;

// The figure of every repetition of the page writes.
std::vector<double> g_wireRatios;

// Of every repetition of the whole update, by image size: wire limit / time,
// and wire limit plus the fixed waits / time.
struct WholeUpdateFigures {
    std::vector<double> wire;
    std::vector<double> wireAndWaits;
    std::vector<double> seconds;
};
std::map<size_t, WholeUpdateFigures> g_wholeUpdates;

std::string HexByte(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string S3Line(uint32_t address, const uint8_t* data, size_t count)
{
    std::string line = "S3" + HexByte(static_cast<unsigned>(count + 5));
    unsigned sum = static_cast<unsigned>(count + 5);
    for (int shift = 24; shift >= 0; shift -= 8) {
        line += HexByte(address >> shift);
        sum += (address >> shift) & 0xFF;
    }
    for (size_t i = 0; i < count; ++i) {
        line += HexByte(data[i]);
        sum += data[i];
    }
    return line + HexByte(~sum) + "\n";
}

std::string WriteImage(size_t imageBytes = kImageBytes)
{
    std::string text;
    uint8_t row[kRowBytes];
    for (size_t offset = 0; offset < imageBytes; offset += kRowBytes) {
        const size_t count = std::min(kRowBytes, imageBytes - offset);
        for (size_t i = 0; i < count; ++i)
            row[i] = static_cast<uint8_t>((offset + i) * 13);
        text += S3Line(kImageAddress + static_cast<uint32_t>(offset), row, count);
    }
    text += "S70500000000FA\n";
    const std::string path = std::filesystem::temp_directory_path() / ("bench_firmware_" + std::to_string(getpid()) + ".rec");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return std::string();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

// Writes the image's page writes with read-back, as the update does.
bool WritePages(ZSP::Connection& connection, SRecordImage& image)
{
    for (SRecordPage& page : image.pages) {
        if (connection.WriteFlashRecord(page.address, page.data, true) != 0)
            return false;
    }
    return true;
}

void FirmwareImageWithVerify(benchmark::State& state)
{
    static wxInitializer wx;
    const std::string path = WriteImage();
    fakedrive::FakeDrive drive;
    drive.AddBusAddress({});
    drive.AddBusAddress({1});
    drive.SetLoginRequired(false);
    drive.SetPacing(kBaudRate, 0);
    if (!ZSP::Connection::IsLibraryLoaded()) {
        state.SkipWithError("the device library libZsp_RM.so is not beside the program");
        return;
    }
    ZSP::Connection connection;
    connection.SetReadIdentification(false);
    if (path.empty() || !drive.StartPty(kComPort)
        || connection.ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d|%d"), kComPort, kBaudRate))) != 0) {
        state.SkipWithError("cannot reach the fake drive over the pseudo-terminal");
        return;
    }
    double wireSeconds = 0;
    double seconds = 0;
    for (auto _ : state) {
        const size_t received = drive.ReceivedBytes().size();
        const size_t sent = drive.BytesSent();
        const auto start = std::chrono::steady_clock::now();
        SRecordImage image;
        if (LoadSRecordFile(wxString(path), image) != SRecordCheck::Accepted) {
            state.SkipWithError("the image was refused");
            break;
        }
        if (!WritePages(connection, image)) {
            state.SkipWithError("a record was not written");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const size_t wireBytes = drive.ReceivedBytes().size() - received + drive.BytesSent() - sent;
        wireSeconds += static_cast<double>(wireBytes) * 10.0 / kBaudRate;
    }
    connection.Close();
    std::filesystem::remove(path);
    const double wireRatio = seconds > 0 ? wireSeconds / seconds : 0;
    if (wireRatio > 0)
        g_wireRatios.push_back(wireRatio);
    state.counters["wire_ratio"] = wireRatio;
}

BENCHMARK(FirmwareImageWithVerify)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program beside this benchmark in the build's program folder.
std::string ProgramBeside()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    return path.substr(0, path.rfind('/') + 1) + "dravonpc";
}

// Runs the program's batch update of the file on the port; its exit code, -1 when it could not run.
int RunBatchUpdate(const std::string& program, const std::string& file)
{
    const std::string port = "COM" + std::to_string(kComPort);
    std::vector<std::string> words{program, "-b", "-q", "-u", file, "-i", port};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The fixed waits a successful update is designed to take, in seconds: 2 s
// after the restart command, 4 s after the start command and 1.5 s after the
// link is closed. Written here rather than read from the program, so that a
// wait that grows shows in the figure.
constexpr double kFixedWaitSeconds = (2000 + 4000 + 1500) / 1000.0;

void WholeUpdateInBatchMode(benchmark::State& state)
{
    const size_t imageBytes = static_cast<size_t>(state.range(0));
    const std::string program = ProgramBeside();
    const std::string path = WriteImage(imageBytes);
    fakedrive::FakeDrive drive;
    drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(drive);
    drive.SetBootLoader(true);
    drive.SetPacing(kBaudRate, 0);
    if (path.empty() || access(program.c_str(), X_OK) != 0 || !drive.StartPty(kComPort)) {
        state.SkipWithError(("cannot run " + program + " against the fake drive").c_str());
        return;
    }
    WholeUpdateFigures& figures = g_wholeUpdates[imageBytes];
    for (auto _ : state) {
        const size_t received = drive.ReceivedBytes().size();
        const size_t sent = drive.BytesSent();
        const auto start = std::chrono::steady_clock::now();
        const int exitCode = RunBatchUpdate(program, path);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (exitCode != 0) {
            state.SkipWithError(("the batch update ended with exit code " + std::to_string(exitCode)).c_str());
            break;
        }
        const size_t wireBytes = drive.ReceivedBytes().size() - received + drive.BytesSent() - sent;
        const double wireSeconds = static_cast<double>(wireBytes) * 10.0 / kBaudRate;
        figures.wire.push_back(wireSeconds / seconds);
        figures.wireAndWaits.push_back((wireSeconds + kFixedWaitSeconds) / seconds);
        figures.seconds.push_back(seconds);
    }
    std::filesystem::remove(path);
}

constexpr size_t kWholeUpdateSizes[] = {kRowBytes, 8 * 1024, kImageBytes};

void WholeUpdateSizes(benchmark::internal::Benchmark* benchmark)
{
    for (size_t bytes : kWholeUpdateSizes)
        benchmark->Arg(static_cast<int64_t>(bytes));
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}

BENCHMARK(WholeUpdateInBatchMode)->Apply(WholeUpdateSizes);

std::string SizeText(size_t bytes)
{
    return bytes < 1024 ? std::to_string(bytes) + " B" : std::to_string(bytes / 1024) + " kB";
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateConfigFolder config;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const GoalJudge judge;
    const std::string goal = ">= 0.9";
    bool complete = !g_wireRatios.empty();
    if (!g_wireRatios.empty()) {
        const double pages = Median(g_wireRatios);
        std::printf("%-44s %7.2f  (wire limit / achieved time, median of %zu, goal %s)  %s\n",
                    "64 kB firmware at 115200 baud with verify", pages, g_wireRatios.size(), goal.c_str(),
                    judge.Verdict(pages, goal));
    } else {
        std::printf("%-44s   NO FIGURE: nothing was written (EMPTY work)\n",
                    "64 kB firmware at 115200 baud with verify");
    }
    std::printf("whole update in batch mode, fixed waits %.1f s (after restart, after start, after disconnect)\n",
                kFixedWaitSeconds);
    for (size_t bytes : kWholeUpdateSizes) {
        const std::string what = "  " + SizeText(bytes) + ", the program's batch run";
        const WholeUpdateFigures& figures = g_wholeUpdates[bytes];
        if (figures.seconds.empty()) {
            std::printf("%-44s   NO FIGURE: no update ended (EMPTY work)\n", what.c_str());
            complete = false;
            continue;
        }
        const double whole = Median(figures.wireAndWaits);
        std::printf("%-44s %7.2f  (wire limit + fixed waits / time, median of %zu, goal %s)  %s\n", what.c_str(),
                    whole, figures.seconds.size(), goal.c_str(), judge.Verdict(whole, goal));
        std::printf("%-44s %7.2f  (wire limit / time, reference; %.1f s)\n", "", Median(figures.wire),
                    Median(figures.seconds));
    }
    benchmark::Shutdown();
    return ExitCode(!complete, judge.Missed());
}
