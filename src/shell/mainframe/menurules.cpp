/*
 * Holds the menu tables and decides from a MenuFacts snapshot what a frame shows and enables.
 * MenuFacts::Of reads the application and the document once; the rules then work on that snapshot
 * alone and never ask the document again. Showing and enabling are separate answers: the item
 * filters, ShowsDynamicItem and ToolBarLayout choose what is present, while MenuStates and
 * CommandStates give the enabled state by command id. Several conditions occur both for a menu
 * item and for its tool, so a change to one usually concerns the other.
 */
#include "src/shell/mainframe/menurules.h"

#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxstandardtexts.h"

#include <wx/object.h>

namespace {

using namespace menutext;
using namespace lmx::stdtext;

constexpr lmx::ParameterId kBluetoothNameParameter = 0x200BD;
constexpr int kTcpInterface = 1;

// Both text pointers are null, so code that walks a table has to check for wxID_SEPARATOR before
// it reads a label or a help text.
const MenuItemSpec kSeparator{wxID_SEPARATOR, nullptr, nullptr, wxITEM_SEPARATOR};

// Keeps the addresses of the texts, not copies. The tables live until the program ends, so the
// texts passed here must do so too; a temporary would leave a dangling pointer.
MenuItemSpec Item(int id, const lmx::ResText& label, const lmx::ResText& help, wxItemKind kind = wxITEM_NORMAL)
{
    return {id, &label, &help, kind};
}

MenuItemSpec Submenu(int id, const lmx::ResText& label)
{
    return {id, &label, nullptr, wxITEM_NORMAL};
}

// True when the object's class or one of its bases carries the name.
bool IsOfClass(const wxObject& object, const wxChar* name)
{
    // Follows only the first base class at each step, so a class reached through a second base is
    // not found. The walk ends at the root, whose first base is null.
    for (const wxClassInfo* info = object.GetClassInfo(); info; info = info->GetBaseClass1()) {
        if (wxStrcmp(info->GetClassName(), name) == 0)
            return true;
    }
    return false;
}

// The first match wins, and a class derived from a listed one counts as that one. A new entry that
// derives from another listed class must therefore stand before it.
DocumentClass ClassOf(const InverterDocument& document)
{
    static const std::pair<const wxChar*, DocumentClass> classes[] = {
        {wxT("DravonDeviceDocument"), DocumentClass::DravonDevice},
        {wxT("DravonMotorDocument"), DocumentClass::DravonMotor},
        {wxT("dravonDownloadDocument"), DocumentClass::DravonDownload},
        {wxT("DravonOscilloscopeDocument"), DocumentClass::DravonOscilloscope},
        {wxT("SolmaraDeviceDocument"), DocumentClass::SolmaraDevice},
    };
    for (const auto& [name, documentClass] : classes) {
        if (IsOfClass(document, name))
            return documentClass;
    }
    return DocumentClass::Other;
}

// Looks at the class alone, so it also holds for such a document with a device port. Rules that
// need the port test devicePort as well.
bool IsDeviceFileClass(DocumentClass c)
{
    return c == DocumentClass::DravonDevice || c == DocumentClass::SolmaraDevice;
}

// The kinds that are offered Download. Without a device port they get no Write, since they are not
// device file classes.
bool IsDownloadClass(DocumentClass c)
{
    return c == DocumentClass::DravonMotor || c == DocumentClass::DravonDownload;
}

// Asks for the kind of document. The flag f.oscilloscope is something else: it tells that a
// document, of whatever kind, has an oscilloscope to offer.
bool IsOscilloscopeDocument(const MenuFacts& f)
{
    return f.documentClass == DocumentClass::DravonOscilloscope;
}

} // namespace

MenuFacts MenuFacts::Of(InverterDocument* document)
{
    MenuFacts f;
    f.anyFamilyAvailable = InverterDocument::IsAnyFamilyAvailable();
    f.accessLevel = GetAccessLevel();
    f.vendor = brand::Text(brand::kVendor);
    // Without a document only the three application-wide facts above are set; the rest keep their
    // defaults, so rules that need a document or a feature answer false.
    if (!document)
        return f;
    f.hasDocument = true;
    f.ready = document->GetConnectionState() == InverterDocument::StateReady;
    f.documentClass = ClassOf(*document);
    f.dravon = IsOfClass(*document, wxT("DravonDocument"));
    f.devicePort = document->HasDevicePort();
    f.connected = document->IsConnected();
    // The port is read only for a connected document, so tcp implies connected.
    f.tcp = f.connected && document->GetDevicePort().GetInterfaceType() == kTcpInterface;
    f.actualValues = document->HasActualValues();
    f.parameters = document->HasParameters();
    f.deviceInfo = document->HasDeviceInfo();
    f.errorHistory = document->HasErrorHistory();
    f.control = document->HasControl();
    f.oscilloscope = document->HasOscilloscope();
    f.lookupTable = document->HasLookupTable();
    f.featureProfinetName = document->HasFeature(L"FeatureProfiNetName");
    f.featureEthercatFile = document->HasFeature(L"FeatureEthercatFile");
    f.featureFactorySettings = document->HasFeature(L"FactorySettings");
    f.bluetoothName = document->ParameterExists(kBluetoothNameParameter);
    return f;
}

namespace menurules {

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid. The other tables here work the same way.
const std::vector<MenuItemSpec>& FileMenu()
{
    static const std::vector<MenuItemSpec> items{
        Item(wxID_OPEN, MenuFileOpen, HelpTextFileOpen),
        kSeparator,
        Item(wxID_CLOSE, MenuFileClose, HelpTextFileClose),
        Item(wxID_SAVE, MenuFileSave, HelpTextFileSave),
        Item(wxID_SAVEAS, MenuFileSaveAs, HelpTextFileSaveAs),
        kSeparator,
        Submenu(cmd::RecentFiles, MenuFileFile),
        kSeparator,
        Item(wxID_EXIT, MenuFileExit, HelpTextFileExit),
    };
    return items;
}

const std::vector<MenuItemSpec>& DeviceMenu()
{
    static const std::vector<MenuItemSpec> items{
        Item(cmd::Connect, DeviceConnect, HelpDeviceConnect),
        Item(cmd::DeviceClose, MenuFileClose, HelpDeviceClose),
        kSeparator,
        Item(cmd::FileDownload, DeviceDownloadFile, HelpDeviceDownloadFile),
        Item(cmd::FirmwareUpdate, DeviceFirmwareUpd, HelpDeviceFirmwareUpd),
        Item(cmd::LanguageTextDownload, DeviceLangTextDownload, HelpDeviceLangTextDownload),
        Item(cmd::FactorySettings, DeviceFactorySettings, HelpDeviceFactorySettings),
        Item(cmd::Reset, DeviceReset, HelpDeviceReset),
        Item(cmd::Disconnect, DeviceDisconnect, HelpDeviceDisconnect, wxITEM_CHECK),
    };
    return items;
}

const std::vector<MenuItemSpec>& ExtraMenu()
{
    static const std::vector<MenuItemSpec> items{
        Item(cmd::Language, MenuExtraLanguage, HelpTextExtraLanguage),
        Item(cmd::AccessLevel, ExtraAccessLevel, HelpExtraAccessLevel),
    };
    return items;
}

const std::vector<MenuItemSpec>& WindowMenu()
{
    static const std::vector<MenuItemSpec> items{
        Item(cmd::MyControls, WindowMyControls, HelpWindowMyControls, wxITEM_CHECK),
        Item(cmd::Taskbar, WindowTaskbar, HelpWindowTaskbar, wxITEM_CHECK),
        Item(cmd::CloseAll, WindowCloseAll, HelpWindowCloseAll),
    };
    return items;
}

const std::vector<MenuItemSpec>& HelpMenu()
{
    static const std::vector<MenuItemSpec> items{
        Submenu(cmd::Manuals, MenuHelpManuals),
        Item(wxID_ABOUT, MenuHelpAbout, HelpTextHelpAbout),
    };
    return items;
}

const std::vector<MenuItemSpec>& SelectionMenu()
{
    static const std::vector<MenuItemSpec> items{
        Item(cmd::ActualValues, TasksActualValues, HelpTasksActualValues),
        Item(cmd::Parameter, TasksParameter, HelpTasksParameter),
        Item(cmd::DeviceInfo, TasksDeviceInfo, HelpTasksDeviceInfo),
        Item(cmd::ErrorState, TasksErrorState, HelpTasksErrorState),
        kSeparator,
        Item(cmd::Control, TasksControl, HelpTasksControl),
        Item(cmd::Oscilloscope, TasksOscilloscope, HelpTasksOscilloscope),
    };
    return items;
}

const std::vector<MenuItemSpec>& AdministrationMenu()
{
    static const std::vector<MenuItemSpec> items{
        Item(cmd::ParaAdmin, AdminParaAdmin, HelpAdminParaAdmin),
        Item(cmd::MmiAdmin, AdminMmiAdmin, HelpAdminMmiAdmin),
        kSeparator,
        Item(cmd::SaveMotorData, AdminSaveMotorData, HelpAdminSaveMotorData),
        Item(cmd::SaveParaUpdate, AdminSaveParaUpdate, HelpAdminSaveParaUpdate),
    };
    return items;
}

// An anchor is the id of another item, either from a fixed table or from an earlier entry here.
// AutoWrite hangs on WriteValues and Commissioning on AutoWrite; ShowsDynamicItem shows each of
// these anchors whenever it shows the dependent item. Keep both the order and that implication
// when changing an entry or its condition.
const std::vector<DynamicItemSpec>& DynamicItems()
{
    static const std::vector<DynamicItemSpec> items{
        {Item(cmd::WriteValues, DeviceWriteValues, HelpDeviceWrite), cmd::DeviceClose, false},
        {Item(cmd::Read, DeviceRead, HelpDeviceRead), cmd::DeviceClose, true},
        {Item(cmd::AutoWrite, DeviceAutoWrite, HelpDeviceAutoWrite, wxITEM_CHECK), cmd::WriteValues, false},
        {Item(cmd::Download, DeviceDownload, HelpDeviceDownload), cmd::DeviceClose, true},
        {Item(cmd::Commissioning, DeviceComm, HelpDeviceComm), cmd::AutoWrite, true},
        {Item(cmd::ProfinetName, ExtraProfinetName, HelpExtraProfinetName), cmd::AccessLevel, false},
        {Item(cmd::BluetoothName, ExtraBluetoothName, HelpExtraBluetoothName), cmd::AccessLevel, false},
        {Item(cmd::SaveEthercatFile, ExtraSaveEthercatFile, HelpExtraSaveEthercatFile), cmd::AccessLevel, false},
    };
    return items;
}

const lmx::ResText& FileTitle() { return MenuFile; }
const lmx::ResText& DeviceTitle() { return Device; }
const lmx::ResText& SelectionTitle() { return Tasks; }
const lmx::ResText& AdministrationTitle() { return Admin; }
const lmx::ResText& ExtraTitle() { return MenuExtra; }
const lmx::ResText& WindowTitle() { return Window; }
const lmx::ResText& HelpTitle() { return MenuHelp; }
// This title and the next share their texts with items of the Selection menu, so changing a text
// changes both places.
const lmx::ResText& ParameterTitle() { return TasksParameter; }
const lmx::ResText& OscilloscopeTitle() { return TasksOscilloscope; }

bool AllowsControl(const MenuFacts& f)
{
    // The vendor is lowered first, so its spelling in capitals does not matter. For this brand
    // level 2 gives false and level 3 true; any other brand passes at every level.
    return f.vendor.Lower() != wxT("kessa") || f.accessLevel >= 3;
}

bool ShowsSelectionMenu(const MenuFacts& f)
{
    return f.ready && !IsOscilloscopeDocument(f);
}

bool ShowsAdministrationMenu(const MenuFacts& f)
{
    // Builds on the Selection rule, so a ready oscilloscope document gets neither menu, even at
    // level 3.
    return ShowsSelectionMenu(f) && f.accessLevel >= 3;
}

namespace {

bool SelectionCondition(int id, const MenuFacts& f)
{
    switch (id) {
    case cmd::ActualValues: return f.actualValues;
    case cmd::Parameter: return f.parameters;
    case cmd::DeviceInfo: return f.deviceInfo;
    case cmd::ErrorState: return f.errorHistory;
    // ToolBarLayout repeats this condition for the control tool; keep the two in step.
    case cmd::Control: return f.devicePort && f.control && AllowsControl(f);
    case cmd::Oscilloscope: return f.oscilloscope && f.parameters;
    // An id without a case is shown, so a new table entry needs a case here only if it depends on
    // the facts.
    default: return true;
    }
}

bool AdministrationCondition(int id, const MenuFacts& f)
{
    switch (id) {
    case cmd::MmiAdmin:
    case cmd::SaveMotorData:
        return f.documentClass == DocumentClass::DravonDevice || f.documentClass == DocumentClass::DravonDownload;
    case cmd::SaveParaUpdate: return f.documentClass == DocumentClass::DravonDevice;
    default: return true;
    }
}

// Keeps the table's order and copies the entries, whose text pointers still refer to the shared
// texts. A separator passes without the condition being asked, even when the items next to it are
// dropped.
std::vector<MenuItemSpec> Filter(const std::vector<MenuItemSpec>& table, const MenuFacts& f,
                                 bool (*condition)(int, const MenuFacts&))
{
    std::vector<MenuItemSpec> items;
    for (const MenuItemSpec& item : table) {
        if (item.id == wxID_SEPARATOR || condition(item.id, f))
            items.push_back(item);
    }
    return items;
}

} // namespace

std::vector<MenuItemSpec> SelectionItems(const MenuFacts& f)
{
    return Filter(SelectionMenu(), f, SelectionCondition);
}

std::vector<MenuItemSpec> AdministrationItems(const MenuFacts& f)
{
    return Filter(AdministrationMenu(), f, AdministrationCondition);
}

bool ShowsDynamicItem(int id, const MenuFacts& f)
{
    switch (id) {
    // A device file without a port can be written but not read: it gets WriteValues here, while
    // Read, AutoWrite and Commissioning below insist on a port.
    case cmd::WriteValues: return f.ready && (f.devicePort || IsDeviceFileClass(f.documentClass));
    case cmd::Read:
    case cmd::AutoWrite:
    case cmd::Commissioning:
        return f.ready && f.devicePort;
    case cmd::Download: return f.ready && IsDownloadClass(f.documentClass);
    case cmd::ProfinetName: return f.hasDocument && f.featureProfinetName;
    case cmd::BluetoothName: return f.ready && f.bluetoothName;
    case cmd::SaveEthercatFile: return f.hasDocument && f.featureEthercatFile;
    // Unlike the conditions of the document menus, an unknown id is hidden: a new dynamic item
    // stays invisible until it has a case here.
    default: return false;
    }
}

std::vector<CommandState> MenuStates(const MenuFacts& f)
{
    const bool oscilloscope = IsOscilloscopeDocument(f);
    // Device info or control alone does not count as content for the task bar.
    const bool taskBarContent = f.parameters || f.actualValues || f.errorHistory || f.oscilloscope;
    return {
        {cmd::RefreshTime, f.ready && (f.sideBar || f.pageNeedsUpdate)},
        {wxID_SAVEAS, f.ready && f.parameters},
        {cmd::DeviceClose, f.ready && f.devicePort},
        {cmd::Read, f.connected},
        {cmd::Commissioning, f.connected},
        // Without a document the two choose what a drive or file shows when it opens.
        {cmd::MyControls, !f.hasDocument || (f.ready && f.actualValues)},
        {cmd::Taskbar, !f.hasDocument || (!oscilloscope && f.ready && taskBarContent)},
        {cmd::CloseAll, f.hasDocument && !(f.ready && oscilloscope)},
    };
}

// Three short flags carry the rules: a is an available device family, c a connected document, t a
// connection over TCP. Which ids appear depends on the facts too, since a command that is left out
// keeps its present state.
std::vector<CommandState> CommandStates(const MenuFacts& f)
{
    const bool a = f.anyFamilyAvailable;
    const bool c = f.hasDocument && f.connected;
    const bool t = c && f.tcp;
    std::vector<CommandState> states{{cmd::Connect, a}};
    // With a port the document needs its own connection; without one, an available family is
    // enough.
    if (f.hasDocument)
        states.push_back({cmd::WriteValues, f.devicePort ? c : a});
    if (f.hasDocument && !f.devicePort)
        states.push_back({cmd::Download, a});
    // Available without a document if a family is. With one, the document must be of the first
    // family, and a TCP connection rules the update out even when a is true.
    states.push_back({cmd::FirmwareUpdate, (a || c) && !t && (!f.hasDocument || f.dravon)});
    states.push_back({cmd::FileDownload, a || c});
    states.push_back({cmd::LanguageTextDownload, a || c});
    // The reset restarts the frame's drive: without one on a port it has nothing to restart.
    states.push_back({cmd::Reset, (a || c) && EnablesReset(f)});
    // While the tool is pressed, menu item and tool get the same state, from a alone. Otherwise
    // both are left out and keep their state.
    if (f.disconnectToolPressed) {
        states.push_back({cmd::Disconnect, a});
        states.push_back({cmd::DisconnectTool, a});
    }
    return states;
}

bool EnablesFactorySettings(const MenuFacts& f)
{
    return f.hasDocument && f.devicePort && f.featureFactorySettings;
}

// CommandStates combines this with (a || c), so a port alone does not enable the command there.
bool EnablesReset(const MenuFacts& f)
{
    return f.hasDocument && f.devicePort;
}

// Entries come in display order. A device file that has parameters only and no port gives open,
// save, separator, connect, write, separator, para.
std::vector<ToolBarEntry> ToolBarLayout(const MenuFacts& f)
{
    using E = ToolBarEntry;
    const bool ready = f.ready;
    if (ready && IsOscilloscopeDocument(f))
        return {};
    std::vector<E> entries{{E::Tool, wxT("open")}, {E::Tool, wxT("save")}, {E::Separator, nullptr},
                           {E::Tool, wxT("connect")}};
    // Until the document is ready, or without one, the bar ends after the connect tool.
    if (!ready)
        return entries;
    // Stores the row pointer as it is, so rows must be string literals or live as long. Entries
    // that are not tools leave it null.
    auto addIf = [&entries](bool condition, E::Kind kind, const wxChar* row = nullptr) {
        if (condition)
            entries.push_back({kind, row});
    };
    // The same test as for WriteValues in ShowsDynamicItem; ready is already certain here.
    const bool write = IsDeviceFileClass(f.documentClass) || f.devicePort;
    addIf(write, E::Tool, wxT("write"));
    addIf(write && f.devicePort, E::Tool, wxT("read"));
    addIf(IsDownloadClass(f.documentClass), E::Tool, wxT("download"));
    addIf(f.parameters || f.actualValues || f.errorHistory, E::Separator);
    addIf(f.parameters, E::Tool, wxT("para"));
    addIf(f.actualValues, E::Tool, wxT("actval"));
    addIf(f.errorHistory, E::Tool, wxT("error"));
    addIf(f.devicePort && f.control && AllowsControl(f), E::Tool, wxT("control"));
    addIf(f.oscilloscope, E::Tool, wxT("oscilloscope"));
    addIf(f.lookupTable, E::Tool, wxT("lut"));
    addIf(f.devicePort, E::Separator);
    addIf(f.devicePort, E::RefreshControl);
    addIf(f.devicePort, E::Separator);
    addIf(f.devicePort, E::AutoWriteBox);
    addIf(f.devicePort && f.accessLevel >= 3, E::Separator);
    addIf(f.devicePort && f.accessLevel >= 3, E::CheckTool, wxT("disconnect"));
    return entries;
}

// A SolmaraDevice document gets one second whatever the access level. For others, or without a
// document, level 4 lowers the limit from 200 to 20 milliseconds.
double MinRefreshTime(const MenuFacts& f)
{
    if (f.documentClass == DocumentClass::SolmaraDevice)
        return 1.0;
    return f.accessLevel >= 4 ? 0.02 : 0.2;
}

} // namespace menurules
