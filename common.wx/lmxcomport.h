// Serial port names. Ports keep their names COM1 … COM99 everywhere; a name
// resolves to a device exactly as the protocol library resolves it
// (zsp_rm/zspcomname.h): an existing alias in the "dravonpc/ports" config
// folder, else the fixed blocks. An alias that leads to no usable character
// device makes the port missing.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

namespace lmx {

// Why a device can or cannot be used as a serial port.
enum class ComDeviceState {
    Available,
    Missing,   // no such file, or no mapping for the name
    NoAccess,  // exists, but the user lacks the rights (the dialout group)
    Busy,      // another program holds it open
    NotSerial, // not a character device that answers as a terminal
};

// The folder of COM aliases.
wxString GetComAliasDir();
// The device a COM number resolves to; empty when the number has no mapping.
wxString ResolveComPort(unsigned short n);

// The device path of port n (see ResolveComPort).
void FormatComDevicePath(unsigned short n, wxString& out);
void GetComPortName(unsigned short n, wxString& out);
// A device path for a port name: "COMn" resolves as above, any other name is a path.
void FormatDevicePath(const wxString& name, wxString& out);

// Opens the device for reading and writing, exclusively, and closes it again.
ComDeviceState ProbeComDevice(const wxString& path);
bool CanOpenDevice(const wxString& path);
// A port that another program holds open counts as absent.
bool ComPortExists(unsigned short n);
// Appends the names of the existing ports among 1 … count - 1; always true.
bool EnumerateComPorts(wxArrayString& names, unsigned count);

} // namespace lmx
