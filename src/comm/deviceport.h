// The address of a drive connection as the whole program passes it around:
//
//   keyword ":" port [ "[" address "]" ] [ "|" baud ] [ "#bluetooth" ] [ "?" ip ]
//
// e.g. serial.zsp:COM3[1]|38400, tcp.zsp:?192.168.0.10, simulator.zsp:.
// A text without a known keyword is no port (usually a file path): type 0.
#pragma once

#include <wx/string.h>

#include <cstdint>

class DevicePort {
public:
    enum DeviceType : int32_t {
        NoPort = 0,
        SerialAuto = 1,
        Zsp = 2,
        Axleassist = 3,
        Simulator = 4,
    };
    enum InterfaceType : int { Serial = 0, Tcp = 1 };

    static const wxString kSerialAuto;
    static const wxString kSerialZsp;
    static const wxString kTcpZsp;
    static const wxString kSerialAxleassist;
    static const wxString kSimulatorZsp;
    static const wxString kBluetooth;

    DevicePort() = default;
    explicit DevicePort(const wxString& text);
    // From parts; the two unnamed arguments are accepted and ignored.
    DevicePort(DeviceType type, const wxString& port, const wxString& address, const wxString& baudRate,
               const wxString& unused1, const wxString& unused2, const wxString& ipAddress);

    void Assign(const wxString& text);
    void Clear();
    wxString ToString() const;

    bool IsAuto() const { return m_type == SerialAuto; }
    bool IsZsp() const { return m_type == Zsp; }
    bool IsAxleassist() const { return m_type == Axleassist; }
    bool IsSimulator() const { return m_type == Simulator; }
    bool IsDevicePort() const { return m_type != NoPort; }
    bool IsBluetooth() const { return m_bluetooth; }

    DeviceType GetType() const { return m_type; }
    wxString GetPort() const { return m_port; }
    wxString GetPortAndAddress() const;
    // The number that ends the port's name, taken whole (COM123 is 123); 0 for
    // none and for one no int holds, which names no port.
    int GetComPortNumber() const;
    int GetBaudRate(int defaultRate) const;
    // The drive's bus address: 1 where the port names none, 0 (no drive) for
    // one that is no whole number an int holds.
    int GetAddress() const;
    wxString GetAddressText() const { return m_address; }
    wxString GetBaudRateText() const { return m_baudRate; }
    int GetInterfaceType() const { return m_interfaceType; }
    wxString GetIpAddress() const { return m_ipAddress; }
    // The type when the second drive family is available to this program, else Zsp.
    DeviceType GetSupportedType(bool secondFamilySupported) const;

    void SetType(DeviceType type) { m_type = type; }
    void SetInterfaceType(int interfaceType) { m_interfaceType = interfaceType == Tcp ? Tcp : Serial; }
    void SetBluetooth(bool bluetooth) { m_bluetooth = bluetooth; }
    void SetIpAddress(const wxString& ipAddress) { m_ipAddress = ipAddress; }
    void SetBaudRate(int baudRate);

private:
    void Parse(const wxString& text);

    DeviceType m_type = NoPort;
    int m_interfaceType = Serial;
    wxString m_port;
    wxString m_address;
    wxString m_baudRate;
    bool m_bluetooth = false;
    wxString m_ipAddress;
};
