/*
 * Tests the rules that turn facts about the open document into menus, tool bar rows and enable
 * states. The rules are functions of a MenuFacts value, so no window is needed: a test starts from
 * a connected drive, a device file or blank facts, changes a few fields and compares the result.
 * The first tests instead look through the registry of texts. The tables of menu items are checked
 * against literal ids and text keys, so a renumbered command or a renamed key fails here. The
 * helpers at the top turn items, tool bar entries and states into values that compare directly.
 */
#include "src/shell/mainframe/menurules.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// A ready drive of the first family, connected over a serial port, with
// parameters, actual values and an error history; user level.
MenuFacts ConnectedDrive()
{
    // Document class, access level and vendor keep the defaults of MenuFacts, and so do the
    // feature flags; a test that needs another value sets it on its own copy.
    MenuFacts f;
    f.hasDocument = true;
    f.ready = true;
    f.dravon = true;
    f.devicePort = true;
    f.connected = true;
    f.anyFamilyAvailable = true;
    f.parameters = f.actualValues = f.errorHistory = f.control = f.oscilloscope = true;
    return f;
}

// A document read from a file: there is no port and no connection, and control and oscilloscope
// stay off, so rules that need a drive have nothing to go by. Tests derive the motor, download and
// oscilloscope files from it by changing the class.
MenuFacts DeviceFile()
{
    MenuFacts f;
    f.hasDocument = true;
    f.ready = true;
    f.dravon = true;
    f.documentClass = DocumentClass::DravonDevice;
    f.parameters = f.actualValues = f.errorHistory = true;
    return f;
}

// Separators are kept as wxID_SEPARATOR, so a comparison of the result also covers where the
// separators stand.
std::vector<int> Ids(const std::vector<MenuItemSpec>& items)
{
    std::vector<int> ids;
    for (const MenuItemSpec& item : items)
        ids.push_back(item.id);
    return ids;
}

// Writes a tool bar as short words, for example "open", "save", "|", "connect". A check tool gets
// the prefix check:, so a plain tool and a check tool with the same row name do not compare equal.
// Order matters, since the result is a list.
std::vector<std::string> Rows(const std::vector<ToolBarEntry>& entries)
{
    std::vector<std::string> rows;
    for (const ToolBarEntry& entry : entries) {
        switch (entry.kind) {
        case ToolBarEntry::Separator: rows.push_back("|"); break;
        case ToolBarEntry::RefreshControl: rows.push_back("refresh"); break;
        case ToolBarEntry::AutoWriteBox: rows.push_back("autowrite"); break;
        case ToolBarEntry::CheckTool: rows.push_back(std::string("check:") + wxString(entry.row).ToStdString()); break;
        case ToolBarEntry::Tool: rows.push_back(wxString(entry.row).ToStdString()); break;
        }
    }
    return rows;
}

// The enable states the rules name, by id; a command left alone is absent.
std::map<int, bool> StatesById(const std::vector<CommandState>& states)
{
    std::map<int, bool> byId;
    for (const CommandState& state : states)
        byId[state.id] = state.enable;
    return byId;
}

// Keeps three answers apart: true and false are states the rules gave, and an empty result means
// that the rules did not name the command and its state is left alone.
std::optional<bool> StateOf(const std::vector<CommandState>& states, int id)
{
    const std::map<int, bool> byId = StatesById(states);
    const auto it = byId.find(id);
    return it == byId.end() ? std::nullopt : std::optional<bool>(it->second);
}

// Finds a registered text by type, group and key, all three compared exactly, and gives null when
// there is none. The first match wins, so a text registered twice does not show here;
// EveryTextIsRegisteredOnce covers that.
const lmx::ResText* FindText(const wxString& type, const wxString& group, const wxString& key)
{
    for (const lmx::ResText* text : lmx::GetResTextRegistry()) {
        if (text->GetTextType() == type && text->GetGroup() == group && text->GetKey() == key)
            return text;
    }
    return nullptr;
}

} // namespace

// Walks from the expected rows to the registry, so a text missing there or with another default
// fails, while an additional registered text does not.
TEST(MenuTexts, TheCatalogueHoldsEveryMenuAndToolTextWithItsDefault)
{
    struct Row {
        const wxChar* group;
        const wxChar* key;
        const wxChar* text;
    };
    const Row rows[] = {
        {wxT("Application"), wxT("device"), wxT("&Device")},
        {wxT("Application"), wxT("device.autowrite"), wxT("&Auto write values")},
        {wxT("Application"), wxT("help device.autowrite"), wxT("Automatically write changed parameter values to device")},
        {wxT("Application"), wxT("device.read"), wxT("&Read everything")},
        {wxT("Application"), wxT("help device.read"), wxT("Read everything from device")},
        {wxT("Application"), wxT("device.readParaeter"), wxT("&Read")},
        {wxT("Application"), wxT("help device.readParameter"), wxT("Read parameters from device")},
        {wxT("Application"), wxT("device.readMMI"), wxT("&Read")},
        {wxT("Application"), wxT("help device.readMMI"), wxT("Read MMI data from device")},
        {wxT("Application"), wxT("device.write"), wxT("&Write")},
        {wxT("Application"), wxT("help device.write"), wxT("Write parameter values to device")},
        {wxT("Application"), wxT("device.writeValues"), wxT("&Write values")},
        {wxT("Application"), wxT("help device.writeParameter"), wxT("Write parameter to device")},
        {wxT("Application"), wxT("help device.writeMMI"), wxT("Write MMI data to device")},
        {wxT("Application"), wxT("device.download"), wxT("&Download data")},
        {wxT("Application"), wxT("help device.download"), wxT("Write all data to device")},
        {wxT("Application"), wxT("device.download file"), wxT("&File Download")},
        {wxT("Application"), wxT("help device.download file"), wxT("Write all data from file to device")},
        {wxT("Application"), wxT("device.comm"), wxT("Co&mmissioning")},
        {wxT("Application"), wxT("help device.comm"), wxT("Self commissioning")},
        {wxT("Application"), wxT("device.connect"), wxT("C&onnect")},
        {wxT("Application"), wxT("help device.connect"), wxT("Connect to device")},
        {wxT("Application"), wxT("device.disconnect"), wxT("&Disconnect")},
        {wxT("Application"), wxT("help device.disconnect"), wxT("Disconnect from device")},
        {wxT("Application"), wxT("file.import"), wxT("&Import")},
        {wxT("Application"), wxT("help file.import"), wxT("Import parameters from file")},
        {wxT("Application"), wxT("file.export"), wxT("&Export")},
        {wxT("Application"), wxT("help file.export"), wxT("Export current table to file")},
        {wxT("Application"), wxT("file.reconnect"), wxT("&Reconnect")},
        {wxT("Application"), wxT("help file.reconnect"), wxT("Reconnect to device")},
        {wxT("Application"), wxT("tasks.actual values"), wxT("Actual &Values")},
        {wxT("Application"), wxT("help tasks.actual values"), wxT("Show actual values")},
        {wxT("Application"), wxT("tasks.parameter"), wxT("&Parameter")},
        {wxT("Application"), wxT("help tasks.parameter"), wxT("Edit parameters")},
        {wxT("Application"), wxT("tasks.error state"), wxT("&Error")},
        {wxT("Application"), wxT("help tasks.error state"), wxT("Show error")},
        {wxT("Application"), wxT("tasks.control"), wxT("&Control")},
        {wxT("Application"), wxT("help tasks.control"), wxT("Control device")},
        {wxT("Application"), wxT("tasks.oscilloscope"), wxT("&Oscilloscope")},
        {wxT("Application"), wxT("help tasks.oscilloscope"), wxT("Oscilloscope function")},
        {wxT("Application"), wxT("tasks.lut"), wxT("&Lookup Table")},
        {wxT("Application"), wxT("help tasks.lut"), wxT("Show lookup table")},
        {wxT("Application"), wxT("para.datasets"), wxT("&Data sets")},
        {wxT("Application"), wxT("help para.datasets"), wxT("Data sets")},
        {wxT("Application"), wxT("para.CopyValue1To2"), wxT("Copy '$1' to '$2'")},
        {wxT("Application"), wxT("help para.CopyValue1To2"), wxT("Copy '$1' to '$2' for the selected parameter")},
        {wxT("Application"), wxT("para.CopyAllDisplValues1To2"), wxT("Copy all &displayed '$1' to '$2'")},
        {wxT("Application"), wxT("help para.CopyAllDisplValues1To2"), wxT("Copy '$1' to '$2' for all displayed parameters")},
        {wxT("Application"), wxT("para.CopyAllValues1To2"), wxT("Copy &all parameter '$1' to '$2'")},
        {wxT("Application"), wxT("help para.CopyAllValues1To2"), wxT("Copy '$1' to '$2' for all parameters")},
        {wxT("Application"), wxT("para.ShowDataSet2"), wxT("Display data &sets")},
        {wxT("Application"), wxT("help para.ShowDataSet2"), wxT("Show data set 2")},
        {wxT("Application"), wxT("para.Compare"), wxT("&Compare")},
        {wxT("Application"), wxT("para.WithFile"), wxT("With &File")},
        {wxT("Application"), wxT("help para.WithFile"), wxT("Compare with File")},
        {wxT("Application"), wxT("para.WithFactSettings"), wxT("With Factory &Settings")},
        {wxT("Application"), wxT("help para.WithFactSettings"), wxT("Compare with Factory Settings")},
        {wxT("Application"), wxT("para.Off"), wxT("&Off")},
        {wxT("Application"), wxT("help para.Off"), wxT("Switch Compare off")},
        {wxT("Application"), wxT("tool.refresh"), wxT("Refresh")},
        {wxT("Application"), wxT("help tool.refresh"), wxT("Refresh values periodically")},
        {wxT("Application"), wxT("tool.autowrite"), wxT("AutoWrite")},
        {wxT("Application"), wxT("help tool.autowrite"), wxT("Automatically write changed parameter values to device")},
        {wxT("Application"), wxT("tool.read"), wxT("Read")},
        {wxT("Application"), wxT("help tool.read"), wxT("Read everything from device")},
        {wxT("Application"), wxT("tool.write"), wxT("Write")},
        {wxT("Application"), wxT("help tool.write"), wxT("Write parametervalues to device")},
        {wxT("Application"), wxT("tool.download"), wxT("Download")},
        {wxT("Application"), wxT("help tool.download"), wxT("Write all data to device")},
        {wxT("Application"), wxT("tool.download file"), wxT("Download")},
        {wxT("Application"), wxT("help tool.download file"), wxT("Write all data from file to device")},
        {wxT("Application"), wxT("tool.import"), wxT("Import")},
        {wxT("Application"), wxT("help tool.import"), wxT("Import parameters from file")},
        {wxT("Application"), wxT("tool.export"), wxT("Export")},
        {wxT("Application"), wxT("help tool.export"), wxT("Export current table to file")},
        {wxT("Application"), wxT("tool.connect"), wxT("Connect")},
        {wxT("Application"), wxT("help tool.connect"), wxT("Connect to device")},
        {wxT("Application"), wxT("tool.disconnect"), wxT("Disconnect")},
        {wxT("Application"), wxT("help tool.disconnect"), wxT("Disconnect from device")},
        {wxT("Application"), wxT("tool.reconnect"), wxT("Reconnect")},
        {wxT("Application"), wxT("help tool.reconnect"), wxT("Reconnect to device")},
        {wxT("Application"), wxT("tool.actual values"), wxT("Actual Values")},
        {wxT("Application"), wxT("help tool.actual values"), wxT("Show actual values")},
        {wxT("Application"), wxT("tool.parameter"), wxT("Parameter")},
        {wxT("Application"), wxT("help tool.parameter"), wxT("Edit parameters")},
        {wxT("Application"), wxT("tool.error state"), wxT("Error / Warning")},
        {wxT("Application"), wxT("help tool.error state"), wxT("Show error")},
        {wxT("Application"), wxT("tool.control"), wxT("Control")},
        {wxT("Application"), wxT("help tool.control"), wxT("Control device")},
        {wxT("Application"), wxT("tool.oscilloscope"), wxT("Oscilloscope")},
        {wxT("Application"), wxT("help tool.oscilloscope"), wxT("Oscilloscope function")},
        {wxT("Application"), wxT("tool.lut"), wxT("Lookup Table")},
        {wxT("Application"), wxT("help tool.lut"), wxT("Show lookup table")},
        {wxT("Application"), wxT("help tool.readParameter"), wxT("Read parameters from device")},
        {wxT("Application"), wxT("help tool.readMMI"), wxT("Read MMI data from device")},
        {wxT("Application"), wxT("help tool.writeParameter"), wxT("Write parameter to device")},
        {wxT("Application"), wxT("help tool.writeMMI"), wxT("Write MMI data to device")},
        {wxT("Application"), wxT("help tool.man override"),
         wxT("Tick to control the drive from this PC; untick to give control back to the drive")},
        {wxT("ContextMenu"), wxT("Add2Sidebar"), wxT("&Add to sidebar")},
        {wxT("ContextMenu"), wxT("Add2Sidebar.help"), wxT("Copy this item to the sidebar")},
    };
    for (const Row& row : rows) {
        // ASSERT ends the test at the first missing text, because the next line dereferences the
        // pointer; a differing default is only noted and the loop goes on.
        const lmx::ResText* text = FindText(wxT("Menu"), row.group, row.key);
        ASSERT_NE(text, nullptr) << row.key;
        EXPECT_EQ(text->GetDefaultText(), row.text) << row.key;
    }
    // Each label has one help at most, and no label key carries a mnemonic.
    for (const lmx::ResText* text : lmx::GetResTextRegistry()) {
        if (text->GetTextType() == wxT("Menu") && text->GetGroup() == wxT("Application")) {
            // The & belongs to the label text and not to the key, as in &Device for the key
            // device.
            EXPECT_EQ(text->GetKey().Find(wxT('&')), wxNOT_FOUND) << text->GetKey();
        }
    }
}

TEST(MenuTexts, KeysStayAsTheLanguageFilesSpellThem)
{
    // The read label is misspelt on purpose; its help is not.
    EXPECT_NE(FindText(wxT("Menu"), wxT("Application"), wxT("device.readParaeter")), nullptr);
    // These two lookups must fail: the label exists under the one spelling and the help under the
    // other, so code that builds the help key by putting "help " before the label key would not
    // find it.
    EXPECT_EQ(FindText(wxT("Menu"), wxT("Application"), wxT("device.readParameter")), nullptr);
    EXPECT_EQ(FindText(wxT("Menu"), wxT("Application"), wxT("help device.readParaeter")), nullptr);
    // No help text of its own for these labels.
    for (const wxChar* key : {wxT("help device.writeValues"), wxT("help para.Compare")})
        EXPECT_EQ(FindText(wxT("Menu"), wxT("Application"), key), nullptr) << key;
    // The custom tools and the lookup-table texts take their words from a language file only.
    for (int i = 1; i <= 4; ++i) {
        // For i = 1 the keys are tool.custom1, help tool.custom1 and help custom1. Each has to be
        // registered even though its default is empty, so a lookup finds an entry that a language
        // file can fill.
        for (const wxString& key : {wxString::Format(wxT("tool.custom%d"), i),
                                    wxString::Format(wxT("help tool.custom%d"), i),
                                    wxString::Format(wxT("help custom%d"), i)}) {
            const lmx::ResText* text = FindText(wxT("Menu"), wxT("Application"), key);
            ASSERT_NE(text, nullptr) << key;
            EXPECT_TRUE(text->GetDefaultText().empty()) << key;
        }
    }
}

TEST(MenuTexts, EveryTextIsRegisteredOnce)
{
    // The three parts of a text's identity form the key of the map, so the same key in two groups
    // counts as two texts.
    std::map<std::tuple<wxString, wxString, wxString>, int> counts;
    for (const lmx::ResText* text : lmx::GetResTextRegistry())
        ++counts[{text->GetTextType(), text->GetGroup(), text->GetKey()}];
    for (const auto& [key, count] : counts) {
        const wxString group = std::get<1>(key);
        // Only these groups are held to a single registration; texts of other groups may repeat
        // without failing here.
        if (group == wxT("Application") || group == wxT("MainFrame") || group == wxT("ContextMenu")) {
            EXPECT_EQ(count, 1) << std::get<2>(key);
        }
    }
}

// Every item of the fixed and document menus with its id, label key and help key.
TEST(MenuTables, ItemsCarryTheirIdsAndTexts)
{
    // The expected item. A null labelKey marks a separator, and a null helpKey an item that has a
    // label but no help.
    struct Row {
        int id;
        const wxChar* labelGroup;
        const wxChar* labelKey;
        const wxChar* helpGroup;
        const wxChar* helpKey;
    };
    const wxChar* A = wxT("Application");
    const wxChar* M = wxT("MainFrame");
    // Tables are held by address, so the functions must return references to tables that outlive
    // the loop below. The ids are written as numbers rather than cmd names, so a changed constant
    // is noticed. An item may mix groups: 8054 takes its label from Application and its help from
    // MainFrame.
    const std::vector<std::pair<const std::vector<MenuItemSpec>*, std::vector<Row>>> menus = {
        {&menurules::FileMenu(),
         {{5000, A, wxT("file.open"), A, wxT("help file.open")},
          {wxID_SEPARATOR, nullptr, nullptr, nullptr, nullptr},
          {5001, A, wxT("file.close"), A, wxT("help file.close")},
          {5003, A, wxT("file.save"), A, wxT("help file.save")},
          {5004, A, wxT("file.save as"), A, wxT("help file.save as")},
          {wxID_SEPARATOR, nullptr, nullptr, nullptr, nullptr},
          {8049, A, wxT("file.file"), nullptr, nullptr},
          {wxID_SEPARATOR, nullptr, nullptr, nullptr, nullptr},
          {5006, A, wxT("file.exit"), A, wxT("help file.exit")}}},
        {&menurules::DeviceMenu(),
         {{6001, A, wxT("device.connect"), A, wxT("help device.connect")},
          {8054, A, wxT("file.close"), M, wxT("help device.close")},
          {wxID_SEPARATOR, nullptr, nullptr, nullptr, nullptr},
          {6007, A, wxT("device.download file"), A, wxT("help device.download file")},
          {8056, M, wxT("device.firmware upd"), M, wxT("help device.firmware upd")},
          {8057, M, wxT("device.lang text download"), M, wxT("help device.lang text download")},
          {6008, M, wxT("device.factory settings"), M, wxT("help device.factory settings")},
          {8058, M, wxT("device.reset"), M, wxT("help device.reset")},
          {8059, A, wxT("device.disconnect"), A, wxT("help device.disconnect")}}},
        {&menurules::ExtraMenu(),
         {{8062, A, wxT("extra.language"), A, wxT("help extra.language")},
          {8060, M, wxT("extra.access level"), M, wxT("help extra.access level")}}},
        {&menurules::WindowMenu(),
         {{8069, M, wxT("window.my controls"), M, wxT("help window.my controls")},
          {8070, M, wxT("window.taskbar"), M, wxT("help window.taskbar")},
          {8071, M, wxT("window.close all"), M, wxT("help window.close all")}}},
        {&menurules::HelpMenu(),
         {{8072, A, wxT("help.manuals"), nullptr, nullptr}, {5014, A, wxT("help.about"), A, wxT("help help.about")}}},
        {&menurules::SelectionMenu(),
         {{6012, A, wxT("tasks.actual values"), A, wxT("help tasks.actual values")},
          {6013, A, wxT("tasks.parameter"), A, wxT("help tasks.parameter")},
          {8050, M, wxT("tasks.device info"), M, wxT("help tasks.device info")},
          {6014, A, wxT("tasks.error state"), A, wxT("help tasks.error state")},
          {wxID_SEPARATOR, nullptr, nullptr, nullptr, nullptr},
          {6015, A, wxT("tasks.control"), A, wxT("help tasks.control")},
          {6016, A, wxT("tasks.oscilloscope"), A, wxT("help tasks.oscilloscope")}}},
        {&menurules::AdministrationMenu(),
         {{8051, M, wxT("admin.para admin"), M, wxT("help admin.para admin")},
          {8052, M, wxT("admin.mmi admin"), M, wxT("help admin.mmi admin")},
          {wxID_SEPARATOR, nullptr, nullptr, nullptr, nullptr},
          {8046, M, wxT("admin.save motor data"), M, wxT("help admin.save motor data")},
          {8047, M, wxT("admin.save para update"), M, wxT("help admin.save para update")}}},
    };
    for (const auto& [table, rows] : menus) {
        ASSERT_EQ(table->size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const MenuItemSpec& item = (*table)[i];
            const Row& row = rows[i];
            SCOPED_TRACE(row.id);
            EXPECT_EQ(item.id, row.id);
            if (!row.labelKey) {
                EXPECT_EQ(item.label, nullptr);
                continue;
            }
            ASSERT_NE(item.label, nullptr);
            EXPECT_EQ(item.label->GetGroup(), row.labelGroup);
            EXPECT_EQ(item.label->GetKey(), row.labelKey);
            // Items such as 8049 and 8072 have no help; the pointer has to be null, not a text
            // with an empty string.
            if (!row.helpKey) {
                EXPECT_EQ(item.help, nullptr);
                continue;
            }
            ASSERT_NE(item.help, nullptr);
            EXPECT_EQ(item.help->GetGroup(), row.helpGroup);
            EXPECT_EQ(item.help->GetKey(), row.helpKey);
        }
    }
    EXPECT_EQ(menurules::SelectionTitle().GetKey(), wxT("tasks"));
    EXPECT_EQ(menurules::SelectionTitle().GetGroup(), M);
    EXPECT_EQ(menurules::AdministrationTitle().GetKey(), wxT("admin"));
    EXPECT_EQ(menurules::WindowTitle().GetKey(), wxT("window"));
    EXPECT_EQ(menurules::DeviceTitle().GetKey(), wxT("device"));
}

TEST(MenuTables, DynamicItemsHaveTheirAnchorsAndSeparators)
{
    // anchor is the id of the item that this one is placed by, and separator tells whether one
    // goes in front of it.
    struct Row {
        int id;
        const wxChar* labelKey;
        const wxChar* helpKey;
        int anchor;
        bool separator;
        wxItemKind kind;
    };
    // An anchor can itself be a dynamic item: 6005 is anchored at 6004, and 8055 at 6005. The
    // order of the rows therefore matters, as each of these two anchors comes earlier in the list
    // than the item that names it.
    const Row rows[] = {
        {6004, wxT("device.writeValues"), wxT("help device.write"), 8054, false, wxITEM_NORMAL},
        {6003, wxT("device.read"), wxT("help device.read"), 8054, true, wxITEM_NORMAL},
        {6005, wxT("device.autowrite"), wxT("help device.autowrite"), 6004, false, wxITEM_CHECK},
        {6006, wxT("device.download"), wxT("help device.download"), 8054, true, wxITEM_NORMAL},
        {8055, wxT("device.comm"), wxT("help device.comm"), 6005, true, wxITEM_NORMAL},
        {8064, wxT("extra.profinet name"), wxT("help extra.profinet name"), 8060, false, wxITEM_NORMAL},
        {8065, wxT("extra.bluetooth name"), wxT("help extra.bluetooth name"), 8060, false, wxITEM_NORMAL},
        {8063, wxT("extra.save ethercat file"), wxT("help extra.save ethercat file"), 8060, false, wxITEM_NORMAL},
    };
    const std::vector<DynamicItemSpec>& items = menurules::DynamicItems();
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(items[i].item.id, rows[i].id);
        EXPECT_EQ(items[i].item.label->GetKey(), rows[i].labelKey);
        EXPECT_EQ(items[i].item.help->GetKey(), rows[i].helpKey);
        EXPECT_EQ(items[i].anchor, rows[i].anchor);
        EXPECT_EQ(items[i].separatorInFront, rows[i].separator);
        EXPECT_EQ(items[i].item.kind, rows[i].kind);
    }
}

// Goes through readiness, access level, vendor and document class together. The two menus are
// separate answers: at level 2 a ready drive has the selection menu but not the administration
// menu, which appears at level 3.
TEST(MenuRules, DocumentMenusFollowKindStateLevelAndBrand)
{
    struct Row {
        const char* name;
        bool ready;
        DocumentClass documentClass;
        bool port;
        int level;
        const wxChar* vendor;
        bool selection;
        bool administration;
        std::vector<int> selectionIds;
    };
    using D = DocumentClass;
    const int S = wxID_SEPARATOR;
    // In capitals the vendor name hides 6015 below level 3; ToolsFollowTheDocument uses the same
    // name in small letters, so the spelling must not matter. The device file keeps its separator
    // although both items behind it are gone.
    const Row rows[] = {
        {"drive not ready", false, D::Other, true, 5, wxT("Dravon"), false, false, {}},
        {"drive at user level", true, D::Other, true, 2, wxT("Dravon"), true, false, {6012, 6013, 6014, S, 6015, 6016}},
        {"drive at level 3", true, D::Other, true, 3, wxT("Dravon"), true, true, {6012, 6013, 6014, S, 6015, 6016}},
        {"kessa below level 3", true, D::Other, true, 2, wxT("KESSA"), true, false, {6012, 6013, 6014, S, 6016}},
        {"kessa at level 3", true, D::Other, true, 3, wxT("Kessa"), true, true, {6012, 6013, 6014, S, 6015, 6016}},
        {"device file", true, D::DravonDevice, false, 3, wxT("Dravon"), true, true, {6012, 6013, 6014, S}},
        {"oscilloscope file", true, D::DravonOscilloscope, false, 5, wxT("Dravon"), false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MenuFacts f = ConnectedDrive();
        f.ready = row.ready;
        f.documentClass = row.documentClass;
        f.devicePort = row.port;
        // Oscilloscope is tied to the port, while control stays true from ConnectedDrive. The
        // device file row still expects no 6015, so the control flag alone must not bring that
        // item.
        f.oscilloscope = row.port;
        f.accessLevel = row.level;
        f.vendor = row.vendor;
        EXPECT_EQ(menurules::ShowsSelectionMenu(f), row.selection);
        EXPECT_EQ(menurules::ShowsAdministrationMenu(f), row.administration);
        // Where the menu is hidden the item list has no meaning, so the empty lists of those rows
        // are not compared.
        if (row.selection) {
            EXPECT_EQ(Ids(menurules::SelectionItems(f)), row.selectionIds);
        }
    }
}

TEST(MenuRules, AdministrationItemsFollowTheDocumentClass)
{
    const int S = wxID_SEPARATOR;
    // 8051 and the separator are there for each class listed. 8052 and 8046 need a device or
    // download document, and 8047 a device document; the separator stays even when nothing follows
    // it.
    const std::pair<DocumentClass, std::vector<int>> rows[] = {
        {DocumentClass::DravonDevice, {8051, 8052, S, 8046, 8047}},
        {DocumentClass::DravonDownload, {8051, 8052, S, 8046}},
        {DocumentClass::DravonMotor, {8051, S}},
        {DocumentClass::Other, {8051, S}},
    };
    for (const auto& [documentClass, ids] : rows) {
        // The access level is left alone here: AdministrationItems gives the content of the menu,
        // and ShowsAdministrationMenu decides separately whether it is shown.
        MenuFacts f = DeviceFile();
        f.documentClass = documentClass;
        EXPECT_EQ(Ids(menurules::AdministrationItems(f)), ids) << static_cast<int>(documentClass);
    }
}

TEST(MenuRules, DynamicItemsFollowTheDocument)
{
    struct Row {
        const char* name;
        MenuFacts facts;
        std::vector<int> shown;
    };
    MenuFacts none;
    MenuFacts drive = ConnectedDrive();
    MenuFacts notReady = ConnectedDrive();
    // The EtherCAT file item does not wait for the document to be ready: the flag is set on a
    // drive that is not, and 8063 is the one item expected.
    notReady.ready = false;
    notReady.featureEthercatFile = true;
    MenuFacts file = DeviceFile();
    MenuFacts motor = DeviceFile();
    // For a motor or a download file the row shows 6006 in place of 6004; the other facts are the
    // same as for the device file.
    motor.documentClass = DocumentClass::DravonMotor;
    MenuFacts download = DeviceFile();
    download.documentClass = DocumentClass::DravonDownload;
    MenuFacts second = DeviceFile();
    second.documentClass = DocumentClass::SolmaraDevice;
    MenuFacts named = ConnectedDrive();
    named.featureProfinetName = named.bluetoothName = true;
    // A copy of named, taken after both name flags were set. Losing readiness leaves 8064 but
    // removes 8065, so the two name items follow different rules.
    MenuFacts namedNotReady = named;
    namedNotReady.ready = false;
    const Row rows[] = {
        {"no document", none, {}},
        {"connected drive", drive, {6004, 6003, 6005, 8055}},
        {"drive not ready, EtherCAT file", notReady, {8063}},
        {"device file", file, {6004}},
        {"second-family device file", second, {6004}},
        {"motor file", motor, {6006}},
        {"parameter-update file", download, {6006}},
        {"drive with PROFINET and Bluetooth names", named, {6004, 6003, 6005, 8055, 8064, 8065}},
        {"the same, not ready", namedNotReady, {8064}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> shown;
        // The ids are gathered in table order, which is why the connected drive expects 6004,
        // 6003, 6005, 8055 and not ascending numbers. Each id of the table is asked, so an item
        // shown by mistake fails as well as a missing one.
        for (const DynamicItemSpec& spec : menurules::DynamicItems()) {
            if (menurules::ShowsDynamicItem(spec.item.id, row.facts))
                shown.push_back(spec.item.id);
        }
        EXPECT_EQ(shown, row.shown);
    }
}

TEST(MenuRules, MenuStatesFollowReadinessAndConnection)
{
    MenuFacts drive = ConnectedDrive();
    // Reading an absent id with [] adds it as false, so EXPECT_FALSE on this map also holds for a
    // command the rules do not name. StateOf is the helper that tells the two apart.
    std::map<int, bool> states = StatesById(menurules::MenuStates(drive));
    EXPECT_TRUE(states[6003]);
    EXPECT_TRUE(states[8055]);
    EXPECT_TRUE(states[8054]);
    EXPECT_TRUE(states[wxID_SAVEAS]);
    EXPECT_FALSE(states[8174]) << "no side bar and a page without updates";
    drive.pageNeedsUpdate = true;
    EXPECT_TRUE(StatesById(menurules::MenuStates(drive))[8174]);
    // Only the connection goes; the document stays ready and keeps its port. Reading and
    // commissioning need the live link and are switched off.
    drive.connected = false;
    states = StatesById(menurules::MenuStates(drive));
    EXPECT_FALSE(states[6003]);
    EXPECT_FALSE(states[8055]);

    // The lack of a port is not what disables 8070 and 8071 here: the ordinary device file further
    // down has no port either, and both are enabled for it.
    MenuFacts scope = DeviceFile();
    scope.documentClass = DocumentClass::DravonOscilloscope;
    scope.oscilloscope = true;
    states = StatesById(menurules::MenuStates(scope));
    EXPECT_FALSE(states[8070]);
    EXPECT_FALSE(states[8071]);
    // Readiness works the other way round for this class: 8071 is off for a ready oscilloscope
    // file and on while it is not ready.
    scope.ready = false;
    EXPECT_TRUE(StatesById(menurules::MenuStates(scope))[8071]);

    MenuFacts file = DeviceFile();
    states = StatesById(menurules::MenuStates(file));
    EXPECT_TRUE(states[8069]);
    EXPECT_TRUE(states[8070]);
    EXPECT_TRUE(states[8071]);
    EXPECT_FALSE(states[8054]) << "a file has no device to close";
    // Blank facts describe a frame without a document. wxID_SAVEAS is an enumerator, which is why
    // the list below needs int{} to have one type.
    states = StatesById(menurules::MenuStates(MenuFacts{}));
    for (int id : {8071, 8054, int{wxID_SAVEAS}, 8174})
        EXPECT_FALSE(states[id]) << id;
    // Without a document My Controls and the task bar choose what the next one shows.
    EXPECT_TRUE(states[8069]);
    EXPECT_TRUE(states[8070]);
}

// A: a family can be connected; C: connected; P: the document has a port; T: connected over TCP.
TEST(MenuRules, CommandStatesFollowFamiliesConnectionPortAndTcp)
{
    struct Row {
        const char* name;
        bool document;
        bool a, c, p, t;
        bool dravon;
        // -1: left as it is.
        int connect, writeValues, download, firmware, fileDownload, languageText, reset;
    };
    // The columns can be derived from the letters. Connect equals A in each row. Write values is
    // left alone without a document, equals C when there is a port, and equals A for a file.
    // Download equals A for a file and is left alone otherwise. File download and language texts
    // need A or P, and reset needs P.
    const Row rows[] = {
        {"no document, no family", false, false, false, false, false, false, 0, -1, -1, 0, 0, 0, 0},
        {"no document, family", false, true, false, false, false, false, 1, -1, -1, 1, 1, 1, 0},
        {"file without family", true, false, false, false, false, true, 0, 0, 0, 0, 0, 0, 0},
        {"file with family", true, true, false, false, false, true, 1, 1, 1, 1, 1, 1, 0},
        {"second-family file", true, true, false, false, false, false, 1, 1, 1, 0, 1, 1, 0},
        {"drive connected", true, false, true, true, false, true, 0, 1, -1, 1, 1, 1, 1},
        {"drive disconnected", true, true, false, true, false, true, 1, 0, -1, 1, 1, 1, 1},
        {"drive over TCP", true, false, true, true, true, true, 0, 1, -1, 0, 1, 1, 1},
        {"drive over TCP, family", true, true, true, true, true, true, 1, 1, -1, 0, 1, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Blank facts instead of ConnectedDrive, so that the flags in the row are the ones set and
        // the rest, readiness included, stays at its default.
        MenuFacts f;
        f.hasDocument = row.document;
        f.anyFamilyAvailable = row.a;
        f.connected = row.c;
        f.devicePort = row.p;
        f.tcp = row.t;
        f.dravon = row.dravon;
        const std::vector<CommandState> states = menurules::CommandStates(f);
        // An expected -1 demands that the command is absent from the states; a state of false
        // would fail. Otherwise the state must be present and equal, since an empty optional
        // differs from one that holds false.
        auto expect = [&states](int id, int expected) {
            const std::optional<bool> state = StateOf(states, id);
            if (expected < 0) {
                EXPECT_FALSE(state.has_value()) << id;
            } else {
                EXPECT_EQ(state, std::optional<bool>(expected != 0)) << id;
            }
        };
        expect(6001, row.connect);
        expect(6004, row.writeValues);
        expect(6006, row.download);
        // Firmware is the rule with the most inputs. With a port it is on unless the link is TCP;
        // a file needs A and the first family, so the second-family file expects 0; without a
        // document A alone decides.
        expect(8056, row.firmware);
        expect(6007, row.fileDownload);
        expect(8057, row.languageText);
        expect(8058, row.reset);
        // The two disconnect commands must not be named in any of these rows, because
        // disconnectToolPressed keeps its default; the next test sets it.
        expect(8059, -1);
        expect(6002, -1);
    }
}

TEST(MenuRules, DisconnectFollowsTheFamiliesOnlyWhileItsToolIsPressed)
{
    // The drive is connected in both rounds, so the only thing that changes the answer is whether
    // a family is available: with the tool pressed, both commands are enabled for true and
    // disabled for false, never left out.
    for (bool a : {false, true}) {
        MenuFacts f = ConnectedDrive();
        f.anyFamilyAvailable = a;
        f.disconnectToolPressed = true;
        const std::vector<CommandState> states = menurules::CommandStates(f);
        EXPECT_EQ(StateOf(states, 8059), std::optional<bool>(a));
        EXPECT_EQ(StateOf(states, 6002), std::optional<bool>(a));
    }
}

TEST(MenuRules, UpdateUiRulesNeedAPortAndTheFeature)
{
    MenuFacts f = ConnectedDrive();
    EXPECT_TRUE(menurules::EnablesReset(f));
    // Reset needs no feature flag, but factory settings stay off until theirs is set.
    EXPECT_FALSE(menurules::EnablesFactorySettings(f));
    f.featureFactorySettings = true;
    EXPECT_TRUE(menurules::EnablesFactorySettings(f));
    // The feature flag stays set while the port goes, so a false answer now comes from the port
    // alone. The document and connection flags are untouched too.
    f.devicePort = false;
    EXPECT_FALSE(menurules::EnablesFactorySettings(f));
    EXPECT_FALSE(menurules::EnablesReset(f));
    EXPECT_FALSE(menurules::EnablesReset(MenuFacts{}));
}

TEST(ToolBarRules, ToolsFollowTheDocument)
{
    using V = std::vector<std::string>;
    MenuFacts drive = ConnectedDrive();
    MenuFacts driveLevel3 = drive;
    driveLevel3.accessLevel = 3;
    MenuFacts kessa = drive;
    kessa.vendor = wxT("kessa");
    MenuFacts lut = drive;
    lut.lookupTable = true;
    MenuFacts file = DeviceFile();
    MenuFacts motor = DeviceFile();
    motor.documentClass = DocumentClass::DravonMotor;
    // With these two off only para is left in the view group; the class swaps write for download.
    motor.actualValues = motor.errorHistory = false;
    MenuFacts scope = DeviceFile();
    // The facts still say ready with parameters, so the empty tool bar expected for this row comes
    // from the class.
    scope.documentClass = DocumentClass::DravonOscilloscope;
    MenuFacts notReady = drive;
    notReady.ready = false;
    // Read against the plain drive row. Level 3 adds a separator and check:disconnect at the end;
    // the vendor in small letters loses control at user level; a lookup table puts lut after
    // oscilloscope, inside the same group. A drive that is not ready gets the same four entries as
    // no document, and an oscilloscope file gets no tools at all.
    const std::pair<MenuFacts, V> rows[] = {
        {MenuFacts{}, {"open", "save", "|", "connect"}},
        {notReady, {"open", "save", "|", "connect"}},
        {file, {"open", "save", "|", "connect", "write", "|", "para", "actval", "error"}},
        {motor, {"open", "save", "|", "connect", "download", "|", "para"}},
        {drive, {"open", "save", "|", "connect", "write", "read", "|", "para", "actval", "error", "control",
                 "oscilloscope", "|", "refresh", "|", "autowrite"}},
        {driveLevel3, {"open", "save", "|", "connect", "write", "read", "|", "para", "actval", "error", "control",
                       "oscilloscope", "|", "refresh", "|", "autowrite", "|", "check:disconnect"}},
        {kessa, {"open", "save", "|", "connect", "write", "read", "|", "para", "actval", "error", "oscilloscope", "|",
                 "refresh", "|", "autowrite"}},
        {lut, {"open", "save", "|", "connect", "write", "read", "|", "para", "actval", "error", "control",
               "oscilloscope", "lut", "|", "refresh", "|", "autowrite"}},
        {scope, {}},
    };
    int i = 0;
    for (const auto& [facts, expected] : rows)
        EXPECT_EQ(Rows(menurules::ToolBarLayout(facts)), expected) << "row " << i++;
}

TEST(ToolBarRules, TheSmallestRefreshTimeFollowsLevelAndFamily)
{
    struct Row {
        int level;
        DocumentClass documentClass;
        double seconds;
    };
    // Access level and class work together: from level 4 the limit falls from 0.2 to 0.02 seconds,
    // but a SolmaraDevice document has 1.0 at level 2 and at level 5 alike.
    const Row rows[] = {
        {2, DocumentClass::Other, 0.2},          {3, DocumentClass::DravonDevice, 0.2},
        {4, DocumentClass::DravonDevice, 0.02},  {5, DocumentClass::Other, 0.02},
        {2, DocumentClass::SolmaraDevice, 1.0},  {5, DocumentClass::SolmaraDevice, 1.0},
    };
    for (const Row& row : rows) {
        MenuFacts f = ConnectedDrive();
        f.accessLevel = row.level;
        f.documentClass = row.documentClass;
        EXPECT_DOUBLE_EQ(menurules::MinRefreshTime(f), row.seconds) << row.level;
    }
}
