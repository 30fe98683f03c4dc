// The built program in a folder of its own inside the build tree, with its own
// resources beside it: the program finds its data beside itself, so a test can
// run it on data of the test's choosing without touching the build's.
#pragma once

#include <string>

namespace lmtest {

class ProgramCopy {
public:
    // A hard link of the built program (a copy where no link can be made), the
    // libraries and data folders it loads from beside itself, and a resources
    // folder whose files lead to the built ones until a test replaces them.
    ProgramCopy();
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // False when the folder could not be made whole.
    bool IsReady() const { return m_ready; }
    const std::string& Program() const { return m_program; }
    // Drops the link to the build's resource file of that name and gives the
    // path where the copy's own file goes; the build's file stays as it is.
    std::string TakeOverResource(const std::string& name);

private:
    bool Populate();

    std::string m_folder;
    std::string m_program;
    bool m_ready = false;
};

} // namespace lmtest
