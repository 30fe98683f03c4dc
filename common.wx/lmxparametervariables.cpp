/*
 * Lets a formula calculator reach the properties of a parameter vector by number. GetVariableIndex
 * splits a name into id and key and appends the pair to a list; its position there is the index
 * that the other calls take. Values are not cached: each GetVariable or SetVariable goes to the
 * vector, so the object need not exist when the name is resolved.
 */
#include "common.wx/lmxparametervariables.h"

#include "common.wx/lmxparameterkeys.h"

#include <cerrno>
#include <cwchar>
#include <limits>

namespace lmx {

namespace {

// The whole text as an unsigned 32-bit number with automatic radix, in the manner
// of strtoul: blanks and a sign first, a negative number wraps. A leading "#"
// means hexadecimal, the form the document gives the ids of its formulas.
bool ParseVariableId(const std::wstring& text, ParameterId& id)
{
    const bool hexadecimal = !text.empty() && text[0] == L'#';
    const std::wstring digits = hexadecimal ? text.substr(1) : text;
    if (digits.empty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    // Base 0 takes the radix from the prefix: "0x1F" and "#1f" both give 31, "010" gives 8.
    const long long number = std::wcstoll(digits.c_str(), &end, hexadecimal ? 16 : 0);
    const long long limit = std::numeric_limits<uint32_t>::max();
    // Refuses text without digits, trailing characters and magnitudes above 32 bits; "-1" passes
    // and becomes 0xFFFFFFFF in the cast.
    if (end == digits.c_str() || *end != L'\0' || errno == ERANGE || number > limit || number < -limit)
        return false;
    id = static_cast<ParameterId>(number);
    return true;
}

} // namespace

int32_t ParameterObjectRPNCalcVar::GetVariableIndex(const char* name)
{
    if (!name)
        return -1;
    const std::wstring text = wxString::FromUTF8(name).ToStdWstring();
    const size_t colon = text.find(L':');
    ParameterId id = 0;
    if (!ParseVariableId(text.substr(0, colon), id))
        return -1;
    // "#1f:scale" gives id 31 and key "scale"; without a colon the default key applies.
    const wxString key = colon == std::wstring::npos ? wxString(kKeyValue) : wxString(text.substr(colon + 1));
    // Repeated names get a new entry each, so indexes given out earlier stay valid.
    m_variables.push_back({id, key});
    return static_cast<int32_t>(m_variables.size() - 1);
}

long double ParameterObjectRPNCalcVar::GetVariable(uint32_t index)
{
    if (index >= m_variables.size())
        return 0;
    const Variable& variable = m_variables[index];
    return m_vector.GetPropertyDouble(variable.id, variable.key, 0.0);
}

bool ParameterObjectRPNCalcVar::SetVariable(uint32_t index, double value)
{
    if (index >= m_variables.size())
        return false;
    const Variable& variable = m_variables[index];
    return m_vector.SetProperty(variable.id, variable.key, lm::Variant(value), PropertyMap::SetMode::AssignOrCreate, nullptr);
}

ParameterId ParameterObjectRPNCalcVar::GetVariableId(uint32_t index) const
{
    return index < m_variables.size() ? m_variables[index].id : 0;
}

wxString ParameterObjectRPNCalcVar::GetVariableKey(uint32_t index) const
{
    return index < m_variables.size() ? m_variables[index].key : wxString();
}

} // namespace lmx
