// The application's catalogue of numbered error texts (group "Application",
// key "E<number>") and the further texts of the group that name parameters
// and ask before parameter sets are written.
#pragma once

#include "common.wx/lmxrestext.h"

#include <wx/string.h>

// The text of the group "Application" with that key; null when the catalogue
// has none.
const lmx::ResText* FindApplicationText(const wxString& key);
// The same text; a key the catalogue lacks is a software fault: the key itself
// is returned.
wxString GetApplicationText(const wxString& key);

// "Link to the drive lost": what the state fields and the status line show
// while a drive's link is lost, instead of the last state it reported.
wxString GetLinkLostText();
