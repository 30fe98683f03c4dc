// Stores a property straight into a document's parameter vector, creating
// the parameter first when it is missing: the way tests give a document the
// parameters a window or item shows, without a drive or a notification.
#pragma once

#include "src/documents/inverterdocument.h"

namespace lmtest {

inline void PutProperty(InverterDocument& doc, lmx::ParameterId id, const wxString& key, const lm::Variant& value)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    if (!vector.Exists(id))
        vector.Create(id, nullptr);
    vector.SetProperty(id, key, value, lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
}

} // namespace lmtest
