// The texts of the main frame's pages, the side bar, the task bar and the tool
// table, registered at start-up so that the language files carry them.
#pragma once

#include "common.wx/lmxrestext.h"

namespace paneltext {

extern lmx::ResText ConnectTitle;
extern lmx::ResText ConnectTextCom;
extern lmx::ResText ConnectTextTcp;
extern lmx::ResText ConsoleTitle;
extern lmx::ResTextMenu SideBarUp;
extern lmx::ResTextMenu SideBarUpHelp;
extern lmx::ResTextMenu SideBarDown;
extern lmx::ResTextMenu SideBarDownHelp;
extern lmx::ResTextMenu SideBarTop;
extern lmx::ResTextMenu SideBarTopHelp;
extern lmx::ResTextMenu SideBarBottom;
extern lmx::ResTextMenu SideBarBottomHelp;
extern lmx::ResTextMenu SideBarRemove;
extern lmx::ResTextMenu SideBarRemoveHelp;
extern lmx::ResTextButton StartLog;
extern lmx::ResTextButton StopLog;
extern lmx::ResText SideBarLogLabelValue1;
extern lmx::ResText SideBarLogLabelValue2;
extern lmx::ResText SideBarHelp;
extern lmx::ResText SideBarOpenCsvFile;
extern lmx::ResText SideBarTimestamp;
extern lmx::ResText SideBarTitle;
extern lmx::ResTextButton TaskBarCockpit;
extern lmx::ResTextButton TaskBarParameter;
extern lmx::ResTextButton TaskBarActualValues;
extern lmx::ResTextButton TaskBarError;
extern lmx::ResTextButton TaskBarControl;
extern lmx::ResTextButton TaskBarOscilloscope;
extern lmx::ResTextButton TaskBarLookupTable;
extern lmx::ResText TaskBarTitle;
extern lmx::ResText ToolDataUnknown;

} // namespace paneltext
