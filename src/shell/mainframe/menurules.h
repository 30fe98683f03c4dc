// The main frame's menu tree as data, and the rules that decide which items,
// menus and tools a frame shows and enables. The rules are pure functions of
// what the frame knows about its document (MenuFacts), so they are tested
// without a window; the frame applies their answers to its menu bar and tool bar.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include <optional>
#include <vector>

class InverterDocument;

namespace lmx {
class ResText;
}

// Command ids of the main frame that the rules name.
namespace cmd {
constexpr int Connect = 6001;
constexpr int DisconnectTool = 6002;
constexpr int Read = 6003;
constexpr int WriteValues = 6004;
constexpr int AutoWrite = 6005;
constexpr int Download = 6006;
constexpr int FileDownload = 6007;
constexpr int FactorySettings = 6008;
constexpr int ActualValues = 6012;
constexpr int Parameter = 6013;
constexpr int ErrorState = 6014;
constexpr int Control = 6015;
constexpr int Oscilloscope = 6016;
constexpr int LookupTable = 6017;
constexpr int SaveMotorData = 8046;
constexpr int SaveParaUpdate = 8047;
constexpr int ImportParameter = 8048;
constexpr int RecentFiles = 8049;
constexpr int DeviceInfo = 8050;
constexpr int ParaAdmin = 8051;
constexpr int MmiAdmin = 8052;
constexpr int NeedsDocument3 = 8053;
constexpr int DeviceClose = 8054;
constexpr int Commissioning = 8055;
constexpr int FirmwareUpdate = 8056;
constexpr int LanguageTextDownload = 8057;
constexpr int Reset = 8058;
constexpr int Disconnect = 8059;
constexpr int AccessLevel = 8060;
constexpr int Language = 8062;
constexpr int SaveEthercatFile = 8063;
constexpr int ProfinetName = 8064;
constexpr int BluetoothName = 8065;
constexpr int NeedsDocument1 = 8066;
constexpr int NeedsDocument2 = 8067;
constexpr int ExportRawFile = 8068;
constexpr int MyControls = 8069;
constexpr int Taskbar = 8070;
constexpr int CloseAll = 8071;
constexpr int Manuals = 8072;
constexpr int FirstManual = 8073;
constexpr int RefreshTime = 8174;
constexpr int AutoWriteBox = 8175;
constexpr int Timer = 8177;
// The document's notifications to the frame.
constexpr int DocumentNotification = 8176;
constexpr int FirstTool = 8178;
// The last id a developer tool can take; 8279 belongs to the second-family retry.
constexpr int LastTool = 8278;
constexpr int RetryWithSecondFamily = 8279;
} // namespace cmd

// Status-bar fields the frame and its document add by window id.
namespace field {
constexpr int Progress = 6041;
constexpr int ManualOverride = 6042;
constexpr int DeviceState = 6043;
constexpr int AccessLevel = 6044;
} // namespace field

// The document classes the menus tell apart; found by class name, so that a
// kind that is not part of this build is simply never matched.
enum class DocumentClass { Other, DravonDevice, DravonMotor, DravonDownload, DravonOscilloscope, SolmaraDevice };

struct MenuFacts {
    bool hasDocument = false;
    // The document is in connection state 10.
    bool ready = false;
    DocumentClass documentClass = DocumentClass::Other;
    // A document of the first family (any of its kinds).
    bool dravon = false;
    bool devicePort = false;
    bool connected = false;
    // Connected through a TCP port.
    bool tcp = false;
    // A device family can be connected.
    bool anyFamilyAvailable = false;
    int accessLevel = 2;
    // The brand text "Vendor".
    wxString vendor;
    bool actualValues = false;
    bool parameters = false;
    bool deviceInfo = false;
    bool errorHistory = false;
    bool control = false;
    bool oscilloscope = false;
    bool lookupTable = false;
    bool featureProfinetName = false;
    bool featureEthercatFile = false;
    bool featureFactorySettings = false;
    // The parameter that holds the Bluetooth name exists.
    bool bluetoothName = false;
    bool sideBar = false;
    bool pageNeedsUpdate = false;
    // The tool bar has the disconnect tool, the menu bar has Disconnect, and the tool is pressed.
    bool disconnectToolPressed = false;

    // Everything but the frame's own parts (side bar, page, disconnect tool).
    static MenuFacts Of(InverterDocument* document);
};

// One menu entry. A separator has the id wxID_SEPARATOR and no texts.
struct MenuItemSpec {
    int id;
    const lmx::ResText* label;
    const lmx::ResText* help;
    wxItemKind kind;
};

// Device and Extra items that come and go with the document.
struct DynamicItemSpec {
    MenuItemSpec item;
    int anchor;
    bool separatorInFront;
};

struct CommandState {
    int id;
    bool enable;
    bool operator==(const CommandState& other) const { return id == other.id && enable == other.enable; }
};

// The tool bar's entries in order.
struct ToolBarEntry {
    enum Kind { Tool, CheckTool, Separator, RefreshControl, AutoWriteBox };
    Kind kind;
    // The tool-table row of a tool.
    const wxChar* row;
};

namespace menurules {

// The fixed menus, as built at construction. The Device menu's dynamic items
// are not in its table; Disconnect is, and BuildMenuBar keeps it from level 3.
const std::vector<MenuItemSpec>& FileMenu();
const std::vector<MenuItemSpec>& DeviceMenu();
const std::vector<MenuItemSpec>& ExtraMenu();
const std::vector<MenuItemSpec>& WindowMenu();
const std::vector<MenuItemSpec>& HelpMenu();
// The document menus' full tables, before their conditions.
const std::vector<MenuItemSpec>& SelectionMenu();
const std::vector<MenuItemSpec>& AdministrationMenu();
const std::vector<DynamicItemSpec>& DynamicItems();

// Titles of the menus, translated.
const lmx::ResText& FileTitle();
const lmx::ResText& DeviceTitle();
const lmx::ResText& SelectionTitle();
const lmx::ResText& AdministrationTitle();
const lmx::ResText& ExtraTitle();
const lmx::ResText& WindowTitle();
const lmx::ResText& HelpTitle();
const lmx::ResText& ParameterTitle();
const lmx::ResText& OscilloscopeTitle();

// The brand "kessa" keeps Control from users below level 3.
bool AllowsControl(const MenuFacts& facts);

bool ShowsSelectionMenu(const MenuFacts& facts);
bool ShowsAdministrationMenu(const MenuFacts& facts);
// The entries of the document menus whose conditions hold, separators kept.
std::vector<MenuItemSpec> SelectionItems(const MenuFacts& facts);
std::vector<MenuItemSpec> AdministrationItems(const MenuFacts& facts);

bool ShowsDynamicItem(int id, const MenuFacts& facts);
// What UpdateMenuStates enables before it asks for the command states.
std::vector<CommandState> MenuStates(const MenuFacts& facts);
// What UpdateCommandStates enables; commands left as they are are absent.
std::vector<CommandState> CommandStates(const MenuFacts& facts);
// The update-UI rules.
bool EnablesFactorySettings(const MenuFacts& facts);
bool EnablesReset(const MenuFacts& facts);

// Empty for a ready oscilloscope document, which has no tool bar.
std::vector<ToolBarEntry> ToolBarLayout(const MenuFacts& facts);
// The smallest interval of the tool bar's refresh-time control, in seconds.
double MinRefreshTime(const MenuFacts& facts);

} // namespace menurules
