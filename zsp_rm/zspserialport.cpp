#include "zsp_rm/zspserialport.h"

#include "zsp_rm/zspcomname.h"

// termios2 reaches rates outside the classic table; its header clashes with
// <termios.h>, so this file talks to the line through ioctl only.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsCharacterDevice(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

void SetParity(struct termios2& tio, int parity)
{
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
}

bool Configure(int fd, int32_t baudRate, int parity, int stopBits)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    SetParity(tio, parity);
    // Linux knows no one and a half stop bits; two is the nearest.
    if (stopBits == 1 || stopBits == 2)
        tio.c_cflag |= CSTOPB;
    const int32_t rate = ZspEffectiveBaudRate(baudRate);
    tio.c_ispeed = static_cast<speed_t>(rate);
    tio.c_ospeed = static_cast<speed_t>(rate);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace

bool ZspResolveComPort(int32_t comPort, char* device, size_t size)
{
    if (comPort < 1 || comPort > 99)
        return false;
    return zspcom::ResolveComPort(static_cast<unsigned>(comPort), device, size);
}

int32_t ZspEffectiveBaudRate(int32_t baudRate)
{
    static const int32_t kRates[] = {110,   300,   600,   1200,  2400,   4800,   14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int32_t rate : kRates) {
        if (rate == baudRate)
            return rate;
    }
    return 9600;
}

int ZspOpenSerialPort(const char* device, int32_t baudRate, int parity, int stopBits)
{
    if (!IsCharacterDevice(device))
        return -1;
    const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // TIOCEXCL keeps other openers out; flock also covers processes with privileges
    // that TIOCEXCL lets through.
    struct termios2 probe {};
    const bool usable = ioctl(fd, TCGETS2, &probe) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0
                        && ioctl(fd, TIOCEXCL) == 0 && Configure(fd, baudRate, parity, stopBits);
    if (!usable) {
        close(fd);
        return -1;
    }
    return fd;
}
