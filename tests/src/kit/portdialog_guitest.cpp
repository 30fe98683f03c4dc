/*
 * These tests drive the port selection dialog in a running GUI, with pseudo-terminals as serial
 * ports and a fake source for the state of the two device families. The fixture installs the fake
 * and clears stored settings, a test sets the fake's fields and then opens a dialog, and hand-made
 * timer events step the port probe. User actions are sent as events to the controls, and the
 * result is read from the dialog's port text. Tests of OK, Cancel and double click run the dialog
 * modally and act from a callback, since the call that shows it blocks.
 */
#include "src/kit/portdialog.h"

#include "common.wx/lmxcomport.h"
#include "common.wx/lmxrestext.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/xevents.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pty.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each override answers from a public field, so a test can change the state after the object has
// been handed over.
class FakeFamilies : public PortDialogFamilies {
public:
    bool IsFirstFamilyLibraryLoaded() const override { return firstLoaded; }
    bool IsSecondFamilySupported() const override { return secondSupported; }
    bool IsSecondFamilyLibraryLoaded() const override { return secondLoaded; }
    wxArrayString GetSecondFamilyPortsInUse() const override { return portsInUse; }
    // One address list serves every port in use. A port outside portsInUse gets an empty list,
    // which means all its addresses are free.
    std::vector<unsigned> GetSecondFamilyAddressesInUse(const wxString& port) const override
    {
        return portsInUse.Index(port) != wxNOT_FOUND ? addressesInUse : std::vector<unsigned>();
    }

    // The defaults describe a first family ready for use and no second family, so a test that
    // needs the second one must set both of its flags before it opens a dialog.
    bool firstLoaded = true;
    bool secondSupported = false;
    bool secondLoaded = false;
    wxArrayString portsInUse;
    std::vector<unsigned> addressesInUse;
};

// Serial ports are pseudo-terminals reached through COM aliases.
class PortDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto families = std::make_unique<FakeFamilies>();
        // The raw pointer has to be taken before the move on the next line, because families is
        // null afterwards.
        m_families = families.get();
        SetPortDialogFamilies(std::move(families));
        fs::create_directories(lmx::GetComAliasDir().ToStdString());
        // Stored settings are loaded into a new dialog, so values left by an earlier test would
        // change the starting type or address here.
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun/WndwxDialog"));
    }
    void TearDown() override
    {
        // Deleting null does nothing, so a test that deletes its dialog early must also clear the
        // pointer. The dialog goes before the families object it was opened with.
        delete m_dialog;
        SetPortDialogFamilies(nullptr);
        // With an error code the removal reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(lmx::GetComAliasDir().ToStdString(), ignored);
        for (int fd : m_fds)
            close(fd);
    }
    // Makes COMn an alias of a new pseudo-terminal; returns the terminal's path.
    wxString AddPort(unsigned n)
    {
        // Both ends stay open until TearDown, because the terminal's device path exists only while
        // the master end is open. Creating the alias throws if it is already there, so a test may
        // add each number once.
        int master = -1;
        int slave = -1;
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        m_fds.push_back(master);
        m_fds.push_back(slave);
        const std::string path = ttyname(slave);
        fs::create_symlink(path, lmx::GetComAliasDir().ToStdString() + "/COM" + std::to_string(n));
        return wxString(path);
    }
    void Open(int deviceTypeIndex, const wxString& port, int serialOnly = 0)
    {
        // Index 0 leaves the type to the user, while 1 and 2 fix it to the first or second family.
        // An earlier m_dialog is overwritten, not deleted, so a test that reopens must delete the
        // old one first.
        m_dialog = new SelectComPortDialog(nullptr, wxT("Connect to Device"), wxT("Select com port for device:"),
                                           deviceTypeIndex, DevicePort(port), serialOnly);
    }
    // Runs what the probe timer runs (the first pass, then one slice per call).
    void FireProbeTimer()
    {
        // The timer is never started. It only gives the event its id, and the handler runs inside
        // this call, so the test alone decides when a slice happens.
        wxTimer timer(m_dialog, SelectComPortDialog::ID_PROBE_TIMER);
        wxTimerEvent event(timer);
        m_dialog->ProcessWindowEvent(event);
    }
    void ProbeAll()
    {
        // The first pass leaves the next port at 1, and 39 ports at one per slice take 39 more
        // calls, so 50 is enough for the slowest probe and still ends a loop that makes no
        // progress.
        for (int i = 0; i < 50 && (m_dialog->IsProbing() || m_dialog->GetNextPortToProbe() == 1); ++i)
            FireProbeTimer();
    }
    template <typename T>
    T* Control(int id)
    {
        // The cast is unchecked and FindWindow gives null for an id that is absent, so the caller
        // must name the right control type and an existing id.
        return static_cast<T*>(m_dialog->FindWindow(id));
    }
    wxListBox* List() { return Control<wxListBox>(SelectComPortDialog::ID_PORT_LIST); }
    bool OkEnabled() { return Control<wxButton>(wxID_OK)->IsEnabled(); }
    void Choose(int id, int index)
    {
        wxChoice* choice = Control<wxChoice>(id);
        // Setting the selection from code sends no event, so the choice event is built and sent by
        // hand to make the dialog react as it would to a user.
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetInt(index);
        event.SetEventObject(choice);
        choice->ProcessWindowEvent(event);
    }
    void SelectPort(const wxString& name)
    {
        wxListBox* list = List();
        // Entries read like "COM3  (device path)", so only the part before the first space is
        // compared. If no entry matches, the old selection stays and the event is still sent.
        for (unsigned i = 0; i < list->GetCount(); ++i)
            if (list->GetString(i).BeforeFirst(wxT(' ')) == name)
                list->SetSelection(static_cast<int>(i));
        wxCommandEvent event(wxEVT_LISTBOX, SelectComPortDialog::ID_PORT_LIST);
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
    }
    // SetValue on a text control sends a text event, so the dialog revalidates the address without
    // further help.
    void SetIp(const wxString& text) { Control<wxTextCtrl>(SelectComPortDialog::ID_IP_ADDRESS)->SetValue(text); }
    // SetValue on a check box sends no event, so the new state counts only where the dialog reads
    // the box itself, as it does when it builds the port text.
    void SetBluetooth(bool on) { Control<wxCheckBox>(SelectComPortDialog::ID_BLUETOOTH)->SetValue(on); }
    wxArrayString Names()
    {
        wxArrayString names;
        for (const wxString& entry : List()->GetStrings())
            names.Add(entry.BeforeFirst(wxT(' ')));
        return names;
    }

    FakeFamilies* m_families = nullptr;
    SelectComPortDialog* m_dialog = nullptr;
    std::vector<int> m_fds;
};

TEST_F(PortDialogTest, ListsExistingPortsSortedWithTheirDevices)
{
    // The ports are added in the order 3, 12, 10, which is neither numeric nor textual order.
    // Sorting as text would give COM10, COM12, COM3, so only a sort by number passes.
    const wxString com3 = AddPort(3);
    const wxString com12 = AddPort(12);
    const wxString com10 = AddPort(10);
    // This alias points at a device that does not exist, so COM5 must be left out of the list.
    fs::create_symlink("/nonexistent/tty", lmx::GetComAliasDir().ToStdString() + "/COM5");
    // The preselected port is found before the probe reaches the others.
    Open(1, wxT("serial.zsp:COM12[1]"));
    ProbeAll();
    EXPECT_EQ(m_dialog->GetNextPortToProbe(), SelectComPortDialog::kProbeEnd);
    EXPECT_FALSE(m_dialog->IsProbing());

    const wxArrayString names = Names();
    EXPECT_EQ(names.Index(wxT("COM5")), wxNOT_FOUND);
    // The test stops here if COM3 is absent, since wxNOT_FOUND is -1 and would satisfy the "less
    // than" checks below.
    ASSERT_NE(names.Index(wxT("COM3")), wxNOT_FOUND);
    EXPECT_LT(names.Index(wxT("COM3")), names.Index(wxT("COM10")));
    EXPECT_LT(names.Index(wxT("COM10")), names.Index(wxT("COM12")));
    // Strictly rising numbers between neighbours show that the list is sorted and also that no
    // port appears twice.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(SelectComPortDialog::ParseComNumber(names[i - 1]), SelectComPortDialog::ParseComNumber(names[i]));
    EXPECT_EQ(List()->GetString(names.Index(wxT("COM3"))), wxT("COM3  (") + com3 + wxT(")"));
    EXPECT_EQ(List()->GetString(names.Index(wxT("COM12"))), wxT("COM12  (") + com12 + wxT(")"));
    // COM12 was selected first and COM3 and COM10 were inserted above it later, so the selection
    // must have moved along with its entry.
    EXPECT_EQ(List()->GetStringSelection().BeforeFirst(wxT(' ')), wxT("COM12"));
    EXPECT_TRUE(OkEnabled());

    m_dialog->Show();
    EXPECT_FALSE(lmtest::SaveScreenshot(m_dialog, wxT("portdialog")).empty());
}

TEST_F(PortDialogTest, ProbesInSlicesAndStopsAtCom39)
{
    struct Case {
        int64_t msPerCall;
        unsigned portsPerSlice;
    };
    // A slice probes until 100 ms have passed, but always at least one port.
    const Case cases[] = {{30, 4}, {1000, 1}, {50, 2}};
    for (const Case& c : cases) {
        Open(1, wxString());
        int64_t now = 0;
        // Every reading moves the fake clock on by msPerCall. Steps of 30 ms end a slice at the
        // fourth port, since 3 x 30 = 90 is too short and 4 x 30 = 120 is not; 2 x 50 = 100 is
        // already enough. The lambda refers to locals of this iteration, so the dialog must be
        // deleted before the iteration ends.
        m_dialog->SetClock([&now, &c] { return now += c.msPerCall; });
        FireProbeTimer(); // the first pass probes nothing but the preselected port
        EXPECT_EQ(m_dialog->GetNextPortToProbe(), 1u);
        unsigned slices = 0;
        // The limit of 100 slices ends the loop if the probe never finishes; the checks after it
        // then fail.
        while (m_dialog->IsProbing() && slices < 100) {
            const unsigned before = m_dialog->GetNextPortToProbe();
            FireProbeTimer();
            ++slices;
            const unsigned probed = m_dialog->GetNextPortToProbe() - before;
            // The last slice may be shorter and is not checked: at four ports per slice, 39 ports
            // make nine full slices and one of three.
            if (m_dialog->IsProbing()) {
                EXPECT_EQ(probed, c.portsPerSlice) << c.msPerCall;
            }
        }
        // The next port is 40 when COM39 was the last one probed.
        EXPECT_EQ(m_dialog->GetNextPortToProbe(), 40u) << c.msPerCall;
        // This is a division rounded up: (39 + 3) / 4 = 10, (39 + 1) / 2 = 20 and 39 / 1 = 39
        // slices.
        EXPECT_EQ(slices, (39 + c.portsPerSlice - 1) / c.portsPerSlice) << c.msPerCall;
        delete m_dialog;
        m_dialog = nullptr;
    }
}

TEST_F(PortDialogTest, OkOnlyForValidInput)
{
    AddPort(4);
    Open(1, wxString());
    ProbeAll();
    EXPECT_FALSE(OkEnabled()); // nothing selected
    SelectPort(wxT("COM4"));
    EXPECT_TRUE(OkEnabled());

    // TCP: the list is off, the address decides.
    Choose(SelectComPortDialog::ID_INTERFACE, 1);
    EXPECT_FALSE(List()->IsEnabled());
    struct IpCase {
        const char* text;
        bool valid;
    };
    const IpCase cases[] = {{"192.168.0.10", true}, {"999.999.999.999", true}, {"1.2.3", false},
                            {"1.2.3.", false},      {"1..2.3", false},         {"1.2.3.4444", false},
                            {"", false}};
    for (const IpCase& c : cases) {
        SetIp(wxString::FromUTF8(c.text));
        EXPECT_EQ(OkEnabled(), c.valid) << c.text;
        // The static check must agree with the button for every text, so that both follow one
        // rule.
        EXPECT_EQ(SelectComPortDialog::IsIpv4Address(wxString::FromUTF8(c.text)), c.valid) << c.text;
    }
    Choose(SelectComPortDialog::ID_INTERFACE, 0);
    EXPECT_TRUE(List()->IsEnabled());
    // The address was left empty by the last case, yet OK is enabled: on the serial interface only
    // the list counts, and COM4 stayed selected while the list was off.
    EXPECT_TRUE(OkEnabled());
    delete m_dialog;
    m_dialog = nullptr;

    // Without the protocol library a first-family port cannot be confirmed.
    m_families->firstLoaded = false;
    Open(1, wxT("COM4"));
    ProbeAll();
    // The port is still listed and preselected without the library, so the disabled button below
    // is due to the library alone.
    EXPECT_EQ(List()->GetStringSelection().BeforeFirst(wxT(' ')), wxT("COM4"));
    EXPECT_FALSE(OkEnabled());
}

TEST_F(PortDialogTest, SerialOnlyOffersNoTcp)
{
    // The last argument asks for serial ports only, which leaves COM as the single interface
    // entry.
    Open(1, wxString(), 1);
    wxChoice* interfaces = Control<wxChoice>(SelectComPortDialog::ID_INTERFACE);
    ASSERT_EQ(interfaces->GetCount(), 1u);
    EXPECT_EQ(interfaces->GetString(0), wxT("COM"));
}

TEST_F(PortDialogTest, PortTextForEachTypeAndFlag)
{
    AddPort(7);
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    struct Case {
        int type;
        int interfaceIndex;
        bool bluetooth;
        const char* ip;
        const char* expected;
    };
    // The type decides the scheme, and only the second family adds a bus address in brackets.
    // Bluetooth is appended as a suffix, and TCP puts the address after a question mark while
    // keeping the selected COM name.
    const Case cases[] = {
        {0, 0, false, "", "serial.auto:COM7"},
        {1, 0, false, "", "serial.zsp:COM7"},
        {1, 0, true, "", "serial.zsp:COM7#bluetooth"},
        {1, 1, false, "10.0.0.5", "tcp.zsp:COM7?10.0.0.5"},
        {2, 0, false, "", "serial.axleassist:COM7[1]"},
        {2, 0, true, "", "serial.axleassist:COM7[1]#bluetooth"},
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog, so no flag or address of the case before it can leak into
        // the text.
        Open(0, wxT("COM7"));
        ProbeAll();
        Choose(SelectComPortDialog::ID_TYPE, c.type);
        if (c.interfaceIndex != 0)
            Choose(SelectComPortDialog::ID_INTERFACE, c.interfaceIndex);
        SetBluetooth(c.bluetooth);
        SetIp(wxString::FromUTF8(c.ip));
        EXPECT_EQ(m_dialog->GetPort(), wxString::FromUTF8(c.expected)) << c.expected;
        delete m_dialog;
        m_dialog = nullptr;
    }

    // Without a second family the type row is hidden and the type is the first family's.
    m_families->secondSupported = false;
    Open(0, wxT("COM7"));
    EXPECT_FALSE(Control<wxChoice>(SelectComPortDialog::ID_TYPE)->IsShown());
    // The same start with index 0 gave serial.auto while a second family existed; without one the
    // text names the first family.
    EXPECT_EQ(m_dialog->GetPort(), wxT("serial.zsp:COM7"));
}

// Whichever family the dialog opens with and whichever type the user then
// switches to, the type and every other choice show their text whole.
TEST_F(PortDialogTest, EveryTypeIsReadWhole)
{
    // The types as the shipped brand file names them.
    lmtest::BrandOverride brand;
    brand.Set(wxT("Device"), wxT("Inverter"));
    brand.Set(wxT("Device2"), wxT("Standard drive"));
    AddPort(7);
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    // The starts cover a bare port, each family's serial form and a TCP form that has an address
    // but no port.
    for (const wxChar* start : {wxT("COM7"), wxT("serial.zsp:COM7"), wxT("tcp.zsp:?192.168.0.5"),
                                wxT("serial.axleassist:COM7[1]")}) {
        for (int type : {2, 1, 0}) {
            SCOPED_TRACE(wxString::Format(wxT("%s, type %d"), start, type).utf8_string());
            Open(0, start);
            ProbeAll();
            m_dialog->Show();
            lmtest::Settle();
            Choose(SelectComPortDialog::ID_TYPE, type);
            lmtest::Settle();
            wxChoice* types = Control<wxChoice>(SelectComPortDialog::ID_TYPE);
            ASSERT_EQ(types->GetCount(), 3u);
            // The frame and the arrow of a choice take about 50 pixels beside the text.
            for (int id : {int(SelectComPortDialog::ID_TYPE), int(SelectComPortDialog::ID_ADDRESS),
                           int(SelectComPortDialog::ID_INTERFACE)}) {
                auto* choice = Control<wxChoice>(id);
                // Address and interface may be missing or hidden for some types, and a control the
                // user does not see needs no width.
                if (!choice || !choice->IsShown())
                    continue;
                // Every entry is measured, not just the selected one, since the user may pick any
                // of them. A text 100 pixels wide needs a choice of at least 157.
                for (const wxString& entry : choice->GetStrings())
                    EXPECT_GT(choice->GetSize().x, choice->GetTextExtent(entry).x + 56) << id << " " << entry;
                // The choice lies inside the dialog.
                EXPECT_LE(choice->GetRect().GetRight(), m_dialog->GetClientSize().x) << id;
            }
            if (type == 2) {
                EXPECT_FALSE(lmtest::SaveScreenshot(m_dialog, wxT("portdialog_second_family_type")).empty());
            }
            delete m_dialog;
            m_dialog = nullptr;
            lmtest::Settle();
        }
    }
}

TEST_F(PortDialogTest, SecondFamilyPortInUseOffersTheFreeAddresses)
{
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    // COM21 has no alias, so it can reach the list only through the ports reported as in use.
    m_families->portsInUse.Add(wxT("COM21"));
    m_families->addressesInUse = {1, 2, 5};
    Open(0, wxString());
    ProbeAll();
    // The port cannot be opened, yet it is listed.
    ASSERT_NE(Names().Index(wxT("COM21")), wxNOT_FOUND);
    SelectPort(wxT("COM21"));
    // Selecting a port held by the second family also switches the type to that family.
    EXPECT_EQ(Control<wxChoice>(SelectComPortDialog::ID_TYPE)->GetSelection(), 2);
    wxChoice* addresses = Control<wxChoice>(SelectComPortDialog::ID_ADDRESS);
    // Three addresses are in use and 60 are left, so the full set has 63. With 1 and 2 taken, the
    // first free address is 3, and it is preselected.
    EXPECT_EQ(addresses->GetCount(), 60u);
    EXPECT_EQ(addresses->GetString(0), wxT("3"));
    EXPECT_EQ(addresses->GetStringSelection(), wxT("3"));
    EXPECT_EQ(addresses->FindString(wxT("5")), wxNOT_FOUND);
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(m_dialog->GetPort(), wxT("serial.axleassist:COM21[3]"));
}

TEST_F(PortDialogTest, SettingsAreSavedOnlyOnOk)
{
    AddPort(6);
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    wxConfigBase* config = wxConfigBase::Get();
    // The dialog keeps the toolkit's name "dialog", so it files its settings under its class name.
    const wxString path = wxT("/LastRun/WndwxDialog/");

    struct Run {
        int type;
        int button;
        bool typeSaved;
        bool restSaved;
    };
    // Cancel stores nothing. OK with the automatic type stores only Type, and OK with a definite
    // type stores the other settings too.
    const Run runs[] = {{1, wxID_CANCEL, false, false}, {0, wxID_OK, true, false}, {1, wxID_OK, true, true}};
    for (const Run& r : runs) {
        // The group is cleared before each run, so an entry found afterwards was written by that
        // run.
        config->DeleteGroup(wxT("/LastRun/WndwxDialog"));
        // The text is both input and output: it preselects the port, and the call below replaces
        // it.
        wxString port = wxT("serial.zsp:COM6");
        // The driver must exist before the dialog is shown, because the show call returns only
        // once the callback has ended the dialog.
        lmtest::ModalDriver drive({[&](wxDialog* opened) {
            auto* portDialog = dynamic_cast<SelectComPortDialog*>(opened);
            ASSERT_NE(portDialog, nullptr);
            SelectComPortDialog& dialog = *portDialog;
            // The pointer is only borrowed so that the fixture's helpers work on this dialog.
            m_dialog = &dialog;
            ProbeAll();
            Choose(SelectComPortDialog::ID_TYPE, r.type);
            SelectPort(wxT("COM6"));
            SetBluetooth(true);
            // The fixture does not own this dialog, so the pointer is cleared before the press;
            // otherwise TearDown would delete it a second time. The local reference serves for the
            // last step.
            m_dialog = nullptr;
            wxCommandEvent press(wxEVT_BUTTON, r.button);
            dialog.FindWindow(r.button)->ProcessWindowEvent(press);
        }});
        const int result = ShowSelectComPortDialog(nullptr, wxT("Connect to Device"),
                                                   wxT("Select com port for device:"), port, 0, wxString(), 0);
        EXPECT_EQ(result, r.button);
        EXPECT_EQ(config->HasEntry(path + wxT("Type")), r.typeSaved) << r.type;
        EXPECT_EQ(config->HasEntry(path + wxT("Bluetooth")), r.restSaved) << r.type;
        EXPECT_EQ(config->HasEntry(path + wxT("Address")), r.restSaved) << r.type;
        EXPECT_EQ(config->HasEntry(path + wxT("InterfaceType")), r.restSaved) << r.type;
        EXPECT_EQ(config->HasEntry(path + wxT("IPAddress")), r.restSaved) << r.type;
        // Cancel changes the caller's text as well: the type and the Bluetooth flag remain, but
        // the port name is gone.
        const wxString expected = r.button == wxID_CANCEL ? wxT("serial.zsp:#bluetooth")
                                  : r.type == 0             ? wxT("serial.auto:COM6#bluetooth")
                                                            : wxT("serial.zsp:COM6#bluetooth");
        EXPECT_EQ(port, expected);
    }

    // The saved choice comes back in the next dialog.
    Open(0, wxString());
    // The last run above ended with OK and type 1, so its settings are the ones found here.
    EXPECT_EQ(Control<wxChoice>(SelectComPortDialog::ID_TYPE)->GetSelection(), 1);
    EXPECT_TRUE(Control<wxCheckBox>(SelectComPortDialog::ID_BLUETOOTH)->GetValue());
    delete m_dialog;
    m_dialog = nullptr;
    // A caller's fixed type ignores the stored one and cannot be changed.
    Open(2, wxString());
    EXPECT_EQ(Control<wxChoice>(SelectComPortDialog::ID_TYPE)->GetSelection(), 2);
    EXPECT_FALSE(Control<wxChoice>(SelectComPortDialog::ID_TYPE)->IsEnabled());
}

} // namespace

namespace {

TEST_F(PortDialogTest, DoubleClickConfirmsOnlyAValidChoice)
{
    AddPort(8);
    struct Case {
        bool libraryLoaded;
        int expectedResult;
        const char* expectedPort;
    };
    // Without the protocol library the double click leaves the dialog open, and Cancel ends it.
    const Case cases[] = {{true, wxID_OK, "serial.zsp:COM8"}, {false, wxID_CANCEL, "serial.zsp:"}};
    for (const Case& c : cases) {
        // The flag is set before the dialog is created, so the dialog sees the same library state
        // from its first check on.
        m_families->firstLoaded = c.libraryLoaded;
        wxString port = wxT("serial.zsp:COM8");
        lmtest::ModalDriver drive({[&](wxDialog* opened) {
            auto* portDialog = dynamic_cast<SelectComPortDialog*>(opened);
            ASSERT_NE(portDialog, nullptr);
            SelectComPortDialog& dialog = *portDialog;
            m_dialog = &dialog;
            ProbeAll();
            // No port is selected by hand; the double click confirms COM8, which the caller's text
            // preselected.
            wxCommandEvent doubleClick(wxEVT_LISTBOX_DCLICK, SelectComPortDialog::ID_PORT_LIST);
            List()->ProcessWindowEvent(doubleClick);
            m_dialog = nullptr;
            // An accepted double click has already ended the modal loop. If it was refused, Cancel
            // must be pressed here, or the show call below would never return.
            if (dialog.IsModal()) {
                wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                dialog.FindWindow(wxID_CANCEL)->ProcessWindowEvent(cancel);
            }
        }});
        EXPECT_EQ(ShowSelectComPortDialog(nullptr, wxT("Connect"), wxT("Port:"), port, 1, wxString(), 0),
                  c.expectedResult);
        EXPECT_EQ(port, wxString::FromUTF8(c.expectedPort));
    }
}

} // namespace

namespace {

// The interface row names what it chooses.
TEST_F(PortDialogTest, TheInterfaceRowIsLabelledInterface)
{
    const lmx::ResText* found = nullptr;
    for (const lmx::ResText* text : lmx::GetResTextRegistry())
        if (text->GetGroup() == wxT("SelectComPortDialog") && text->GetKey() == wxT("interface"))
            found = text;
    ASSERT_NE(found, nullptr);
    // The ampersand marks the keyboard shortcut. GetLabelText leaves it out, so the label in the
    // dialog is compared without it.
    EXPECT_EQ(found->GetDefaultText(), wxT("&Interface"));

    AddPort(7);
    Open(1, wxT("COM7"));
    bool labelled = false;
    // One matching label among the dialog's direct children is enough, so the check does not
    // depend on their order.
    for (wxWindow* child : m_dialog->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labelled = labelled || label->GetLabelText() == wxT("Interface");
    EXPECT_TRUE(labelled);
}

// The mouse moved onto the point of the window, then a left click, as a user does it.
void ClickAt(wxWindow* window, const wxPoint& point)
{
    wxUIActionSimulator mouse;
    // The simulator works in screen coordinates, so the window must be shown and placed before it
    // is clicked.
    const wxPoint at = window->ClientToScreen(point);
    mouse.MouseMove(at);
    // The move is delivered before the click, so the window under the pointer has seen the mouse
    // arrive when the button goes down.
    lmtest::DispatchXEvents();
    mouse.MouseClick();
    lmtest::DispatchXEvents();
}

// A choice opened with the mouse and moved by keys, as a user picks an entry.
void PickWithKeys(wxChoice* choice, int steps)
{
    ClickAt(choice, wxPoint(choice->GetSize().x / 2, choice->GetSize().y / 2));
    wxUIActionSimulator keys;
    // The sign of steps gives the direction and its size the number of key presses, counted from
    // the current entry. Return then closes the list and takes the entry.
    for (int i = 0; i < std::abs(steps); ++i) {
        keys.Char(steps > 0 ? WXK_DOWN : WXK_UP);
        lmtest::DispatchXEvents();
    }
    keys.Char(WXK_RETURN);
    lmtest::DispatchXEvents();
}

// The port the user clicked stays chosen whatever Type the user goes through
// afterwards, and it is the one the dialog hands back, not the preselected one.
TEST_F(PortDialogTest, TheChosenPortStaysWhenTheTypeChanges)
{
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    AddPort(7);
    AddPort(8);
    Open(0, wxT("COM7"));
    m_dialog->Show();
    ProbeAll();
    lmtest::DispatchXEvents();
    ASSERT_EQ(List()->GetStringSelection().BeforeFirst(wxT(' ')), wxT("COM7"));
    // A click into the list's first row, then down it with the keys to COM8.
    wxListBox* list = List();
    ClickAt(list, wxPoint(20, 5));
    // The number of key presses is bounded, so a list without COM8 fails at the check below
    // instead of looping.
    for (int i = 0; i < 5 && list->GetStringSelection().BeforeFirst(wxT(' ')) != wxT("COM8"); ++i) {
        wxUIActionSimulator().Char(WXK_DOWN);
        lmtest::DispatchXEvents();
    }
    ASSERT_EQ(list->GetStringSelection().BeforeFirst(wxT(' ')), wxT("COM8"));
    auto* type = Control<wxChoice>(SelectComPortDialog::ID_TYPE);
    // The steps build on each other: from 0 one down gives 1, one more gives 2, and two up return
    // to 0.
    const struct {
        int steps;
        int type;
        const wchar_t* port;
    } picks[] = {{1, 1, L"serial.zsp:COM8"}, {1, 2, L"serial.axleassist:COM8[1]"}, {-2, 0, L"serial.auto:COM8"}};
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.type);
        PickWithKeys(type, pick.steps);
        ASSERT_EQ(type->GetSelection(), pick.type);
        EXPECT_EQ(list->GetStringSelection().BeforeFirst(wxT(' ')), wxT("COM8"));
        EXPECT_TRUE(OkEnabled());
        EXPECT_EQ(m_dialog->GetPort(), wxString(pick.port));
    }
    lmtest::SaveScreenshot(m_dialog, wxT("portdialog_type_changed"));
}

// The probe puts ports found later above the preselected one; the user clicks
// the first row, where the preselected port stood when it was chosen: that
// click is the choice, and a change of Type keeps it.
TEST_F(PortDialogTest, APortFoundAboveThePreselectedOneStaysChosenWhenTheTypeChanges)
{
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    AddPort(7);
    Open(0, wxT("COM7"));
    m_dialog->Show();
    FireProbeTimer(); // the first pass finds only the preselected port
    ASSERT_EQ(List()->GetStringSelection().BeforeFirst(wxT(' ')), wxT("COM7"));
    // COM3 appears only after the first pass, so a later slice has to insert it above the selected
    // COM7.
    AddPort(3);
    ProbeAll();
    lmtest::DispatchXEvents();
    wxListBox* list = List();
    // The name is read from the list, not assumed to be COM3, so the test holds whichever port
    // comes first.
    const wxString first = list->GetString(0).BeforeFirst(wxT(' '));
    ASSERT_NE(first, wxT("COM7"));
    ClickAt(list, wxPoint(20, 5));
    ASSERT_EQ(list->GetStringSelection().BeforeFirst(wxT(' ')), first);
    PickWithKeys(Control<wxChoice>(SelectComPortDialog::ID_TYPE), 1);
    EXPECT_EQ(list->GetStringSelection().BeforeFirst(wxT(' ')), first);
    EXPECT_EQ(m_dialog->GetPort(), wxT("serial.zsp:") + first);
    lmtest::SaveScreenshot(m_dialog, wxT("portdialog_found_above"));
}

// The stored bus address comes back when the caller preselects a port, unless
// an open connection on that port already uses it.
TEST_F(PortDialogTest, TheStoredAddressComesBackForAPreselectedPort)
{
    m_families->secondSupported = true;
    m_families->secondLoaded = true;
    AddPort(7);
    m_families->portsInUse.Add(wxT("COM21"));
    // Address 7 is the stored one and 1 is the lowest, so on COM21 both are refused and the first
    // free address is 2.
    m_families->addressesInUse = {7, 1};
    const struct {
        const char* name;
        const wchar_t* preselected;
        const wchar_t* expected;
    } cases[] = {
        {"a free port", L"COM7", L"serial.axleassist:COM7[7]"},
        {"no port", L"", L"serial.axleassist:[7]"},
        {"a port in use with that address", L"COM21", L"serial.axleassist:COM21[2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxConfigBase* config = wxConfigBase::Get();
        // The settings are written before each dialog opens, because they have to be there when it
        // loads its starting values.
        config->Write(wxT("/LastRun/WndwxDialog/Type"), 2L);
        config->Write(wxT("/LastRun/WndwxDialog/Address"), 7L);
        Open(0, c.preselected);
        ProbeAll();
        // COM7 is not in use, so the stored 7 stands, and with no port there is nothing to
        // conflict with it.
        EXPECT_EQ(m_dialog->GetPort(), wxString(c.expected));
        delete m_dialog;
        m_dialog = nullptr;
    }
}

} // namespace
