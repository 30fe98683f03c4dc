// The fake drive as a program of its own, for trying the tool by hand:
//   fakedrive --pty [COMn] | --tcp [port]  [--address HEX...] [--baud RATE] [--boot]
//             [--log FILE] [--fault FAULT...] [--panel] [--limits [panel:]INDEX=LO:HI...]
//             [--protect [panel:]INDEX...] [--lenient]
// It holds the tables of a complete drive (parameter 20 "Speed" = 9), so that a
// connect and the batch work (export, end-of-line report, download) find them,
// and a boot loader that a firmware update reaches through a restart.
// It is strict as a real drive is (values against their stored limits, panel
// entries, the start of an update only in its boot loader); --lenient takes
// that away. --boot starts it in its boot loader, which answers only at 115200
// baud. --log writes every exchange decoded, a line each; --fault (as many as
// wanted) makes replies go wrong, see ParseFaultRule. It answers until it
// receives SIGINT or SIGTERM.
#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void RequestStop(int)
{
    g_stop = 1;
}

fakedrive::Bytes ParseHex(const std::string& text)
{
    fakedrive::Bytes bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: fakedrive --pty [COMn] | --tcp [port]  [--address HEX...] [--baud RATE] [--boot]\n"
                 "                 [--log FILE] [--fault FAULT...] [--panel] [--limits [panel:]INDEX=LO:HI...]\n"
                 "                 [--protect [panel:]INDEX...] [--lenient]\n"
                 "  FAULT: KIND[,table=N][,index=N][,command=N][,op=read|write|page][,count=N][,skip=N]\n"
                 "  KIND:  lost | garbled | refuse=CODE | late=MS | silence=MS | close\n");
    return 2;
}

// A record the drive holds, named as "INDEX" (a parameter) or "panel:INDEX".
struct RecordName {
    bool panel = false;
    unsigned index = 0;
};

std::optional<RecordName> ParseRecordName(const std::string& text)
{
    RecordName name;
    std::string number = text;
    if (number.rfind("panel:", 0) == 0) {
        name.panel = true;
        number = number.substr(6);
    }
    char* end = nullptr;
    const unsigned long index = std::strtoul(number.c_str(), &end, 0);
    if (number.empty() || *end != '\0' || index > 1023)
        return std::nullopt;
    name.index = static_cast<unsigned>(index);
    return name;
}

template <typename Number>
std::optional<Number> ParseWhole(const std::string& text, Number (*parse)(const char*, char**))
{
    char* end = nullptr;
    const Number number = parse(text.c_str(), &end);
    return text.empty() || *end != '\0' ? std::nullopt : std::optional<Number>(number);
}

float ParseFloat(const char* text, char** end)
{
    return std::strtof(text, end);
}

unsigned long ParseUnsigned(const char* text, char** end)
{
    return std::strtoul(text, end, 0);
}

// "[panel:]INDEX=LO:HI": a parameter's limits are floats, taken as the float
// words nearest to them; a panel entry's are whole numbers.
bool SetLimits(fakedrive::FakeDrive& drive, const std::string& text)
{
    const size_t equals = text.find('=');
    const size_t colon = text.find(':', equals);
    if (equals == std::string::npos || colon == std::string::npos)
        return false;
    const std::optional<RecordName> name = ParseRecordName(text.substr(0, equals));
    const std::string low = text.substr(equals + 1, colon - equals - 1);
    const std::string high = text.substr(colon + 1);
    if (!name)
        return false;
    if (name->panel) {
        const auto lowWord = ParseWhole(low, ParseUnsigned);
        const auto highWord = ParseWhole(high, ParseUnsigned);
        return lowWord && highWord && *lowWord <= UINT32_MAX && *highWord <= UINT32_MAX &&
               fakedrive::SetPanelLimits(drive, name->index, static_cast<uint32_t>(*lowWord),
                                         static_cast<uint32_t>(*highWord));
    }
    const auto lowFloat = ParseWhole(low, ParseFloat);
    const auto highFloat = ParseWhole(high, ParseFloat);
    return lowFloat && highFloat && fakedrive::SetParameterLimits(drive, name->index, *lowFloat, *highFloat);
}

bool SetProtected(fakedrive::FakeDrive& drive, const std::string& text)
{
    const std::optional<RecordName> name = ParseRecordName(text);
    if (!name)
        return false;
    if (name->panel)
        fakedrive::ProtectPanelEntry(drive, name->index);
    else
        drive.SetWriteProtected(fakedrive::kParameterTable, static_cast<uint16_t>(name->index), true);
    return true;
}

bool AddFault(fakedrive::FakeDrive& drive, const std::string& text)
{
    const std::optional<fakedrive::FaultRule> rule = fakedrive::ParseFaultRule(text);
    if (rule)
        drive.AddFault(*rule);
    return rule.has_value();
}

} // namespace

int main(int argc, char** argv)
{
    fakedrive::FakeDrive drive;
    bool pty = false;
    bool tcp = false;
    int comPort = 0;
    int port = 0;
    bool anyAddress = false;
    bool strict = true;
    bool panel = false;
    std::string logPath;
    // What refers to the drive's records waits until it holds them: option and text.
    std::vector<std::pair<std::string, std::string>> recordSettings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc && argv[i + 1][0] != '-';
        if (arg == "--pty") {
            pty = true;
            if (hasValue) {
                const char* name = argv[++i];
                comPort = std::atoi(name + (std::strncmp(name, "COM", 3) == 0 ? 3 : 0));
            }
        } else if (arg == "--tcp") {
            tcp = true;
            if (hasValue)
                port = std::atoi(argv[++i]);
        } else if (arg == "--address") {
            drive.AddBusAddress(hasValue ? ParseHex(argv[++i]) : fakedrive::Bytes());
            anyAddress = true;
        } else if (arg == "--boot") {
            drive.SetBootMode(true);
        } else if (arg == "--baud" && hasValue) {
            drive.SetPacing(std::atoi(argv[++i]), 500);
        } else if (arg == "--log" && hasValue) {
            logPath = argv[++i];
        } else if (arg == "--fault" && hasValue) {
            if (!AddFault(drive, argv[++i]))
                return Usage();
        } else if (arg == "--panel") {
            panel = true;
        } else if ((arg == "--limits" || arg == "--protect") && hasValue) {
            recordSettings.emplace_back(arg, argv[++i]);
        } else if (arg == "--lenient") {
            strict = false;
        } else {
            return Usage();
        }
    }
    if (pty == tcp)
        return Usage();
    if (!anyAddress)
        drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(drive);
    drive.SetScopeSelectionTable(1);
    drive.SetBootLoader(true);
    drive.SetStrict(strict);
    if (panel)
        fakedrive::SetSamplePanel(drive);
    for (const auto& [option, text] : recordSettings) {
        if (!(option == "--limits" ? SetLimits(drive, text) : SetProtected(drive, text))) {
            std::fprintf(stderr, "fakedrive: %s %s: no such record, or limits that are no numbers\n", option.c_str(),
                         text.c_str());
            return Usage();
        }
    }
    if (!logPath.empty() && !drive.SetLogFile(logPath)) {
        std::fprintf(stderr, "fakedrive: cannot write the log %s\n", logPath.c_str());
        return 1;
    }
    const bool started = pty ? drive.StartPty(comPort) : drive.StartTcp(static_cast<uint16_t>(port));
    if (!started) {
        std::fprintf(stderr, "fakedrive: cannot start\n");
        return 1;
    }
    if (pty)
        std::printf("fakedrive: serving %s\n", drive.SlavePath().c_str());
    else
        std::printf("fakedrive: serving 127.0.0.1:%u\n", drive.TcpPort());
    std::fflush(stdout);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    while (!g_stop)
        pause();
    return 0;
}
