/*
 * Keeps one borrowed pointer to the program's answers in a function-local static, null until
 * installed, and derives second-family support from it.
 */
#include "src/kit/programfacts.h"

namespace {

const ProgramFacts*& InstalledFacts()
{
    static const ProgramFacts* facts = nullptr;
    return facts;
}

} // namespace

void InstallProgramFacts(const ProgramFacts* facts)
{
    InstalledFacts() = facts;
}

const ProgramFacts* GetProgramFacts()
{
    return InstalledFacts();
}

bool IsSolmaraSupported()
{
    const ProgramFacts* facts = GetProgramFacts();
    return facts && facts->GetSecondFamilyTemplate() != nullptr;
}
