// A parameter vector spelled out in full (ids in order, then each property's
// key, type, exact value text, state and flags), so that two ways of filling a
// vector can be compared as texts and a difference shows where it is.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"

#include <string>

namespace testsupport {

inline std::wstring VectorText(const lmx::ParameterObjectVector& vector)
{
    std::wstring text;
    for (size_t i = 0; i < vector.GetCount(); ++i) {
        text += lmx::FormatParameterId(vector.GetIdAt(i)).ToStdWstring() + L"\n";
        const lmx::PropertyMap& properties = vector.GetAt(i)->GetProperties();
        for (size_t k = 0; k < properties.GetCount(); ++k) {
            const lmx::Property* entry = properties.GetAt(k);
            text += L"  " + entry->GetKey().ToStdWstring() + L" " + entry->GetTypeName().ToStdWstring() + L" [" +
                    entry->GetValue().ToString() + L"] " + std::to_wstring(entry->GetState()) +
                    (entry->IsTypeChangeable() ? L" changeable" : L"") + L"\n";
        }
    }
    return text;
}

} // namespace testsupport
