/*
 * Turns a tool's name into a row of a fixed table and answers questions about that tool from the
 * row. The constructor does the only search; afterwards the other methods index the table with the
 * stored row number. AddTo puts the answers together into one tool bar tool. Row 0 is the fallback
 * and stands for a name that was not found.
 */
#include "src/kit/tooltableentry.h"

#include "src/documents/errortexts.h"
#include "src/kit/menutexts.h"
#include "src/kit/resourcepicture.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <iterator>

namespace {

// Points to texts it does not own; a null label marks a row without texts, and the getters test
// for it.
struct ToolRow {
    const wxChar* name;
    int id;
    const wxChar* bitmap;
    const lmx::ResText* label;
    const lmx::ResText* shortHelp;
    const lmx::ResText* longHelp;
};

using namespace menutext;
using namespace lmx::stdtext;

// The fallback row's one text, for its label and both helps.
lmx::ResTextMenu g_textUnknown(wxT("ToolData"), wxT("unknown"), wxT("Unknown"));

// Row 0 must stay the fallback, as validity is tested by row number. Command ids may repeat:
// "read", "readPAR" and "readMMI" all send 6003 with the same picture and label and differ only in
// their help texts. A name must be unique, because the search stops at its first match.
const ToolRow kRows[] = {
    {wxT(""), 0, wxT(""), &g_textUnknown, &g_textUnknown, &g_textUnknown},
    {wxT("dummy"), -1, wxT("transparent.png"), nullptr, nullptr, nullptr},
    {wxT("open"), wxID_OPEN, wxT("open.png"), &MenuToolOpen, &HelpTextToolOpen, &HelpTextFileOpen},
    {wxT("save"), wxID_SAVE, wxT("save.png"), &MenuToolSave, &HelpTextToolSave, &HelpTextFileSave},
    {wxT("connect"), 6001, wxT("connect.png"), &ToolConnect, &HelpToolConnect, &HelpDeviceConnect},
    {wxT("disconnect"), 6002, wxT("disconnect.png"), &ToolDisconnect, &HelpToolDisconnect, &HelpDeviceDisconnect},
    {wxT("import"), 6009, wxT("import.png"), &ToolImport, &HelpToolImport, &HelpFileImport},
    {wxT("export"), 6010, wxT("export.png"), &ToolExport, &HelpToolExport, &HelpFileExport},
    {wxT("download"), 6006, wxT("download.png"), &ToolDownload, &HelpToolDownload, &HelpDeviceDownload},
    {wxT("fdownload"), 6007, wxT("fdownload.png"), &ToolDownloadFile, &HelpToolDownloadFile, &HelpDeviceDownloadFile},
    {wxT("read"), 6003, wxT("read.png"), &ToolRead, &HelpToolRead, &HelpDeviceRead},
    {wxT("write"), 6004, wxT("write.png"), &ToolWrite, &HelpToolWrite, &HelpDeviceWrite},
    {wxT("readPAR"), 6003, wxT("read.png"), &ToolRead, &HelpToolReadParameter, &HelpDeviceReadParameter},
    {wxT("writePAR"), 6004, wxT("write.png"), &ToolWrite, &HelpToolWriteParameter, &HelpDeviceWriteParameter},
    {wxT("readMMI"), 6003, wxT("read.png"), &ToolRead, &HelpToolReadMMI, &HelpDeviceReadMMI},
    {wxT("writeMMI"), 6004, wxT("write.png"), &ToolWrite, &HelpToolWriteMMI, &HelpDeviceWriteMMI},
    {wxT("help"), wxID_HELP, wxT("help.png"), &MenuToolHelp, &HelpTextToolHelp, &HelpTextHelpHelp},
    {wxT("para"), 6013, wxT("parameter.png"), &ToolParameter, &HelpToolParameter, &HelpTasksParameter},
    {wxT("actval"), 6012, wxT("actualvalues.png"), &ToolActualValues, &HelpToolActualValues, &HelpTasksActualValues},
    {wxT("error"), 6014, wxT("error.png"), &ToolErrorState, &HelpToolErrorState, &HelpTasksErrorState},
    {wxT("control"), 6015, wxT("control.png"), &ToolControl, &HelpToolControl, &HelpTasksControl},
    {wxT("oscilloscope"), 6016, wxT("oscilloscope.png"), &ToolOscilloscope, &HelpToolOscilloscope,
     &HelpTasksOscilloscope},
    {wxT("custom1"), 6037, wxT("custom1.png"), &ToolCustom1, &HelpToolCustom1, &HelpCustom1},
    {wxT("custom2"), 6038, wxT("custom2.png"), &ToolCustom2, &HelpToolCustom2, &HelpCustom2},
    {wxT("custom3"), 6039, wxT("custom3.png"), &ToolCustom3, &HelpToolCustom3, &HelpCustom3},
    {wxT("custom4"), 6040, wxT("custom4.png"), &ToolCustom4, &HelpToolCustom4, &HelpCustom4},
    {wxT("lut"), 6017, wxT("parameter.png"), &ToolLut, &HelpToolLut, &HelpTasksLut},
};

wxString TextOf(const lmx::ResText* text)
{
    return text ? text->GetText() : wxString();
}

} // namespace

ToolTableEntry::ToolTableEntry(const wxString& name)
{
    // Starts at 1, since row 0 is what an unmatched name keeps anyway. The comparison is
    // case-sensitive: "open" gives row 2, "Open" gives row 0.
    for (int row = 1; row < static_cast<int>(std::size(kRows)); ++row) {
        if (name == kRows[row].name) {
            m_row = row;
            return;
        }
    }
}

wxString ToolTableEntry::GetName() const
{
    return kRows[m_row].name;
}

int ToolTableEntry::GetId() const
{
    return kRows[m_row].id;
}

wxString ToolTableEntry::GetBitmapPath() const
{
    // The fallback row has no file name, and resolving an empty one would not give an empty path.
    if (m_row == 0)
        return wxString();
    return lmx::GetResourceFilePath(kRows[m_row].bitmap);
}

wxBitmap ToolTableEntry::GetBitmap() const
{
    if (m_row == 0)
        return wxBitmap();
    // Asks for missing files to be reported too, and passes no parent window for the message box.
    return LoadResourcePicture(nullptr, GetBitmapPath(), GetName(), GetLabel(), true);
}

wxString ToolTableEntry::GetLabel() const
{
    const lmx::ResText* label = kRows[m_row].label;
    return label ? label->GetText() : wxString(wxT(" "));
}

wxString ToolTableEntry::GetShortHelp() const
{
    // The label decides for the help texts as well: a row without one, such as "dummy", has no
    // help.
    return kRows[m_row].label ? TextOf(kRows[m_row].shortHelp) : wxString();
}

wxString ToolTableEntry::GetLongHelp() const
{
    return kRows[m_row].label ? TextOf(kRows[m_row].longHelp) : wxString();
}

void ToolTableEntry::AddTo(wxToolBar* toolbar, wxItemKind kind) const
{
    if (!toolbar || !IsValid())
        return;
    // Loaded before anything is added, so a bad picture leaves the tool bar unchanged; the user
    // has already been told by the loader.
    const wxBitmap bitmap = GetBitmap();
    if (!bitmap.IsOk())
        return;
    // The null bitmap leaves the disabled look to the toolkit. Realize is not called here, so it
    // has to follow once the tools are added.
    toolbar->AddTool(GetId(), GetLabel(), bitmap, wxNullBitmap, kind, GetShortHelp(), GetLongHelp());
}
