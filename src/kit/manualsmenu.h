// The manuals shipped beside the program, offered in the Help menu of every view frame.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxFrame;
class wxMenuBar;

// The "manuals" folder beside the program, and the "*.pdf" files directly in it.
wxString GetManualsDir();
void GetManualFiles(wxArrayString& files);
// A view frame's Help menu: the submenu "&Manuals" (manualsId) lists the manual
// files by file name as items firstId + index, each opening its file with the
// default application. No menu when there are no manuals.
void AppendManualsHelpMenu(wxFrame* frame, wxMenuBar* menuBar, int manualsId, int firstId);
