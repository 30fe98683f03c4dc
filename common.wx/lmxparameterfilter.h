// Predicates over parameter objects that select what a vector walk visits, and
// their NOT, AND and OR combinations. A filter owns its operands.
#pragma once

#include "common.wx/lmxparameterobject.h"

namespace lmx {

class ParameterObjectFilter {
public:
    virtual ~ParameterObjectFilter() = default;
    // The base accepts every object.
    virtual bool Accept(const ParameterObject& object) const;
    // A new copy on the heap, owned by the caller.
    virtual ParameterObjectFilter* Clone() const = 0;

    static ParameterObjectFilter* CloneOrNull(const ParameterObjectFilter* filter);
};

// No filter accepts every object.
bool ApplyFilter(const ParameterObjectFilter* filter, const ParameterObject& object);

class ParameterObjectFilterNOT : public ParameterObjectFilter {
public:
    ParameterObjectFilterNOT() = default;
    explicit ParameterObjectFilterNOT(const ParameterObjectFilter& operand);
    ParameterObjectFilterNOT(const ParameterObjectFilterNOT& other);
    ParameterObjectFilterNOT& operator=(const ParameterObjectFilterNOT& other);
    ~ParameterObjectFilterNOT() override;

    // Without an operand every object is rejected.
    bool Accept(const ParameterObject& object) const override;
    ParameterObjectFilter* Clone() const override;

private:
    ParameterObjectFilter* m_operand = nullptr;
};

// Both operands are always evaluated, the first before the second; a missing
// operand accepts.
class ParameterObjectFilterBinary : public ParameterObjectFilter {
public:
    ~ParameterObjectFilterBinary() override;

protected:
    ParameterObjectFilterBinary() = default;
    ParameterObjectFilterBinary(const ParameterObjectFilter& first, const ParameterObjectFilter& second);
    ParameterObjectFilterBinary(const ParameterObjectFilterBinary& other);
    ParameterObjectFilterBinary& operator=(const ParameterObjectFilterBinary& other);

    bool AcceptFirst(const ParameterObject& object) const { return ApplyFilter(m_first, object); }
    bool AcceptSecond(const ParameterObject& object) const { return ApplyFilter(m_second, object); }

private:
    ParameterObjectFilter* m_first = nullptr;
    ParameterObjectFilter* m_second = nullptr;
};

class ParameterObjectFilterAND : public ParameterObjectFilterBinary {
public:
    ParameterObjectFilterAND() = default;
    ParameterObjectFilterAND(const ParameterObjectFilter& first, const ParameterObjectFilter& second)
        : ParameterObjectFilterBinary(first, second)
    {
    }
    bool Accept(const ParameterObject& object) const override;
    ParameterObjectFilter* Clone() const override { return new ParameterObjectFilterAND(*this); }
};

class ParameterObjectFilterOR : public ParameterObjectFilterBinary {
public:
    ParameterObjectFilterOR() = default;
    ParameterObjectFilterOR(const ParameterObjectFilter& first, const ParameterObjectFilter& second)
        : ParameterObjectFilterBinary(first, second)
    {
    }
    bool Accept(const ParameterObject& object) const override;
    ParameterObjectFilter* Clone() const override { return new ParameterObjectFilterOR(*this); }
};

} // namespace lmx
