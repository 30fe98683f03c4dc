// The first family's template set: loaded once per process from the shipped
// files and the program's fixed templates, shared by every instance.
#pragma once

#include "src/params/inverterparametertemplates.h"

namespace lmx {
class ValueTable;
}

class DravonParameterTemplates : public InverterParameterTemplates {
public:
    // Loads the shared set unless it is loaded; parent owns the boxes of that load.
    explicit DravonParameterTemplates(wxWindow* parent = nullptr);

    wxString GetGroupName(int group) override;
    void CheckDeviceTexts(wxWindow* parent, const wxString& path, lmx::ParameterObjectVector& templates) override;
    bool Load(wxWindow* parent) override;
    lmx::ParameterObjectVector& GetTemplateVector() override;
    wxString GetIndexText(unsigned index) override;
    void GetActualValueIds(lmx::ParameterIdList& ids, uint32_t version) override;
    wxString GetDeviceErrorText(unsigned errorNumber) override;

    bool LoadOnce(wxWindow* parent);
    // The next use loads everything again (after a change of language).
    static void Invalidate();
    // Labels of one language into a separate vector; the shared texts stay.
    bool LoadTextsForLanguage(wxWindow* parent, lmx::ParameterObjectVector& templates, const wxString& languageCode);
    static wxArrayString GetAvailableLanguages();
    static wxString GetEtherCatDataTypesPath();
    void CollectTemplateIdsOfGroup(lmx::ParameterIdList& ids, unsigned group);
    static bool ReadEtherCatDataTypes(wxWindow* parent, lmx::ValueTable& inputs, lmx::ValueTable& outputs);
    static void SetupEtherCatDataTypes(wxWindow* parent);
    static void AddFixedTemplates();
};
