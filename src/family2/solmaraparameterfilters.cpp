/*
 * Passes objects with ids 0x60000 to 0x6FFFF; the filter adds no state, so a clone is simply a new
 * one.
 */
#include "src/family2/solmaraparameterfilters.h"

bool SolmaraActualValuesFilter::Accept(const lmx::ParameterObject& object) const
{
    return (object.GetId() & 0xFFFF0000) == 0x60000;
}

lmx::ParameterObjectFilter* SolmaraActualValuesFilter::Clone() const
{
    return new SolmaraActualValuesFilter();
}
