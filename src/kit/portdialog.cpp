/*
 * Lets the user choose how a device is reached: by a COM port, with a bus address for the second
 * family, or by an IP address. ShowSelectComPortDialog builds the dialog, runs it and reads the
 * choice back as a port string. The port list fills in two stages: the first idle or timer tick
 * adds the ports already known, then the timer probes the rest in short slices so that the dialog
 * keeps responding. m_portText and m_addressText carry the choice across rebuilt lists, and
 * m_probedPorts lets a change of type refill the list without probing again. IsInputValid decides
 * throughout whether OK is enabled.
 */
#include "src/kit/portdialog.h"

#include "common.wx/lmxclock.h"

#include "src/base/brandtexts.h"
#include "src/comm/zspconnection.h"
#include "src/family2/solmaraconnection.h"

#include "common.wx/lmxcomport.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

lmx::ResText g_textType(wxT("SelectComPortDialog"), wxT("type"), wxT("&Type"));
lmx::ResText g_textAuto(wxT("ComPortType"), wxT("auto"), wxT("Auto"));
lmx::ResText g_textInterface(wxT("SelectComPortDialog"), wxT("interface"), wxT("&Interface"));
lmx::ResText g_textIpAddress(wxT("SelectComPortDialog"), wxT("ipaddress"), wxT("IP Address"));
lmx::ResText g_textAddress(wxT("SelectComPortDialog"), wxT("address"), wxT("&Address"));
lmx::ResText g_textBluetooth(wxT("SelectComPortDialog"), wxT("bt"), wxT("&Bluetooth"));
lmx::ResText g_textBluetoothTip(wxT("SelectComPortDialog"), wxT("bth"), wxT("Connect via bluetooth"));
// A device that exists but refuses the user is not listed; this says why.
lmx::ResText g_textNoAccess(wxT("SelectComPortDialog"), wxT("noAccess"),
                            wxT("No access to $1 ($2): the user must be a member of the group \"dialout\"."));

// The highest address offered; the address list runs from 1 up to and including it.
constexpr unsigned kMaxBusAddress = 63;
// Four groups of three digits and three dots: 4 * 3 + 3 = 15 characters.
constexpr size_t kMaxIpAddressLength = 15;
// The room a choice needs beside its text for its frame and drop-down arrow.
constexpr int kChoiceArrowRoom = 64;

// Returns the holder itself, not the object in it, so that SetPortDialogFamilies can exchange the
// content. The default is created on first use.
std::unique_ptr<PortDialogFamilies>& Families()
{
    static std::unique_ptr<PortDialogFamilies> families = std::make_unique<PortDialogFamilies>();
    return families;
}

int64_t SteadyMilliseconds()
{
    return lmx::ClockNowMs();
}

// What a COM number stands for on this machine: an alias shows its target.
wxString DescribeComDevice(unsigned number)
{
    // read_symlink fails for a path that is not a link, and the error code overload reports that
    // without throwing; the path itself is then shown. A link's target is shown as stored in the
    // link, without following further links.
    const wxString path = lmx::ResolveComPort(static_cast<unsigned short>(number));
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path.ToStdString(), error);
    return error ? path : wxString(target.string());
}

wxString ComPortName(unsigned number)
{
    wxString name;
    lmx::GetComPortName(static_cast<unsigned short>(number), name);
    return name;
}

// A list entry: the port's name, then the device it resolves to.
wxString MakeEntry(unsigned number)
{
    const wxString device = DescribeComDevice(number);
    const wxString name = ComPortName(number);
    return device.empty() ? name : name + wxT("  (") + device + wxT(")");
}

// Undoes MakeEntry: "COM5  (/dev/ttyS4)" gives "COM5", and an entry without a device comes back
// whole. It depends on the port name containing no space, as does every comparison of list entries
// by name.
wxString EntryName(const wxString& entry)
{
    return entry.BeforeFirst(wxT(' '));
}

} // namespace

bool PortDialogFamilies::IsFirstFamilyLibraryLoaded() const
{
    return ZSP::Connection::IsLibraryLoaded();
}

bool PortDialogFamilies::IsSecondFamilyLibraryLoaded() const
{
    return Solmara::Connection::IsLibraryLoaded();
}

wxArrayString PortDialogFamilies::GetSecondFamilyPortsInUse() const
{
    wxArrayString ports;
    for (const wxString& port : Solmara::Connection::GetPortsInUse())
        ports.Add(port);
    return ports;
}

std::vector<unsigned> PortDialogFamilies::GetSecondFamilyAddressesInUse(const wxString& port) const
{
    return Solmara::Connection::GetAddressesInUse(port);
}

void SetPortDialogFamilies(std::unique_ptr<PortDialogFamilies> families)
{
    // Null brings back the default. The previous object is destroyed here, and a dialog picks its
    // families in its constructor, so the exchange has to come before the dialog is made.
    Families() = families ? std::move(families) : std::make_unique<PortDialogFamilies>();
}

// clang-format off
wxBEGIN_EVENT_TABLE(SelectComPortDialog, wxDialog)
    EVT_BUTTON(wxID_OK, SelectComPortDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, SelectComPortDialog::OnCancel)
    EVT_LISTBOX(ID_PORT_LIST, SelectComPortDialog::OnPortSelected)
    EVT_LISTBOX_DCLICK(ID_PORT_LIST, SelectComPortDialog::OnOk)
    EVT_CHOICE(ID_TYPE, SelectComPortDialog::OnTypeChanged)
    EVT_CHOICE(ID_ADDRESS, SelectComPortDialog::OnAddressChanged)
    EVT_CHOICE(ID_INTERFACE, SelectComPortDialog::OnInterfaceChanged)
    EVT_TEXT(ID_IP_ADDRESS, SelectComPortDialog::OnIpAddressChanged)
    EVT_TIMER(ID_PROBE_TIMER, SelectComPortDialog::OnProbeTimer)
wxEND_EVENT_TABLE()
// clang-format on

SelectComPortDialog::SelectComPortDialog(wxWindow* parent, const wxString& title, const wxString& message,
                                         int deviceTypeIndex, const DevicePort& preselected, int serialOnly)
    : wxDialog(parent, wxID_ANY, title, lmx::GetPositionNearParent(parent), wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, wxT("dialog")),
      m_families(*Families()),
      m_portText(preselected.GetPort()),
      m_probeTimer(this, ID_PROBE_TIMER),
      m_deviceTypeIndex(deviceTypeIndex),
      m_serialOnly(serialOnly),
      m_clock(SteadyMilliseconds)
{
    // The order matters: the settings are written into controls that must exist, the address list
    // checks the address the settings supplied, and UpdateControls judges the input that results
    // from both.
    CreateControls(message);
    LoadSettings();
    // Every type is read whole, whichever is chosen: once the dialog is on
    // screen (where its texts have their measure) the choice is as wide as
    // its longest entry plus the room of its arrow, and the dialog grows to it.
    CallAfter([this] {
        FitTypeChoice();
        Layout();
    });
    RebuildAddressList(wxString());
    UpdateControls();
    // A fallback for the first idle: if no idle event has come by then, the tick does that work
    // instead.
    m_probeTimer.StartOnce(kProbeSliceMs);
}

SelectComPortDialog::~SelectComPortDialog()
{
    // The timer reports to this dialog, so no tick may be left pending once destruction begins.
    m_probeTimer.Stop();
}

void SelectComPortDialog::CreateControls(const wxString& message)
{
    m_portList = new wxListBox(this, ID_PORT_LIST, wxDefaultPosition, wxSize(-1, 160));
    m_noAccessHint = new wxStaticText(this, wxID_ANY, wxString());
    m_noAccessHint->Hide();

    m_typeLabel = new wxStaticText(this, wxID_ANY, g_textType.GetText());
    m_typeChoice = new wxChoice(this, ID_TYPE);
    m_typeChoice->Append(g_textAuto.GetText());
    m_typeChoice->Append(brand::Text(brand::kDevice));
    m_typeChoice->Append(brand::Text(brand::kDevice2));
    const bool secondFamily = m_families.IsSecondFamilySupported();
    // The indexes are 0 for auto, 1 for the first family and 2 for the second. Without second
    // family support, or with an index outside 0 to 2, the first family is chosen.
    m_typeChoice->SetSelection(secondFamily && m_deviceTypeIndex >= 0 && m_deviceTypeIndex <= 2 ? m_deviceTypeIndex
                                                                                                : 1);

    m_interfaceLabel = new wxStaticText(this, wxID_ANY, g_textInterface.GetText());
    m_interfaceChoice = new wxChoice(this, ID_INTERFACE);
    // The position of an entry is compared with DevicePort::Serial and DevicePort::Tcp and is also
    // passed on as the interface type, so the order of the entries must match those values.
    m_interfaceChoice->Append(wxT("COM"));
    if (!m_serialOnly)
        m_interfaceChoice->Append(wxT("TCP"));
    m_interfaceChoice->SetSelection(DevicePort::Serial);

    m_ipAddressLabel = new wxStaticText(this, wxID_ANY, g_textIpAddress.GetText());
    // Filters single characters only; whether they form an address is checked by IsIpv4Address.
    wxTextValidator ipValidator(wxFILTER_INCLUDE_CHAR_LIST);
    ipValidator.SetCharIncludes(wxT(".0123456789"));
    m_ipAddressText = new wxTextCtrl(this, ID_IP_ADDRESS, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                     ipValidator);
    m_ipAddressText->SetMaxLength(kMaxIpAddressLength);

    m_addressLabel = new wxStaticText(this, wxID_ANY, g_textAddress.GetText());
    m_addressChoice = new wxChoice(this, ID_ADDRESS);
    m_bluetoothLabel = new wxStaticText(this, wxID_ANY, g_textBluetooth.GetText());
    m_bluetoothCheck = new wxCheckBox(this, ID_BLUETOOTH, wxString());
    m_bluetoothCheck->SetToolTip(g_textBluetoothTip.GetText());

    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    // Each label is paired with its control, so a row disappears when UpdateControls hides both.
    const std::pair<wxWindow*, wxWindow*> rows[] = {{m_typeLabel, m_typeChoice},
                                                    {m_interfaceLabel, m_interfaceChoice},
                                                    {m_ipAddressLabel, m_ipAddressText},
                                                    {m_addressLabel, m_addressChoice},
                                                    {m_bluetoothLabel, m_bluetoothCheck}};
    for (const auto& row : rows) {
        grid->Add(row.first, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
        grid->Add(row.second, 0, wxEXPAND);
    }

    m_okButton = new wxButton(this, wxID_OK, lmx::stdtext::ButtonOk.GetText());
    // Stays disabled until a port or an IP address makes the input valid.
    m_okButton->Disable();
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_okButton, 0, wxALL, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, lmx::stdtext::ButtonCancel.GetText()), 0, wxALL, 10);

    wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 10);
    box->Add(m_portList, 1, wxEXPAND | wxALL, 10);
    box->Add(m_noAccessHint, 0, wxLEFT | wxRIGHT, 10);
    box->Add(grid, 0, wxEXPAND | wxALL, 10);
    box->Add(buttons, 0, wxALL, 10);
    SetSizerAndFit(box);
}

int SelectComPortDialog::GetTypeIndex() const
{
    return m_typeChoice->GetSelection();
}

int SelectComPortDialog::GetInterfaceIndex() const
{
    return m_interfaceChoice->GetSelection();
}

wxString SelectComPortDialog::GetSelectedPortName() const
{
    const int selection = m_portList->GetSelection();
    return selection == wxNOT_FOUND ? wxString() : EntryName(m_portList->GetString(selection));
}

bool SelectComPortDialog::IsSecondFamilyPortInUse(const wxString& port) const
{
    // Index compares case-sensitively here, whereas SelectPortEntry ignores case.
    return m_families.GetSecondFamilyPortsInUse().Index(port) != wxNOT_FOUND;
}

void SelectComPortDialog::LoadSettings()
{
    int32_t type = 0;
    // A stored type counts only when the caller left the type open with 0; a type fixed by the
    // caller wins.
    if (m_deviceTypeIndex == 0 && lmx::ReadWindowSetting(this, wxT("Type"), type) && type >= 0 && type <= 2)
        m_typeChoice->SetSelection(type);
    int32_t address = 0;
    if (lmx::ReadWindowSetting(this, wxT("Address"), address)) {
        // The address choice is filled later; remember the text, checked against the list there.
        m_addressText = wxString::Format(wxT("%d"), static_cast<int>(address));
    }
    bool bluetooth = false;
    if (lmx::ReadWindowSetting(this, wxT("Bluetooth"), bluetooth))
        m_bluetoothCheck->SetValue(bluetooth);
    int32_t interfaceType = 0;
    // Checked against the entries actually present: a serial-only dialog has one entry, so a
    // stored index of 1 is ignored and the serial interface stays selected.
    if (lmx::ReadWindowSetting(this, wxT("InterfaceType"), interfaceType) && interfaceType >= 0
        && static_cast<unsigned>(interfaceType) < m_interfaceChoice->GetCount())
        m_interfaceChoice->SetSelection(interfaceType);
    wxString ipAddress;
    if (lmx::ReadWindowSetting(this, wxT("IPAddress"), ipAddress))
        m_ipAddressText->SetValue(ipAddress);
}

void SelectComPortDialog::SaveSettings()
{
    const int32_t type = GetTypeIndex();
    lmx::WriteWindowSetting(this, wxT("Type"), type);
    // With the automatic type only the type is written, so the address and interface stored by an
    // earlier explicit choice survive.
    if (type == 0)
        return;
    // Stays 0 when m_addressText holds no digits. The address list starts at 1, so a stored 0
    // matches no entry when it is loaded again and RebuildAddressList replaces it for the second
    // family.
    long address = 0;
    m_addressText.ToLong(&address);
    lmx::WriteWindowSetting(this, wxT("Address"), static_cast<int32_t>(address));
    lmx::WriteWindowSetting(this, wxT("Bluetooth"), m_bluetoothCheck->GetValue());
    lmx::WriteWindowSetting(this, wxT("InterfaceType"), static_cast<int32_t>(GetInterfaceIndex()));
    lmx::WriteWindowSetting(this, wxT("IPAddress"), m_ipAddressText->GetValue());
}

void SelectComPortDialog::RebuildAddressList(const wxString& port)
{
    const int type = GetTypeIndex();
    m_addressChoice->Clear();
    m_addressStrings.Clear();
    // Only the second family shares a port between several addresses here, so only for it are the
    // addresses already taken on this port left out.
    const std::vector<unsigned> inUse =
        type == 2 ? m_families.GetSecondFamilyAddressesInUse(port) : std::vector<unsigned>();
    for (unsigned address = 1; address <= kMaxBusAddress; ++address)
        if (std::find(inUse.begin(), inUse.end(), address) == inUse.end())
            m_addressStrings.Add(wxString::Format(wxT("%u"), address));
    m_addressChoice->Append(m_addressStrings);

    // Keeps the remembered address if it is still free, else takes the first free one. With 1 and
    // 2 in use and "1" remembered, the list starts at 3 and m_addressText becomes "3". If every
    // address is taken nothing is selected, and IsInputValid refuses the input.
    if (type == 2) {
        if (m_addressText.empty())
            m_addressText = wxT("1");
        const int index = m_addressChoice->FindString(m_addressText);
        if (index != wxNOT_FOUND) {
            m_addressChoice->SetSelection(index);
        } else if (!m_addressStrings.empty()) {
            m_addressChoice->SetSelection(0);
            m_addressText = m_addressStrings[0];
        }
    } else if (type == 0) {
        // The automatic type uses the full list, so index 0 is the address 1.
        m_addressText = wxT("1");
        m_addressChoice->SetSelection(0);
    }
}

unsigned SelectComPortDialog::ParseComNumber(const wxString& entry)
{
    // Skips the first three characters without checking them, then reads digits up to the first
    // other character: "COM12  (/dev/ttyS3)" gives 12. Text that is too short or has no digit
    // there gives 0, which callers treat as no port.
    unsigned number = 0;
    for (size_t i = 3; i < entry.length() && entry[i] >= '0' && entry[i] <= '9'; ++i)
        number = number * 10 + static_cast<unsigned>(entry[i] - '0');
    return number;
}

// Adds a port once, in numeric order. With forced set the port is listed without being probed,
// which suits ports already found or held open by the second family; otherwise it must be
// available.
void SelectComPortDialog::AddComPort(unsigned number, bool forced)
{
    const wxString name = ComPortName(number);
    // Checked before probing, so a port that was added early, such as the preselected one, is
    // neither probed nor recorded again when the timer reaches its number.
    for (unsigned i = 0; i < m_portList->GetCount(); ++i)
        if (EntryName(m_portList->GetString(i)) == name)
            return;
    if (!forced) {
        const lmx::ComDeviceState state = lmx::ProbeComDevice(lmx::ResolveComPort(static_cast<unsigned short>(number)));
        if (state == lmx::ComDeviceState::NoAccess)
            ShowNoAccessHint(number);
        if (state != lmx::ComDeviceState::Available)
            return;
    }
    // Orders by number, not by text: with COM1, COM3 and COM10 listed, port 4 passes the first two
    // and goes in at position 2, before COM10.
    unsigned position = 0;
    while (position < m_portList->GetCount() && ParseComNumber(m_portList->GetString(position)) <= number)
        ++position;
    m_portList->Insert(MakeEntry(number), position);
    // Forced ports are not recorded: those in use are asked for afresh when the type changes, and
    // OnTypeChanged walks through this very vector while adding, so it must not grow then.
    if (!forced)
        m_probedPorts.push_back(number);
}

void SelectComPortDialog::ShowNoAccessHint(unsigned number)
{
    // There is one label for all ports, so a later refused port replaces the hint of an earlier
    // one.
    m_noAccessHint->SetLabel(g_textNoAccess.Format(ComPortName(number), DescribeComDevice(number)));
    m_noAccessHint->Show();
    Layout();
}

void SelectComPortDialog::AddPortsInUse()
{
    for (const wxString& port : m_families.GetSecondFamilyPortsInUse())
        if (const unsigned number = ParseComNumber(port))
            AddComPort(number, true);
}

void SelectComPortDialog::SelectPortEntry(const wxString& port)
{
    for (unsigned i = 0; i < m_portList->GetCount(); ++i) {
        // If no entry matches, the selection stays as it was. SetSelection sends no event, so a
        // caller that needs the effects of a selection must call PortSelected itself.
        if (EntryName(m_portList->GetString(i)).IsSameAs(port, false)) {
            m_portList->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

void SelectComPortDialog::ProbeNextPort()
{
    AddComPort(m_nextPortToProbe, false);
    ++m_nextPortToProbe;
}

void SelectComPortDialog::OnProbeTimer(wxTimerEvent&)
{
    if (m_firstIdlePending) {
        OnFirstIdle();
        return;
    }
    const int64_t start = m_clock();
    // At least one port is probed per tick, however slow it is, so the search always advances. If
    // a probe takes 0.4 of a slice, the third one ends at 1.2 slices and the loop stops; the pause
    // before the next tick lets user input through.
    do {
        ProbeNextPort();
    } while (m_nextPortToProbe < kProbeEnd && m_clock() - start < kProbeSliceMs);
    if (m_nextPortToProbe < kProbeEnd)
        m_probeTimer.StartOnce(kProbeSliceMs);
    else
        m_probeTimer.Stop(); // also when the slice was not the timer's own
}

void SelectComPortDialog::OnInternalIdle()
{
    // The base class does its own idle work here, so it has to be called on every idle, not just
    // the first.
    wxDialog::OnInternalIdle();
    if (m_firstIdlePending)
        OnFirstIdle();
}

void SelectComPortDialog::OnFirstIdle()
{
    // Cleared before anything else, so that the work runs once whether the idle or the timer came
    // first, even if an idle is processed in the middle of it.
    m_firstIdlePending = false;
    wxBusyCursor busy;
    if (!m_extraPort.empty()) {
        // Listed without probing, but recorded as probed so that it is still there after a change
        // of type.
        m_portList->Append(m_extraPort);
        m_probedPorts.push_back(ParseComNumber(m_extraPort));
    }
    AddPortsInUse();
    // Probed ahead of its turn, so that it can be selected now instead of when the timer reaches
    // its number.
    if (const unsigned preselected = ParseComNumber(m_portText))
        AddComPort(preselected, false);
    SelectPortEntry(m_portText);
    // The stored address stays for the preselected port.
    if (m_portList->GetSelection() != wxNOT_FOUND)
        PortSelected(true);
    // Starts the probing of the remaining ports; a fallback tick still pending is replaced by this
    // one.
    m_probeTimer.StartOnce(kProbeSliceMs);
    Layout();
}

void SelectComPortDialog::EnableOk(bool focus)
{
    const bool valid = IsInputValid();
    m_okButton->Enable(valid);
    // With the focus on OK, the Enter key confirms the choice just made.
    if (valid && focus)
        m_okButton->SetFocus();
}

void SelectComPortDialog::OnPortSelected(wxCommandEvent&)
{
    PortSelected(false);
}

// Makes the selected entry the current port. A click passes false for keepAddress, so the address
// goes back to 1; the first idle passes true, so the address from the settings remains.
void SelectComPortDialog::PortSelected(bool keepAddress)
{
    if (m_portList->GetSelection() == wxNOT_FOUND) {
        m_portText.clear();
        m_okButton->Disable();
        return;
    }
    m_portText = GetSelectedPortName();
    // A port the second family already has open can only be used with that family. The remembered
    // address is kept here even after a click, and the rebuild below moves it to a free one if it
    // is taken.
    if (IsSecondFamilyPortInUse(m_portText)) {
        m_typeChoice->SetSelection(2);
        m_addressChoice->Enable();
    } else if (!keepAddress) {
        m_addressText = wxT("1");
    }
    // Must come before EnableOk: for the second family the input is valid only with an address
    // selected.
    RebuildAddressList(m_portText);
    EnableOk(true);
}

void SelectComPortDialog::OnTypeChanged(wxCommandEvent&)
{
    // The port the list shows chosen is the user's choice, whichever way it
    // was chosen: it is kept through the rebuilt list, not the one preselected.
    if (const wxString shown = GetSelectedPortName(); !shown.empty())
        m_portText = shown;
    RebuildAddressList(m_portText);
    m_portList->Clear();
    // Refills the list from the earlier probes, so changing the type does not wait for the devices
    // again.
    for (unsigned number : m_probedPorts)
        AddComPort(number, true);
    // TCP belongs to the first family alone. IsInputValid drops its demand for a selected port
    // when the interface is TCP, so the interface has to be set back for the other types.
    if (GetTypeIndex() != 1) {
        AddPortsInUse();
        m_interfaceChoice->SetSelection(DevicePort::Serial);
    }
    SelectPortEntry(m_portText);
    UpdateControls();
}

void SelectComPortDialog::FitTypeChoice()
{
    int widest = 0;
    for (const wxString& entry : m_typeChoice->GetStrings())
        widest = std::max(widest, m_typeChoice->GetTextExtent(entry).x);
    m_typeChoice->SetMinSize(wxSize(widest + kChoiceArrowRoom, -1));
    const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
    // The dialog only ever grows, and only in width: with a widest entry of 120 pixels the choice
    // needs 120 + 64 = 184, and the window changes only if the whole layout then no longer fits.
    if (needed.x > GetSize().x) {
        SetMinSize(wxSize(needed.x, GetMinSize().y));
        SetSize(wxSize(needed.x, GetSize().y));
    }
}

// Brings visibility and enabled states in line with the type and interface. It must run after
// either of them changes.
void SelectComPortDialog::UpdateControls()
{
    const bool secondFamily = m_families.IsSecondFamilySupported();
    m_typeLabel->Show(secondFamily);
    m_typeChoice->Show(secondFamily);
    m_typeChoice->Enable(m_deviceTypeIndex == 0);

    const int type = GetTypeIndex();
    // The interface counts only for the first family; with TCP the IP address takes the place of
    // the port list, which is then disabled.
    const bool tcp = type == 1 && GetInterfaceIndex() == DevicePort::Tcp;
    m_portList->Enable(!tcp);
    m_addressLabel->Show(type == 2);
    m_addressChoice->Show(type == 2);
    m_bluetoothLabel->Show(type == 2);
    m_bluetoothCheck->Show(type == 2);
    m_interfaceLabel->Show(type == 1);
    m_interfaceChoice->Show(type == 1);
    m_ipAddressLabel->Show(tcp);
    m_ipAddressText->Show(tcp);

    m_okButton->Enable(IsInputValid());
    // A choice the toolkit sized to its chosen entry (as after a switch of
    // the type) is widened to its longest one again.
    FitTypeChoice();
    GetSizer()->Layout();
}

bool SelectComPortDialog::IsInputValid() const
{
    const int interfaceIndex = GetInterfaceIndex();
    // Every way of connecting except TCP needs a port chosen in the list.
    if (m_portList->GetSelection() == wxNOT_FOUND && interfaceIndex != DevicePort::Tcp)
        return false;
    switch (GetTypeIndex()) {
    case 0:
        // With the automatic type either family may turn out to be the right one, so both
        // libraries must be loaded.
        return m_families.IsFirstFamilyLibraryLoaded() && m_families.IsSecondFamilyLibraryLoaded();
    case 1:
        return interfaceIndex == DevicePort::Tcp ? IsIpv4Address(m_ipAddressText->GetValue())
                                                 : m_families.IsFirstFamilyLibraryLoaded();
    case 2:
        return m_families.IsSecondFamilyLibraryLoaded() && m_addressChoice->GetSelection() != wxNOT_FOUND;
    default:
        return false;
    }
}

bool SelectComPortDialog::IsIpv4Address(const wxString& text)
{
    static const wxRegEx ipv4(wxT("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"), wxRE_EXTENDED);
    return ipv4.Matches(text);
}

void SelectComPortDialog::OnAddressChanged(wxCommandEvent&)
{
    // Remembered as text, because the index of an address shifts when addresses in use drop out of
    // the list.
    m_addressText = m_addressChoice->GetStringSelection();
    EnableOk(true);
}

void SelectComPortDialog::OnInterfaceChanged(wxCommandEvent&)
{
    UpdateControls();
}

void SelectComPortDialog::OnIpAddressChanged(wxCommandEvent&)
{
    // The text field is created before the OK button, so a text event during construction may come
    // before there is a button.
    if (m_okButton)
        m_okButton->Enable(IsInputValid());
}

void SelectComPortDialog::OnOk(wxCommandEvent&)
{
    if (!m_okButton->IsEnabled())
        return; // a double click on the list confirms only a valid choice
    m_portText = GetSelectedPortName();
    // For the second family m_addressText is already up to date. With the first family the address
    // list has no selection, so the text becomes empty and SaveSettings stores 0.
    if (GetTypeIndex() != 2)
        m_addressText = m_addressChoice->GetStringSelection();
    SaveSettings();
    EndModal(wxID_OK);
}

void SelectComPortDialog::OnCancel(wxCommandEvent&)
{
    // Leaves GetPort without a port name or address after Cancel; the type and the IP address
    // still come from the controls.
    m_portText.clear();
    m_addressText.clear();
    EndModal(wxID_CANCEL);
}

wxString SelectComPortDialog::GetPort() const
{
    const int type = GetTypeIndex();
    // Translates the type index into the device type: 0 is automatic, 2 the second family,
    // anything else the first. Only the second family's port carries the bus address.
    const DevicePort::DeviceType deviceType =
        type == 0 ? DevicePort::SerialAuto : type == 2 ? DevicePort::Axleassist : DevicePort::Zsp;
    DevicePort port(deviceType, m_portText, deviceType == DevicePort::Axleassist ? m_addressText : wxString(),
                    wxString(), wxString(), wxString(), m_ipAddressText->GetValue());
    port.SetBluetooth(m_bluetoothCheck->GetValue());
    port.SetInterfaceType(GetInterfaceIndex());
    return port.ToString();
}

int ShowSelectComPortDialog(wxWindow* parent, const wxString& title, const wxString& message, wxString& port,
                            int deviceTypeIndex, const wxString& extraPort, int serialOnly)
{
    const DevicePort preselected(port);
    // Only the port name is handed on as the preselection; the address and the other parts of the
    // incoming string are dropped, and the dialog takes those from its stored settings.
    const DevicePort portOnly(DevicePort::NoPort, preselected.GetPort(), wxString(), wxString(), wxString(),
                              wxString(), wxString());
    SelectComPortDialog dialog(parent, title, message, deviceTypeIndex, portOnly, serialOnly);
    // Has to be set before ShowModal, since the extra port is read just once, at the first idle.
    dialog.SetExtraPort(extraPort);
    const int result = dialog.ShowModal();
    // Written back after Cancel as well, so the caller must look at the result before using port.
    port = dialog.GetPort();
    return result;
}
