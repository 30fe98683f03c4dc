// The compiled formulas of the custom parameter files: each is registered
// under every parameter it reads and runs again when one of them changes.
#include "src/documents/inverterdocument.h"
#include "src/documents/documentkeys.h"

#include "core/lmclocale.h"
#include "core/lmrpncalc.h"
#include "src/comm/zspvalueids.h"

#include <algorithm>
#include <unordered_set>

namespace {

const wxString& kKeyValue = documentkeys::kValue;
const wxString kKeyHasDependent = wxT("has_dependent");
const wxString kKeyRequestIds = wxT("request_ids");

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

bool Contains(const std::vector<lmx::ParameterId>& ids, lmx::ParameterId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

void InverterDocument::AddFormula(const wxString& program, lmx::ParameterId id)
{
    auto calc = std::make_unique<lm::RPNCalc>();
    lmx::ParameterObjectRPNCalcVar& variables = GetCalcVariables();
    {
        // Numbers in formulas are C notation, whatever the user's locale.
        lm::ScopedCLocale cLocale(LC_ALL);
        // A formula that does not compile keeps what compiled; it is not reported.
        calc->Compile(program.utf8_str(), &variables);
    }
    std::vector<uint32_t> read;
    calc->CollectReadVariables(read);
    if (read.empty())
        return;
    // Every occurrence of a variable has its own index: a parameter read twice
    // is still one entry, so the formula runs once per change.
    std::vector<lmx::ParameterId> readIds;
    for (uint32_t index : read) {
        const lmx::ParameterId readId = variables.GetVariableId(index);
        if (!Contains(readIds, readId))
            readIds.push_back(readId);
    }
    wxString requestIds;
    for (lmx::ParameterId readId : readIds) {
        m_formulas.push_back(Formula{readId, calc.get()});
        m_parameters->SetProperty(readId, kKeyHasDependent, lm::Variant(true), kAssign, nullptr);
        calc->Evaluate(&variables, nullptr);
        // Only the drive supplies such a value: reading the formula's parameter asks for it.
        if (ZSP::NeedsValueRequest(readId)) {
            if (!requestIds.empty())
                requestIds << wxT("|");
            requestIds << wxString::Format(wxT("%u"), readId);
        }
    }
    if (!requestIds.empty())
        m_parameters->SetProperty(id, kKeyRequestIds, lm::Variant(requestIds.ToStdWstring()), kAssign, nullptr);
    // The list holds the formula once for every parameter it reads; ClearFormulas frees it once.
    calc.release();
}

void InverterDocument::ClearFormulas()
{
    std::unordered_set<lm::RPNCalc*> deleted;
    for (Formula& formula : m_formulas) {
        if (deleted.insert(formula.calc).second)
            delete formula.calc;
        formula.calc = nullptr;
    }
    m_formulas.clear();
}

void InverterDocument::RunDependentFormulas(lmx::ParameterId id)
{
    if (!m_parameters->GetPropertyBool(id, kKeyHasDependent, false))
        return;
    lmx::ParameterObjectRPNCalcVar& variables = GetCalcVariables();
    // By position: a follow-up may run formulas of other parameters meanwhile.
    for (size_t i = 0; i < m_formulas.size(); ++i) {
        if (m_formulas[i].id != id)
            continue;
        lm::RPNCalc* calc = m_formulas[i].calc;
        calc->Evaluate(&variables, &m_splines);
        std::vector<uint32_t> written;
        calc->CollectWrittenVariables(written);
        for (uint32_t index : written) {
            const lmx::ParameterId writtenId = variables.GetVariableId(index);
            // What the formula wrote is no edit; the user's edits of the
            // parameter's other properties still wait to be written.
            m_parameters->MarkPropertyUnmodified(writtenId, variables.GetVariableKey(index));
            NotifyParameterChanged(writtenId);
            if (m_parameters->GetPropertyBool(writtenId, kKeyHasDependent, false))
                UpdateParameterProperties(writtenId);
        }
    }
}

bool InverterDocument::IsValueClean(lmx::ParameterId id) const
{
    return !m_parameters->IsPropertyModified(id, kKeyValue) || Contains(m_editedValueIds, id);
}

InverterDocument::UpdateMark::UpdateMark(InverterDocument& document, lmx::ParameterId id)
    : m_ids(document.m_updatingIds), m_first(!Contains(m_ids, id))
{
    if (m_first)
        m_ids.push_back(id);
}

InverterDocument::UpdateMark::~UpdateMark()
{
    if (m_first)
        m_ids.pop_back();
}
