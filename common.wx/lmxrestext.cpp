/*
 * Keeps the process-wide list of texts, answers look-ups in it and locates the program's data and
 * resource folders. A text enters the list in its constructor and leaves it in its destructor;
 * look-ups go through it from the front and take the first match. Texts created on demand live in
 * a deque of their own but are registered like the others. The folder functions prefer a folder
 * set by the caller and otherwise start from the place of the executable.
 */
#include "common.wx/lmxrestext.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <deque>

namespace lmx {

namespace {

// Heap-held so that a text of any module, constructed in any order, can register
// itself: the first registration creates the list.
std::vector<ResText*>*& Registry()
{
    static std::vector<ResText*>* registry = nullptr;
    return registry;
}

// A deque keeps the address of every text while more are added.
std::deque<ResText>*& CustomTexts()
{
    static std::deque<ResText>* texts = nullptr;
    return texts;
}

void Register(ResText* text)
{
    if (!Registry())
        Registry() = new std::vector<ResText*>;
    Registry()->push_back(text);
}

wxString& ResourcesDirOverride()
{
    static wxString dir;
    return dir;
}

wxString& ProgramDataDirOverride()
{
    static wxString dir;
    return dir;
}

wxString WithoutTrailingSlashes(wxString dir)
{
    // A lone "/" is kept, since it is the root folder: "/opt/app//" becomes "/opt/app" but "/"
    // stays.
    while (dir.length() > 1 && dir.EndsWith(wxT("/")))
        dir.RemoveLast();
    return dir;
}

wxString StripAmpersands(wxString key)
{
    // Look-ups compare with this stripped key, so they have to pass it without ampersands.
    key.Replace(wxT("&"), wxEmptyString);
    return key;
}

// Exit handlers and destructors of globals run in reverse order of their set-up, so a global text
// built before this line is destroyed after the lists are released.
[[maybe_unused]] const bool g_releaseRegistered = std::atexit(ReleaseResTextRegistries) == 0;

} // namespace

ResText::ResText(const wxString& group, const wxString& key, const wxString& defaultText)
    : m_group(group), m_key(StripAmpersands(key)), m_defaultText(defaultText)
{
    // The address alone is stored, because during this constructor GetTextType would still answer
    // for the base class; look-ups ask for the type later.
    Register(this);
}

ResText::~ResText()
{
    // Texts outlived by the registry at the program's end find it gone.
    if (std::vector<ResText*>* registry = Registry())
        registry->erase(std::remove(registry->begin(), registry->end(), this), registry->end());
}

const wxString& ResText::GetText() const
{
    return m_translation.empty() ? m_defaultText : m_translation;
}

wxString ResText::Format(const wxString& a1) const
{
    wxString text = GetText();
    text.Replace(wxT("$1"), a1);
    return text;
}

wxString ResText::Format(const wxString& a1, const wxString& a2) const
{
    wxString text = Format(a1);
    // A "$2" that came in with a1 is filled too: "$1 of $2" with "$2" and "9" gives "9 of 9".
    text.Replace(wxT("$2"), a2);
    return text;
}

wxString ResText::Format(const wxString& a1, const wxString& a2, const wxString& a3) const
{
    wxString text = Format(a1, a2);
    text.Replace(wxT("$3"), a3);
    return text;
}

wxString ResText::Format(const wxString& a1, const wxString& a2, const wxString& a3, wxString a4) const
{
    wxString text = Format(a1, a2, a3);
    text.Replace(wxT("$4"), a4);
    return text;
}

wxString ResText::GetTextType() const
{
    return wxT("Text");
}

wxString ResTextError::GetTextType() const
{
    return wxT("Error");
}

wxString ResTextMenu::GetTextType() const
{
    return wxT("Menu");
}

ResTextButton::ResTextButton(const wxString& group, const wxString& key) : ResText(group, key, key) {}

wxString ResTextButton::GetTextType() const
{
    return wxT("Button");
}

wxString ResTextStatus::GetTextType() const
{
    return wxT("Status");
}

const std::vector<ResText*>& GetResTextRegistry()
{
    // Gives callers a valid empty list before the first registration and after the release.
    static const std::vector<ResText*> none;
    return Registry() ? *Registry() : none;
}

ResText* FindDynamicResText(const wxString& group, const wxString& key)
{
    // Creating the deque even when nothing is found lets GetDynamicResText use it without a check.
    if (!CustomTexts())
        CustomTexts() = new std::deque<ResText>;
    for (ResText& text : *CustomTexts()) {
        if (text.GetGroup() == group && text.GetKey() == key)
            return &text;
    }
    return nullptr;
}

ResText* GetDynamicResText(const wxString& group, const wxString& key, const wxString& defaultText)
{
    if (ResText* found = FindDynamicResText(group, key))
        return found;
    // The text must be built in its final place, as its constructor registers its own address. The
    // default counts for the first call with a group and key; later calls get the existing text.
    return &CustomTexts()->emplace_back(group, key, defaultText);
}

wxString GetResourceText(const wxString& textType, const wxString& group, const wxString& key)
{
    for (const ResText* text : GetResTextRegistry()) {
        if (text->GetKey() == key && text->GetGroup() == group && text->GetTextType() == textType)
            return text->GetText();
    }
    return textType + wxT("|") + group + wxT("|") + key;
}

wxString ResolveResourceText(const wxString& text)
{
    wxString reference;
    // BeforeFirst returns the whole text when there is no colon, so a bare "resource" passes this
    // test but leaves the reference empty and comes back unchanged.
    if (text.BeforeFirst(wxT(':')) == wxT("resource"))
        reference = text.AfterFirst(wxT(':'));
    if (reference.empty())
        return text;

    const wxString textType = reference.BeforeFirst(wxT('|'));
    const wxString key = reference.AfterLast(wxT('|'));
    const size_t first = reference.find(wxT('|'));
    const size_t last = reference.rfind(wxT('|'));
    // The group is what lies between the first and the last bar: "Text|a|b|c" has group "a|b" and
    // key "c". With a single bar it stays empty.
    wxString group;
    if (first != wxString::npos && last != first)
        group = reference.substr(first + 1, last - first - 1);
    return GetResourceText(textType, group, key);
}

wxString EscapeXml(wxString text)
{
    // Ampersands go first; otherwise those of the later replacements would be escaped again and
    // "<" would end as "&amp;lt;".
    text.Replace(wxT("&"), wxT("&amp;"));
    text.Replace(wxT(">"), wxT("&gt;"));
    text.Replace(wxT("<"), wxT("&lt;"));
    text.Replace(wxT("\t"), wxT("&#09;"));
    text.Replace(wxT("\n"), wxT("&#10;"));
    return text;
}

wxString GetInstalledProgramFolder(const wxString& programPath, const wxString& kind)
{
    const wxFileName program(programPath);
    wxFileName folder = wxFileName::DirName(program.GetPath());
    // "/usr/bin/app" with kind "share" gives "/usr/share/app". The count is tested first because
    // Last needs at least one folder.
    if (folder.GetDirCount() == 0 || folder.GetDirs().Last() != wxT("bin"))
        return wxString();
    folder.RemoveLastDir();
    folder.AppendDir(kind);
    folder.AppendDir(program.GetName());
    return folder.GetPath();
}

wxString GetProgramDataDir()
{
    if (!ProgramDataDirOverride().empty())
        return ProgramDataDirOverride();
    const wxString program = wxStandardPaths::Get().GetExecutablePath();
    const wxString programDir = wxFileName(program).GetPath();
    // A "resources" folder beside the executable wins over an installed one. If neither exists the
    // executable's folder is returned all the same.
    if (wxFileName::DirExists(programDir + wxT("/resources")))
        return programDir;
    // Installed: <prefix>/bin/<program> keeps its data in <prefix>/share/<program>.
    const wxString shared = GetInstalledProgramFolder(program, wxT("share"));
    if (!shared.empty() && wxFileName::DirExists(shared))
        return shared;
    return programDir;
}

wxString GetResourcesDir()
{
    if (!ResourcesDirOverride().empty())
        return ResourcesDirOverride();
    return GetProgramDataDir() + wxT("/resources");
}

wxString GetResourceFilePath(const wxString& fileName)
{
    wxFileName path(GetResourcesDir(), fileName);
    // A relative folder is resolved against the current working directory.
    path.MakeAbsolute();
    return path.GetFullPath();
}

void SetResourcesDir(const wxString& dir)
{
    ResourcesDirOverride() = WithoutTrailingSlashes(dir);
}

void SetProgramDataDir(const wxString& dir)
{
    ProgramDataDirOverride() = WithoutTrailingSlashes(dir);
}

void ReleaseResTextRegistries()
{
    // The deque goes first, so that its texts can still take themselves out of the registry. The
    // null pointers tell destructors that run later to leave it alone.
    delete CustomTexts();
    CustomTexts() = nullptr;
    delete Registry();
    Registry() = nullptr;
}

} // namespace lmx
