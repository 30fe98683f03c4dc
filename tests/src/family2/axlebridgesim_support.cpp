/*
 * Finds test entries in a loaded library copy by name, and builds library pools from a file beside
 * the test program, each in its own temporary folder.
 */
#include "tests/src/family2/axlebridgesim_support.h"

#include "tests/support/loadedlibrary.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace soltest {

void* SimSymbol(lmx::ModuleHandle module, const char* name)
{
    void* symbol = lmx::FindSymbol(module, name);
    if (symbol == nullptr)
        throw std::runtime_error(std::string("no loaded copy exports ") + name);
    return symbol;
}

TempPool::TempPool(int numberedCopies, const std::string& file)
{
    const std::string bytes = lmtest::ReadFileBytes(lmtest::BesideTestProgram(file));
    EXPECT_FALSE(bytes.empty()) << file << " is not beside the test program (build the Axlebridge targets)";
    // The copy gets this name whichever file was asked for, so wrappers meet variants under the
    // usual name.
    const std::string copy = m_dir.File("libAxlebridge.so");
    EXPECT_TRUE(lmtest::WriteFileBytes(copy, bytes));
    m_pool = std::make_unique<lmx::LibraryPool>(wxFileName(wxString::FromUTF8(copy)), numberedCopies);
}

} // namespace soltest
