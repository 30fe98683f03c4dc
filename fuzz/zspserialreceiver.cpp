// The serial receiver fed arbitrary bytes in arbitrary chunks, as reads deliver
// them: once byte by byte, and once through a link on a pseudo-terminal, whose
// reads take whatever arrived in one go and hand it on from the read-ahead.
#include "zsp_rm/zsplink.h"
#include "zsp_rm/zspreceiver.h"
#include "zsp_rm/zspresult.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kComPort = 9;

// Names the broken condition, so a failure of the plumbing is told from one of the receiver.
void RequireAt(bool condition, const char* text, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "zspserialreceiver.cpp:%d: %s failed\n", line, text);
    std::abort();
}
#define Require(condition) RequireAt((condition), #condition, __LINE__)

bool IsKnown(int result)
{
    return result == ZspSerialReceiver::kPending || result == kZspOk || result == kZspInvalidFrame
           || result == kZspChecksumError;
}

// Calls chunk(first, length) for each chunk: the first byte of each chunk sets
// how many of the following bytes it holds; a chunk ending in 0xFF ends with a reset.
template <class Chunk>
void ForEachChunk(const uint8_t* data, size_t size, Chunk chunk)
{
    size_t at = 0;
    while (at < size) {
        const size_t wanted = data[at++] % 64 + 1;
        const size_t length = std::min(wanted, size - at);
        chunk(data + at, length, length > 0 && data[at + length - 1] == 0xFF);
        at += length;
    }
}

void FeedReceiver(const uint8_t* data, size_t size)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    ZspMessage message;
    ForEachChunk(data, size, [&](const uint8_t* bytes, size_t length, bool reset) {
        for (size_t i = 0; i < length; ++i) {
            const int result = receiver.Push(bytes[i], message, counters);
            Require(IsKnown(result) && receiver.Buffered() < kZspBufferSize);
            Require(result != kZspOk || message.length <= kZspBufferSize - 2);
        }
        if (reset)
            receiver.Reset();
    });
}

// A link whose serial port is a pseudo-terminal reached through a COM alias.
struct PtyLink {
    int master = -1;
    int slave = -1;
    std::string folder;
    ZspLink link;

    PtyLink()
    {
        char made[] = "/tmp/fuzz-zsp-XXXXXX";
        Require(mkdtemp(made) != nullptr && openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
        folder = made;
        setenv("XDG_CONFIG_HOME", made, 1);
        mkdir(Brand().c_str(), 0700);
        mkdir(Ports().c_str(), 0700);
        Require(symlink(ttyname(slave), Alias().c_str()) == 0);
        ZspTransportSettings settings;
        settings.comPort = kComPort;
        settings.baudRate = 57600;
        settings.timeoutMs = 10;
        link.SetAutoConnect(false);
        Require(link.SetTransport(kZspTransportSerial, settings) == kZspOk);
        // A fixed data format: opening sends no identification request.
        Require(link.SetDataFormat(1) == kZspOk);
    }
    ~PtyLink()
    {
        link.Close();
        unlink(Alias().c_str());
        rmdir(Ports().c_str());
        rmdir(Brand().c_str());
        rmdir(folder.c_str());
        close(master);
        close(slave);
    }
    std::string Brand() const { return folder + "/dravonpc"; }
    std::string Ports() const { return Brand() + "/ports"; }
    std::string Alias() const { return Ports() + "/COM" + std::to_string(kComPort); }
};

void WriteAll(int fd, const uint8_t* bytes, size_t length)
{
    while (length > 0) {
        // libFuzzer's time-out alarm interrupts a write that waits for room.
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        Require(written > 0);
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Takes every frame the chunk completes; a read may hold several frames or parts of them.
void Drain(PtyLink& pty)
{
    pollfd readable{pty.slave, POLLIN, 0};
    // An alarm cuts the wait short; wait out what is left of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    int ready = 0;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ready = poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return;
    ZspMessage message;
    for (int frames = 0; frames < 4096; ++frames) {
        const int result = pty.link.ReceiveFrame(message);
        if (result == kZspNoReply)
            return;
        Require(result == kZspOk || result == kZspInvalidFrame || result == kZspChecksumError);
        Require(result != kZspOk || message.length <= kZspBufferSize - 2);
    }
    std::abort();
}

void FeedLink(const uint8_t* data, size_t size)
{
    static PtyLink pty;
    // Opening drops what an earlier input left on the line and in the receiver.
    Require(pty.link.Open() == kZspOk);
    ForEachChunk(data, size, [&](const uint8_t* bytes, size_t length, bool) {
        WriteAll(pty.master, bytes, length);
        Drain(pty);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FeedReceiver(data, size);
    FeedLink(data, size);
    return 0;
}
