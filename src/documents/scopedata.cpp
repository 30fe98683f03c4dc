/*
 * Forwards updates and sample counts to the raw store, treating a null store as empty.
 */
#include "src/documents/scopedata.h"

#include "core/lmscoperawdata.h"

namespace lmx {

void ScopeData::SetState(int state)
{
    // Setting StateFinished again triggers no second update.
    if (state == StateFinished && m_state != StateFinished)
        UpdatePoints();
    m_state = state;
}

void ScopeData::UpdatePoints()
{
    if (m_rawData != nullptr)
        m_rawData->Update(false);
}

uint32_t ScopeData::GetNoOfSamples() const
{
    return m_rawData != nullptr ? m_rawData->GetNoOfSamples() : 0;
}

} // namespace lmx
