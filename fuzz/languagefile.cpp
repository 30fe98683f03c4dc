// Feeds arbitrary bytes as a language file: the language listing and the reader.
// Custom files and the export's merge reader read the same way but keep what
// they read (new texts, merge rows), which would grow without end over a run.
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>

namespace {

wxString MakeResourcesDir()
{
    wxString dir = wxFileName::CreateTempFileName(wxT("fuzz-lang"));
    wxRemoveFile(dir);
    wxMkdir(dir);
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    static const wxString dir = MakeResourcesDir();
    static const bool quiet = (lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest&) { return 0; }), true);
    (void)quiet;
    lmx::SetResourcesDir(dir);

    const wxString path = dir + wxT("/fuzz.text.csv");
    FILE* out = std::fopen(path.utf8_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    for (const wxString& entry : lmx::GetAvailableLanguages(wxT("text.csv"))) {
        lmx::ReadLanguageFile(entry, nullptr, false);
    }
    lmx::ClearTranslations();
    return 0;
}
