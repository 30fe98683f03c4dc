/*
 * Turns the text form of a drive connection into its parts and back again. Parse fills the fields
 * from a text, ToString writes them in the order Parse expects, and the getters turn the stored
 * texts into numbers on demand. Address and baud rate stay texts, so an unreadable one survives
 * the round trip and only its number falls back.
 */
#include "src/comm/deviceport.h"

#include "common.wx/lmxinternalerror.h"
#include <wx/wxcrt.h>


const wxString DevicePort::kSerialAuto(wxT("serial.auto"));
const wxString DevicePort::kSerialZsp(wxT("serial.zsp"));
const wxString DevicePort::kTcpZsp(wxT("tcp.zsp"));
const wxString DevicePort::kSerialAxleassist(wxT("serial.axleassist"));
const wxString DevicePort::kSimulatorZsp(wxT("simulator.zsp"));
const wxString DevicePort::kBluetooth(wxT("bluetooth"));

namespace {

// The text before the first of the marks, or the whole text.
wxString CutBefore(const wxString& text, wxChar mark)
{
    const size_t at = text.find(mark);
    return at == wxString::npos ? text : text.substr(0, at);
}

// A whole decimal number, or the fallback.
int DecimalOr(const wxString& text, int fallback)
{
    // ToLong fails on trailing characters, so "38400x" gives the fallback. The range check matters
    // where long is wider than int.
    long value = 0;
    if (text.empty() || !text.ToLong(&value, 10) || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int>(value);
}

} // namespace

DevicePort::DevicePort(const wxString& text)
{
    Parse(text);
}

// Interface type and Bluetooth mark keep their defaults here: a Zsp port built from parts is
// written as serial.zsp until SetInterfaceType makes it Tcp.
DevicePort::DevicePort(DeviceType type, const wxString& port, const wxString& address, const wxString& baudRate,
                       const wxString&, const wxString&, const wxString& ipAddress)
    : m_type(type), m_port(port), m_address(address), m_baudRate(baudRate), m_ipAddress(ipAddress)
{
}

void DevicePort::Assign(const wxString& text)
{
    *this = DevicePort(text);
}

void DevicePort::Clear()
{
    *this = DevicePort();
}

void DevicePort::Parse(const wxString& text)
{
    // Parts the text does not mention must not keep values from an earlier one.
    Clear();
    const size_t colon = text.find(wxT(':'));
    const wxString keyword = colon == wxString::npos ? wxString() : text.substr(0, colon);
    if (keyword == kSerialAuto)
        m_type = SerialAuto;
    else if (keyword == kSerialZsp)
        m_type = Zsp;
    else if (keyword == kTcpZsp) {
        m_type = Zsp;
        m_interfaceType = Tcp;
    } else if (keyword == kSerialAxleassist)
        m_type = Axleassist;
    else if (keyword == kSimulatorZsp)
        m_type = Simulator;
    else {
        // Not a port: a file path such as C:\data\drive.drv stays a name.
        m_port = text;
        return;
    }

    m_port = CutBefore(CutBefore(CutBefore(CutBefore(text.substr(colon + 1), wxT('[')), wxT('|')), wxT('#')),
                       wxT('?'));
    const size_t open = text.find(wxT('['));
    if (open != wxString::npos) {
        // Without a closing bracket the address takes the rest of the text.
        const size_t close = text.find(wxT(']'), open + 1);
        m_address = text.substr(open + 1, close == wxString::npos ? wxString::npos : close - open - 1);
    }
    const size_t bar = text.find(wxT('|'));
    if (bar != wxString::npos)
        m_baudRate = CutBefore(CutBefore(text.substr(bar + 1), wxT('#')), wxT('?'));
    m_bluetooth = text.find(wxT("#") + kBluetooth) != wxString::npos;
    const size_t question = text.find(wxT('?'));
    // The IP address is the last part and runs to the end, so nothing is cut off behind it.
    if (question != wxString::npos)
        m_ipAddress = text.substr(question + 1);
}

wxString DevicePort::ToString() const
{
    wxString keyword;
    switch (m_type) {
    case NoPort:
        // A name that is no port goes back out without keyword or colon, just as Parse took it in.
        return m_port;
    case SerialAuto:
        keyword = kSerialAuto;
        break;
    case Zsp:
        keyword = m_interfaceType == Tcp ? kTcpZsp : kSerialZsp;
        break;
    case Axleassist:
        keyword = kSerialAxleassist;
        break;
    case Simulator:
        keyword = kSimulatorZsp;
        break;
    default:
        lmx::ReportDefaultCase(m_type, "src/deviceport", __LINE__);
        break;
    }
    wxString text = keyword + wxT(":") + m_port;
    if (!m_address.empty())
        text << wxT("[") << m_address << wxT("]");
    if (!m_baudRate.empty())
        text << wxT("|") << m_baudRate;
    if (m_bluetooth)
        text << wxT("#") << kBluetooth;
    if (!m_ipAddress.empty())
        text << wxT("?") << m_ipAddress;
    return text;
}

wxString DevicePort::GetPortAndAddress() const
{
    return m_address.empty() ? m_port : m_port + wxT("[") + m_address + wxT("]");
}

int DevicePort::GetComPortNumber() const
{
    // Three characters or fewer, such as "COM", leave no room for a number behind the prefix. For
    // COM123 the loop below moves first from 6 to 3, and the text from there on is "123".
    if (m_port.length() <= 3)
        return 0;
    size_t first = m_port.length();
    while (first > 0 && wxIsdigit(m_port[first - 1]))
        --first;
    // The whole number, never its last digits: a number no int holds names no port.
    return DecimalOr(m_port.Mid(first), 0);
}

int DevicePort::GetBaudRate(int defaultRate) const
{
    return DecimalOr(m_baudRate, defaultRate);
}

int DevicePort::GetAddress() const
{
    // A text that is no whole number names no drive: never the first one in its place.
    return m_address.empty() ? 1 : DecimalOr(m_address, 0);
}

DevicePort::DeviceType DevicePort::GetSupportedType(bool secondFamilySupported) const
{
    // Without the second family each type becomes Zsp, including SerialAuto, Simulator and NoPort.
    return secondFamilySupported ? m_type : Zsp;
}

void DevicePort::SetBaudRate(int baudRate)
{
    m_baudRate = wxString::Format(wxT("%d"), baudRate);
}
