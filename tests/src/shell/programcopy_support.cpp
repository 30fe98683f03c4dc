#include "tests/support/testpaths.h"
#include "tests/src/shell/programcopy_support.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lmtest {

namespace fs = std::filesystem;

namespace {

// What the program loads from beside itself besides its resources.
bool IsLoadedBesideTheProgram(const fs::path& entry)
{
    const std::string name = entry.filename().string();
    return name.rfind("lib", 0) == 0 || name == "datafiles" || name == "schematics";
}

} // namespace

ProgramCopy::ProgramCopy()
{
    const fs::path built(lmtest::BuiltProgramPath());
    std::string pattern = (built.parent_path() / "programcopy-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    m_folder = pattern;
    m_program = (fs::path(m_folder) / built.filename()).string();
    m_ready = Populate();
}

ProgramCopy::~ProgramCopy()
{
    // remove_all takes the links themselves, never what they lead to.
    std::error_code ignored;
    if (!m_folder.empty())
        fs::remove_all(m_folder, ignored);
}

std::string ProgramCopy::TakeOverResource(const std::string& name)
{
    const fs::path path = fs::path(m_folder) / "resources" / name;
    std::error_code ignored;
    fs::remove(path, ignored);
    return path.string();
}

bool ProgramCopy::Populate()
{
    const fs::path built(lmtest::BuiltProgramPath());
    const fs::path builtFolder = built.parent_path();
    std::error_code error;
    // The program locates itself through the kernel, which resolves symbolic
    // links: only a file of its own in this folder makes it look here.
    fs::create_hard_link(built, m_program, error);
    if (error && !fs::copy_file(built, m_program, error))
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(builtFolder, error)) {
        if (!IsLoadedBesideTheProgram(entry.path()))
            continue;
        fs::create_symlink(entry.path(), fs::path(m_folder) / entry.path().filename(), error);
        if (error)
            return false;
    }
    const fs::path resources = fs::path(m_folder) / "resources";
    if (error || !fs::create_directory(resources, error))
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(builtFolder / "resources", error)) {
        fs::create_symlink(entry.path(), resources / entry.path().filename(), error);
        if (error)
            return false;
    }
    return !error;
}

} // namespace lmtest
