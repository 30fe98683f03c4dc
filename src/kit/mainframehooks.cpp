/*
 * Keeps the makers of pages, dialogs and the Parameter menu in tables local to this file. The
 * Register methods store a maker, the Get methods hand it out, and registering a kind again
 * replaces the earlier maker.
 */
#include "src/kit/mainframehooks.h"

#include <map>

namespace {

std::map<MainFrameHooks::PageKind, MainFrameHooks::PageMaker>& PageMakers()
{
    // Built on the first call, so a static initialiser in another source file can register before
    // this file's own globals would exist.
    static std::map<MainFrameHooks::PageKind, MainFrameHooks::PageMaker> makers;
    return makers;
}

std::map<MainFrameHooks::DialogKind, MainFrameHooks::DialogRunner>& DialogRunners()
{
    static std::map<MainFrameHooks::DialogKind, MainFrameHooks::DialogRunner> runners;
    return runners;
}

MainFrameHooks::DocumentMenuMaker& ParameterMenuMaker()
{
    static MainFrameHooks::DocumentMenuMaker maker;
    return maker;
}

} // namespace

void MainFrameHooks::RegisterPageMaker(PageKind kind, PageMaker maker)
{
    PageMakers()[kind] = std::move(maker);
}

MainFrameHooks::PageMaker MainFrameHooks::GetPageMaker(PageKind kind)
{
    // A lookup with the index operator would add an empty entry for an unknown kind.
    const auto found = PageMakers().find(kind);
    return found != PageMakers().end() ? found->second : PageMaker();
}

void MainFrameHooks::RegisterDialogRunner(DialogKind kind, DialogRunner runner)
{
    DialogRunners()[kind] = std::move(runner);
}

MainFrameHooks::DialogRunner MainFrameHooks::GetDialogRunner(DialogKind kind)
{
    const auto found = DialogRunners().find(kind);
    return found != DialogRunners().end() ? found->second : DialogRunner();
}

void MainFrameHooks::RegisterParameterMenuMaker(DocumentMenuMaker maker)
{
    ParameterMenuMaker() = std::move(maker);
}

const MainFrameHooks::DocumentMenuMaker& MainFrameHooks::GetParameterMenuMaker()
{
    return ParameterMenuMaker();
}
