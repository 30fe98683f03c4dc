// What windows ask of the running program that only the program knows. The
// program installs its answers at start and removes them (null) at the end;
// without them (windows built alone) the answers are those of an edition with
// the first family only.
#pragma once

class wxDocTemplate;

class ProgramFacts {
public:
    // The document templates of the second family's device files (the drive's
    // and the variant's); null when this edition lacks them.
    virtual wxDocTemplate* GetSecondFamilyTemplate() const = 0;
    virtual wxDocTemplate* GetSecondFamilyVariantTemplate() const = 0;

protected:
    ~ProgramFacts() = default;
};

void InstallProgramFacts(const ProgramFacts* facts);
const ProgramFacts* GetProgramFacts();
// The edition includes the second drive family (its device template exists).
bool IsSolmaraSupported();
