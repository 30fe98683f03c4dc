/*
 * Describes each kind of encoded file by marker, type value and key, and finds the kind of a given
 * file. The format classes only pass their constants to Kind. Both detection functions hand Detect
 * their own table, and it turns the index of the matching marker into the description to read
 * with.
 */
#include "src/documents/dravonfileformat.h"

#include <wx/arrstr.h>

#include <functional>
#include <vector>

namespace {

// The marker also selects the key, so changing a marker changes both.
lmxEncodedFile Kind(const wchar_t* marker, const wchar_t* typeValue)
{
    return lmxEncodedFile(marker, typeValue, lmxEncodedFile::KeyForHeader(marker));
}

// A marker and the description its files are read with, in the order they are tested.
struct KindRow {
    const wchar_t* marker;
    // Called only for the row that matched. The result is cut down to its lmxEncodedFile part,
    // which loses nothing while the format classes add no members of their own.
    std::function<lmxEncodedFile()> make;
};

bool Detect(const wxString& fileName, const std::vector<KindRow>& kinds, lmxEncodedFile& format,
            wxString* errorText)
{
    // Keeps the order of kinds, because the index found in this list picks the row there: in the
    // first-family table, *U2* is index 2 and gives the parameter-update format.
    wxArrayString markers;
    for (const KindRow& kind : kinds)
        markers.Add(kind.marker);
    // Starts outside the table, so an index left unset is not taken for row 0.
    int32_t index = -1;
    const lmxEncodedFile::Result result = lmxEncodedFile::GetFileType(fileName, markers, index);
    if (result.code != lmxEncodedFile::CodeOk) {
        if (errorText != nullptr)
            *errorText = lmxEncodedFile::GetErrorText(fileName, result.code, result.detail);
        return false;
    }
    if (index < 0 || static_cast<size_t>(index) >= kinds.size())
        return false;
    format = kinds[static_cast<size_t>(index)].make();
    return true;
}

} // namespace

DravonDeviceFileFormat::DravonDeviceFileFormat() : lmxEncodedFile(Kind(kDravonDeviceFileMarker, L"Dravon")) {}

DravonParameterUpdateFileFormat::DravonParameterUpdateFileFormat()
    : lmxEncodedFile(Kind(kDravonParameterUpdateFileMarker, L"DravonParameterUpdate"))
{
}

DravonMotorFileFormat::DravonMotorFileFormat() : lmxEncodedFile(Kind(kDravonMotorFileMarker, L"DravonMotorParameter"))
{
}

DravonScopeFileFormat::DravonScopeFileFormat() : lmxEncodedFile(Kind(kDravonScopeFileMarker, L"DravonScope")) {}

SolmaraFileFormat::SolmaraFileFormat() : lmxEncodedFile(Kind(kSolmaraFileMarker, L"Solmara")) {}

bool DetectDravonFileFormat(const wxString& fileName, lmxEncodedFile& format, wxString* errorText)
{
    static const std::vector<KindRow> kinds = {
        {kDravonMotorFileMarker, [] { return DravonMotorFileFormat(); }},
        {kDravonDeviceFileMarker, [] { return DravonDeviceFileFormat(); }},
        {kDravonParameterUpdateFileMarker, [] { return DravonParameterUpdateFileFormat(); }},
        {kDravonScopeFileMarker, [] { return DravonScopeFileFormat(); }},
    };
    return Detect(fileName, kinds, format, errorText);
}

bool DetectParameterFileFormat(const wxString& fileName, lmxEncodedFile& format, wxString* errorText)
{
    // Without a scope row, a *HS* file counts as an unknown marker: the result is false and
    // errorText gets no text, so callers cannot rely on one.
    static const std::vector<KindRow> kinds = {
        {kDravonMotorFileMarker, [] { return DravonMotorFileFormat(); }},
        {kDravonDeviceFileMarker, [] { return DravonDeviceFileFormat(); }},
        {kDravonParameterUpdateFileMarker, [] { return DravonParameterUpdateFileFormat(); }},
        {kSolmaraFileMarker, [] { return SolmaraFileFormat(); }},
    };
    return Detect(fileName, kinds, format, errorText);
}
