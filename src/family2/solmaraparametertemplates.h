// The two template sets of the second family, one per variant: every value a
// drive can have, read once per run from the variant's device-text files in
// the current language and completed by built-in rules (parameter numbers,
// groups, access levels, display properties and the manual-control entries).
// All data of a set is shared by its instances.
#pragma once

#include "src/params/inverterparametertemplates.h"

class SolmaraParameterTemplates : public InverterParameterTemplates {
public:
    // Loads the shared set unless it is loaded; parent owns the boxes of that load.
    explicit SolmaraParameterTemplates(wxWindow* parent = nullptr);

    wxString GetGroupName(int group) override;
    void CheckDeviceTexts(wxWindow* /*parent*/, const wxString& /*path*/,
                          lmx::ParameterObjectVector& /*templates*/) override
    {
    }
    bool Load(wxWindow* parent) override;
    lmx::ParameterObjectVector& GetTemplateVector() override;
    // A state above 8 gives the unknown-error text with its number.
    wxString GetIndexText(unsigned index) override;
    void GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version) override;
    wxString GetDeviceErrorText(unsigned errorNumber) override;

    // Always true; a failed read is not repeated until Invalidate or Load.
    static bool LoadOnce(wxWindow* parent);
    // The next use reads the device texts again (after a change of language).
    static void Invalidate();
    static void BuildTemplates();
    // The setpoint, enable and stop entries of manual control, and the access
    // levels of the drive's information and variables; both sets use them.
    static void AddBuiltInEntries(lmx::ParameterObjectVector& templates);
    // Labels and units of one language into a separate vector; the shared texts stay.
    static bool LoadDeviceTextsInto(wxWindow* parent, const wxString& languageCode,
                                    lmx::ParameterObjectVector& templates);
    static void CollectGroupIds(lmx::ParameterIdList& ids, unsigned group);
    static wxArrayString GetAvailableLanguages();
};

class SolmaraEParameterTemplates : public InverterParameterTemplates {
public:
    explicit SolmaraEParameterTemplates(wxWindow* parent = nullptr);

    wxString GetGroupName(int group) override;
    void CheckDeviceTexts(wxWindow* /*parent*/, const wxString& /*path*/,
                          lmx::ParameterObjectVector& /*templates*/) override
    {
    }
    bool Load(wxWindow* parent) override;
    lmx::ParameterObjectVector& GetTemplateVector() override;
    wxString GetIndexText(unsigned index) override;
    // Every actual value of the set; the firmware version is not used.
    void GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version) override;
    wxString GetDeviceErrorText(unsigned errorNumber) override;

    static bool LoadOnce(wxWindow* parent);
    static void Invalidate();
    static void BuildTemplates();
    static bool LoadDeviceTextsInto(wxWindow* parent, const wxString& languageCode,
                                    lmx::ParameterObjectVector& templates);
    static void CollectGroupIds(lmx::ParameterIdList& ids, unsigned group);
    static wxArrayString GetAvailableLanguages();
};
