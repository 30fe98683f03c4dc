// Writing a whole file of the documents' exports: the old file is replaced
// only by a complete new one, never removed first.
#pragma once

#include <wx/string.h>

#include <cstddef>

class wxWindow;

// Shows E10202 (cannot create) or E10205 (cannot write or replace) over the
// parent and answers false; the old file then stays as it was.
bool ReplaceFileContents(wxWindow* parent, const wxString& path, const void* data, size_t size);
