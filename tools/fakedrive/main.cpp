// The fake drive as a program of its own, for trying the tool by hand:
//   fakedrive --pty [COMn] | --tcp [port]  [--address HEX...] [--baud RATE] [--boot]
// It holds the tables of a complete drive (parameter 20 "Speed" = 9), so that a
// connect and the batch work (export, end-of-line report, download) find them.
// --boot starts it in its boot loader, which answers only at 115200 baud.
// It answers until it receives SIGINT or SIGTERM.
#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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
    std::fprintf(stderr, "usage: fakedrive --pty [COMn] | --tcp [port]  [--address HEX...] [--baud RATE] [--boot]\n");
    return 2;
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
        } else {
            return Usage();
        }
    }
    if (pty == tcp)
        return Usage();
    if (!anyAddress)
        drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(drive);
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
