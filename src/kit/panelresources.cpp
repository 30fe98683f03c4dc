/*
 * Defines the text objects that the header declares, each built from a group name, in most cases a
 * key, and a default English text. All are objects at namespace scope, so their constructors run
 * during static initialisation, before any window asks for a text. The order relative to statics
 * of other source files is not fixed by the language, so another static's constructor must not
 * rely on them.
 */
#include "src/kit/panelresources.h"

namespace paneltext {

lmx::ResText ConnectTitle(wxT("ConnectPanel"), wxT("Title"), wxT("Connecting Device"));
// In both connect texts $1 stands for the device; $2 is the port here and the IP address in the
// TCP text.
lmx::ResText ConnectTextCom(wxT("ConnectPanel"), wxT("TextCom"), wxT("Trying to connect to '$1' device on port '$2' ..."));
lmx::ResText ConnectTextTcp(wxT("ConnectPanel"), wxT("TextTCP"),
                            wxT("Trying to connect to '$1' device with IP address '$2' ..."));
lmx::ResText ConsoleTitle(wxT("Console"), wxT("Title"), wxT("Batch Log"));
// Each menu item comes as a pair: the label, and its help text under the same key plus ".help".
// The letters after & (U, D, T, B, R) are all different, so each keyboard shortcut picks one item.
lmx::ResTextMenu SideBarUp(wxT("SideBar"), wxT("Up"), wxT("&Up"));
lmx::ResTextMenu SideBarUpHelp(wxT("SideBar"), wxT("Up.help"), wxT("Move this item up"));
lmx::ResTextMenu SideBarDown(wxT("SideBar"), wxT("Down"), wxT("&Down"));
lmx::ResTextMenu SideBarDownHelp(wxT("SideBar"), wxT("Down.help"), wxT("Move this item down"));
lmx::ResTextMenu SideBarTop(wxT("SideBar"), wxT("Top"), wxT("Move to &Top"));
lmx::ResTextMenu SideBarTopHelp(wxT("SideBar"), wxT("Top.help"), wxT("Move this item to the top"));
lmx::ResTextMenu SideBarBottom(wxT("SideBar"), wxT("Bottom"), wxT("Move to &Bottom"));
lmx::ResTextMenu SideBarBottomHelp(wxT("SideBar"), wxT("Bottom.help"), wxT("Move this item to the bottom"));
lmx::ResTextMenu SideBarRemove(wxT("SideBar"), wxT("Remove"), wxT("&Remove"));
lmx::ResTextMenu SideBarRemoveHelp(wxT("SideBar"), wxT("Remove.help"), wxT("Remove this item from the sidebar"));
// The two log buttons are grouped under their own label.
lmx::ResTextButton StartLog(wxT("start log"), wxT("Start log"));
lmx::ResTextButton StopLog(wxT("stop log"), wxT("Stop log"));
// The leading space belongs to the text, so it can follow another label directly.
lmx::ResText SideBarLogLabelValue1(wxT("SideBar"), wxT("log label value 1"), wxT(" (Value 1)"));
lmx::ResText SideBarLogLabelValue2(wxT("SideBar"), wxT("log label value 2"), wxT(" (Value 2)"));
lmx::ResText SideBarHelp(wxT("SideBar"), wxT("help"), wxT("Use context menu of items\nor drag and drop\nto add, sort or remove."));
lmx::ResText SideBarOpenCsvFile(wxT("SideBar"), wxT("openCSVFile"), wxT("Open log file"));
lmx::ResText SideBarTimestamp(wxT("SideBar"), wxT("timestamp"), wxT("Timestamp"));
lmx::ResText SideBarTitle(wxT("SideBar"), wxT("Title"), wxT("My Controls"));
// These buttons have no key of their own: within the group, only the wording tells one from the
// next.
lmx::ResTextButton TaskBarCockpit(wxT("TaskBar"), wxT("Cockpit"));
lmx::ResTextButton TaskBarParameter(wxT("TaskBar"), wxT("Parameter"));
lmx::ResTextButton TaskBarActualValues(wxT("TaskBar"), wxT("Actual Values"));
lmx::ResTextButton TaskBarError(wxT("TaskBar"), wxT("Error"));
lmx::ResTextButton TaskBarControl(wxT("TaskBar"), wxT("Control"));
lmx::ResTextButton TaskBarOscilloscope(wxT("TaskBar"), wxT("Oscilloscope"));
lmx::ResTextButton TaskBarLookupTable(wxT("TaskBar"), wxT("Lookup Table"));
lmx::ResText TaskBarTitle(wxT("TaskBar"), wxT("Title"), wxT("Tasks"));
// Registered only: no window shows it.
lmx::ResText ToolDataUnknown(wxT("ToolData"), wxT("unknown"), wxT("Unknown"));

} // namespace paneltext
