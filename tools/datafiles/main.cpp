// Writes a device file that ships beside the program from its readable source
// in resources/sources, with the program's own writers:
//   datafiles <parameter list XML> <device file>
// Exits with 1 and a line on standard error when the source cannot be read or
// holds a value the program would not take.
#include "common.wx/lmxparameterxml.h"
#include "src/documents/dravonfileformat.h"

#include <wx/init.h>

#include <cstdio>

namespace {

int Fail(const wxString& text)
{
    std::fprintf(stderr, "datafiles: %s\n", static_cast<const char*>(text.utf8_str()));
    return 1;
}

int WriteDeviceFile(const wxString& source, const wxString& target)
{
    lmx::XmlResults results;
    const lmx::XmlNode root = lmx::XmlNode::ParseFile(source, wxT("Device"), &results);
    if (root.IsEmpty())
        return Fail(wxString::Format(wxT("%s:%d:%d: %s"), source, int(results.line), int(results.column),
                                     lmx::XmlNode::GetErrorText(results.error)));
    lmx::ParameterObjectVector parameters;
    int32_t refused = 0;
    if (!lmx::ReadParameterObjectVectorXML(root, parameters, &refused) || refused != 0)
        return Fail(wxString::Format(wxT("%s: %d values that do not fit their type"), source, int(refused)));
    lmxEncodedXMLFile file{DravonDeviceFileFormat()};
    file.Reset();
    lmx::XmlWriter writer = file.BeginWrite();
    if (!lmx::WriteParameterObjectVectorXML(writer, parameters, nullptr))
        return Fail(source + wxT(": the parameter list cannot be written"));
    const lmxEncodedFile::Result written = file.Write(target, writer);
    if (written.code != lmxEncodedFile::CodeOk)
        return Fail(lmxEncodedXMLFile::GetErrorText(target, written.code, written.detail));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk())
        return Fail(wxT("the toolkit cannot start"));
    if (argc != 3)
        return Fail(wxT("usage: datafiles <parameter list XML> <device file>"));
    return WriteDeviceFile(wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2]));
}
