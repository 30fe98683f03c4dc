// Texts of the installer. The program never shows them; they are registered so
// that they stand in the language files beside the program's own texts.
#pragma once

#include "common.wx/lmxrestext.h"

class ResTextSetup : public lmx::ResText {
public:
    using lmx::ResText::ResText;
    wxString GetTextType() const override;
};
