// Port texts come from settings, documents and the command line.
#include "src/comm/deviceport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// These characters inside a field could be taken for structure when the printed form is parsed
// again, so such fields are left out of the round-trip check.
bool HasDelimiter(const wxString& text)
{
    return text.find_first_of(wxT("[]|#?")) != wxString::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    const DevicePort port(text);
    const wxString printed = port.ToString();
    const DevicePort again(printed);
    // Text that isn't recognised as a device port must be printed exactly as it came in.
    if (!port.IsDevicePort() && printed != text)
        std::abort();
    // Fields free of the delimiters come back unchanged from their printed form.
    if (port.IsDevicePort() && !HasDelimiter(port.GetPort()) && !HasDelimiter(port.GetAddressText()) &&
        !HasDelimiter(port.GetBaudRateText()) && !HasDelimiter(port.GetIpAddress())) {
        // Equal printed text alone could hide a value that moved from one field to another, so the
        // fields are compared as well.
        if (again.ToString() != printed || again.GetPort() != port.GetPort() ||
            again.GetAddressText() != port.GetAddressText() || again.GetBaudRateText() != port.GetBaudRateText() ||
            again.IsBluetooth() != port.IsBluetooth() || again.GetIpAddress() != port.GetIpAddress() ||
            again.GetInterfaceType() != port.GetInterfaceType())
            std::abort();
    }
    // The results are dropped: these conversions run on any text, recognised or not, only to show
    // that they return.
    port.GetComPortNumber();
    port.GetBaudRate(38400);
    port.GetAddress();
    return 0;
}
