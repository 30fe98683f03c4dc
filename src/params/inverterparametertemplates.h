// Family-wide descriptions of every value a drive family can have, loaded from
// the CSV files shipped beside the program, and the loaders both families share.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <utility>
#include <vector>

class wxWindow;

// Group names in the order they were first given; a key is present once.
using TemplateGroupNames = std::vector<std::pair<int, wxString>>;

class InverterParameterTemplates {
public:
    // A fixed underlying type: any other value is reported, not undefined.
    enum DeviceType : int { DeviceTypeDravon = 0, DeviceTypeSolmara = 1 };

    virtual ~InverterParameterTemplates() = default;

    virtual wxString GetGroupName(int group) = 0;
    // Called once after the main device-text file was read.
    virtual void CheckDeviceTexts(wxWindow* parent, const wxString& path, lmx::ParameterObjectVector& templates) = 0;
    virtual bool Load(wxWindow* parent) = 0;
    virtual lmx::ParameterObjectVector& GetTemplateVector() = 0;
    virtual wxString GetIndexText(unsigned index) = 0;
    virtual void GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version) = 0;
    virtual wxString GetDeviceErrorText(unsigned errorNumber) = 0;

    // 0 when no type has that name (letter case ignored).
    static unsigned GetTypeCode(const wxString& name);
    // "#<code>" for a code not in the table.
    static wxString GetTypeName(unsigned code);
    static wxString GetTypeNameOfId(uint32_t id);
    // 0 for an unknown name or an index outside the family's range.
    static uint32_t GetIdFromTypeName(const wxString& name, unsigned index, DeviceType deviceType);
    static wxString DescribeId(uint32_t id);

    static bool ReadValueInfo(wxWindow* parent, const wxString& fileName, lmx::ParameterObjectVector& templates,
                              DeviceType deviceType);
    static bool ReadDeviceTextFile(wxWindow* parent, const wxString& path, size_t languageColumn,
                                   lmx::ParameterObjectVector& templates, bool labelsOnly, DeviceType deviceType,
                                   wxArrayString& errorTexts, wxArrayString& stateTexts,
                                   TemplateGroupNames& groupNames);
    bool LoadDeviceTexts(wxWindow* parent, lmx::ParameterObjectVector& templates, DeviceType deviceType,
                         wxArrayString& errorTexts, wxArrayString& stateTexts, const wxString& textSuffix,
                         const wxString& customSuffix, TemplateGroupNames& groupNames, bool labelsOnly,
                         const wxString& languageCode);
    // The developer file, at access level 4 and above.
    static void ReadActualValuesFile(wxWindow* parent, lmx::ParameterObjectVector& templates);
    // The same from a given path, whatever the access level.
    static void ReadActualValuesFileAt(wxWindow* parent, const wxString& path, lmx::ParameterObjectVector& templates);
    static void SetGroupName(int group, const wxString& text, TemplateGroupNames& groupNames);

    // "E8001 Unknown error <number>": the text of a state or error number no table holds.
    static wxString UnknownErrorText(unsigned number);
    // Creates the template object when missing and sets one property.
    static void SetTemplateProperty(lmx::ParameterObjectVector& templates, uint32_t id, const wxString& key,
                                    const lm::Variant& value,
                                    lmx::PropertyMap::SetMode mode = lmx::PropertyMap::SetMode::AssignOrCreate);
    // A manual-control value, readable and writable at level 2; the label only
    // where the device texts gave none.
    static void SetControlTemplate(lmx::ParameterObjectVector& templates, uint32_t id, const wchar_t* label);

    // The built-in names of the manual-control entries, in English: the device
    // texts of the user's language replace them where they name the entry.
    static constexpr const wchar_t* kLabelSetpoint = L"Setpoint";
    static constexpr const wchar_t* kLabelEnable = L"Enable";
    static constexpr const wchar_t* kLabelManualControlOff = L"Manual control off";
};

// Reads a template CSV file record by record (the header skipped, records
// numbered from 2) and shows the collected row errors in one box afterwards.
class TemplateFileReader {
public:
    // Returns the errors the record caused; line is the record's number.
    virtual void ReadRecord(const wxArrayString& fields, size_t line, wxArrayString& errors) = 0;
    // false when the file is missing (reported unless reportMissing is off) or cannot be opened.
    bool Read(wxWindow* parent, const wxString& path, bool reportMissing = true);

protected:
    ~TemplateFileReader() = default;
};
