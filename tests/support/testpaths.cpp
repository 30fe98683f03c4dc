#include "tests/support/testpaths.h"

#include "lmtestpaths.h"

namespace lmtest {

const std::string& SourceResourcesDir()
{
    static const std::string dir = LM_SOURCE_RESOURCES_DIR;
    return dir;
}

const std::string& BuiltProgramPath()
{
    static const std::string path = LM_PROGRAM_PATH;
    return path;
}

} // namespace lmtest
