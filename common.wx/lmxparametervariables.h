// Variables of calculator programs attached to parameters: a name is a parameter
// id, optionally followed by ":" and a property key ("value" when there is none),
// resolved in one parameter vector.
#pragma once

#include "common.wx/lmxparameterobjectvector.h"
#include "core/lmrpncalc.h"

#include <vector>

namespace lmx {

class ParameterObjectRPNCalcVar : public lm::RPNCalcVar {
public:
    // The vector must outlive every evaluation of programs compiled against this provider.
    explicit ParameterObjectRPNCalcVar(ParameterObjectVector& vector) : m_vector(vector) {}

    // Registers the name (every call appends, also for a name seen before); -1 when the
    // id part is not a whole number (0x hexadecimal, leading 0 octal, else decimal).
    int32_t GetVariableIndex(const char* name) override;
    // The property as double; 0 for an index beyond the list or a missing object or key.
    long double GetVariable(uint32_t index) override;
    // Stores a double with AssignOrCreate; false beyond the list or for a missing object.
    bool SetVariable(uint32_t index, double value) override;

    ParameterId GetVariableId(uint32_t index) const;
    wxString GetVariableKey(uint32_t index) const;

private:
    struct Variable {
        ParameterId id;
        wxString key;
    };

    ParameterObjectVector& m_vector;
    std::vector<Variable> m_variables;
};

} // namespace lmx
