// Firmware update speed: a 64 kB image in S3 records of 64 data bytes is
// checked and decoded once, then written with read-back into the flash of
// the fake drive, paced to the wire time of 115200 baud on a pseudo-terminal.
// The figure: the wire limit of the frames exchanged (10 bits per byte, both
// directions) divided by the time taken (goal >= 0.9), the median over the
// repetitions (--benchmark_repetitions), each repetition one update.
#include "bench/privateconfig.h"
#include "bench/ratioreporter.h"
#include "src/comm/zspconnection.h"
#include "src/service/srecordfile.h"
#include "tools/fakedrive/fakedrive.h"

#include <benchmark/benchmark.h>

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kComPort = 11;
constexpr int kBaudRate = 115200;
constexpr size_t kImageBytes = 64 * 1024;
// The most one page write carries.
constexpr size_t kRowBytes = 64;
constexpr uint32_t kImageAddress = 0x100000;

// The figure of every repetition.
std::vector<double> g_wireRatios;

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

std::string WriteImage()
{
    std::string text;
    uint8_t row[kRowBytes];
    for (size_t offset = 0; offset < kImageBytes; offset += kRowBytes) {
        const size_t count = std::min(kRowBytes, kImageBytes - offset);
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

} // namespace

int main(int argc, char** argv)
{
    const PrivateConfigFolder config;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_wireRatios.empty())
        std::printf("%-44s %7.2f  (wire limit / achieved time, median of %zu, goal >= 0.9)\n",
                    "64 kB firmware at 115200 baud with verify", Median(g_wireRatios), g_wireRatios.size());
    else
        std::printf("%-44s   NO FIGURE: nothing was written (EMPTY work)\n",
                    "64 kB firmware at 115200 baud with verify");
    benchmark::Shutdown();
    return g_wireRatios.empty() ? 1 : 0;
}
