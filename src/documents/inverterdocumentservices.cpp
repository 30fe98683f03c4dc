// Services on the document's parameters: typed property access, the access
// level that applies, writing, importing and thinning out parameter sets,
// compare values, the text the drive keeps as single characters, and the
// checks of device and language texts.
#include "src/documents/inverterdocument.h"

#include "src/shell/appservices.h"

int InverterDocument::GetAccessLevel() const
{
    return std::min(::GetAccessLevel(), GetDocumentAccessLevel());
}

void InverterDocument::StoreUserAccessLevel() {}

bool InverterDocument::ParameterExists(lmx::ParameterId id) const
{
    return m_parameters->Exists(id);
}

bool InverterDocument::CopyPropertyAs(lmx::PropertyMap& destination, const wxString& destinationKey,
                                      lmx::ParameterId id, const wxString& sourceKey) const
{
    return m_parameters->CopyPropertyAs(destination, destinationKey, id, sourceKey);
}

bool InverterDocument::CopyProperty(lmx::PropertyMap& destination, const wxString& key, lmx::ParameterId id) const
{
    return m_parameters->CopyProperty(destination, key, id);
}

lm::Variant InverterDocument::GetPropertyValue(lmx::ParameterId id, const wxString& key,
                                               const lm::Variant& defaultValue) const
{
    return m_parameters->GetPropertyValue(id, key, defaultValue);
}

bool InverterDocument::GetPropertyBool(lmx::ParameterId id, const wxString& key, bool defaultValue) const
{
    return m_parameters->GetPropertyBool(id, key, defaultValue);
}

int32_t InverterDocument::GetPropertyLong(lmx::ParameterId id, const wxString& key, int32_t defaultValue) const
{
    return m_parameters->GetPropertyLong(id, key, defaultValue);
}

double InverterDocument::GetPropertyDouble(lmx::ParameterId id, const wxString& key, double defaultValue) const
{
    return m_parameters->GetPropertyDouble(id, key, defaultValue);
}

wxString InverterDocument::GetPropertyText(uint32_t id, const wxString& key, const wxString& defaultText)
{
    return m_parameters->GetPropertyText(id, key, defaultText);
}

uint32_t InverterDocument::GetPropertyULong(lmx::ParameterId id, const wxString& key, uint32_t defaultValue) const
{
    return m_parameters->GetPropertyULong(id, key, defaultValue);
}

bool InverterDocument::HasProperty(lmx::ParameterId id, const wxString& key) const
{
    return m_parameters->HasProperty(id, key);
}

bool InverterDocument::HasPropertyTypeName(lmx::ParameterId id, const wxString& key, const wxString& typeName) const
{
    return m_parameters->HasPropertyTypeName(id, key, typeName);
}

bool InverterDocument::HasPropertyType(lmx::ParameterId id, const wxString& key, lm::Variant::Type type) const
{
    return m_parameters->HasPropertyType(id, key, type);
}

lmx::ParameterObjectRPNCalcVar& InverterDocument::GetCalcVariables()
{
    return m_parameters->GetRPNCalcVar();
}

bool InverterDocument::ArePropertiesEqual(lmx::ParameterId, const wxString&, const wxString&) const
{
    return false;
}

bool InverterDocument::IsSimulator() const
{
    return m_devicePort.IsSimulator();
}

bool InverterDocument::HasTwoDataSets() const
{
    return m_parameters->GetPropertyLong(kIdDataSetSelector, wxT("value"), 0) != 0;
}

bool InverterDocument::HasCompareValues() const
{
    return m_parameters->HasCompareValues();
}

wxString InverterDocument::GetIndexText(int index) const
{
    return m_templates ? m_templates->GetIndexText(static_cast<unsigned>(index)) : wxString(wxT("?"));
}

int InverterDocument::WriteParameters(wxWindow*, WhatToWrite, lmx::ParameterIdList*)
{
    return wxID_CANCEL;
}

bool InverterDocument::ImportParameters(InverterDocument* other, const lmx::ParameterIdList*)
{
    return other != nullptr;
}

void InverterDocument::KeepParameters(const lmx::ParameterIdList*) {}
void InverterDocument::AddDeviceIdentityIds(lmx::ParameterIdList&) const {}
void InverterDocument::CollectDifferingIds(lmx::ParameterIdList&, const lmx::ParameterIdList&, const wxString&,
                                           double, double) const
{
}
void InverterDocument::SetCompareValues(const lmx::ParameterObjectVector&) {}
void InverterDocument::ClearCompareValues() {}
void InverterDocument::SplitTextParameter(bool, wxEvtHandler*, int) {}
void InverterDocument::JoinTextParameter() {}
void InverterDocument::WidenSmallIntegerProperties() {}
int InverterDocument::CheckLanguageTexts(const lmx::ParameterObjectVector&, const wxString&)
{
    return wxID_OK;
}
void InverterDocument::ApplyDeviceTexts(wxArrayString&) {}
