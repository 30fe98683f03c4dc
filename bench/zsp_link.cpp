// Link speed of the protocol library against the fake drive.
//  1. Parameter-record reads over a pseudo-terminal, the drive paced to the
//     wire time of 38400 and 115200 baud: the wire time of the bytes both sides
//     sent (10 bits per byte, counted by the drive) divided by the link's own
//     time, the time taken less what the fake drive sent its replies late
//     (goal >= 0.95), the median of five runs of each rate taken in turns;
//     beside it the same over the whole time, and where the time beyond the
//     wire time went.
//  2. Unpaced round trips over TCP loopback beside libmodbus reading one register
//     from its own loopback server, in alternating blocks of the same run, every
//     thread of both on one processor: our rate / libmodbus's, the median over
//     the repetitions (goal >= 1).
#include "bench/privateconfig.h"
#include "bench/ratioreporter.h"
#include "zsp_rm/zsp_rm.h"
#include "zsp_rm/zspresult.h"
#include "tools/fakedrive/fakedrive.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kComPort = 9;
const uint8_t kBusAddress[4] = {0x01, 0, 0, 0};

std::map<std::string, double> g_rates;
// A serial run's figures: its wire time over its time, the same for a typical
// exchange (from the median duration: on a machine busy with other work the
// overall rate also carries the rare exchanges whose bytes waited for the
// kernel's pseudo-terminal delivery), and the bytes on the wire per exchange.
struct SerialRun {
    double wireRatio = 0;
    // Over the time less the drive's lateness: the program's part.
    double linkWireRatio = 0;
    double medianExchangeWireRatio = 0;
    double bytesPerExchange = 0;
    double exchangesPerSecond = 0;
};
std::map<std::string, std::vector<SerialRun>> g_serialRuns;

// Where the time of a paced exchange goes beyond the wire time, in microseconds
// per exchange: from our send until the drive read the request, the drive's
// lateness against the line's last bit, and from the drive's last byte until
// the reply was ours. Together they are the mean exchange less the wire time.
struct LostTime {
    double toDrive = 0;
    double driveLate = 0;
    double backToUs = 0;
};
std::map<std::string, LostTime> g_lostTimes;

using Clock = std::chrono::steady_clock;

int64_t Microseconds(Clock::time_point when)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
}

// Pairs each exchange's send and finish with the drive's timing of its reply.
LostTime MeanLostTime(const std::vector<std::pair<Clock::time_point, Clock::time_point>>& exchanges,
                      const std::vector<fakedrive::FakeDrive::ReplyTiming>& replies)
{
    LostTime lost;
    const size_t count = std::min(exchanges.size(), replies.size());
    if (count == 0)
        return lost;
    for (size_t i = 0; i < count; ++i) {
        lost.toDrive += static_cast<double>(replies[i].requestReadUs - Microseconds(exchanges[i].first));
        lost.driveLate += static_cast<double>(replies[i].sentUs - replies[i].dueUs);
        lost.backToUs += static_cast<double>(Microseconds(exchanges[i].second) - replies[i].sentUs);
    }
    lost.toDrive /= static_cast<double>(count);
    lost.driveLate /= static_cast<double>(count);
    lost.backToUs /= static_cast<double>(count);
    return lost;
}

// The time the drive's replies left later than the line's pace made them
// due, in seconds: on a loaded machine the fake drive's thread waits for a
// processor too, and that wait is the peer's, not the link's.
double DriveLateSeconds(const std::vector<fakedrive::FakeDrive::ReplyTiming>& replies)
{
    int64_t lateUs = 0;
    for (const fakedrive::FakeDrive::ReplyTiming& reply : replies)
        lateUs += std::max<int64_t>(reply.sentUs - reply.dueUs, 0);
    return static_cast<double>(lateUs) * 1e-6;
}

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
    std::vector<Clock::duration> durations;
    durations.reserve(static_cast<size_t>(state.max_iterations));
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
    spans.reserve(static_cast<size_t>(state.max_iterations));
    drive.ClearLog();
    const size_t receivedBefore = drive.ReceivedBytes().size();
    const size_t sentBefore = drive.BytesSent();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        uint8_t length = 1;
        data[0] = 0x07;
        const Clock::time_point sent = Clock::now();
        if (WR_RD_Table(9, 1, &length, data) != kZspOk || length != 60) {
            state.SkipWithError("record read failed");
            break;
        }
        const Clock::time_point done = Clock::now();
        durations.push_back(done - sent);
        spans.emplace_back(sent, done);
        ++exchanges;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string name = "serial" + std::to_string(baud);
    Record(state, name, start, exchanges);
    const std::vector<fakedrive::FakeDrive::ReplyTiming> replies = drive.ReplyTimings();
    g_lostTimes[name] = MeanLostTime(spans, replies);
    const double linkSeconds = seconds - DriveLateSeconds(replies);
    const size_t wireBytes = drive.ReceivedBytes().size() - receivedBefore + drive.BytesSent() - sentBefore;
    if (!durations.empty() && exchanges > 0 && seconds > 0) {
        auto middle = durations.begin() + static_cast<long>(durations.size() / 2);
        std::nth_element(durations.begin(), middle, durations.end());
        SerialRun run;
        const double wireSeconds = static_cast<double>(wireBytes) * 10.0 / baud;
        run.wireRatio = wireSeconds / seconds;
        run.linkWireRatio = linkSeconds > 0 ? wireSeconds / linkSeconds : 0;
        run.bytesPerExchange = static_cast<double>(wireBytes) / static_cast<double>(exchanges);
        run.medianExchangeWireRatio =
            wireSeconds / static_cast<double>(exchanges) / std::chrono::duration<double>(*middle).count();
        run.exchangesPerSecond = static_cast<double>(exchanges) / seconds;
        state.counters["wire_ratio"] = run.wireRatio;
        state.counters["link_wire_ratio"] = run.linkWireRatio;
        state.counters["wire_bytes_per_exchange"] = run.bytesPerExchange;
        g_serialRuns[name].push_back(run);
    }
    Offline();
}

uint16_t BoundPort(int socket)
{
    sockaddr_in local {};
    socklen_t size = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// libmodbus's own loopback server with one holding register and a connected client.
class ModbusPeer {
public:
    ModbusPeer()
    {
        m_server = modbus_new_tcp("127.0.0.1", 0);
        m_mapping = modbus_mapping_new(0, 0, 1, 0);
        const int listener = m_server ? modbus_tcp_listen(m_server, 1) : -1;
        m_listener = listener;
        if (!m_mapping || listener < 0)
            return;
        m_serve = std::thread([this, listener] {
            int client = listener;
            modbus_tcp_accept(m_server, &client);
            uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;) {
                const int length = modbus_receive(m_server, query);
                if (length < 0)
                    break;
                if (length > 0)
                    modbus_reply(m_server, query, length, m_mapping);
            }
        });
        m_client = modbus_new_tcp("127.0.0.1", BoundPort(listener));
        m_connected = m_client && modbus_connect(m_client) == 0;
    }
    ~ModbusPeer()
    {
        if (m_client) {
            modbus_close(m_client);
            modbus_free(m_client);
        }
        if (m_serve.joinable()) {
            // A server still waiting for its client stops accepting.
            if (!m_connected)
                shutdown(m_listener, SHUT_RDWR);
            m_serve.join();
        }
        if (m_listener >= 0)
            close(m_listener);
        if (m_server) {
            modbus_close(m_server);
            modbus_free(m_server);
        }
        if (m_mapping)
            modbus_mapping_free(m_mapping);
    }
    bool Connected() const { return m_connected; }
    bool ReadRegister()
    {
        uint16_t value = 0;
        return modbus_read_registers(m_client, 0, 1, &value) == 1;
    }

private:
    modbus_t* m_server = nullptr;
    modbus_t* m_client = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    std::thread m_serve;
    int m_listener = -1;
    bool m_connected = false;
};

// Our ratio to libmodbus in each repetition.
std::vector<double> g_tcpRatios;

// Keeps the calling thread, and every thread it starts meanwhile, on the first
// processor it may use. A loopback round trip between two threads costs a
// context switch on one processor but a wake-up of an idle one on two, several
// times as long; where the scheduler happens to place each server's thread
// would otherwise decide the ratio.
class OnOneProcessor {
public:
    OnOneProcessor()
    {
        m_pinned = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        if (!m_pinned)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OnOneProcessor()
    {
        if (m_pinned)
            sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

// Our table reads from the fake drive and libmodbus's register reads from its own
// server take turns in blocks, so both see the same load of a busy machine; the
// block that goes first alternates.
void TcpRoundTrips(benchmark::State& state)
{
    constexpr int kBlock = 500;
    const OnOneProcessor pinned; // before any thread of the run starts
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
    ModbusPeer modbus;
    if (!modbus.Connected()) {
        state.SkipWithError("cannot reach the libmodbus server");
        Offline();
        return;
    }
    uint8_t data[256];
    uint8_t length = 0;
    auto ours = [&] {
        for (int i = 0; i < kBlock; ++i) {
            if (RD_Table(9, &length, data) != kZspOk)
                return false;
        }
        return true;
    };
    auto theirs = [&] {
        for (int i = 0; i < kBlock; ++i) {
            if (!modbus.ReadRegister())
                return false;
        }
        return true;
    };
    Clock::duration oursTime {}, theirsTime {};
    auto timed = [](auto& block, Clock::duration& total) {
        const Clock::time_point start = Clock::now();
        const bool ok = block();
        total += Clock::now() - start;
        return ok;
    };
    bool oursFirst = true;
    int64_t blocks = 0;
    for (auto _ : state) {
        const bool ok = oursFirst ? timed(ours, oursTime) && timed(theirs, theirsTime)
                                  : timed(theirs, theirsTime) && timed(ours, oursTime);
        if (!ok) {
            state.SkipWithError("round trip failed");
            break;
        }
        oursFirst = !oursFirst;
        ++blocks;
    }
    Offline();
    if (blocks == 0)
        return;
    const double exchanges = static_cast<double>(blocks) * kBlock;
    g_rates["tcp"] = exchanges / std::chrono::duration<double>(oursTime).count();
    g_rates["modbus"] = exchanges / std::chrono::duration<double>(theirsTime).count();
    g_tcpRatios.push_back(g_rates["tcp"] / g_rates["modbus"]);
    state.counters["ours_per_s"] = g_rates["tcp"];
    state.counters["libmodbus_per_s"] = g_rates["modbus"];
}

// The two rates' runs in turns, five of each, so that a slow spell of the
// machine falls on both; the figures are the medians of each rate's runs.
void SerialRunsInTurns(benchmark::internal::Benchmark* benchmark)
{
    for (int turn = 0; turn < 5; ++turn)
        benchmark->Args({38400, turn})->Args({115200, turn});
}

BENCHMARK(SerialRecordReads)
    ->Apply(SerialRunsInTurns)
    ->Repetitions(1)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TcpRoundTrips)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// The program's exit code (ExitCode): a figure is missing when its exchanges
// failed or none were made.
int PrintRatios()
{
    const GoalJudge judge;
    bool complete = true;
    for (int baud : {38400, 115200}) {
        const std::string name = "serial" + std::to_string(baud);
        const auto found = g_serialRuns.find(name);
        if (found == g_serialRuns.end() || found->second.empty()) {
            std::printf("serial %6d baud: NO FIGURE, no exchange was made (EMPTY work)\n", baud);
            complete = false;
            continue;
        }
        const auto median = [&found](double SerialRun::*figure) {
            std::vector<double> values;
            for (const SerialRun& run : found->second)
                values.push_back(run.*figure);
            return Median(values);
        };
        const double bytes = median(&SerialRun::bytesPerExchange);
        const double wireRatio = median(&SerialRun::wireRatio);
        const double linkWireRatio = median(&SerialRun::linkWireRatio);
        std::printf("serial %6d baud: %.1f exchanges/s of %.1f bytes on the wire (wire limit %.1f/s);"
                    " wire time / the link's time (less the drive's late sending) %.3f (goal >= 0.95) %s;"
                    " wire time / whole time %.3f (reference), median exchange %.3f; medians of %zu runs\n",
                    baud, median(&SerialRun::exchangesPerSecond), bytes, baud / (10.0 * bytes), linkWireRatio,
                    judge.Verdict(linkWireRatio, ">= 0.95"), wireRatio, median(&SerialRun::medianExchangeWireRatio),
                    found->second.size());
        const LostTime& lost = g_lostTimes[name];
        std::printf("  lost per exchange (last run): %.0f us until the drive read the request, %.0f us drive late,"
                    " %.0f us until the reply was ours (wire time %.0f us)\n",
                    lost.toDrive, lost.driveLate, lost.backToUs, 1e6 * 10.0 * bytes / baud);
    }
    if (g_rates.count("tcp") && g_rates.count("modbus") && g_rates["tcp"] > 0 && g_rates["modbus"] > 0) {
        const double tcpRatio = Median(g_tcpRatios);
        std::printf("tcp loopback: %.0f round trips/s, libmodbus %.0f/s (last run); ratio %.3f, the median of"
                    " %zu runs (goal >= 1) %s\n",
                    g_rates["tcp"], g_rates["modbus"], tcpRatio, g_tcpRatios.size(), judge.Verdict(tcpRatio, ">= 1"));
    } else {
        std::printf("tcp loopback: NO FIGURE, no round trip was made (EMPTY work)\n");
        complete = false;
    }
    return ExitCode(!complete, judge.Missed());
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateConfigFolder config;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return PrintRatios();
}
