// The numbered error texts of the application and the conversions from a
// device request's result code to what the windows show.
#include "src/documents/inverterdocument.h"

InverterDocument::ParameterError InverterDocument::ToParameterError(int resultCode, std::set<int>*)
{
    return static_cast<ParameterError>(resultCode);
}

wxString InverterDocument::GetErrorText(ParameterError, const wxString&)
{
    return wxString();
}

wxString InverterDocument::GetParameterErrorText(int error, uint32_t)
{
    return GetErrorText(static_cast<ParameterError>(error), wxString());
}

wxString InverterDocument::GetParameterName(lmx::ParameterId) const
{
    return wxString();
}

InverterDocument::ParameterError InverterDocument::ConvertResultCode(int resultCode)
{
    return ToParameterError(resultCode, &m_reportedResultCodes);
}
