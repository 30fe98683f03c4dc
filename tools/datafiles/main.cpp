// Writes the data files that ship beside the program from their readable
// sources in resources/sources, with the program's own writers:
//   datafiles device <parameter list XML> <device file>
//     the parameter list as a first-family device file;
//   datafiles texts <UTF-8 CSV> <language file>
//     the text table as a language file (UTF-16LE with byte-order mark).
// Exits with 1 and a line on standard error when a source cannot be read or
// holds a value the program would not take.
#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxparameterxml.h"
#include "src/documents/dravonfileformat.h"

#include <wx/ffile.h>
#include <wx/init.h>
#include <wx/strconv.h>

#include <cstdio>
#include <vector>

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
    if (!lmx::WriteParameterObjectVectorXML(file.GetDocument(), parameters, nullptr))
        return Fail(source + wxT(": the parameter list cannot be written"));
    const lmxEncodedFile::Result written = file.Write(target);
    if (written.code != lmxEncodedFile::CodeOk)
        return Fail(lmxEncodedXMLFile::GetErrorText(target, written.code, written.detail));
    return 0;
}

int WriteLanguageFile(const wxString& source, const wxString& target)
{
    wxFFile in(source, wxT("rb"));
    wxString text;
    if (!in.IsOpened() || !in.ReadAll(&text, wxConvUTF8))
        return Fail(source + wxT(": cannot be read as UTF-8"));
    text.Replace(wxT("\r\n"), wxT("\n"));
    text.Replace(wxT("\n"), wxT("\r\n"));
    const wxCharBuffer encoded = wxMBConvUTF16LE().cWC2MB(text.wc_str());
    const size_t length = wxMBConvUTF16LE().FromWChar(nullptr, 0, text.wc_str(), text.length());
    const unsigned char bom[] = {0xFF, 0xFE};
    lmx::AtomicFile out;
    if (encoded.data() == nullptr || !out.Open(target) || !out.Write(bom, sizeof bom) ||
        !out.Write(encoded.data(), length) || !out.Commit())
        return Fail(target + wxT(": cannot be written"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk())
        return Fail(wxT("the toolkit cannot start"));
    if (argc != 4)
        return Fail(wxT("usage: datafiles device|texts <source> <target>"));
    const wxString kind = wxString::FromUTF8(argv[1]);
    const wxString source = wxString::FromUTF8(argv[2]);
    const wxString target = wxString::FromUTF8(argv[3]);
    if (kind == wxT("device"))
        return WriteDeviceFile(source, target);
    if (kind == wxT("texts"))
        return WriteLanguageFile(source, target);
    return Fail(wxT("unknown kind ") + kind);
}
