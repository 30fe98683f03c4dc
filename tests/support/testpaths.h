// Where tests find the source tree, the shipped resources and the built
// programs. Kept out of headers as literals so that sources including them do
// not depend on the folder the tree was cloned into: a compiler cache shared by
// clones in other folders serves every test source but the one that defines these.
#pragma once

#include <string>

namespace lmtest {

// The tests folder of the source tree (golden files beside the tests).
const std::string& TestSourceDir();
// The seed corpora of the fuzz targets.
const std::string& FuzzCorpusDir();
// The resources folder of the source tree (texts, pictures, data shipped beside the program).
const std::string& SourceResourcesDir();
// The program as this build made it.
const std::string& BuiltProgramPath();
// The fake drive's program as this build made it.
const std::string& FakeDrivePath();
// The library that traces a program's events; empty where this build has none.
const std::string& EventTraceLibrary();

} // namespace lmtest
