// Where tests find the shipped resources and the built program. Kept out of
// headers as literals so that sources including them do not depend on the folder
// the tree was cloned into.
#pragma once

#include <string>

namespace lmtest {

// The resources folder of the source tree (texts, pictures, data shipped beside the program).
const std::string& SourceResourcesDir();
// The program as this build made it.
const std::string& BuiltProgramPath();

} // namespace lmtest
