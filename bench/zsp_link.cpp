// Link speed of the protocol library against the fake drive.
//  1. Parameter-record reads (72 bytes on the wire per exchange) over a
//     pseudo-terminal, the drive paced to the wire time of 38400 and 115200 baud:
//     achieved exchanges per second divided by the wire limit (goal >= 0.95).
//  2. Unpaced round trips over TCP loopback beside libmodbus reading one register
//     from its own loopback server in the same run: our rate / libmodbus's (goal >= 1).
#include "zsp_rm/zsp_rm.h"
#include "zsp_rm/zspresult.h"
#include "tools/fakedrive/fakedrive.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr int kComPort = 9;
constexpr int kWireBytesPerExchange = 72;
const uint8_t kBusAddress[4] = {0x01, 0, 0, 0};

std::map<std::string, double> g_rates;

using Clock = std::chrono::steady_clock;

void Record(benchmark::State& state, const std::string& name, Clock::time_point start, int64_t exchanges)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_rates[name] = exchanges / seconds;
    state.counters["exchanges_per_s"] = g_rates[name];
}

// Reads the 60-byte parameter record of table 9 with one request byte: 7 bytes go
// out, 65 come back.
void SerialRecordReads(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    fakedrive::FakeDrive drive;
    drive.AddBusAddress({kBusAddress[0]});
    drive.SetLoginRequired(false);
    drive.SetTable(9, fakedrive::Bytes(60, 0x42));
    drive.SetPacing(baud, 0);
    if (!drive.StartPty(kComPort) || SetCOMPortEx(kComPort, baud, 1000) != kZspOk
        || SetBusAdr(1, kBusAddress) != kZspOk || SetContrDataFormat(1) != kZspOk
        || Online() != kZspOk) {
        state.SkipWithError("cannot reach the fake drive over the pseudo-terminal");
        return;
    }
    uint8_t data[256];
    int64_t exchanges = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        uint8_t length = 1;
        data[0] = 0x07;
        if (WR_RD_Table(9, 1, &length, data) != kZspOk || length != 60) {
            state.SkipWithError("record read failed");
            break;
        }
        ++exchanges;
    }
    Record(state, "serial" + std::to_string(baud), start, exchanges);
    Offline();
}

void TcpRoundTrips(benchmark::State& state)
{
    fakedrive::FakeDrive drive;
    drive.AddBusAddress({kBusAddress[0]});
    drive.SetLoginRequired(false);
    drive.SetTable(9, {1, 2});
    if (!drive.StartTcp() || SetTCPPortEx(drive.TcpPort(), "127.0.0.1", 1000) != kZspOk
        || SetBusAdr(1, kBusAddress) != kZspOk || SetContrDataFormat(1) != kZspOk
        || Online() != kZspOk) {
        state.SkipWithError("cannot reach the fake drive over TCP");
        return;
    }
    uint8_t data[256];
    uint8_t length = 0;
    int64_t exchanges = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (RD_Table(9, &length, data) != kZspOk) {
            state.SkipWithError("table read failed");
            break;
        }
        ++exchanges;
    }
    Record(state, "tcp", start, exchanges);
    Offline();
}

uint16_t BoundPort(int socket)
{
    sockaddr_in local {};
    socklen_t size = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

void ModbusRoundTrips(benchmark::State& state)
{
    modbus_t* server = modbus_new_tcp("127.0.0.1", 0);
    modbus_mapping_t* mapping = modbus_mapping_new(0, 0, 1, 0);
    const int listener = modbus_tcp_listen(server, 1);
    if (!server || !mapping || listener < 0) {
        state.SkipWithError("cannot start the libmodbus server");
        return;
    }
    std::thread serve([&] {
        int client = listener;
        modbus_tcp_accept(server, &client);
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int length = modbus_receive(server, query);
            if (length < 0)
                break;
            if (length > 0)
                modbus_reply(server, query, length, mapping);
        }
    });
    modbus_t* client = modbus_new_tcp("127.0.0.1", BoundPort(listener));
    if (!client || modbus_connect(client) != 0) {
        state.SkipWithError("cannot connect to the libmodbus server");
    } else {
        uint16_t reg = 0;
        int64_t exchanges = 0;
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            if (modbus_read_registers(client, 0, 1, &reg) != 1) {
                state.SkipWithError("register read failed");
                break;
            }
            ++exchanges;
        }
        Record(state, "modbus", start, exchanges);
        modbus_close(client);
    }
    serve.join();
    if (client)
        modbus_free(client);
    modbus_close(server);
    modbus_mapping_free(mapping);
    modbus_free(server);
}

BENCHMARK(SerialRecordReads)->Arg(38400)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SerialRecordReads)->Arg(115200)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TcpRoundTrips)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ModbusRoundTrips)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The COM alias of the pseudo-terminal goes into a private config folder.
std::string IsolateConfig()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zsplink-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    return pattern;
}

void PrintRatios()
{
    for (int baud : {38400, 115200}) {
        const auto found = g_rates.find("serial" + std::to_string(baud));
        if (found == g_rates.end())
            continue;
        const double wireLimit = baud / (10.0 * kWireBytesPerExchange);
        std::printf("serial %6d baud: %.1f exchanges/s, wire limit %.1f/s, ratio %.3f (goal >= 0.95)\n",
                    baud, found->second, wireLimit, found->second / wireLimit);
    }
    if (g_rates.count("tcp") && g_rates.count("modbus"))
        std::printf("tcp loopback: %.0f round trips/s, libmodbus %.0f/s, ratio %.3f (goal >= 1)\n",
                    g_rates["tcp"], g_rates["modbus"], g_rates["tcp"] / g_rates["modbus"]);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string config = IsolateConfig();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    std::error_code ignored;
    if (!config.empty())
        std::filesystem::remove_all(config, ignored);
    return 0;
}
