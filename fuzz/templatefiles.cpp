// Feeds arbitrary bytes as each kind of template file: value information,
// device texts of both families (full and labels only) and developer actual
// values. The template vector is emptied after every input.
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"
#include "src/params/inverterparametertemplates.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>

namespace {

wxString MakeResourcesDir()
{
    // The call creates a file of that name, which has to go before a directory can take its place.
    wxString dir = wxFileName::CreateTempFileName(wxT("fuzz-templates"));
    wxRemoveFile(dir);
    wxMkdir(dir);
    return dir;
}

bool WriteInput(const wxString& path, const uint8_t* data, size_t size)
{
    // Mode "wb" empties the file first, so no tail of a longer earlier input remains.
    FILE* out = std::fopen(path.utf8_str(), "wb");
    if (!out)
        return false;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
}

// The text arrays and groups live for one call only; templates is the caller's and carries its
// entries on to the next reader.
void ReadDeviceTexts(const wxString& path, InverterParameterTemplates::DeviceType type, bool labelsOnly,
                     lmx::ParameterObjectVector& templates)
{
    wxArrayString errorTexts(type == InverterParameterTemplates::DeviceTypeSolmara ? 80 : 64);
    wxArrayString stateTexts(type == InverterParameterTemplates::DeviceTypeSolmara ? 9 : 7);
    TemplateGroupNames groups;
    InverterParameterTemplates::ReadDeviceTextFile(nullptr, path, 3, templates, labelsOnly, type, errorTexts,
                                                   stateTexts, groups);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    // Made once per process, so every input overwrites the same file in the same directory.
    static const wxString dir = MakeResourcesDir();
    // The comma expression installs the handler once, during the static's initialization, and
    // yields true. The handler answers every request with 0 and shows nothing, so a reader's
    // message cannot halt the run.
    static const bool quiet = (lmx::SetMessageBoxHandler([](const lmx::MessageBoxRequest&) { return 0; }), true);
    (void)quiet;
    // The value-information reader is given only a bare file name, while the other readers get the
    // full path; this directory must therefore be the one the input is written to.
    lmx::SetResourcesDir(dir);

    const wxString path = dir + wxT("/valueinfo.csv");
    if (!WriteInput(path, data, size))
        return 0;
    // One vector serves all the readers below, so each later one meets the templates its
    // predecessors left.
    lmx::ParameterObjectVector templates;
    InverterParameterTemplates::ReadValueInfo(nullptr, wxT("valueinfo.csv"), templates,
                                              InverterParameterTemplates::DeviceTypeDravon);
    InverterParameterTemplates::ReadValueInfo(nullptr, wxT("valueinfo.csv"), templates,
                                              InverterParameterTemplates::DeviceTypeSolmara);
    ReadDeviceTexts(path, InverterParameterTemplates::DeviceTypeDravon, false, templates);
    ReadDeviceTexts(path, InverterParameterTemplates::DeviceTypeSolmara, false, templates);
    ReadDeviceTexts(path, InverterParameterTemplates::DeviceTypeDravon, true, templates);
    InverterParameterTemplates::ReadActualValuesFileAt(nullptr, path, templates);
    return 0;
}
