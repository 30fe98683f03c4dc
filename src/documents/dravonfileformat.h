// The five kinds of device file and how a file's kind is recognised. Every
// kind is the same encoded container; a kind is its marker written behind the
// signature, the type value of its root element and its scramble key.
#pragma once

#include "common.wx/lmxencodedfile.h"

#include <wx/string.h>

// The markers are four characters and none begins another, so at most one fits a file.
inline constexpr wchar_t kDravonDeviceFileMarker[] = L"*HD*";
inline constexpr wchar_t kDravonParameterUpdateFileMarker[] = L"*U2*";
inline constexpr wchar_t kDravonMotorFileMarker[] = L"*HM*";
inline constexpr wchar_t kDravonScopeFileMarker[] = L"*HS*";
inline constexpr wchar_t kSolmaraFileMarker[] = L"*HL*";

class DravonDeviceFileFormat : public lmxEncodedFile {
public:
    DravonDeviceFileFormat();
};

class DravonParameterUpdateFileFormat : public lmxEncodedFile {
public:
    DravonParameterUpdateFileFormat();
};

class DravonMotorFileFormat : public lmxEncodedFile {
public:
    DravonMotorFileFormat();
};

class DravonScopeFileFormat : public lmxEncodedFile {
public:
    DravonScopeFileFormat();
};

class SolmaraFileFormat : public lmxEncodedFile {
public:
    SolmaraFileFormat();
};

// Recognises a first-family file (motor, device, update or scope) and assigns
// the description of its kind to format. On failure format is untouched;
// errorText (when given) receives the container's text for a file that cannot
// be read or lacks the signature, and stays untouched for an unknown marker.
bool DetectDravonFileFormat(const wxString& fileName, lmxEncodedFile& format, wxString* errorText);

// The same for the loaders of parameter files of either family: motor, device,
// update or second-family device file; never a scope file.
bool DetectParameterFileFormat(const wxString& fileName, lmxEncodedFile& format, wxString* errorText);
