/*
 * Gives tests the build's folders and program paths, each macro turned into a string on the first
 * call and handed out by reference to that one static object, so callers may keep the reference
 * until static objects are destroyed.
 */
#include "tests/support/testpaths.h"

#include "lmtestpaths.h"

namespace lmtest {

const std::string& TestSourceDir()
{
    static const std::string dir = LM_TEST_SOURCE_DIR;
    return dir;
}

const std::string& FuzzCorpusDir()
{
    static const std::string dir = LM_FUZZ_CORPUS_DIR;
    return dir;
}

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

const std::string& FakeDrivePath()
{
    static const std::string path = LM_FAKEDRIVE_PATH;
    return path;
}

const std::string& EventTraceLibrary()
{
#ifdef LM_EVENT_TRACE_LIBRARY
    static const std::string path = LM_EVENT_TRACE_LIBRARY;
#else
    // An empty path is how a caller learns that this build has no such library.
    static const std::string path;
#endif
    return path;
}

} // namespace lmtest
