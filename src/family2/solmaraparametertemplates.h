// The two template sets of the second family, one per variant: every value a
// drive can have, read once per run from the variant's device-text files in
// the current language and completed by built-in rules (parameter numbers,
// groups, access levels, display properties and the manual-control entries).
// All data of a set is shared by its instances.
#pragma once

#include "src/params/inverterparametertemplates.h"

// What both sets do; E chooses the variant, and each variant has static data of its own.
template <bool E> class SolmaraTemplateSet : public InverterParameterTemplates {
public:
    // Loads the shared set unless it is loaded; parent owns the boxes of that load.
    explicit SolmaraTemplateSet(wxWindow* parent = nullptr) { LoadOnce(parent); }

    wxString GetGroupName(int group) override;
    void CheckDeviceTexts(wxWindow* /*parent*/, const wxString& /*path*/,
                          lmx::ParameterObjectVector& /*templates*/) override
    {
    }
    bool Load(wxWindow* parent) override;
    lmx::ParameterObjectVector& GetTemplateVector() override;
    // A state above 8 gives the unknown-error text with its number.
    wxString GetIndexText(unsigned index) override;
    // The standard set lists the actual values of the firmware version; the E
    // set every actual value.
    void GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version) override;
    wxString GetDeviceErrorText(unsigned errorNumber) override;

    // Always true; a failed read is not repeated until Invalidate or Load.
    static bool LoadOnce(wxWindow* parent);
    // The next use reads the device texts again (after a change of language).
    static void Invalidate();
    static void BuildTemplates();
    // Labels and units of one language into a separate vector; the shared texts stay.
    static bool LoadDeviceTextsInto(wxWindow* parent, const wxString& languageCode,
                                    lmx::ParameterObjectVector& templates);
    static void CollectGroupIds(lmx::ParameterIdList& ids, unsigned group);
    static wxArrayString GetAvailableLanguages();
};

extern template class SolmaraTemplateSet<false>;
extern template class SolmaraTemplateSet<true>;

class SolmaraParameterTemplates : public SolmaraTemplateSet<false> {
public:
    using SolmaraTemplateSet::SolmaraTemplateSet;

    // The setpoint, enable and stop entries of manual control, and the access
    // levels of the drive's information and variables; both sets use them.
    static void AddBuiltInEntries(lmx::ParameterObjectVector& templates);
};

class SolmaraEParameterTemplates : public SolmaraTemplateSet<true> {
public:
    using SolmaraTemplateSet::SolmaraTemplateSet;
};
