// Feeds arbitrary bytes to the device-file reader: either as a whole file, or
// as the archive behind a valid signature and header (scrambled here), so that
// mutations reach the zip reader directly. Also runs the kind detection.
#include "common.wx/lmxencodedfile.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

wxString TempPath()
{
    static const wxString path = wxFileName::CreateTempFileName(wxT("fuzz-encoded"));
    return path;
}

bool WriteTemp(const std::string& bytes)
{
    FILE* out = std::fopen(TempPath().utf8_str(), "wb");
    if (!out)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    return std::fclose(out) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    static const lmxEncodedFile device(wxT("*HD*"), wxT("Dravon"), lmxEncodedFile::KeyForHeader(wxT("*HD*")));
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        for (char& c : bytes)
            c = static_cast<char>(c ^ device.GetKey());
        bytes = "lmXDPV1*HD*" + bytes;
    }
    if (!WriteTemp(bytes))
        return 0;

    wxArrayString headers;
    headers.Add(wxT("*HM*"));
    headers.Add(wxT("*HD*"));
    int32_t index = -1;
    lmxEncodedFile::GetFileType(TempPath(), headers, index);

    lmxEncodedXMLFile xml(device);
    const lmxEncodedFile::Result result = xml.Read(TempPath());
    lmxEncodedXMLFile::GetErrorText(TempPath(), result.code, result.detail);
    return 0;
}
