/*
 * Holds the visible texts of menus, tools, dialogs and messages as global objects, most of them
 * built from a group, a key and an English text, and turns an access level number into its name.
 * Menu and tool entries come first, then the main frame's own menus, then file dialogs, command
 * messages and the smaller dialogs. The objects are constructed from top to bottom when the
 * program starts, but their order against the globals of other source files is not fixed, so no
 * static initialiser elsewhere may rely on them.
 */
#include "src/kit/menutexts.h"

namespace menutext {

// An ampersand marks the letter after it as the access key of the menu entry. The namespace
// matters because short names such as Device, Tasks and Window would otherwise be global names of
// the whole program.
lmx::ResTextMenu Device(wxT("Application"), wxT("device"), wxT("&Device"));
// A label and its help line are two separate entries: the help object puts Help before the name
// and "help " before the key, so device.autowrite is paired with help device.autowrite. Keep both
// in step when adding an item.
lmx::ResTextMenu DeviceAutoWrite(wxT("Application"), wxT("device.autowrite"), wxT("&Auto write values"));
lmx::ResTextMenu HelpDeviceAutoWrite(wxT("Application"), wxT("help device.autowrite"), wxT("Automatically write changed parameter values to device"));
lmx::ResTextMenu DeviceRead(wxT("Application"), wxT("device.read"), wxT("&Read everything"));
lmx::ResTextMenu HelpDeviceRead(wxT("Application"), wxT("help device.read"), wxT("Read everything from device"));
// Shows the same label as DeviceReadMMI but is an entry of its own, so each can be worded
// separately. Its help line, HelpDeviceReadParameter, stands further down, after the compare
// entries.
lmx::ResTextMenu DeviceReadParameter(wxT("Application"), wxT("device.readParaeter"), wxT("&Read"));
lmx::ResTextMenu DeviceReadMMI(wxT("Application"), wxT("device.readMMI"), wxT("&Read"));
lmx::ResTextMenu HelpDeviceReadMMI(wxT("Application"), wxT("help device.readMMI"), wxT("Read MMI data from device"));
lmx::ResTextMenu DeviceWrite(wxT("Application"), wxT("device.write"), wxT("&Write"));
lmx::ResTextMenu HelpDeviceWrite(wxT("Application"), wxT("help device.write"), wxT("Write parameter values to device"));
lmx::ResTextMenu DeviceWriteValues(wxT("Application"), wxT("device.writeValues"), wxT("&Write values"));
// Download means towards the device, as the help line says; the opposite direction is called
// upload, as in GaugeUpload. A rewording that swaps the two would tell the user the reverse of
// what happens to the device's data.
lmx::ResTextMenu DeviceDownload(wxT("Application"), wxT("device.download"), wxT("&Download data"));
lmx::ResTextMenu HelpDeviceDownload(wxT("Application"), wxT("help device.download"), wxT("Write all data to device"));
lmx::ResTextMenu DeviceDownloadFile(wxT("Application"), wxT("device.download file"), wxT("&File Download"));
lmx::ResTextMenu HelpDeviceDownloadFile(wxT("Application"), wxT("help device.download file"), wxT("Write all data from file to device"));
lmx::ResTextMenu DeviceComm(wxT("Application"), wxT("device.comm"), wxT("Co&mmissioning"));
lmx::ResTextMenu HelpDeviceComm(wxT("Application"), wxT("help device.comm"), wxT("Self commissioning"));
lmx::ResTextMenu DeviceConnect(wxT("Application"), wxT("device.connect"), wxT("C&onnect"));
lmx::ResTextMenu HelpDeviceConnect(wxT("Application"), wxT("help device.connect"), wxT("Connect to device"));
lmx::ResTextMenu DeviceDisconnect(wxT("Application"), wxT("device.disconnect"), wxT("&Disconnect"));
lmx::ResTextMenu HelpDeviceDisconnect(wxT("Application"), wxT("help device.disconnect"), wxT("Disconnect from device"));
lmx::ResTextMenu FileImport(wxT("Application"), wxT("file.import"), wxT("&Import"));
lmx::ResTextMenu HelpFileImport(wxT("Application"), wxT("help file.import"), wxT("Import parameters from file"));
lmx::ResTextMenu FileExport(wxT("Application"), wxT("file.export"), wxT("&Export"));
lmx::ResTextMenu HelpFileExport(wxT("Application"), wxT("help file.export"), wxT("Export current table to file"));
lmx::ResTextMenu FileReconnect(wxT("Application"), wxT("file.reconnect"), wxT("&Reconnect"));
lmx::ResTextMenu HelpFileReconnect(wxT("Application"), wxT("help file.reconnect"), wxT("Reconnect to device"));
// The tasks labels use V, P, E, C, O and L as access keys, and TasksDeviceInfo further down adds
// D. Each letter occurs once in this family, so a new or reworded label needs a letter outside
// these seven.
lmx::ResTextMenu TasksActualValues(wxT("Application"), wxT("tasks.actual values"), wxT("Actual &Values"));
lmx::ResTextMenu HelpTasksActualValues(wxT("Application"), wxT("help tasks.actual values"), wxT("Show actual values"));
lmx::ResTextMenu TasksParameter(wxT("Application"), wxT("tasks.parameter"), wxT("&Parameter"));
lmx::ResTextMenu HelpTasksParameter(wxT("Application"), wxT("help tasks.parameter"), wxT("Edit parameters"));
lmx::ResTextMenu TasksErrorState(wxT("Application"), wxT("tasks.error state"), wxT("&Error"));
lmx::ResTextMenu HelpTasksErrorState(wxT("Application"), wxT("help tasks.error state"), wxT("Show error"));
lmx::ResTextMenu TasksControl(wxT("Application"), wxT("tasks.control"), wxT("&Control"));
lmx::ResTextMenu HelpTasksControl(wxT("Application"), wxT("help tasks.control"), wxT("Control device"));
lmx::ResTextMenu TasksOscilloscope(wxT("Application"), wxT("tasks.oscilloscope"), wxT("&Oscilloscope"));
lmx::ResTextMenu HelpTasksOscilloscope(wxT("Application"), wxT("help tasks.oscilloscope"), wxT("Oscilloscope function"));
lmx::ResTextMenu TasksLut(wxT("Application"), wxT("tasks.lut"), wxT("&Lookup Table"));
lmx::ResTextMenu HelpTasksLut(wxT("Application"), wxT("help tasks.lut"), wxT("Show lookup table"));
lmx::ResTextMenu ParaDataSets(wxT("Application"), wxT("para.datasets"), wxT("&Data sets"));
lmx::ResTextMenu HelpParaDataSets(wxT("Application"), wxT("help para.datasets"), wxT("Data sets"));
// In this sentence $1 is the source and $2 the target: with Set 1 and Set 2 filled in, it reads
// Copy 'Set 1' to 'Set 2'. Both marks have to survive a rewording, and swapping them reverses the
// stated direction of the copy.
lmx::ResTextMenu ParaCopyValue1To2(wxT("Application"), wxT("para.CopyValue1To2"), wxT("Copy '$1' to '$2'"));
lmx::ResTextMenu HelpParaCopyValue1To2(wxT("Application"), wxT("help para.CopyValue1To2"), wxT("Copy '$1' to '$2' for the selected parameter"));
// The three copy entries differ in their reach: the selected parameter, the displayed ones, or all
// of them. The access keys D and A sit on the words that tell the last two apart.
lmx::ResTextMenu ParaCopyAllDisplValues1To2(wxT("Application"), wxT("para.CopyAllDisplValues1To2"), wxT("Copy all &displayed '$1' to '$2'"));
lmx::ResTextMenu HelpParaCopyAllDisplValues1To2(wxT("Application"), wxT("help para.CopyAllDisplValues1To2"), wxT("Copy '$1' to '$2' for all displayed parameters"));
lmx::ResTextMenu ParaCopyAllValues1To2(wxT("Application"), wxT("para.CopyAllValues1To2"), wxT("Copy &all parameter '$1' to '$2'"));
lmx::ResTextMenu HelpParaCopyAllValues1To2(wxT("Application"), wxT("help para.CopyAllValues1To2"), wxT("Copy '$1' to '$2' for all parameters"));
lmx::ResTextMenu ParaShowDataSet2(wxT("Application"), wxT("para.ShowDataSet2"), wxT("Display data &sets"));
lmx::ResTextMenu HelpParaShowDataSet2(wxT("Application"), wxT("help para.ShowDataSet2"), wxT("Show data set 2"));
// A heading without a help line of its own; the labels after it complete its phrase, as in Compare
// With File or Compare Off. Their access keys are F, S and O: With Factory Settings takes S, as F
// belongs to With File.
lmx::ResTextMenu ParaCompare(wxT("Application"), wxT("para.Compare"), wxT("&Compare"));
lmx::ResTextMenu ParaWithFile(wxT("Application"), wxT("para.WithFile"), wxT("With &File"));
lmx::ResTextMenu HelpParaWithFile(wxT("Application"), wxT("help para.WithFile"), wxT("Compare with File"));
lmx::ResTextMenu ParaWithFactSettings(wxT("Application"), wxT("para.WithFactSettings"), wxT("With Factory &Settings"));
lmx::ResTextMenu HelpParaWithFactSettings(wxT("Application"), wxT("help para.WithFactSettings"), wxT("Compare with Factory Settings"));
lmx::ResTextMenu ParaOff(wxT("Application"), wxT("para.Off"), wxT("&Off"));
lmx::ResTextMenu HelpParaOff(wxT("Application"), wxT("help para.Off"), wxT("Switch Compare off"));
// These three help lines name what is read or written, parameters or MMI data, where
// HelpDeviceRead speaks of everything. The first belongs to DeviceReadParameter; the two for
// writing have no label of the same name in this list.
lmx::ResTextMenu HelpDeviceReadParameter(wxT("Application"), wxT("help device.readParameter"), wxT("Read parameters from device"));
lmx::ResTextMenu HelpDeviceWriteParameter(wxT("Application"), wxT("help device.writeParameter"), wxT("Write parameter to device"));
lmx::ResTextMenu HelpDeviceWriteMMI(wxT("Application"), wxT("help device.writeMMI"), wxT("Write MMI data to device"));
// The tool entries repeat menu commands under tool keys, with captions free of ampersands. Their
// help lines are separate objects even where the words are identical, as in HelpToolAutoWrite and
// HelpDeviceAutoWrite, so a correction to one does not reach the other.
lmx::ResTextMenu ToolAutoWrite(wxT("Application"), wxT("tool.autowrite"), wxT("AutoWrite"));
lmx::ResTextMenu HelpToolAutoWrite(wxT("Application"), wxT("help tool.autowrite"), wxT("Automatically write changed parameter values to device"));
lmx::ResTextMenu ToolRead(wxT("Application"), wxT("tool.read"), wxT("Read"));
lmx::ResTextMenu HelpToolRead(wxT("Application"), wxT("help tool.read"), wxT("Read everything from device"));
lmx::ResTextMenu ToolWrite(wxT("Application"), wxT("tool.write"), wxT("Write"));
lmx::ResTextMenu HelpToolWrite(wxT("Application"), wxT("help tool.write"), wxT("Write parametervalues to device"));
// ToolDownload and ToolDownloadFile show the same caption, so it is their help lines that tell the
// user whether the data comes from a file.
lmx::ResTextMenu ToolDownload(wxT("Application"), wxT("tool.download"), wxT("Download"));
lmx::ResTextMenu HelpToolDownload(wxT("Application"), wxT("help tool.download"), wxT("Write all data to device"));
lmx::ResTextMenu ToolDownloadFile(wxT("Application"), wxT("tool.download file"), wxT("Download"));
lmx::ResTextMenu HelpToolDownloadFile(wxT("Application"), wxT("help tool.download file"), wxT("Write all data from file to device"));
lmx::ResTextMenu ToolImport(wxT("Application"), wxT("tool.import"), wxT("Import"));
lmx::ResTextMenu HelpToolImport(wxT("Application"), wxT("help tool.import"), wxT("Import parameters from file"));
lmx::ResTextMenu ToolExport(wxT("Application"), wxT("tool.export"), wxT("Export"));
lmx::ResTextMenu HelpToolExport(wxT("Application"), wxT("help tool.export"), wxT("Export current table to file"));
lmx::ResTextMenu ToolConnect(wxT("Application"), wxT("tool.connect"), wxT("Connect"));
lmx::ResTextMenu HelpToolConnect(wxT("Application"), wxT("help tool.connect"), wxT("Connect to device"));
lmx::ResTextMenu ToolDisconnect(wxT("Application"), wxT("tool.disconnect"), wxT("Disconnect"));
lmx::ResTextMenu HelpToolDisconnect(wxT("Application"), wxT("help tool.disconnect"), wxT("Disconnect from device"));
lmx::ResTextMenu ToolReconnect(wxT("Application"), wxT("tool.reconnect"), wxT("Reconnect"));
lmx::ResTextMenu HelpToolReconnect(wxT("Application"), wxT("help tool.reconnect"), wxT("Reconnect to device"));
lmx::ResTextMenu ToolActualValues(wxT("Application"), wxT("tool.actual values"), wxT("Actual Values"));
lmx::ResTextMenu HelpToolActualValues(wxT("Application"), wxT("help tool.actual values"), wxT("Show actual values"));
lmx::ResTextMenu ToolParameter(wxT("Application"), wxT("tool.parameter"), wxT("Parameter"));
lmx::ResTextMenu HelpToolParameter(wxT("Application"), wxT("help tool.parameter"), wxT("Edit parameters"));
lmx::ResTextMenu ToolErrorState(wxT("Application"), wxT("tool.error state"), wxT("Error / Warning"));
lmx::ResTextMenu HelpToolErrorState(wxT("Application"), wxT("help tool.error state"), wxT("Show error"));
lmx::ResTextMenu ToolControl(wxT("Application"), wxT("tool.control"), wxT("Control"));
lmx::ResTextMenu HelpToolControl(wxT("Application"), wxT("help tool.control"), wxT("Control device"));
lmx::ResTextMenu ToolOscilloscope(wxT("Application"), wxT("tool.oscilloscope"), wxT("Oscilloscope"));
lmx::ResTextMenu HelpToolOscilloscope(wxT("Application"), wxT("help tool.oscilloscope"), wxT("Oscilloscope function"));
lmx::ResTextMenu ToolLut(wxT("Application"), wxT("tool.lut"), wxT("Lookup Table"));
lmx::ResTextMenu HelpToolLut(wxT("Application"), wxT("help tool.lut"), wxT("Show lookup table"));
// Each custom slot has three entries that share its number: the caption, the tool help, and a
// general help line under a key such as help custom1, placed after the MMI help lines. A further
// slot in the same pattern needs all three.
lmx::ResTextMenu ToolCustom1(wxT("Application"), wxT("tool.custom1"), wxT(""));
lmx::ResTextMenu HelpToolCustom1(wxT("Application"), wxT("help tool.custom1"), wxT(""));
lmx::ResTextMenu ToolCustom2(wxT("Application"), wxT("tool.custom2"), wxT(""));
lmx::ResTextMenu HelpToolCustom2(wxT("Application"), wxT("help tool.custom2"), wxT(""));
lmx::ResTextMenu ToolCustom3(wxT("Application"), wxT("tool.custom3"), wxT(""));
lmx::ResTextMenu HelpToolCustom3(wxT("Application"), wxT("help tool.custom3"), wxT(""));
lmx::ResTextMenu ToolCustom4(wxT("Application"), wxT("tool.custom4"), wxT(""));
lmx::ResTextMenu HelpToolCustom4(wxT("Application"), wxT("help tool.custom4"), wxT(""));
lmx::ResTextMenu HelpToolReadParameter(wxT("Application"), wxT("help tool.readParameter"), wxT("Read parameters from device"));
lmx::ResTextMenu HelpToolReadMMI(wxT("Application"), wxT("help tool.readMMI"), wxT("Read MMI data from device"));
lmx::ResTextMenu HelpToolWriteParameter(wxT("Application"), wxT("help tool.writeParameter"), wxT("Write parameter to device"));
lmx::ResTextMenu HelpToolWriteMMI(wxT("Application"), wxT("help tool.writeMMI"), wxT("Write MMI data to device"));
lmx::ResTextMenu HelpCustom1(wxT("Application"), wxT("help custom1"), wxT(""));
lmx::ResTextMenu HelpCustom2(wxT("Application"), wxT("help custom2"), wxT(""));
lmx::ResTextMenu HelpCustom3(wxT("Application"), wxT("help custom3"), wxT(""));
lmx::ResTextMenu HelpCustom4(wxT("Application"), wxT("help custom4"), wxT(""));
// Says what ticking does: the box has no label of its own.
lmx::ResTextMenu HelpToolManOverride(wxT("Application"), wxT("help tool.man override"),
                                     wxT("Tick to control the drive from this PC; untick to give control back to the drive"));
lmx::ResTextMenu Add2Sidebar(wxT("ContextMenu"), wxT("Add2Sidebar"), wxT("&Add to sidebar"));
// This key carries help as a suffix, unlike the help entries of the Application and MainFrame
// groups, which put it in front. A search for keys that begin with help misses this one.
lmx::ResTextMenu Add2SidebarHelp(wxT("ContextMenu"), wxT("Add2Sidebar.help"), wxT("Copy this item to the sidebar"));
// From here the group is MainFrame. The object names follow the keys and not the words on screen:
// Tasks is shown as Selection, and Admin as Administration.
lmx::ResTextMenu Tasks(wxT("MainFrame"), wxT("tasks"), wxT("&Selection"));
lmx::ResTextMenu Admin(wxT("MainFrame"), wxT("admin"), wxT("&Administration"));
lmx::ResTextMenu Window(wxT("MainFrame"), wxT("window"), wxT("&Window"));
lmx::ResTextMenu HelpDeviceClose(wxT("MainFrame"), wxT("help device.close"), wxT("Close device and file"));
// The four device labels of this group use U, L, F and R as access keys. Firmware Update has its
// key on the second word, which leaves F to Factory Settings.
lmx::ResTextMenu DeviceFirmwareUpd(wxT("MainFrame"), wxT("device.firmware upd"), wxT("Firmware &Update"));
lmx::ResTextMenu HelpDeviceFirmwareUpd(wxT("MainFrame"), wxT("help device.firmware upd"), wxT("Download firmware update to device"));
lmx::ResTextMenu DeviceLangTextDownload(wxT("MainFrame"), wxT("device.lang text download"), wxT("&Language text download"));
lmx::ResTextMenu HelpDeviceLangTextDownload(wxT("MainFrame"), wxT("help device.lang text download"), wxT("Download language text to device"));
lmx::ResTextMenu DeviceFactorySettings(wxT("MainFrame"), wxT("device.factory settings"), wxT("&Factory Settings"));
lmx::ResTextMenu HelpDeviceFactorySettings(wxT("MainFrame"), wxT("help device.factory settings"), wxT("reset factory settings"));
lmx::ResTextMenu DeviceReset(wxT("MainFrame"), wxT("device.reset"), wxT("&Reset"));
lmx::ResTextMenu HelpDeviceReset(wxT("MainFrame"), wxT("help device.reset"), wxT("Reset"));
lmx::ResTextMenu ExtraAccessLevel(wxT("MainFrame"), wxT("extra.access level"), wxT("&Access Level"));
lmx::ResTextMenu HelpExtraAccessLevel(wxT("MainFrame"), wxT("help extra.access level"), wxT("Change access level"));
lmx::ResTextMenu ExtraProfinetName(wxT("MainFrame"), wxT("extra.profinet name"), wxT("&PROFINET Name"));
lmx::ResTextMenu HelpExtraProfinetName(wxT("MainFrame"), wxT("help extra.profinet name"), wxT("Set PROFINET name"));
lmx::ResTextMenu ExtraBluetoothName(wxT("MainFrame"), wxT("extra.bluetooth name"), wxT("&Bluetooth Name"));
lmx::ResTextMenu HelpExtraBluetoothName(wxT("MainFrame"), wxT("help extra.bluetooth name"), wxT("Set bluetooth name"));
lmx::ResTextMenu ExtraSaveEthercatFile(wxT("MainFrame"), wxT("extra.save ethercat file"), wxT("Save &EtherCAT file"));
lmx::ResTextMenu HelpExtraSaveEthercatFile(wxT("MainFrame"), wxT("help extra.save ethercat file"), wxT("Save EtherCAT file"));
lmx::ResTextMenu ExtraTools(wxT("MainFrame"), wxT("extra.tools"), wxT("&Tools"));
// What the label calls My Controls is the sidebar: the help line says so, and Add2Sidebar uses
// that word as well. Renaming it in one visible text means checking the others.
lmx::ResTextMenu WindowMyControls(wxT("MainFrame"), wxT("window.my controls"), wxT("&My Controls"));
lmx::ResTextMenu HelpWindowMyControls(wxT("MainFrame"), wxT("help window.my controls"), wxT("Show/Hide sidebar"));
lmx::ResTextMenu WindowTaskbar(wxT("MainFrame"), wxT("window.taskbar"), wxT("&Taskbar"));
lmx::ResTextMenu HelpWindowTaskbar(wxT("MainFrame"), wxT("help window.taskbar"), wxT("Show/Hide taskbar"));
lmx::ResTextMenu WindowCloseAll(wxT("MainFrame"), wxT("window.close all"), wxT("&Close All"));
lmx::ResTextMenu HelpWindowCloseAll(wxT("MainFrame"), wxT("help window.close all"), wxT("Close all windows"));
lmx::ResTextMenu TasksDeviceInfo(wxT("MainFrame"), wxT("tasks.device info"), wxT("&Device Info"));
lmx::ResTextMenu HelpTasksDeviceInfo(wxT("MainFrame"), wxT("help tasks.device info"), wxT("Show device information"));
lmx::ResTextMenu AdminParaAdmin(wxT("MainFrame"), wxT("admin.para admin"), wxT("&Parameter Administration"));
lmx::ResTextMenu HelpAdminParaAdmin(wxT("MainFrame"), wxT("help admin.para admin"), wxT("Administrate parameter"));
lmx::ResTextMenu AdminMmiAdmin(wxT("MainFrame"), wxT("admin.mmi admin"), wxT("&MMI Administration"));
lmx::ResTextMenu HelpAdminMmiAdmin(wxT("MainFrame"), wxT("help admin.mmi admin"), wxT("Administrate MMI data"));
lmx::ResTextMenu AdminSaveMotorData(wxT("MainFrame"), wxT("admin.save motor data"), wxT("&Save motor parameter"));
lmx::ResTextMenu HelpAdminSaveMotorData(wxT("MainFrame"), wxT("help admin.save motor data"), wxT("Write motor parameter to file"));
lmx::ResTextMenu AdminSaveParaUpdate(wxT("MainFrame"), wxT("admin.save para update"), wxT("Save parameter &update file"));
lmx::ResTextMenu HelpAdminSaveParaUpdate(wxT("MainFrame"), wxT("help admin.save para update"), wxT("Write parameter update data to file"));
lmx::ResTextMenu FileImportParameter(wxT("MainFrame"), wxT("file.import parameter"), wxT("&Import parameter"));
lmx::ResTextMenu HelpFileImportParameter(wxT("MainFrame"), wxT("help file.import parameter"), wxT("Import parameter from file"));
lmx::ResTextMenu AdminCheckDevicetext(wxT("MainFrame"), wxT("admin.check devicetext"), wxT("&Check devicetext"));
lmx::ResTextMenu HelpAdminCheckDevicetext(wxT("MainFrame"), wxT("help admin.check devicetext"), wxT("Check devicetext"));
// From here on the objects are plain ResText, with FactorySettingsButton as the one exception, and
// their texts contain no ampersands. Srec appears only in names and keys; the user reads firmware
// update file in both texts.
lmx::ResText TitleSrecDlg(wxT("MainFrame"), wxT("title.srecdlg"), wxT("Select firmware update file"));
lmx::ResText SrecFile(wxT("MainFrame"), wxT("srecfile"), wxT("Firmware update file"));
lmx::ResText TitleDownloadDlg(wxT("MainFrame"), wxT("title.downloaddlg"), wxT("Select download file"));
lmx::ResText TitleMotorParaDlg(wxT("MainFrame"), wxT("title.motorparadlg"), wxT("Select motor parameter file"));
lmx::ResText TitleParaUpdateDlg(wxT("MainFrame"), wxT("title.paraupdatedlg"), wxT("Select parameter update file"));
lmx::ResText TitleImportParaDlg(wxT("MainFrame"), wxT("title.importparadlg"), wxT("Select import parameter file"));
lmx::ResText TitleEthercatDlg(wxT("MainFrame"), wxT("title.ethercatdlg"), wxT("Select EtherCAT file"));
lmx::ResText AllParamFileType(wxT("MainFrame"), wxT("AllParam.filetype"), wxT("All parameter files"));
lmx::ResText AllDownloadFileType(wxT("MainFrame"), wxT("AllDownload.filetype"), wxT("All download files"));
lmx::ResText FirmwareUpdateVersion(wxT("MainFrame"), wxT("cmd.FirmwareUpdate.version"), wxT("Firmware in device: '$1'"));
lmx::ResText FirmwareUpdateSkipped(wxT("MainFrame"), wxT("cmd.FirmwareUpdate.skipped"), wxT("Firmware update not necessary."));
// The order of the marks matters: $1 is the version in the device and $2 the one in the file. With
// 2.1 and 2.0 filled in, the message says that 2.1 in the device is newer than 2.0 in the file;
// reversed, it would state the opposite. FirmwareUpdateVersion uses $1 in the same sense.
lmx::ResText FirmwareUpdateQuestion(wxT("MainFrame"), wxT("cmd.FirmwareUpdate.question"), wxT("Firmware in device ('$1') is newer than firmware file ('$2')!\nAre you sure you want to overwrite the firmware?"));
lmx::ResText CmdLangTextDownload(wxT("MainFrame"), wxT("cmd.LangTextDownload"), wxT("Language text download: '$1'"));
lmx::ResText CmdFileDownload(wxT("MainFrame"), wxT("cmd.FileDownload"), wxT("File download: '$1'"));
lmx::ResText CmdFirmwareUpdate(wxT("MainFrame"), wxT("cmd.FirmwareUpdate"), wxT("Firmware update: '$1'"));
lmx::ResText CmdFileSave(wxT("MainFrame"), wxT("cmd.FileSave"), wxT("Save file: '$1'"));
lmx::ResText CmdEOLFileSave(wxT("MainFrame"), wxT("cmd.EOLFileSave"), wxT("Save EOL file: '$1'"));
lmx::ResText CmdResetError(wxT("MainFrame"), wxT("cmd.ResetError"), wxT("Reset error"));
// States the loss, while FactorySettingsSave separately advises saving first. The line break is
// part of this text, so a rewording has to place it again.
lmx::ResText FactorySettingsQuestion(wxT("FactorySettingsDialog"), wxT("Factory Settings"), wxT("You really want the device to factory settings? \nAll settings will be deleted!"));
lmx::ResText FactorySettingsSave(wxT("FactorySettingsDialog"), wxT("Factory Settings Save"), wxT("It is recommended to save the settings first!"));
// Given by a group and one text, without a key of its own, so the words themselves are what tells
// this entry apart within its group.
lmx::ResTextButton FactorySettingsButton(wxT("FactorySettingsDialog"), wxT("Reset Factory Settings"));
lmx::ResText FactorySettingsName(wxT("FactorySettingsDialog"), wxT("Name"), wxT("Factory Settings"));
lmx::ResText LanguageDownloadMessage(wxT("LanguageDownloadDlg"), wxT("Message"), wxT("Available languages:"));
lmx::ResText LanguageDownloadTitle(wxT("LanguageDownloadDlg"), wxT("Title"), wxT("Select language"));
// GaugeDlg and ChoiceDlg both have an entry with the key title. The group keeps them apart, so a
// key needs to be unique only inside its group.
lmx::ResText GaugeTitle(wxT("GaugeDlg"), wxT("title"), wxT("Data Transfer"));
lmx::ResText GaugeConnect(wxT("GaugeDlg"), wxT("connect"), wxT("Connect to Device"));
lmx::ResText GaugeUpload(wxT("GaugeDlg"), wxT("upload"), wxT("Uploading data from Device"));
lmx::ResText GaugeParameter(wxT("GaugeDlg"), wxT("parameter"), wxT("Writing parameters"));
// $1 is the name of what has to be restarted. It stands in the title and in the message, so both
// need the same value.
lmx::ResText LanguageChangedTitle(wxT("LanguageChanged"), wxT("Title"), wxT("Restart required - $1"));
lmx::ResText LanguageChangedInfo(wxT("LanguageChanged"), wxT("Info"), wxT("You must restart $1 before your changes take effect"));
lmx::ResText ChoiceMessage(wxT("ChoiceDlg"), wxT("message"), wxT("Select access level"));
lmx::ResText ChoiceTitle(wxT("ChoiceDlg"), wxT("title"), wxT("Access level"));

} // namespace menutext

namespace {

// Ordered by access level from 1 to 5, since GetAccessLevelName goes by position and not by key.
// Inserting or moving an entry changes the names of the levels after it. Key and shown text may
// differ, as in Oem and OEM.
lmx::ResText g_accessLevelNames[] = {
    {wxT("AccessLevel"), wxT("MMI"), wxT("MMI")},
    {wxT("AccessLevel"), wxT("User"), wxT("User")},
    {wxT("AccessLevel"), wxT("Oem"), wxT("OEM")},
    {wxT("AccessLevel"), wxT("Application"), wxT("Application")},
    {wxT("AccessLevel"), wxT("Developer"), wxT("Developer")},
};

} // namespace

// Levels count from 1 and the array from 0, hence the subtraction: level 1 gives entry 0, MMI;
// level 3 gives entry 2, OEM; level 5 gives entry 4, Developer.
wxString GetAccessLevelName(int level)
{
    // Without this check, level 0 or 6 would index outside the array; such levels give an empty
    // string instead. The upper bound is written as a number and not taken from the array, so a
    // sixth name also needs a change here.
    if (level < 1 || level > 5)
        return wxString();
    return g_accessLevelNames[level - 1].GetText();
}
