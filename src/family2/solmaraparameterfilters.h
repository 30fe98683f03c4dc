// Filters over second-family values.
#pragma once

#include "common.wx/lmxparameterfilter.h"

// Actual values (id group 6): the values the drive reads one parameter at a
// time and the oscilloscope samples.
class SolmaraActualValuesFilter : public lmx::ParameterObjectFilter {
public:
    bool Accept(const lmx::ParameterObject& object) const override;
    lmx::ParameterObjectFilter* Clone() const override;
};
