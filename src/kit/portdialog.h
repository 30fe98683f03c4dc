// The dialog in which the user chooses how to reach a drive: a serial port from
// the COM ports that exist (each shown with the device it resolves to), the
// drive family, for the first family serial or TCP with an IPv4 address, for
// the second family the bus address and a Bluetooth link. The choice comes back
// as the text form of a DevicePort.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/comm/deviceport.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// What the dialog asks about the two drive families' libraries and the second
// family's open connections. The default asks both families' connections; it
// does not offer the second family, which the application decides.
class PortDialogFamilies {
public:
    virtual ~PortDialogFamilies() = default;
    virtual bool IsFirstFamilyLibraryLoaded() const;
    virtual bool IsSecondFamilySupported() const { return false; }
    virtual bool IsSecondFamilyLibraryLoaded() const;
    virtual wxArrayString GetSecondFamilyPortsInUse() const;
    virtual std::vector<unsigned> GetSecondFamilyAddressesInUse(const wxString& port) const;
};

// Replaces the families' services of every later dialog (none may be open); null restores the default.
void SetPortDialogFamilies(std::unique_ptr<PortDialogFamilies> families);

class SelectComPortDialog : public wxDialog {
public:
    enum {
        ID_PORT_LIST = 6001,
        ID_TYPE = 6002,
        ID_ADDRESS = 6003,
        ID_BLUETOOTH = 6004,
        ID_PROBE_TIMER = 6006,
        ID_INTERFACE = 6007,
        ID_IP_ADDRESS = 6008,
    };
    // Ports COM1 up to this number less one are probed.
    static constexpr unsigned kProbeEnd = 40;
    static constexpr int kProbeSliceMs = 100;

    // deviceTypeIndex: 0 the user chooses, 1 first family, 2 second family.
    // serialOnly: non-zero offers no TCP.
    SelectComPortDialog(wxWindow* parent, const wxString& title, const wxString& message, int deviceTypeIndex,
                        const DevicePort& preselected, int serialOnly);
    ~SelectComPortDialog() override;

    // A port given by the caller, listed without probing.
    void SetExtraPort(const wxString& port) { m_extraPort = port; }
    wxString GetPort() const;

    static bool IsIpv4Address(const wxString& text);
    // The number of a list entry from its fourth character on; 0 for an empty text.
    static unsigned ParseComNumber(const wxString& entry);

    // The probe's clock in milliseconds; tests replace it.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    unsigned GetNextPortToProbe() const { return m_nextPortToProbe; }
    bool IsProbing() const { return m_probeTimer.IsRunning(); }

    void OnInternalIdle() override;

private:
    void CreateControls(const wxString& message);
    void LoadSettings();
    void SaveSettings();
    void UpdateControls();
    void RebuildAddressList(const wxString& port);
    void AddComPort(unsigned number, bool forced);
    void AddPortsInUse();
    void SelectPortEntry(const wxString& port);
    void ProbeNextPort();
    bool IsInputValid() const;
    void EnableOk(bool focus);
    void OnFirstIdle();
    // A port entry was selected; keepAddress keeps the address text of a port not in use.
    void PortSelected(bool keepAddress);
    int GetTypeIndex() const;
    int GetInterfaceIndex() const;
    wxString GetSelectedPortName() const;
    bool IsSecondFamilyPortInUse(const wxString& port) const;
    void ShowNoAccessHint(unsigned number);

    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPortSelected(wxCommandEvent& event);
    void OnTypeChanged(wxCommandEvent& event);
    // The type choice as wide as its longest entry and its arrow; the dialog grows to it.
    void FitTypeChoice();
    void OnAddressChanged(wxCommandEvent& event);
    void OnInterfaceChanged(wxCommandEvent& event);
    void OnIpAddressChanged(wxCommandEvent& event);
    void OnProbeTimer(wxTimerEvent& event);

    const PortDialogFamilies& m_families;
    wxListBox* m_portList = nullptr;
    wxArrayString m_addressStrings;
    wxStaticText* m_typeLabel = nullptr;
    wxChoice* m_typeChoice = nullptr;
    wxStaticText* m_addressLabel = nullptr;
    wxString m_addressText;
    wxChoice* m_addressChoice = nullptr;
    wxStaticText* m_bluetoothLabel = nullptr;
    wxCheckBox* m_bluetoothCheck = nullptr;
    wxString m_portText;
    wxButton* m_okButton = nullptr;
    wxString m_extraPort;
    bool m_firstIdlePending = true;
    unsigned m_nextPortToProbe = 1;
    std::vector<unsigned> m_probedPorts;
    wxStaticText* m_ipAddressLabel = nullptr;
    wxStaticText* m_interfaceLabel = nullptr;
    wxTextCtrl* m_ipAddressText = nullptr;
    wxChoice* m_interfaceChoice = nullptr;
    wxStaticText* m_noAccessHint = nullptr;
    lmx::ClockTimer m_probeTimer;
    int m_deviceTypeIndex;
    int m_serialOnly;
    std::function<int64_t()> m_clock;

    wxDECLARE_EVENT_TABLE();
};

// Runs the dialog modally; port is in: the preselected port, out: GetPort
// (after Cancel built from an empty port). Returns wxID_OK or wxID_CANCEL.
int ShowSelectComPortDialog(wxWindow* parent, const wxString& title, const wxString& message, wxString& port,
                            int deviceTypeIndex, const wxString& extraPort, int serialOnly);
