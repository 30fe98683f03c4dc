// The system's message box functions.
//
// Every box first goes through the message-box hook (lmxmessagehook.h);
// without a handler the text is written to standard error and the box's
// escape answer is returned, until the dialog window takes over that path.
#pragma once

#include "common.wx/lmxmessagehook.h"

#include <wx/string.h>
#include <wx/arrstr.h>

class wxWindow;

namespace lmx {

// Style bits; callers all over the system pass the numbers.
enum : long {
    MD_OK = 0x1,
    MD_CANCEL = 0x2,
    MD_YES = 0x8,
    MD_NO = 0x10,
    MD_YES_TO_ALL = 0x20,
    MD_NO_TO_ALL = 0x40,
    MD_ABORT = 0x80,
    MD_RETRY = 0x100,
    MD_IGNORE = 0x200,
    MD_CLOSE = 0x400,
    MD_ICON_WARNING = 0x10000,
    MD_ICON_ERROR = 0x20000,
    MD_ICON_QUESTION = 0x40000,
    MD_ICON_INFORMATION = 0x80000,
    MD_ESCAPE_BUTTON1 = 0x100000,
    MD_ESCAPE_BUTTON2 = 0x200000,
    MD_ESCAPE_BUTTON3 = 0x400000,
    MD_ESCAPE_BUTTON4 = 0x800000,
    MD_NO_DEFAULT = 0x2000000,
    MD_DETAILS = 0x10000000,
};

int ShowMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style);

int ShowErrorMessage(wxWindow* parent, const wxString& message, const wxArrayString* details = nullptr,
                     long style = MD_ICON_ERROR | MD_CLOSE);

} // namespace lmx
