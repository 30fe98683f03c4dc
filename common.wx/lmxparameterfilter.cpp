/*
 * Decides whether a parameter object passes a predicate, and builds compound predicates as trees
 * of heap nodes. A NOT, AND or OR node clones the operands it is given, so the caller's filters
 * may be destroyed first and no node belongs to two trees. Accept runs from the root down to the
 * operands, copying follows the same path through Clone, and deletion follows it through the
 * virtual destructor.
 */
#include "common.wx/lmxparameterfilter.h"

namespace lmx {

bool ParameterObjectFilter::Accept(const ParameterObject&) const { return true; }

ParameterObjectFilter* ParameterObjectFilter::CloneOrNull(const ParameterObjectFilter* filter)
{
    return filter ? filter->Clone() : nullptr;
}

bool ApplyFilter(const ParameterObjectFilter* filter, const ParameterObject& object)
{
    return !filter || filter->Accept(object);
}

// ---- NOT ----

ParameterObjectFilterNOT::ParameterObjectFilterNOT(const ParameterObjectFilter& operand) : m_operand(operand.Clone())
{
}

ParameterObjectFilterNOT::ParameterObjectFilterNOT(const ParameterObjectFilterNOT& other)
    : ParameterObjectFilter(other), m_operand(CloneOrNull(other.m_operand))
{
}

ParameterObjectFilterNOT& ParameterObjectFilterNOT::operator=(const ParameterObjectFilterNOT& other)
{
    if (this != &other) {
        // The copy is made before the old operand is deleted, because other may be a node inside
        // that operand's tree; a throwing Clone also leaves this filter unchanged.
        ParameterObjectFilter* copy = CloneOrNull(other.m_operand);
        delete m_operand;
        m_operand = copy;
    }
    return *this;
}

ParameterObjectFilterNOT::~ParameterObjectFilterNOT() { delete m_operand; }

bool ParameterObjectFilterNOT::Accept(const ParameterObject& object) const
{
    // A missing operand counts as one that accepts, as in ApplyFilter, so its negation is false.
    return m_operand && !m_operand->Accept(object);
}

ParameterObjectFilter* ParameterObjectFilterNOT::Clone() const { return new ParameterObjectFilterNOT(*this); }

// ---- AND, OR ----

ParameterObjectFilterBinary::ParameterObjectFilterBinary(const ParameterObjectFilter& first,
                                                         const ParameterObjectFilter& second)
    : m_first(first.Clone()), m_second(second.Clone())
{
}

ParameterObjectFilterBinary::ParameterObjectFilterBinary(const ParameterObjectFilterBinary& other)
    : ParameterObjectFilter(other), m_first(CloneOrNull(other.m_first)), m_second(CloneOrNull(other.m_second))
{
}

ParameterObjectFilterBinary& ParameterObjectFilterBinary::operator=(const ParameterObjectFilterBinary& other)
{
    if (this != &other) {
        ParameterObjectFilter* first = CloneOrNull(other.m_first);
        ParameterObjectFilter* second = CloneOrNull(other.m_second);
        delete m_first;
        delete m_second;
        m_first = first;
        m_second = second;
    }
    return *this;
}

ParameterObjectFilterBinary::~ParameterObjectFilterBinary()
{
    delete m_first;
    delete m_second;
}

bool ParameterObjectFilterAND::Accept(const ParameterObject& object) const
{
    // Kept in locals because a direct && would skip the second operand once the first rejects.
    const bool first = AcceptFirst(object);
    const bool second = AcceptSecond(object);
    return first && second;
}

bool ParameterObjectFilterOR::Accept(const ParameterObject& object) const
{
    const bool first = AcceptFirst(object);
    const bool second = AcceptSecond(object);
    // One missing operand is enough to accept everything, since it yields true.
    return first || second;
}

} // namespace lmx
