// The stand-in drive-support library as the second family's tests see it: a pool
// of its copies in a temporary folder, and the test entries of the copy that a
// wrapper loaded.
#pragma once

#include "common.wx/lmxlibrarypool.h"
#include "src/family2/axlebridge.h"
#include "tools/axlebridge/axsim.h"

#include "tests/support/tempdir.h"

#include <memory>
#include <string>

namespace soltest {

// The test entry of that name in a loaded copy; a missing one fails the test.
void* SimSymbol(lmx::ModuleHandle module, const char* name);

// A pool of its own: the built library file (or the given one) copied into a
// temporary folder with numberedCopies copies beside it. Every copy starts fresh.
class TempPool {
public:
    explicit TempPool(int numberedCopies = 0, const std::string& file = "libAxlebridge.so");

    lmx::LibraryPool& Pool() { return *m_pool; }
    const std::string& Folder() const { return m_dir.Path(); }

private:
    lmtest::TempDir m_dir;
    std::unique_ptr<lmx::LibraryPool> m_pool;
};

} // namespace soltest

// A test entry of the copy a wrapper holds: SIM(wrapper, AxSim_ForceResult)("RunDrive", 5, 1).
#define SIM(wrapper, name) reinterpret_cast<decltype(&name)>(soltest::SimSymbol((wrapper).GetModule(), #name))
