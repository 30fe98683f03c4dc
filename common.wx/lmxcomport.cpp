/*
 * Maps COM numbers to device paths and finds out which ports can be used. The lookup itself is
 * left to zspcom; ProbeComDevice then opens the path and sorts the outcome into a ComDeviceState.
 * ComPortExists joins the two steps for one number, and EnumerateComPorts repeats it over a range.
 */
#include "common.wx/lmxcomport.h"

#include "zsp_rm/zspcomname.h"

#include <wx/utils.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace lmx {

namespace {

// "COM" followed by 1 to 5 digits, as a number; 0 otherwise.
unsigned ComNumberOfName(const wxString& name)
{
    if (name.length() < 4 || name.length() > 8 || !name.StartsWith(wxT("COM")))
        return 0;
    // Five digits reach at most 99999, so n cannot overflow; numbers above 65535 are refused
    // below. COM0 also gives 0 and is then treated as a path by FormatDevicePath.
    unsigned n = 0;
    for (size_t i = 3; i < name.length(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return n <= 0xFFFF ? n : 0;
}

} // namespace

wxString GetComAliasDir()
{
    char path[PATH_MAX];
    return zspcom::AliasFolder(path, sizeof path) ? wxString(path, *wxConvFileName) : wxString();
}

wxString ResolveComPort(unsigned short n)
{
    char path[PATH_MAX];
    return zspcom::ResolveComPort(n, path, sizeof path) ? wxString(path, *wxConvFileName) : wxString();
}

void FormatComDevicePath(unsigned short n, wxString& out)
{
    out = ResolveComPort(n);
}

void GetComPortName(unsigned short n, wxString& out)
{
    out = wxString::Format(wxT("COM%u"), static_cast<unsigned>(n));
}

void FormatDevicePath(const wxString& name, wxString& out)
{
    const unsigned n = ComNumberOfName(name);
    out = n != 0 ? ResolveComPort(static_cast<unsigned short>(n)) : name;
}

ComDeviceState ProbeComDevice(const wxString& path)
{
    if (path.empty())
        return ComDeviceState::Missing;
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the device
    // from becoming the controlling terminal of this process.
    const int fd = open(path.fn_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case EACCES:
        case EPERM:
            return ComDeviceState::NoAccess;
        case EBUSY:
            return ComDeviceState::Busy;
        case ENOENT:
        case ENOTDIR:
        case ENXIO:
        case ENODEV:
            return ComDeviceState::Missing;
        default:
            return ComDeviceState::NotSerial;
        }
    }
    ComDeviceState state = ComDeviceState::Available;
    struct stat st;
    struct termios settings;
    // The kind of device is settled before the lock is tried, so a regular file is reported as
    // NotSerial even if somebody has locked it.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || tcgetattr(fd, &settings) != 0)
        state = ComDeviceState::NotSerial;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        state = ComDeviceState::Busy; // another program of ours holds it
    // Closing also gives up the lock, so the answer holds only for the moment of the probe.
    close(fd);
    return state;
}

bool CanOpenDevice(const wxString& path)
{
    return ProbeComDevice(path) == ComDeviceState::Available;
}

bool ComPortExists(unsigned short n)
{
    wxString path;
    FormatComDevicePath(n, path);
    return CanOpenDevice(path);
}

bool EnumerateComPorts(wxArrayString& names, unsigned count)
{
    wxBusyCursor busy;
    // The bound of 65535 keeps the casts to unsigned short from wrapping. Each number with a
    // mapping has its device really opened.
    for (unsigned n = 1; n < count && n <= 0xFFFF; ++n) {
        if (ComPortExists(static_cast<unsigned short>(n))) {
            wxString name;
            GetComPortName(static_cast<unsigned short>(n), name);
            names.Add(name);
        }
    }
    return true;
}

} // namespace lmx
